/*
 * Turns the tables of a result file into list rows and writes two kinds of in-place edit back into
 * them. The row builders look up columns by name, read each table row and pass the codes and
 * counts through the small text functions; the lower-list builders also join the installation
 * history with the PC and program tables. The two commit functions go the other way: the number in
 * cell 0 leads them to the table row, then table and list item are updated together. The remaining
 * functions are plain calculations for layout, colours and a file name.
 */
#include "collector/shell/rst/core/RstRules.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <unordered_map>

#include "collector/shell/app/core/AppCommands.h"
#include "platform/text.h"

namespace rst {

namespace {

std::wstring Cell(const CTable& t, int row, int col) { return t.GetCellRef(row, col).str(); }

// Column indexes of a table, found once per fill.
struct Cols {
  explicit Cols(const CTable& t) : table(t) {}
  int operator()(const wchar_t* name) const { return table.FindColumn(name); }
  // Held by reference, so the table must outlive this object. Each lookup searches by name, which
  // is why the builders fetch their indexes before the row loop.
  const CTable& table;
};

}  // namespace

int ReadCount(const std::wstring& text) { return ReadCountCell(text); }

// The inverse of FormatRowNumber: row 6 is shown as "007", and "007" leads back to 6. The commit
// functions depend on this pair staying in step.
int TableRowOf(const std::wstring& rowNumberCell) { return ReadCountCell(rowNumberCell) - 1; }

// One width serves a whole list, so its numbers have equal length and sort as text in numeric
// order: 999 rows give 3, 1000 give 4, 12345 give 5.
int RowNumberWidth(int rowCount) {
  if (rowCount < 1000) return 3;
  return static_cast<int>(std::to_wstring(rowCount).size());
}

std::wstring FormatRowNumber(int i, int width) { return FormatZeroPadded(i + 1, width); }

std::wstring SwTypeText(const std::wstring& t) {
  // The finished word is accepted beside its code for this type alone; the other words, given as
  // input, end up as "-".
  if (t == L"0" || t == L"상용") return L"상용";
  if (t == L"1") return L"쉐어";
  if (t == L"2") return L"프리";
  if (t == L"3") return L"폰트";
  if (t == L"4") return L"Conditional";
  return L"-";
}

// Has no "unknown" result, unlike PcKindDetailText: an empty kind reads 조립 here but "-" there.
std::wstring PcKindListText(const std::wstring& k) { return plat::EqualsNoCaseAZ(k, L"0") ? L"브랜드" : L"조립"; }

std::wstring PcKindDetailText(const std::wstring& k) {
  if (k == L"0") return L"브랜드";
  if (k == L"1") return L"조립";
  return L"-";
}

std::wstring CheckStepText(const std::wstring& g) {
  return (g == L"0" || g == L"1" || g == L"9") ? L"1단계" : L"-";
}

std::wstring CopiesText(int installed, int licensed) {
  // In 64 bits: -1 licences on the largest count must not overflow.
  return std::to_wstring(static_cast<std::int64_t>(installed) - licensed);
}

std::wstring CopyRateText(int installed, int licensed) {
  // Keeps the division below from having a zero divisor.
  if (installed == 0) return L"0";
  const std::int64_t copies = static_cast<std::int64_t>(installed) - licensed;
  const double rate = static_cast<double>(copies * 100) / static_cast<double>(installed);
  // The test looks at the unrounded rate. 4 installed and 1 licensed give exactly 75, shown as
  // "75"; 3 and 1 give 66.67, shown as "66.7"; 2500 and 1 give 99.96, shown as "100.0".
  if (rate == std::trunc(rate)) return std::to_wstring(static_cast<std::int64_t>(rate));
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.1f", rate);
  return plat::Widen(buf);
}

std::wstring SanitizeCell(const std::wstring& text) {
  std::wstring s = text;
  for (auto& c : s)
    if (c == L'\t' || c == L'\r' || c == L'\n') c = L' ';
  return s;
}

std::vector<CKexListItem> BuildProgramRows(CFileRST& file) {
  std::vector<CKexListItem> rows;
  const CTableMulti& t = *file.m_pSwList;
  const Cols c(t);
  const int gubun = c(L"GUBUN"), type = c(L"SW_TYPE"), company = c(L"COMPANY"), product = c(L"PRODUCT"),
            inst = c(L"INSTALL_CNT"), right = c(L"RIGHT_CNT"), dbId = c(L"DB_ID"), price = c(L"PRICE");
  const int n = t.GetRowCount();
  const int width = RowNumberWidth(n);
  rows.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    CKexListItem item;
    const std::wstring installed = Cell(t, i, inst), licensed = Cell(t, i, right), g = Cell(t, i, gubun);
    // The numbers serve only the derived cells; the count cells keep the file's own text, so an
    // empty count stays blank on screen while it is calculated as 0.
    const int I = ReadCount(installed), G = ReadCount(licensed);
    // The order must match the kSwCol and kSwCell indexes in the header, because CommitCellEdit
    // rewrites cells 6 to 8 by position.
    item.m_cells = {FormatRowNumber(i, width), g, SwTypeText(Cell(t, i, type)), Cell(t, i, company),
                    Cell(t, i, product), installed, licensed, CopiesText(I, G), CopyRateText(I, G),
                    CheckStepText(g), Cell(t, i, dbId), FormatThousandsInt64(Cell(t, i, price))};
    item.m_nRowData = i;
    rows.push_back(std::move(item));
  }
  return rows;
}

std::vector<CKexListItem> BuildPcRows(CFileRST& file) {
  std::vector<CKexListItem> rows;
  const CTableMulti& t = *file.m_pUserInfo;
  const Cols c(t);
  const int group = c(L"GROUP_NAME"), user = c(L"USER_NAME"), pc = c(L"PC_NAME"), ip = c(L"PC_IP"),
            kinds = c(L"PC_KINDS");
  const int n = t.GetRowCount();
  const int width = RowNumberWidth(n);
  rows.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    CKexListItem item;
    // The user name has to stay at index 2, where CommitUserNameEdit compares and replaces it.
    item.m_cells = {FormatRowNumber(i, width), Cell(t, i, group), Cell(t, i, user),  Cell(t, i, pc),
                    Cell(t, i, ip),            PcKindListText(Cell(t, i, kinds))};
    item.m_nRowData = i;
    rows.push_back(std::move(item));
  }
  return rows;
}

std::vector<CKexListItem> BuildInstallRowsOfProgram(CFileRST& file, int swRow) {
  std::vector<CKexListItem> rows;
  const CTableMulti& users = *file.m_pUserInfo;
  const CTableMulti& sw = *file.m_pSwList;
  const CTableMulti& hist = *file.m_pPcHistory;
  // Row -1 or one past the end gives an empty list before any cell is read.
  if (swRow < 0 || swRow >= sw.GetRowCount()) return rows;
  const Cols u(users), h(hist);
  // ID -> PC row; a repeated ID names its last row.
  std::unordered_map<std::wstring, int> userOf;
  const int uId = u(L"ID");
  for (int i = 0, n = users.GetRowCount(); i < n; ++i) userOf[Cell(users, i, uId)] = i;
  const std::wstring swId = Cell(sw, swRow, sw.FindColumn(L"ID"));
  const int group = u(L"GROUP_NAME"), user = u(L"USER_NAME"), pc = u(L"PC_NAME"), ip = u(L"PC_IP"),
            kinds = u(L"PC_KINDS");
  const int hUser = h(L"USER_ID"), hSw = h(L"SW_ID"), exe = h(L"EXE_FILE"), path = h(L"PATH"),
            date = h(L"INSTALL_DATE"), serial = h(L"SERIAL_NO");
  for (int i = 0, n = hist.GetRowCount(); i < n; ++i) {
    if (!plat::EqualsNoCaseAZ(Cell(hist, i, hSw), swId)) continue;
    auto found = userOf.find(Cell(hist, i, hUser));
    // An installation whose PC is not in the table is left out and uses up no number.
    if (found == userOf.end()) continue;
    const int r = found->second;
    CKexListItem item;
    // Numbers count the rows kept, not the history rows: matches in history rows 4 and 9 become
    // 001 and 002. TableRowOf therefore cannot lead back from here; the row data does.
    item.m_cells = {FormatZeroPadded(static_cast<int>(rows.size()) + 1, 3),
                    Cell(users, r, group), Cell(users, r, user), Cell(users, r, pc), Cell(users, r, ip),
                    Cell(hist, i, exe), Cell(hist, i, path), Cell(hist, i, date), Cell(hist, i, serial),
                    PcKindDetailText(Cell(users, r, kinds)), std::to_wstring(i)};
    item.m_nRowData = i;
    rows.push_back(std::move(item));
  }
  return rows;
}

// Mirror image of BuildInstallRowsOfProgram: history is filtered by the PC's ID and the program is
// looked up, again with the last row winning for a repeated ID.
std::vector<CKexListItem> BuildProgramRowsOfPc(CFileRST& file, int userRow) {
  std::vector<CKexListItem> rows;
  const CTableMulti& users = *file.m_pUserInfo;
  const CTableMulti& sw = *file.m_pSwList;
  const CTableMulti& hist = *file.m_pPcHistory;
  if (userRow < 0 || userRow >= users.GetRowCount()) return rows;
  const Cols s(sw), h(hist);
  std::unordered_map<std::wstring, int> swOf;
  const int sId = s(L"ID");
  for (int i = 0, n = sw.GetRowCount(); i < n; ++i) swOf[Cell(sw, i, sId)] = i;
  const std::wstring userId = Cell(users, userRow, users.FindColumn(L"ID"));
  const int gubun = s(L"GUBUN"), type = s(L"SW_TYPE"), company = s(L"COMPANY"), product = s(L"PRODUCT"),
            etc = s(L"ETC");
  const int hUser = h(L"USER_ID"), hSw = h(L"SW_ID"), exe = h(L"EXE_FILE"), path = h(L"PATH"),
            date = h(L"INSTALL_DATE"), serial = h(L"SERIAL_NO");
  for (int i = 0, n = hist.GetRowCount(); i < n; ++i) {
    if (!plat::EqualsNoCaseAZ(Cell(hist, i, hUser), userId)) continue;
    auto found = swOf.find(Cell(hist, i, hSw));
    if (found == swOf.end()) continue;
    const int w = found->second;
    std::wstring e = Cell(sw, w, etc);
    if (e == L"-") e.clear();
    CKexListItem item;
    item.m_cells = {FormatZeroPadded(static_cast<int>(rows.size()) + 1, 3),
                    Cell(sw, w, gubun), SwTypeText(Cell(sw, w, type)), Cell(sw, w, company), Cell(sw, w, product),
                    Cell(hist, i, exe), Cell(hist, i, path), Cell(hist, i, date), Cell(hist, i, serial), e};
    item.m_nRowData = i;
    rows.push_back(std::move(item));
  }
  return rows;
}

namespace {
// A row with too few cells reads as empty text instead of being indexed past its end; col must not
// be negative.
std::wstring ItemCell(const CKexListItem& item, int col) {
  return col < static_cast<int>(item.m_cells.size()) ? item.m_cells[static_cast<std::size_t>(col)] : std::wstring();
}
void SetItemCell(CKexListItem& item, int col, const std::wstring& text) {
  // Grows a short row first, leaving any cells in between empty.
  if (static_cast<int>(item.m_cells.size()) <= col) item.m_cells.resize(static_cast<std::size_t>(col) + 1);
  item.m_cells[static_cast<std::size_t>(col)] = text;
}
}  // namespace

CommitResult CommitCellEdit(CFileRST& file, CKexListItem* item, int row, const std::wstring& text) {
  CommitResult r;
  if (row < 0 || !item) return r;
  const std::wstring value = SanitizeCell(plat::TrimW(text));
  if (value.empty()) {
    r.ok = false;
    r.error = kEnterCountText;
    return r;
  }
  // Compared as text, so "05" over "5" still counts as an edit and is stored as "5".
  if (value == ItemCell(*item, kSwEditColumn)) return r;
  CTableMulti& sw = *file.m_pSwList;
  // The table row comes from the item's own number cell, not from the list position, so the two
  // orders need not agree.
  const int t = TableRowOf(ItemCell(*item, kColRowNo));
  // Refused with an empty error, which leaves the caller no message to show.
  if (!sw.GetRow(t)) {
    r.ok = false;
    return r;
  }
  const int installed = ReadCount(sw.GetCell(t, L"INSTALL_CNT"));
  int licensed = ReadCount(value);
  // With 10 installed, typing 12 stores 10 and sets cut; copies and rate then both become "0".
  if (installed < licensed) {
    r.cut = true;
    licensed = installed;
  }
  const std::wstring stored = std::to_wstring(licensed);
  sw.SetCell(t, L"RIGHT_CNT", stored);
  // Copies and rate derive from the licence count, so all three cells change together with the
  // table.
  SetItemCell(*item, kSwColRight, stored);
  SetItemCell(*item, kSwColCopies, CopiesText(installed, licensed));
  SetItemCell(*item, kSwColRate, CopyRateText(installed, licensed));
  r.changed = true;
  return r;
}

// Follows the same steps as CommitCellEdit, but no other cell depends on the name, so one table
// cell and one item cell are enough.
CommitResult CommitUserNameEdit(CFileRST& file, CKexListItem* item, int row, int column, const std::wstring& text) {
  CommitResult r;
  if (row < 0 || column != kPcEditColumn || !item) return r;
  const std::wstring value = SanitizeCell(plat::TrimW(text));
  if (value.empty()) {
    r.ok = false;
    r.error = kEnterUserNameText;
    return r;
  }
  if (value == ItemCell(*item, kPcEditColumn)) return r;
  CTableMulti& users = *file.m_pUserInfo;
  const int t = TableRowOf(ItemCell(*item, kColRowNo));
  if (!users.GetRow(t)) {
    r.ok = false;
    return r;
  }
  users.SetCell(t, L"USER_NAME", value);
  SetItemCell(*item, kPcEditColumn, value);
  r.changed = true;
  return r;
}

ListLayout ComputeListLayout(int width, int height, const Box& panel, bool corpVisible, bool detailVisible) {
  ListLayout l;
  const int right = width - 10, left = panel.left;
  int bottom = height - 10;
  const int top = (corpVisible ? panel.bottom : panel.top) + 18;
  int upperBottom;
  if (height > 600) {
    // Both lists share the height left after the 10 pixel gap: top 18 and bottom 790 give 381
    // each, the upper ending at 399 and the lower starting at 409.
    upperBottom = detailVisible ? top + (bottom - top - 10) / 2 : bottom;
  } else {
    // Up to a height of 600 the block has a fixed size and may reach below the client area. With
    // 275, the upper list gets 132 and the lower 133, since the halving drops the odd pixel.
    const int k = corpVisible ? 275 : 542;
    bottom = top + k;
    upperBottom = detailVisible ? top + (k - 10) / 2 : bottom;
  }
  l.upper = {left, top, right, upperBottom};
  l.lower = {left, upperBottom + 10, right, bottom};
  return l;
}

SelectionColours ChooseSelectionColours(bool focused, Rgb highlight, Rgb highlightText) {
  if (focused) return {highlight, highlightText};
  return {Rgb{255, 222, 173}, Rgb{0, 0, 0}};
}

Rgb CellBackground(int column, int editColumn, bool editable) {
  if (editable && column == editColumn) return {230, 230, 230};
  return {255, 255, 255};
}

std::wstring ProposedRstName(const std::wstring& corpName, const std::wstring& stamp) {
  std::wstring name = corpName;
  // Only the company name is changed; the stamp goes in as given and must already suit a file
  // name. "A/B" with "20240305" gives "A_B_20240305.rst".
  for (auto& c : name)
    if (c == L'/' || c == L'\0') c = L'_';
  return name + L"_" + stamp + L".rst";
}

}  // namespace rst
