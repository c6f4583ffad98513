/*
 * Exports chosen programs or PCs, with their install history, as an HTML table saved under an .xls
 * name. ExportExcel drives the run: it asks for the folder, turns the chosen list rows into
 * blocks, builds the page and writes it. BuildExcelExport indexes the tables once, and AppendBlock
 * then joins each block's history rows to the opposite table: programs for a PC, PCs for a
 * program. The column list alone decides the direction, and the same pcKind must be used for the
 * index and the blocks.
 */
#include "collector/shell/reports/core/TableExport.h"

#include <unordered_map>

#include "collector/data/CollectorUtil.h"
#include "collector/data/FileRST.h"
#include "collector/shell/reports/core/HtmlBytes.h"
#include "collector/shell/reports/core/ReportFiles.h"
#include "platform/filesafe.h"
#include "platform/prompt.h"
#include "platform/text.h"

namespace {

const wchar_t* PcKindText(const CellRef& c) {
  if (c == L"0") return L"브랜드";
  if (c == L"1") return L"조립";
  return L"-";
}

const wchar_t* SwTypeText(const CellRef& c) {
  static const wchar_t* const kTexts[] = {L"상용", L"쉐어", L"프리", L"폰트", L"Conditional"};
  // The length check comes before the digit is used as an index: "3" gives the fourth text, while
  // "10" or an empty cell gives "-".
  if (c.size() == 1 && c[0] >= L'0' && c[0] <= L'4') return kTexts[c[0] - L'0'];
  return L"-";
}

std::wstring Folded(const CellRef& c) {
  std::wstring s;
  c.AppendTo(s);
  for (wchar_t& ch : s) ch = plat::FoldLowerAZ(ch);
  return s;
}

// Indexes built once per export: the history rows grouped by program or PC (keys
// folded, since the history is matched ignoring case), and the PCs or programs by ID.
struct ExportIndex {
  // Row in the opposite table by its ID, in the ID's own case; unlike history, these keys are not
  // folded.
  std::unordered_map<std::wstring, int> byId;
  // History row numbers in table order, which is also the order they are printed in.
  std::unordered_map<std::wstring, std::vector<int>> history;
};

// For a PC export, history is grouped by USER_ID and byId covers the program list; for a program
// export, by SW_ID and the user table. If an ID occurs twice in the opposite table, the later row
// wins.
ExportIndex BuildIndex(const CFileRST& rst, bool pcKind) {
  ExportIndex ix;
  const CTableMulti& other = pcKind ? *rst.m_pSwList : *rst.m_pUserInfo;
  const int cId = other.FindColumn(L"ID");
  for (int r = 0; r < other.GetRowCount(); ++r) ix.byId[other.GetCellRef(r, cId).str()] = r;
  const CTableMulti& hist = *rst.m_pPcHistory;
  const int cKey = hist.FindColumn(pcKind ? L"USER_ID" : L"SW_ID");
  for (int r = 0; r < hist.GetRowCount(); ++r) ix.history[Folded(hist.GetCellRef(r, cKey))].push_back(r);
  return ix;
}

// A line break inside a cell: a spreadsheet program opening the table starts a new row
// at a <br>, but keeps a line feed in the cell. Written as a character reference, so
// that the file's own lines stay as they are.
const wchar_t kCellLineBreak[] = L"&#10;";

// Escapes the value, so it is the one to use for table data. TdText writes its text as markup and
// is kept for texts made here, such as numbers and kind names.
void Td(HtmlBytes& h, const CellRef& v) { h.Text(L"<td>").Cell(v).Text(L"</td>"); }
void TdText(HtmlBytes& h, std::wstring_view v) { h.Text(L"<td>").Text(v).Text(L"</td>"); }

// Writes a heading table, then a bordered table with a header and one row per matching history
// entry. A block with no history still gets its heading and header row.
void AppendBlock(HtmlBytes& h, CFileRST& rst, const ExportIndex& ix, bool pcKind, const ExportBlock& block,
                 const std::vector<std::wstring>& names) {
  h.Text(L"<br><table><tr><td colspan=")
      .Int(static_cast<long long>(names.size()))
      .Text(L" align=left><bold>")
      .Cell(block.label)
      .CellWithBreaks(block.address, kCellLineBreak)
      .Text(L"</td></tr></table>\n\r");
  h.Text(L"<table border=1>").Text(L"<tr>");
  // Header names come from the column list, while the cells below are written in a fixed order.
  // Both directions write ten cells: the number, four from the opposite table, four from history
  // and a last one. A change to either side must be matched in the other.
  for (const auto& n : names) h.Text(L"<td bgcolor=ffbf02>").Cell(n).Text(L"</td>");
  h.Text(L"</tr>");

  const CTableMulti& hist = *rst.m_pPcHistory;
  const CTableMulti& users = *rst.m_pUserInfo;
  const CTableMulti& sw = *rst.m_pSwList;
  // A row that names no document row reads as the table's error text, which names no
  // history row either.
  std::wstring id = (pcKind ? users : sw).GetCell(block.documentRow, L"ID");
  // Folded the same way as the history keys, or IDs differing only in case would not meet.
  for (wchar_t& ch : id) ch = plat::FoldLowerAZ(ch);
  auto rows = ix.history.find(id);
  if (rows != ix.history.end()) {
    const int hUser = hist.FindColumn(L"USER_ID"), hSw = hist.FindColumn(L"SW_ID"), hExe = hist.FindColumn(L"EXE_FILE"),
              hPath = hist.FindColumn(L"PATH"), hDate = hist.FindColumn(L"INSTALL_DATE"),
              hSerial = hist.FindColumn(L"SERIAL_NO");
    int number = 0;
    std::wstring key;
    for (int r : rows->second) {
      // One string serves every lookup; AppendTo adds to what is there, so it must be emptied for
      // each row.
      key.clear();
      hist.GetCellRef(r, pcKind ? hSw : hUser).AppendTo(key);
      auto other = ix.byId.find(key);
      // History that points to an ID absent from the opposite table is left out. The skip comes
      // before ++number, so the printed numbers run 001, 002, 003 without gaps.
      if (other == ix.byId.end()) continue;
      const int o = other->second;
      h.Text(L"<tr>");
      TdText(h, FormatZeroPadded(++number, 3));
      if (pcKind) {
        Td(h, sw.GetCellRef(o, sw.FindColumn(L"GUBUN")));
        TdText(h, SwTypeText(sw.GetCellRef(o, sw.FindColumn(L"SW_TYPE"))));
        Td(h, sw.GetCellRef(o, sw.FindColumn(L"COMPANY")));
        Td(h, sw.GetCellRef(o, sw.FindColumn(L"PRODUCT")));
      } else {
        Td(h, users.GetCellRef(o, users.FindColumn(L"GROUP_NAME")));
        Td(h, users.GetCellRef(o, users.FindColumn(L"USER_NAME")));
        Td(h, users.GetCellRef(o, users.FindColumn(L"PC_NAME")));
        // The address is cut before its breaks are converted, because the cut looks for the
        // original "<BR>".
        h.Text(L"<td>")
            .CellWithBreaks(CutAddressAtBr(users.GetCellRef(o, users.FindColumn(L"PC_IP")).str(), {L"html", L"HTML"}),
                            kCellLineBreak)
            .Text(L"</td>");
      }
      Td(h, hist.GetCellRef(r, hExe));
      Td(h, hist.GetCellRef(r, hPath));
      Td(h, hist.GetCellRef(r, hDate));
      Td(h, hist.GetCellRef(r, hSerial));
      if (pcKind) {
        CellRef etc = sw.GetCellRef(o, sw.FindColumn(L"ETC"));
        // A lone "-" in ETC is shown as an empty cell.
        if (etc == L"-") TdText(h, L"");
        else Td(h, etc);
      } else {
        TdText(h, PcKindText(users.GetCellRef(o, users.FindColumn(L"PC_KINDS"))));
      }
      h.Text(L"</tr>\n\r");
    }
  }
  h.Text(L"</table>\n\r");
}

}  // namespace

// The whole list must match exactly; any other column list is treated as a program export.
bool IsPcExport(const std::wstring& columnList) { return columnList == kPcExportColumns; }

// View mode 0 allows only the program export and mode 1 only the PC export; other commands are
// reported as disabled.
bool IsExportCommandEnabled(int commandId, int viewMode) {
  if (commandId == ID_EXPORT_SELECTED_SW) return viewMode == 0;
  if (commandId == ID_EXPORT_SELECTED_PC) return viewMode == 1;
  return false;
}

ExportBlock MakeExportBlock(const ExportListRow& row, bool pcKind) {
  ExportBlock b;
  // List numbers start at 1 and document rows at 0, so number "3" refers to row 2.
  b.documentRow = ReadCountCell(row.number) - 1;
  if (pcKind) {
    b.label = row.first + L" ";
    b.address = CutAddressAtBr(row.second, {L"html", L"HTML"});
  } else {
    // address stays empty here, and the heading in AppendBlock then ends after the label.
    b.label = row.first + L" " + row.second;
  }
  return b;
}

std::vector<std::uint8_t> BuildExcelExport(CFileRST& rst, const std::wstring& title, const std::wstring& columnList,
                                           const std::vector<ExportBlock>& blocks) {
  const bool pcKind = IsPcExport(columnList);
  const ExportIndex ix = BuildIndex(rst, pcKind);
  const std::vector<std::wstring> names = plat::SplitW(columnList, L"|");
  HtmlBytes h;
  // The declared charset has to agree with the code page 949 bytes HtmlBytes produces, or Korean
  // text would be misread.
  h.Text(L"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=euc-kr\">")
      .Text(L"<table><tr><td colspan=4 align=left><font size=4><bold>")
      .Cell(title)
      .Text(L"</td></tr></table>");
  for (const auto& b : blocks) AppendBlock(h, rst, ix, pcKind, b, names);
  // bytes() returns a reference, so without the move the whole page would be copied.
  return std::move(h.bytes());
}

// The stamp goes down to the second, so exports of one title made at different seconds get
// different names.
std::wstring ExcelExportPath(const std::wstring& folder, const std::wstring& title, plat::TimeT now) {
  std::wstring stamp = plat::FormatLocalTime(L"%Y년%m월%d일%H시%M분%S초", now);
  return JoinFolder(folder, title + L"_" + stamp + L".xls");
}

// The folder is asked for first, and an empty answer ends the run silently. Choosing no rows or
// failing to write shows a message and also returns an empty path. The path comes back only once
// the file is written.
std::wstring ExportExcel(CFileRST& rst, const std::wstring& title, const std::wstring& columnList,
                         const std::function<std::wstring()>& chooseFolder,
                         const std::function<std::vector<ExportListRow>()>& chosenRows) {
  const std::wstring folder = chooseFolder();
  if (folder.empty()) return std::wstring();
  const std::wstring path = ExcelExportPath(folder, title, plat::Now());
  const bool pcKind = IsPcExport(columnList);
  std::vector<ExportBlock> blocks;
  for (const auto& row : chosenRows()) blocks.push_back(MakeExportBlock(row, pcKind));
  if (blocks.empty()) {
    plat::Prompts().MessageBox(L"대상을 선택하세요.", L"", plat::MB_OK);
    return std::wstring();
  }
  // The page is built before the file is created. A nonzero result is the error code shown in the
  // message.
  if (const std::uint32_t error = WriteWholeFile(path, BuildExcelExport(rst, title, columnList, blocks), false)) {
    plat::Prompts().MessageBox(plat::WriteFailureMessage(L"엑셀 저장실패", path, error), L"", plat::MB_OK);
    return std::wstring();
  }
  plat::Prompts().MessageBox(L"엑셀 저장완료", L"", plat::MB_OK | plat::MB_ICONINFORMATION);
  return path;
}
