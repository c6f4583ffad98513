// The main frame's share command: the folder picker, the set-up over the share
// service, and its end (a message, or the share information dialog).
#pragma once

#include <functional>
#include <string>

#include "collector/shell/net/core/ShareSetup.h"
#include "platform/wx/wxpch.h"

class CDlgSharedFolderInfo;

// Replaceable steps (tests); empty members use the real folder picker and dialog.
struct SharedFolderUi {
  // False when cancelled; folder gets the native path (empty when it cannot be read).
  std::function<bool(wxWindow* parent, std::string& folder)> pickFolder;
  std::function<void(CDlgSharedFolderInfo& dialog)> showInfo;
};

void RunSharedFolderCommand(wxWindow* parent, IShareService& service, const SharedFolderUi& ui = {});
