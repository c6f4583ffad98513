// Commands of the result view that later work fills in: adding inspection results,
// merging, deleting personal information, the exports, the search window, the list
// edits of the popup menus, the row moves and the list order written before a save.
// Their buttons and menu items exist and stay greyed out until then.
#include "collector/shell/rst/RstDoc.h"
#include "collector/shell/rst/RstIds.h"
#include "collector/shell/rst/RstView.h"

using namespace rstid;

namespace {

// Every command whose work is still to come.
const int kPendingCommands[] = {
    IDC_EXPORT_EXCEL, ID_RST_EXPORT_SW, ID_RST_EXPORT_PC,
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

// "#SWLIST" in the order of the program list (it may have been sorted or moved).
void CRstView::ApplyListOrderToDocument() {
  if (!m_pRstFile) m_pRstFile = Doc()->File();
  std::vector<std::pair<std::wstring, std::wstring>> pairs;
  for (int i = 0; i < m_swList->GetItemCount(); ++i)
    pairs.emplace_back(m_swList->CellTextAt(i, 3), m_swList->CellTextAt(i, 4));
  // Only the per-program view's list holds the programs; the per-PC one holds installations.
  if (ViewMode() == 0) rst::ApplyListOrder(*m_pRstFile, pairs);
}

// ▲/▼: in the per-program view while a program is selected.
void CRstView::PlaceMoveButtons() {
  PlaceMoveButtons(ViewMode() == 0 && m_swList->GetSelectedItemCount() > 0, m_bCorpVisible != 0);
}
