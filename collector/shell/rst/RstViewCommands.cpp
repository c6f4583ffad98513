// Commands of the result view that later work fills in: adding inspection results,
// merging, deleting personal information, the search window, the list
// edits of the popup menus, the row moves and the list order written before a save.
// Their buttons and menu items exist and stay greyed out until then.
#include "collector/shell/rst/RstIds.h"
#include "collector/shell/rst/RstView.h"

using namespace rstid;

namespace {

// Every command whose work is still to come.
const int kPendingCommands[] = {
    IDC_ADD_RESULTS,  IDC_MERGE_RESULTS,   IDC_DEL_PRIVACY, IDC_SEARCH,
    IDC_MOVE_UP,      IDC_MOVE_DOWN,       ID_RST_SEARCH_CHECKLIST, ID_RST_DIRECT_INPUT, ID_RST_DELETE_SW,
    ID_RST_COPY,      ID_RST_PASTE,        ID_RST_ADD_PC,   ID_RST_EDIT_INSTALL,
    ID_RST_DELETE_PC,
};

}  // namespace

void CRstView::BindPendingCommands() {
  for (int id : kPendingCommands) {
    if (wxWindow* w = Control(id)) w->Disable();
    m_pForm->Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(false); }, id);
    m_pForm->Bind(wxEVT_MENU, [](wxCommandEvent&) {}, id);
    m_pForm->Bind(wxEVT_BUTTON, [](wxCommandEvent&) {}, id);
  }
}

// The list always shows "#SWLIST" in table order until rows can be sorted or moved.
void CRstView::ApplyListOrderToDocument() {}

// ▲/▼ are shown with the row moves; until then they stay hidden.
void CRstView::PlaceMoveButtons() {}

// Ctrl+F: the result search window comes with the search.
void CRstView::OpenSearchWindow() {}
