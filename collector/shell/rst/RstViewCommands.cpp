// The list order written into the document before a save, and the placing of the
// row-move buttons.
#include "collector/shell/rst/RstDoc.h"
#include "collector/shell/rst/RstIds.h"
#include "collector/shell/rst/RstView.h"

using namespace rstid;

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
