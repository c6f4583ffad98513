// Table exports of the result view: the selected programs or PCs of the upper list
// (popup items 26820 / 26821) or every row of it (the 엑셀 저장 button), written as an
// HTML table file that a spreadsheet opens.
#include "collector/shell/reports/core/TableExport.h"
#include "collector/shell/rst/RstDoc.h"
#include "collector/shell/rst/RstIds.h"
#include "collector/shell/rst/RstView.h"

using namespace rstid;

void CRstView::BindExportCommands() {
  // Each selected-rows export only over the upper list of its own view: there column 0
  // holds the document row numbers the export reads.
  for (int id : {ID_RST_EXPORT_SW, ID_RST_EXPORT_PC})
    m_pForm->Bind(wxEVT_UPDATE_UI, [this, id](wxUpdateUIEvent& e) { e.Enable(IsExportCommandEnabled(id, m_nViewMode)); },
                  id);
  m_pForm->Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnExportSelectedSw(); }, ID_RST_EXPORT_SW);
  m_pForm->Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnExportSelectedPc(); }, ID_RST_EXPORT_PC);
  m_pForm->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnExportExcel(); }, IDC_EXPORT_EXCEL);
}

void CRstView::OnExportSelectedSw() {
  if (IsExportCommandEnabled(ID_RST_EXPORT_SW, m_nViewMode)) ExportExcel(kSwExportTitle, kSwExportColumns, 0);
}

void CRstView::OnExportSelectedPc() {
  if (IsExportCommandEnabled(ID_RST_EXPORT_PC, m_nViewMode)) ExportExcel(kPcExportTitle, kPcExportColumns, 0);
}

void CRstView::OnExportExcel() {
  if (m_nViewMode == 1) ExportExcel(kPcExportTitle, kPcExportColumns, 1);
  else ExportExcel(kSwExportTitle, kSwExportColumns, 1);
}

std::wstring CRstView::ExportExcel(const std::wstring& title, const std::wstring& columnList, int allRows) {
  CRstDoc* doc = Doc();
  if (!doc) return std::wstring();
  const bool pcKind = IsPcExport(columnList);
  CRstListBase* list = pcKind ? static_cast<CRstListBase*>(m_pcList) : static_cast<CRstListBase*>(m_swList);
  auto chooseFolder = [this]() {
    auto& browse = GetRstHost().browseForSaveFolder;
    return browse ? browse(GetFrame()) : std::wstring();
  };
  auto chosenRows = [list, pcKind, allRows]() {
    std::vector<long> rows;
    if (allRows) {
      for (long i = 0; i < list->GetItemCount(); ++i) rows.push_back(i);
    } else {
      rows = list->SelectedRows();
    }
    std::vector<ExportListRow> out;
    out.reserve(rows.size());
    for (long r : rows)
      out.push_back(ExportListRow{list->CellTextAt(r, 0), list->CellTextAt(r, pcKind ? 2 : 3), list->CellTextAt(r, 4)});
    return out;
  };
  return ::ExportExcel(*doc->File(), title, columnList, chooseFolder, chosenRows);
}
