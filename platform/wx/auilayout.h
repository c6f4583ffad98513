// The pane layout of a dock manager kept from one run to the next: only where each pane
// sits, how large it is and whether it shows are kept; what a pane is (its caption,
// kind, buttons, docking rights) always comes from the program.
#pragma once

#include "platform/wx/wxpch.h"

#include <wx/aui/framemanager.h>

namespace plat {

// The manager's layout as the toolkit writes it, without the panes' captions (a caption
// may hold the characters the text uses as separators).
wxString SavePaneLayout(wxAuiManager& manager);

// Loads a layout text onto the manager's panes, taking of each pane only its dock
// place, sizes, floating place and whether it floats or is hidden; every pane keeps its
// caption, kind, buttons, docking rights and minimum and maximum sizes, and a pane that
// cannot float (the centre pane) keeps everything. A text that names panes the manager
// does not have is read for the others. The caller updates the manager. False when the
// toolkit refuses the text (nothing changed then).
bool LoadPaneLayout(wxAuiManager& manager, const wxString& layout);

}  // namespace plat
