// The keys of the collector's main frame (accelerator table 128). The menus only show
// their shortcut texts; these keys are bound here and nowhere else. A key runs its
// command as the menu would: when the command's update handler disables it, or no one
// handles it, the key goes on to the focused control (so Ctrl+C still copies in an
// edit field).
#pragma once

#include <cstddef>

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

// The keys of table 128, in its order.
const FrameKey* MainFrameKeys(std::size_t* count);

// Binds the keys of table 128 on the frame.
void InstallMainFrameKeys(wxFrame* frame);
