// The keys of the collector's main frame: accelerator table 128 as shipped, or the table
// the keyboard manager put in force (FrameKeyboard.h). The menus only show their shortcut
// texts; these keys are bound here and nowhere else. A key runs its command as the menu
// would: when the command's update handler disables it, or no one handles it, the key
// goes on to the focused control (so Ctrl+C still copies in an edit field).
#pragma once

#include <cstddef>
#include <vector>

#include "platform/wx/commandid.h"
#include "platform/wx/wxpch.h"

// Next and previous pane (57680, 57681): bound to F6 and Shift+F6; nothing in the
// collector handles them.
enum : int { ID_NEXT_PANE = plat::WxCommandId(57680), ID_PREV_PANE = plat::WxCommandId(57681) };

struct FrameKey {
  int flags;    // wxACCEL_CTRL, wxACCEL_SHIFT, wxACCEL_ALT
  int key;      // wx key code
  int command;  // the command the key runs
};

// The most keys the frame binds.
inline constexpr std::size_t kMaxFrameKeys = 200;

// The keys in force, in their order: table 128 until another table is put in force.
const FrameKey* MainFrameKeys(std::size_t* count);
// Table 128 as shipped, in its order.
const FrameKey* DefaultMainFrameKeys(std::size_t* count);
// Puts a table in force (at most kMaxFrameKeys keys); a frame binds it when its keys are
// installed or refreshed.
void SetMainFrameKeys(const std::vector<FrameKey>& keys);

// Binds the keys in force on the frame.
void InstallMainFrameKeys(wxFrame* frame);
// Binds the keys now in force on a frame whose keys were installed.
void RefreshMainFrameKeys(wxFrame* frame);
