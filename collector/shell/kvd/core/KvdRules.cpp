/*
 * Turns a per-PC software document into list rows, export text and edited tables, working on the
 * tables inside CFileKVD and showing no windows itself. New rows are built as one TAB-joined text
 * and handed to AddRowText, so entered texts pass through DashOrClean first. The list side maps
 * shown rows to table rows and fetches cell texts by list column. The export takes those same
 * cells, builds HTML, converts it to bytes and only then opens the file. Row indexes point into
 * "#SWLIST", so they have to be computed again after rows are deleted.
 */
#include "collector/shell/kvd/core/KvdRules.h"

#include <algorithm>

#include "collector/data/CollectorUtil.h"
#include "collector/data/FileCheckList.h"
#include "collector/data/FileKVD.h"
#include "collector/data/FilePackage.h"
#include "platform/file.h"
#include "platform/filesafe.h"
#include "platform/text.h"

namespace {
// Has to match the number of cells NewKvdUserInfoRow writes, since ApplyKvdUserInfo replaces a row
// with fewer cells than this by a new one.
constexpr int kUserInfoCells = 8;
// Windows system error codes of the code-page conversion.
constexpr std::uint32_t kErrorInsufficientBuffer = 122;
constexpr std::uint32_t kErrorInvalidFlags = 1004;
constexpr std::uint32_t kErrorNoUnicodeTranslation = 1113;

// An empty cell is stored as "-", because other code compares with that mark: KvdRowHasRegistry,
// for example, takes a REG of "-" as no entry.
std::wstring DashOrClean(const std::wstring& text) { return text.empty() ? std::wstring(L"-") : CleanCellText(text); }

// A missing column, a row outside the table or a row shorter than its column all read as empty
// text, so callers need no checks of their own. The result is a copy and stays valid when the
// table changes.
std::wstring Cell(const CTable& table, int row, const wchar_t* column) {
  const int col = table.FindColumn(column);
  if (col < 0 || row < 0 || row >= table.GetRowCount()) return std::wstring();
  const StringArray* cells = table.GetRow(row);
  if (!cells || static_cast<std::size_t>(col) >= cells->size()) return std::wstring();
  return (*cells)[static_cast<std::size_t>(col)];
}

// "null" and "NULL" of the check list read "-".
std::wstring NullAsDash(const std::wstring& text) {
  // Without this a REG of "null" would differ from "-", and KvdRowHasRegistry would report a
  // registry entry for the row.
  return (text == L"null" || text == L"NULL") ? std::wstring(L"-") : text;
}

// Works character by character on the source, so an ampersand it has just written is not escaped
// again: a<b&c becomes a&lt;b&amp;c.
void AppendEscaped(std::wstring& out, const std::wstring& text) {
  for (wchar_t c : text) {
    switch (c) {
      case L'&': out += L"&amp;"; break;
      case L'<': out += L"&lt;"; break;
      case L'>': out += L"&gt;"; break;
      case L'"': out += L"&quot;"; break;
      case L'\'': out += L"&#39;"; break;
      default: out += c;
    }
  }
}

// A cell of the export: escaped, and held as text so that a spreadsheet never reads it
// as a formula or a number.
std::wstring ExportCell(const wchar_t* attrs, const std::wstring& text) {
  std::wstring out = L"<td";
  // attrs follows "<td" directly, so a non-empty value must begin with a blank, as " align=center"
  // does.
  out += attrs;
  out += L" style=\"mso-number-format:'\\@'\">";
  AppendEscaped(out, text);
  out += L"</td>";
  return out;
}

// Lets a row with too few cells export as blanks. The static empty string gives the returned
// reference something that outlives the call.
const std::wstring& At(const std::vector<std::wstring>& cells, std::size_t i) {
  static const std::wstring empty;
  return i < cells.size() ? cells[i] : empty;
}
}  // namespace

// Replaces characters one for one, so the length stays the same and a CR LF pair becomes two
// blanks.
std::wstring CleanCellText(const std::wstring& text) {
  std::wstring out = text;
  for (wchar_t& c : out)
    if (c == L'\t' || c == L'\r' || c == L'\n') c = L' ';
  return out;
}

std::wstring KvdSwTypeText(const std::wstring& swType) {
  if (swType == L"0") return L"상용";
  if (swType == L"1") return L"쉐어";
  if (swType == L"2") return L"프리";
  if (swType == L"3") return L"폰트";
  if (swType == L"4") return L"Conditional";
  return L"-";
}

// timeStamp goes in as it is, unlike the user texts, so it must hold no TAB or the row would gain
// a cell.
std::wstring NewKvdHeaderRow(const std::wstring& timeStamp) {
  return LoadVersionResourceString() + L"\t" + timeStamp + L"\t-";
}

// The order of the eight cells is the column order of "#USERINFO". PC_KINDS is the sixth, after
// the two "-" cells, and ReadKvdUserInfo later finds it by name.
std::wstring NewKvdUserInfoRow(const UserEntry& entry) {
  return plat::Format(L"%s\t%s\t%s\t%s\t%s\t%d\t%s\t%s", DashOrClean(entry.company), DashOrClean(entry.computerName),
                      DashOrClean(entry.userName), L"-", L"-", entry.pcKind, L"-", L" ");
}

void FillNewKvd(CFileKVD& kvd, const UserEntry& entry, const std::wstring& timeStamp) {
  kvd.m_pHeader->AddRowText(NewKvdHeaderRow(timeStamp), L"\t");
  kvd.m_pUserInfo->AddRowText(NewKvdUserInfoRow(entry), L"\t");
}

// Group "A/B", user "C" and date "2024-04-05" give "A_B_C_2024-04-05". Without a user row both
// names are empty and the result is "__2024-04-05".
std::wstring DefaultKvdSaveName(const CFileKVD& kvd, const std::wstring& date) {
  std::wstring name = Cell(*kvd.m_pUserInfo, 0, L"GROUP_NAME") + L"_" + Cell(*kvd.m_pUserInfo, 0, L"USER_NAME") +
                      L"_" + date;
  // Runs over the joined name, so the date is cleaned as well as the two cells.
  for (wchar_t& c : name)
    if (c < 0x20 || c == 0x7F || std::wstring_view(L"\\/:*?\"<>|").find(c) != std::wstring_view::npos) c = L'_';
  return name;
}

UserEntry ReadKvdUserInfo(const CFileKVD& kvd) {
  UserEntry e;
  const CTable& t = *kvd.m_pUserInfo;
  e.company = Cell(t, 0, L"GROUP_NAME");
  e.computerName = Cell(t, 0, L"PC_NAME");
  e.userName = Cell(t, 0, L"USER_NAME");
  const std::wstring kinds = Cell(t, 0, L"PC_KINDS");
  // Handled before the digit test, so that an empty cell gives 0 whatever IsAllDigits answers for
  // empty text. "3" gives 3 and "-" gives -1.
  if (kinds.empty()) e.pcKind = 0;
  else if (plat::IsAllDigits(kinds)) e.pcKind = static_cast<int>(plat::ParseInt32(kinds).value);
  else e.pcKind = -1;
  return e;
}

bool ApplyKvdUserInfo(CFileKVD& kvd, const UserEntry& entry) {
  const UserEntry before = ReadKvdUserInfo(kvd);
  // Returning before any write lets the caller use the result to tell whether the document has
  // changed.
  if (before.company == entry.company && before.computerName == entry.computerName &&
      before.userName == entry.userName && before.pcKind == entry.pcKind)
    return false;
  CTableSingle& t = *kvd.m_pUserInfo;
  StringArray& cells = *t.GetRow(0);
  if (t.GetRowCount() == 0 || cells.size() < static_cast<std::size_t>(kUserInfoCells)) {
    // No usable row: make the whole row as a new document has it.
    t.AddRowText(NewKvdUserInfoRow(entry), L"\t");
    return true;
  }
  const std::pair<const wchar_t*, std::wstring> values[] = {
      {L"GROUP_NAME", DashOrClean(entry.company)},
      {L"PC_NAME", DashOrClean(entry.computerName)},
      {L"USER_NAME", DashOrClean(entry.userName)},
      {L"PC_KINDS", std::to_wstring(entry.pcKind)}};
  // Cells are found by column name and overwritten in place, which leaves the CPU, OS, IP and
  // other cells of a loaded file as they were.
  for (const auto& [column, value] : values) {
    const int col = t.FindColumn(column);
    if (col >= 0) cells[static_cast<std::size_t>(col)] = value;
  }
  return true;
}

// Looks the names up once, so that filling or sorting a long list needs no name search per cell.
// The indexes belong to the table given here; build a new object for a table with other columns.
KvdListColumns::KvdListColumns(const CTableMulti& t)
    : gubun(t.FindColumn(L"GUBUN")),
      type(t.FindColumn(L"SW_TYPE")),
      company(t.FindColumn(L"DISP_COMPANY")),
      product(t.FindColumn(L"DISP_PRODUCT")),
      serial(t.FindColumn(L"SERIAL_NO")),
      date(t.FindColumn(L"INSTALL_DATE")),
      exe(t.FindColumn(L"EXE_FILE")),
      path(t.FindColumn(L"PATH")),
      etc(t.FindColumn(L"ETC")),
      lic(t.FindColumn(L"LIC")),
      reg(t.FindColumn(L"REG")),
      web(t.FindColumn(L"WEB")) {}

// Column 0 is absent because the row number depends on the position in the shown list, not on the
// table row; KvdRowNumber makes it. Column 0 and numbers above 11 give empty text here.
std::wstring KvdListCellText(const CTableMulti& t, const KvdListColumns& c, int r, int column) {
  switch (column) {
    case 1: return t.GetCellRef(r, c.gubun).str();
    case 2: return KvdSwTypeText(t.GetCellRef(r, c.type).str());
    case 3: return t.GetCellRef(r, c.company).str();
    case 4: return t.GetCellRef(r, c.product).str();
    case 5: return t.GetCellRef(r, c.serial).str();
    case 6: return t.GetCellRef(r, c.date).str();
    case 7: return t.GetCellRef(r, c.exe).str();
    case 8: return t.GetCellRef(r, c.path).str();
    case 9: {
      const CellRef etc = t.GetCellRef(r, c.etc);
      return etc == L"-" ? std::wstring() : etc.str();
    }
    case 10: return t.GetCellRef(r, c.lic).str();
    case 11: return t.GetCellRef(r, c.reg).str();
    default: return std::wstring();
  }
}

bool KvdRowHasRegistry(const CTableMulti& t, const KvdListColumns& c, int r) { return t.GetCellRef(r, c.reg) != L"-"; }

// 999 rows give 3, 1000 give 4 and 12345 give 5. With every number padded to one width, comparing
// them as text gives the same order as comparing them as numbers.
int KvdRowNumberWidth(int tableRows) {
  return tableRows < 1000 ? 3 : static_cast<int>(std::to_wstring(tableRows).size());
}

// Shown indexes start at 0 and the numbers at 1: index 6 with width 3 reads "007".
std::wstring KvdRowNumber(int shownIndex, int width) { return FormatZeroPadded(shownIndex + 1, width); }

// Position in the result is the shown index and the value is the table row, and the two drift
// apart after a hidden row: GUBUN values 1, 99, 0 give {0, 2}. Anything that edits the table must
// use the value, not the position.
std::vector<int> BuildKvdShownTableRows(const CFileKVD& kvd) {
  const CTableMulti& t = *kvd.m_pSwList;
  const int n = t.GetRowCount();
  const int gubun = t.FindColumn(L"GUBUN");
  std::vector<int> shown;
  shown.reserve(static_cast<std::size_t>(n));
  for (int r = 0; r < n; ++r)
    if (t.GetCellRef(r, gubun) != L"99") shown.push_back(r);
  return shown;
}

std::vector<KvdShownRow> BuildKvdShownRows(const CFileKVD& kvd) {
  const CTableMulti& t = *kvd.m_pSwList;
  const KvdListColumns columns(t);
  // The width comes from all table rows, hidden ones included, so hiding rows does not change it:
  // 1000 rows with 400 shown are numbered from "0001".
  const int width = KvdRowNumberWidth(t.GetRowCount());
  std::vector<KvdShownRow> rows;
  for (int tableIndex : BuildKvdShownTableRows(kvd)) {
    KvdShownRow row;
    row.tableIndex = tableIndex;
    // rows does not yet hold the current row, so its size is the shown index of this one.
    row.cells.push_back(KvdRowNumber(static_cast<int>(rows.size()), width));
    for (int c = 1; c < kKvdListColumns; ++c) row.cells.push_back(KvdListCellText(t, columns, row.tableIndex, c));
    row.web = t.GetCellRef(row.tableIndex, columns.web).str();
    rows.push_back(std::move(row));
  }
  return rows;
}

// Fills 22 cells in the same layout as ChecklistItemRow. GUBUN is "3" and the DB_ID cell is "0".
// The company is also the display company, while represent, not product, takes the display product
// cell. The SW_TYPE cell is "-", which KvdSwTypeText shows as "-" too. A column added to the table
// has to be added in this format and in both formats of ChecklistItemRow.
std::wstring DirectInputRow(const SwEntry& in) {
  const std::wstring company = DashOrClean(in.company), product = DashOrClean(in.product),
                     represent = DashOrClean(in.represent), version = DashOrClean(in.version),
                     exe = DashOrClean(in.exeFile), orig = DashOrClean(in.origFile);
  return plat::Format(L"3\t0\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t0\t-\t-\t-\t-\t%s\t%s\t%s\t%s\t-\t-\t-\t-", company, product,
                      version, orig, exe, company, represent, product, orig, version, company);
}

// Compares the display columns, so a typed-in program must be looked up by its represent text, the
// one DirectInputRow stores as DISP_PRODUCT.
int FindKvdDuplicate(const CFileKVD& kvd, const std::wstring& company, const std::wstring& product) {
  const CTableMulti& t = *kvd.m_pSwList;
  const int cCompany = t.FindColumn(L"DISP_COMPANY"), cProduct = t.FindColumn(L"DISP_PRODUCT");
  for (int r = 0; r < t.GetRowCount(); ++r)
    if (plat::EqualsNoCaseAZ(t.GetCellRef(r, cCompany).str(), company) &&
        plat::EqualsNoCaseAZ(t.GetCellRef(r, cProduct).str(), product))
      return r;
  return -1;
}

// The word picks the source: "패키지" reads item.index as a row of the package file's sub table, any
// other word as a row of the check list. Only the file for that source has to be present; the
// other pointer may be null.
std::wstring ChecklistItemRow(const ChecklistEntry& item, CFileCheckList* checkList, CFilePackage* packages) {
  if (item.word == L"패키지") {
    if (!packages) return std::wstring();
    const CTable& sub = *packages->m_pSub;
    if (item.index < 0 || item.index >= sub.GetRowCount()) return std::wstring();
    const int subRow = item.index;
    const std::wstring packageId = Cell(sub, subRow, L"PACKAGE_ID");
    // The sub row carries only its own data such as the price, so company and type come from the
    // package row that its PACKAGE_ID names. That same id is stored as the DB_ID of the new row.
    const int pkRow = packages->FindRowByDbId(packageId);
    if (pkRow < 0) return std::wstring();
    const CTable& pk = *packages->m_pPackage;
    return plat::Format(L"0\t%s\t-\t-\t-\t-\t%s\t%s\t%s\t%s\t-\t-\t-\t%s\t-\t-\t-\t-\t-\t-\t-\t-", packageId, L"-",
                        Cell(pk, pkRow, L"COMPANY"), packages->GetPackageName(pkRow, subRow),
                        Cell(sub, subRow, L"PRICE"), Cell(pk, pkRow, L"SW_TYPE"));
  }
  if (!checkList) return std::wstring();
  const CTable& cl = *checkList->m_pCheckList;
  if (item.index < 0 || item.index >= cl.GetRowCount()) return std::wstring();
  const int r = item.index;
  auto c = [&](const wchar_t* name) { return Cell(cl, r, name); };
  return plat::Format(L"1\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t-\t-\t-\t%s\t-\t-\t-\t-\t-\t%s\t%s\t%s", c(L"DB_ID"),
                      c(L"COMPANY"), c(L"PRODUCT"), c(L"VERSION"), c(L"ORIGINAL_FILE"), c(L"EXE_FILE"),
                      c(L"DISP_COMPANY"), c(L"DISP_PRODUCT"), c(L"PRICE"), c(L"SW_TYPE"), NullAsDash(c(L"REG")),
                      NullAsDash(c(L"WEB")), NullAsDash(c(L"LIC")));
}

std::vector<int> AddDroppedRows(CFileKVD& kvd, const DropPayload& payload, CFileCheckList* checkList,
                                CFilePackage* packages) {
  std::vector<int> added;
  // An empty text is ChecklistItemRow's sign that the item could not be made, and a negative index
  // means the table refused the row. Either one is skipped and the rest of the drop goes on, so
  // the result can be shorter than the payload.
  auto add = [&](const std::wstring& row) {
    if (row.empty()) return;
    const int index = kvd.m_pSwList->AddRowText(row, L"\t");
    if (index >= 0) added.push_back(index);
  };
  if (payload.kind == DropPayload::Kind::Kvd) {
    for (const auto& row : payload.rows) add(row);
  } else if (payload.kind == DropPayload::Kind::Checklist) {
    for (const auto& item : payload.items) add(ChecklistItemRow(item, checkList, packages));
  }
  return added;
}

std::vector<int> DeleteKvdRows(CFileKVD& kvd, const std::vector<int>& tableIndexes) {
  std::vector<std::uint32_t> order;
  // Negative indexes must go before the cast, which would turn -1 into a huge unsigned value.
  for (int i : tableIndexes)
    if (i >= 0 && i < kvd.m_pSwList->GetRowCount()) order.push_back(static_cast<std::uint32_t>(i));
  BubbleSortDWords(order, false);
  // std::unique only removes equal neighbours, so it depends on the sort above. A repeated index
  // would otherwise delete a second row, the one that moved into the freed place.
  order.erase(std::unique(order.begin(), order.end()), order.end());
  std::vector<int> deleted;
  // Going from the largest index down keeps the remaining indexes valid, as a deletion only moves
  // the rows behind it. With 6 rows, {2, 5, 2, -1} deletes 5 and then 2.
  for (std::uint32_t i : order)
    if (kvd.m_pSwList->DeleteRow(static_cast<int>(i))) deleted.push_back(static_cast<int>(i));
  return deleted;
}

// Keeps the order of the given indexes. These texts have the form that AddDroppedRows takes for a
// payload of kind Kvd.
std::vector<std::wstring> KvdRowTexts(const CFileKVD& kvd, const std::vector<int>& tableIndexes) {
  std::vector<std::wstring> rows;
  for (int i : tableIndexes) {
    std::wstring text = kvd.m_pSwList->GetRowText(i);
    if (!text.empty()) rows.push_back(std::move(text));
  }
  return rows;
}

bool IsLaunchableWebAddress(const std::wstring& address) {
  std::size_t scheme = 0;
  if (address.size() > 7 && plat::EqualsNoCaseAZ(address.substr(0, 7), L"http://")) scheme = 7;
  else if (address.size() > 8 && plat::EqualsNoCaseAZ(address.substr(0, 8), L"https://")) scheme = 8;
  if (scheme == 0) return false;
  // The whole address is scanned, scheme included. 0x3000 is the ideographic space and 0xA0 the
  // no-break space, blanks that the test against 0x20 does not catch.
  for (wchar_t c : address)
    if (c <= 0x20 || c == 0x7F || c == L'"' || c == L'\'' || c == L'`' || c == L'<' || c == L'>' || c == 0x3000 ||
        c == 0xA0)
      return false;
  return true;
}

// Month, day and time are padded to two digits so that names sort by time: 5 April 2024, 09:07:03,
// ends in "2024년04월05일09시07분03초.xls".
std::wstring KvdExportPath(const std::wstring& folder, const std::wstring& fileName, const ExportClock& k) {
  const std::wstring date = plat::Format(L"%d년%02d월%02d일", k.year, k.month, k.day);
  return plat::Format(L"%s\\%s_%s%02d시%02d분%02d초.xls", folder, fileName, date, k.hour, k.minute, k.second);
}

// Exports nine of the twelve list columns, leaving out serial number (5), license (10) and
// registry (11). The header texts, the cells of each row and the colspan of the title must be
// changed together.
std::wstring BuildKvdExportHtml(const std::wstring& fileName, const std::vector<std::vector<std::wstring>>& rows) {
  std::wstring title;
  AppendEscaped(title, L"파일명: " + fileName);
  std::wstring header = L"<tr>";
  for (const wchar_t* h : {L"번호", L"구분", L"유형", L"저작권사", L"프로그램명", L"설치일", L"실행파일명", L"파일경로", L"비고"})
    header += std::wstring(L"<td bgcolor=ffbf02 align=center>") + h + L"</td>";
  header += L"</tr>";
  std::wstring body;
  for (const auto& cells : rows) {
    const std::wstring& number = At(cells, 0);
    // Leading zeros are dropped by parsing, so "007" is written as 7. This is the one cell left as
    // a number; a text that is not all digits gives -1.
    const int value = plat::IsAllDigits(number) && !number.empty() ? static_cast<int>(plat::ParseInt32(number).value) : -1;
    body += L"<tr>";
    body += plat::Format(L"<td align=center>%d</td>", value);
    body += ExportCell(L" align=center", At(cells, 1));
    body += ExportCell(L" align=center", At(cells, 2));
    body += ExportCell(L"", At(cells, 3));
    body += ExportCell(L"", At(cells, 4));
    body += ExportCell(L" align=center", At(cells, 6));
    body += ExportCell(L"", At(cells, 7));
    body += ExportCell(L"", At(cells, 8));
    body += ExportCell(L" align=center", At(cells, 9));
    body += L"</tr>\r\n";
  }
  // The charset named here must fit the bytes of ConvertExportText: code page 949 is an extension
  // of EUC-KR.
  std::wstring html = L"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=euc-kr\">";
  html += L"<table><tr><td colspan=9 align=left><font size=4><bold>" + title + L"</td></tr></table>";
  html += L"<table border=1>" + header + body + L"</table>\r\n";
  return html;
}

// An empty result for non-empty text is the only sign of failure ToCp949 gives here, so it is
// reported with the same code as empty input.
std::uint32_t ConvertExportText(const std::wstring& text, std::string& bytes) {
  if (text.empty()) return plat::kErrorInvalidParameter;
  bytes = plat::ToCp949(text);
  return bytes.empty() ? static_cast<std::uint32_t>(plat::kErrorInvalidParameter) : 0u;
}

// A code outside the four cases gives the headline alone, so the message is never empty and
// WriteKvdExport's caller cannot take it for success.
std::wstring ExportConversionMessage(std::uint32_t error) {
  std::wstring message = L"엑셀 저장실패";
  switch (error) {
    case kErrorInsufficientBuffer: message += L"\n\n버퍼 사이즈가 부족합니다."; break;
    case kErrorInvalidFlags: message += L"\n\n잘못된 플래그값입니다."; break;
    case plat::kErrorInvalidParameter: message += L"\n\n잘못된 파라메터값입니다."; break;
    case kErrorNoUnicodeTranslation: message += L"\n\n잘못된 유니코드값이 들어있습니다."; break;
    default: break;
  }
  return message;
}

std::wstring WriteKvdExport(const std::wstring& path, const std::wstring& html, const ExportConverter& convert) {
  std::string bytes;
  if (const std::uint32_t error = convert(html, bytes)) return ExportConversionMessage(error);
  plat::File file;
  // Truncating replaces an existing file of the same name, so no old bytes remain behind a shorter
  // export.
  if (!file.Open(path, plat::kFileWrite | plat::kFileCreate | plat::kFileTruncate))
    return plat::WriteFailureMessage(L"엑셀 저장 실패!", path, file.LastError());
  if (!file.Write(bytes.data(), bytes.size())) {
    // Read before Close, which could replace the error of the failed write.
    const std::uint32_t error = file.LastError();
    file.Close();
    return plat::WriteFailureMessage(L"엑셀 저장 실패!", path, error);
  }
  file.Close();
  return std::wstring();
}
