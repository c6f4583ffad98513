/*
 * Turns the tables of an aggregate file into display rows, installation look-ups and the tables of
 * a result file. Programs are tied to history rows by program ID and history rows to PCs by user
 * ID, through hash maps keyed on the UTF-8 text of the cells. Callers name programs by their row
 * in the software table, the number TlsProgramRows hands out, and rows outside the table are
 * ignored. The result builder copies PCs first, then the chosen programs with their installations,
 * and fills in operating system counts last, when they are complete.
 */
#include "collector/shell/tls/core/TlsRows.h"

#include "collector/data/Aggregation.h"
#include "collector/data/CollectorUtil.h"
#include "collector/data/FileRST.h"
#include "collector/data/FileTLS.h"
#include "platform/text.h"

namespace {

// Digits of n (at least 1).
int DigitsOf(int n) {
  int d = 1;
  // For 1000 the loop passes 1000, 100 and 10 and stops at 1, giving 4.
  for (; n >= 10; n /= 10) ++d;
  return d;
}

std::wstring CellText(const CTable& t, int row, int col) { return t.GetCellRef(row, col).str(); }

// A cell as a look-up key: its UTF-8 bytes (one text, one key), built without a wide
// copy and short enough for IDs to need no allocation.
std::string KeyOf(const CellRef& cell, bool foldAZ = false) {
  std::string key;
  key.reserve(cell.size());
  for (std::size_t i = 0; i < cell.size(); ++i) {
    // Folding touches only the letters A to Z, so other text in a key still has to match exactly.
    wchar_t c = foldAZ ? plat::FoldLowerAZ(cell[i]) : cell[i];
    const auto u = static_cast<std::uint32_t>(c);
    if (u < 0x80) {
      key.push_back(static_cast<char>(u));
    } else if (u < 0x800) {
      key.push_back(static_cast<char>(0xC0 | (u >> 6)));
      key.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    } else if (u < 0x10000) {
      // Three-byte form, which covers Hangul: U+AC00 gives EA, B0, 80. The four-byte branch below
      // is reached only where wchar_t is wider than 16 bits.
      key.push_back(static_cast<char>(0xE0 | (u >> 12)));
      key.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
      key.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    } else {
      key.push_back(static_cast<char>(0xF0 | (u >> 18)));
      key.push_back(static_cast<char>(0x80 | ((u >> 12) & 0x3F)));
      key.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
      key.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    }
  }
  return key;
}

// Copies a row of one table into another as it stands; the new row or -1.
int CopyRow(const CTable& from, int row, CTable& to) {
  const int n = static_cast<int>(from.GetColumns().size());
  std::vector<CellRef> cells(static_cast<std::size_t>(n));
  // Cells go over by position and not by name, so both tables must have their columns in the same
  // order.
  for (int c = 0; c < n; ++c) cells[static_cast<std::size_t>(c)] = from.GetCellRef(row, c);
  return AddRefsRow(to, cells.data(), cells.size());
}

}  // namespace

std::wstring TlsSwTypeText(const std::wstring& swType) {
  // The type is accepted as a code or as the finished word; an unknown code becomes a dash.
  if (swType == L"0" || swType == L"상용") return L"상용";
  if (swType == L"1") return L"쉐어";
  if (swType == L"2") return L"프리";
  if (swType == L"3") return L"폰트";
  if (swType == L"4") return L"Conditional";
  return L"-";
}

std::wstring TlsPcKindText(const std::wstring& pcKinds) {
  if (pcKinds == L"0") return L"브랜드";
  if (pcKinds == L"1") return L"조립";
  return L"-";
}

std::vector<TlsProgramRow> TlsProgramRows(const CTable& swList) {
  const int n = swList.GetRowCount();
  // Numbers have at least three digits and grow with the table: 999 rows give 001, 1000 rows give
  // 0001. The width comes from the full row count, rows left out included.
  const int width = n < 1000 ? 3 : DigitsOf(n);
  const int gubun = swList.FindColumn(L"GUBUN"), swType = swList.FindColumn(L"SW_TYPE"),
            company = swList.FindColumn(L"COMPANY"), product = swList.FindColumn(L"PRODUCT"),
            installs = swList.FindColumn(L"INSTALL_CNT"), etc = swList.FindColumn(L"ETC");
  std::vector<TlsProgramRow> rows;
  rows.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const std::wstring kind = CellText(swList, i, gubun);
    if (kind == L"99") continue;
    TlsProgramRow row;
    row.tableRow = i;
    std::wstring etcText = CellText(swList, i, etc);
    if (etcText == L"-") etcText.clear();
    // The number counts the rows kept, so it has no gaps. If the middle one of three table rows
    // has GUBUN 99, the others are numbered 001 and 002 while their tableRow values are 0 and 2.
    row.cells = {FormatZeroPadded(static_cast<int>(rows.size()) + 1, width),
                 kind,
                 TlsSwTypeText(CellText(swList, i, swType)),
                 CellText(swList, i, company),
                 CellText(swList, i, product),
                 CellText(swList, i, installs),
                 std::move(etcText)};
    row.check = kind != L"2" ? 1 : 0;
    rows.push_back(std::move(row));
  }
  return rows;
}

TlsInstallIndex::TlsInstallIndex(CFileTLS& tls) : tls_(tls) {
  const CTable& history = *tls.m_pPcHistory;
  const int swId = history.FindColumn(L"SW_ID");
  // Rows are added in table order, so a program's installations are later listed in that order.
  for (int r = 0, n = history.GetRowCount(); r < n; ++r) historyOf_[KeyOf(history.GetCellRef(r, swId))].push_back(r);
  const CTable& users = *tls.m_pUserInfo;
  const int id = users.FindColumn(L"ID");
  // emplace leaves an existing entry alone, so for a repeated ID the first user row counts.
  for (int r = 0, n = users.GetRowCount(); r < n; ++r) userOf_.emplace(KeyOf(users.GetCellRef(r, id)), r);
}

std::vector<std::vector<std::wstring>> TlsInstallIndex::Rows(int swRow) const {
  std::vector<std::vector<std::wstring>> out;
  const CTable& sw = *tls_.m_pSwList;
  if (swRow < 0 || swRow >= sw.GetRowCount()) return out;
  auto found = historyOf_.find(KeyOf(sw.GetCellRef(swRow, sw.FindColumn(L"ID"))));
  // A program without history rows is normal and gives an empty list.
  if (found == historyOf_.end()) return out;
  const CTable& history = *tls_.m_pPcHistory;
  const CTable& users = *tls_.m_pUserInfo;
  const int userId = history.FindColumn(L"USER_ID"), exe = history.FindColumn(L"EXE_FILE"),
            path = history.FindColumn(L"PATH"), installed = history.FindColumn(L"INSTALL_DATE"),
            serial = history.FindColumn(L"SERIAL_NO");
  const int group = users.FindColumn(L"GROUP_NAME"), user = users.FindColumn(L"USER_NAME"),
            pc = users.FindColumn(L"PC_NAME"), ip = users.FindColumn(L"PC_IP"), kinds = users.FindColumn(L"PC_KINDS");
  for (int h : found->second) {
    auto u = userOf_.find(KeyOf(history.GetCellRef(h, userId)));
    // An installation whose user ID is not in the user table is left out. Numbering goes by the
    // rows already put out, so the next one takes its number.
    if (u == userOf_.end()) continue;
    const int ur = u->second;
    out.push_back({FormatZeroPadded(static_cast<int>(out.size()) + 1, 3), CellText(users, ur, group),
                   CellText(users, ur, user), CellText(users, ur, pc), CellText(users, ur, ip),
                   CellText(history, h, exe), CellText(history, h, path), CellText(history, h, installed),
                   CellText(history, h, serial), TlsPcKindText(CellText(users, ur, kinds))});
  }
  return out;
}

int MakeResultTables(CFileTLS& tls, const std::vector<int>& swRows, CFileRST& rst) {
  // PCs, IDs included; the brand PCs by ID (a repeated ID: the last row's kind).
  const CTable& users = *tls.m_pUserInfo;
  const int userId = users.FindColumn(L"ID"), pcKinds = users.FindColumn(L"PC_KINDS");
  std::unordered_map<std::string, bool> isBrand;
  rst.m_pUserInfo->ReserveRows(static_cast<std::size_t>(users.GetRowCount()));
  rst.m_pPcHistory->ReserveRows(static_cast<std::size_t>(tls.m_pPcHistory->GetRowCount()));
  for (int r = 0, n = users.GetRowCount(); r < n; ++r) {
    CopyRow(users, r, *rst.m_pUserInfo);
    isBrand[KeyOf(users.GetCellRef(r, userId))] = users.GetCellRef(r, pcKinds) == L"0";
  }

  // Installations by program ID, each found once.
  const CTable& history = *tls.m_pPcHistory;
  const int hSwId = history.FindColumn(L"SW_ID"), hUserId = history.FindColumn(L"USER_ID");
  std::unordered_map<std::string, std::vector<int>> historyOf;
  for (int r = 0, n = history.GetRowCount(); r < n; ++r) historyOf[KeyOf(history.GetCellRef(r, hSwId))].push_back(r);

  const CTable& sw = *tls.m_pSwList;
  const int id = sw.FindColumn(L"ID"), gubun = sw.FindColumn(L"GUBUN"), swType = sw.FindColumn(L"SW_TYPE"),
            installs = sw.FindColumn(L"INSTALL_CNT"), etc = sw.FindColumn(L"ETC");
  // The operating systems taken (ETC "OS", any case), by ID with A-Z folded: the
  // programs whose brand-PC installations are counted.
  std::unordered_map<std::string, int> brandInstalls;
  // Every chosen operating system starts at zero before the history is read. An entry here is also
  // what marks a program as one to count in the loop below.
  for (int row : swRows)
    if (row >= 0 && row < sw.GetRowCount() && plat::EqualsNoCaseAZ(CellText(sw, row, etc), L"OS"))
      brandInstalls.emplace(KeyOf(sw.GetCellRef(row, id), true), 0);

  const std::size_t swCells = sw.GetColumns().size();
  // One cell more than the source has columns: the last takes the licence count, and the others go
  // over unchanged.
  std::vector<CellRef> cells(swCells + 1);
  for (int row : swRows) {
    if (row < 0 || row >= sw.GetRowCount()) continue;
    const CellRef type = sw.GetCellRef(row, swType);
    const bool freeOrUntyped = type == L"2" || type == L"-";
    // Only free or untyped programs outside GUBUN 0 start with as many licences as installations.
    // Type 2 with GUBUN 1 and 7 installations gives 7; the same with GUBUN 0, or type 0 with
    // either, gives 0.
    const std::wstring rightCount = freeOrUntyped && sw.GetCellRef(row, gubun) != L"0" ? CellText(sw, row, installs) : L"0";
    for (std::size_t c = 0; c < swCells; ++c) cells[c] = sw.GetCellRef(row, static_cast<int>(c));
    cells[swCells] = CellRef(rightCount);
    // If the program row cannot be added, its installations are skipped too, so no history is
    // copied for a program the result lacks.
    if (AddRefsRow(*rst.m_pSwList, cells.data(), cells.size()) < 0) continue;
    const CellRef programId = sw.GetCellRef(row, id);
    // Installations are found by the exact ID, while the count below uses the folded one. IDs that
    // differ only in case thus keep separate installations but share one count.
    auto found = historyOf.find(KeyOf(programId));
    if (found == historyOf.end()) continue;
    auto counted = brandInstalls.find(KeyOf(programId, true));
    for (int h : found->second) {
      // The history row is copied for every chosen program; only a copied row of an operating
      // system goes on to the count.
      if (CopyRow(history, h, *rst.m_pPcHistory) < 0 || counted == brandInstalls.end()) continue;
      // A user ID that is not in the user table counts as no brand PC.
      auto brand = isBrand.find(KeyOf(history.GetCellRef(h, hUserId)));
      if (brand != isBrand.end() && brand->second) ++counted->second;
    }
  }

  // Operating systems: licensed as many times as brand PCs have them.
  CTable& result = *rst.m_pSwList;
  const int rId = result.FindColumn(L"ID"), rEtc = result.FindColumn(L"ETC");
  // A separate pass is needed because a shared count may still grow while later programs are read.
  // If OS1 has 2 brand installations and os1 has 3, both rows get 5. A count of zero leaves the
  // value set when the row was added.
  for (int r = 0, n = result.GetRowCount(); r < n; ++r) {
    if (!plat::EqualsNoCaseAZ(CellText(result, r, rEtc), L"OS")) continue;
    auto count = brandInstalls.find(KeyOf(result.GetCellRef(r, rId), true));
    if (count != brandInstalls.end() && count->second > 0)
      result.SetCell(r, L"RIGHT_CNT", plat::Format(L"%d", count->second));
  }
  return rst.m_pUserInfo->GetRowCount();
}

std::wstring MadeResultName(const std::wstring& aggregatePath, plat::TimeT now,
                            const std::function<bool(const std::wstring&)>& exists) {
  std::wstring title = GetFileNameWithExt(aggregatePath);
  // Cuts at a forward slash as well, in case one is still in the name.
  const std::size_t slash = title.find_last_of(L'/');
  if (slash != std::wstring::npos) title.erase(0, slash + 1);
  const std::size_t dot = title.find_last_of(L'.');
  // A dot in first place is kept, as cutting there would leave an empty title.
  if (dot != std::wstring::npos && dot > 0) title.erase(dot);
  const std::wstring stem = title + L"_" + plat::FormatLocalTime(L"%Y%m%d_%H%M%S", now);
  std::wstring name = stem + L".rst";
  // The first name has no number, and taken ones are followed by _2, _3 and so on before the
  // extension. With an empty exists function the first name is returned unchecked.
  for (int n = 2; exists && exists(name); ++n) name = stem + plat::Format(L"_%d", n) + L".rst";
  return name;
}
