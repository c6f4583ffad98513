/*
 * Joins the tables "#USERINFO", "#SWLIST" and "#PCHISTORY" of a result file through the user and
 * program IDs. One function reads them to list the PCs, the other appends history rows for the PCs
 * chosen. An offer's userRow is the index the writer takes back, so "#USERINFO" must keep its row
 * order between the two calls.
 */
#include "collector/shell/checklist/core/PcSelect.h"

#include <unordered_set>

#include "collector/data/CollectorUtil.h"
#include "collector/data/FileRST.h"

std::vector<PcOffer> OfferPcs(CFileRST& file, int swRow) {
  std::vector<PcOffer> out;
  CTable* users = file.GetTable(L"#USERINFO");
  if (!users) return out;
  std::unordered_set<std::wstring> installed;
  if (swRow >= 0) {
    CTable* sw = file.GetTable(L"#SWLIST");
    CTable* history = file.GetTable(L"#PCHISTORY");
    // A missing table gives the same empty result as no PC left. Without a program only
    // "#USERINFO" is needed.
    if (!sw || !history) return out;
    const std::wstring swId = sw->GetCell(swRow, L"ID");
    const int cSw = history->FindColumn(L"SW_ID"), cUser = history->FindColumn(L"USER_ID");
    for (int r = 0, n = history->GetRowCount(); r < n; ++r)
      if (history->GetCellRef(r, cSw) == swId) installed.insert(history->GetCellRef(r, cUser).str());
  }
  const int cId = users->FindColumn(L"ID"), cGroup = users->FindColumn(L"GROUP_NAME"),
            cUser = users->FindColumn(L"USER_NAME"), cPc = users->FindColumn(L"PC_NAME"),
            cKind = users->FindColumn(L"PC_KINDS");
  for (int r = 0, n = users->GetRowCount(); r < n; ++r) {
    if (swRow >= 0 && installed.count(users->GetCellRef(r, cId).str())) continue;
    PcOffer o;
    o.userRow = r;
    // Counted from the offers so far, not from r: with row 0 left out, row 1 becomes number 1.
    o.number = std::to_wstring(out.size() + 1);
    o.group = users->GetCellRef(r, cGroup).str();
    o.user = users->GetCellRef(r, cUser).str();
    o.pc = users->GetCellRef(r, cPc).str();
    o.kind = users->GetCellRef(r, cKind) == L"0" ? L"브랜드" : L"조립";
    out.push_back(std::move(o));
  }
  return out;
}

int AddInstallations(CFileRST& file, int swRow, const std::vector<int>& userRows, const std::wstring& exeFile) {
  CTable* users = file.GetTable(L"#USERINFO");
  CTable* sw = file.GetTable(L"#SWLIST");
  CTable* history = file.GetTable(L"#PCHISTORY");
  if (!users || !sw || !history || swRow < 0 || swRow >= sw->GetRowCount()) return 0;
  const std::wstring swId = sw->GetCell(swRow, L"ID");
  int added = 0;
  for (int r : userRows) {
    // A row index outside the table is skipped and the remaining ones are still written.
    if (r < 0 || r >= users->GetRowCount()) continue;
    const std::wstring line = users->GetCell(r, L"ID") + L"\t" + swId + L"\t" + exeFile + L"\t-\t-\t-\t-";
    if (history->AddRowText(line, L"\t") >= 0) ++added;
  }
  // The -1 of an unreadable count enters the sum: "x" and one added row give 0.
  const int count = ReadCountCell(sw->GetCell(swRow, L"INSTALL_CNT"));
  sw->SetCell(swRow, L"INSTALL_CNT", std::to_wstring(count + added));
  return added;
}
