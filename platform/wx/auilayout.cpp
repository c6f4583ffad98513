/*
 * Writes and reads a dock manager's layout text without giving up the program's own pane
 * descriptions. Saving blanks the captions just for the toolkit's call. Loading lets the toolkit
 * overwrite the panes, then rebuilds each from a copy made beforehand plus the fields taken from
 * the text.
 */
#include "platform/wx/auilayout.h"

#include <vector>

namespace plat {

wxString SavePaneLayout(wxAuiManager& manager) {
  wxAuiPaneInfoArray& panes = manager.GetAllPanes();
  std::vector<wxString> captions;
  for (std::size_t i = 0; i < panes.GetCount(); ++i) {
    captions.push_back(panes[i].caption);
    panes[i].caption.clear();
  }
  wxString text = manager.SavePerspective();
  for (std::size_t i = 0; i < panes.GetCount(); ++i) panes[i].caption = captions[i];
  return text;
}

bool LoadPaneLayout(wxAuiManager& manager, const wxString& layout) {
  wxAuiPaneInfoArray& panes = manager.GetAllPanes();
  auto copy = [&panes] {
    std::vector<wxAuiPaneInfo> out;
    for (std::size_t i = 0; i < panes.GetCount(); ++i) out.push_back(panes[i]);
    return out;
  };
  const std::vector<wxAuiPaneInfo> before = copy();
  if (!manager.LoadPerspective(layout, false)) return false;
  // Copied before RestorePane can alter the panes, so the values read from the text survive.
  const std::vector<wxAuiPaneInfo> loaded = copy();
  // A pane the text calls maximised leaves the manager laying out as if one were: no
  // pane is maximised here.
  for (std::size_t i = 0; i < panes.GetCount(); ++i)
    if (panes[i].IsMaximized()) manager.RestorePane(panes[i]);
  const unsigned taken = wxAuiPaneInfo::optionFloating | wxAuiPaneInfo::optionHidden;
  for (std::size_t i = 0; i < panes.GetCount(); ++i) {
    const wxAuiPaneInfo& was = before[i];
    const wxAuiPaneInfo& read = loaded[i];
    wxAuiPaneInfo& pane = panes[i];
    pane = was;
    if (!was.IsFloatable()) continue;
    // A pane shown before but hidden in the text ends up hidden, with its other state bits
    // unchanged.
    pane.state = (was.state & ~taken) | (read.state & taken);
    // Only the four sides pass; a centre direction in the text leaves the earlier one.
    if (read.dock_direction >= wxAUI_DOCK_TOP && read.dock_direction <= wxAUI_DOCK_LEFT)
      pane.dock_direction = read.dock_direction;
    pane.dock_layer = read.dock_layer;
    pane.dock_row = read.dock_row;
    pane.dock_pos = read.dock_pos;
    pane.dock_proportion = read.dock_proportion;
    pane.best_size = read.best_size;
    pane.floating_pos = read.floating_pos;
    pane.floating_size = read.floating_size;
  }
  return true;
}

}  // namespace plat
