/*
 * Turns the result lines of a run into the ten-column list the user sees, and from there into a
 * sorted view, a path to open or an exported file. BuildListRows fixes the cell order that the
 * column tables, DoubleClickTarget, FitColumnWidths and the export headers rely on by index, so a
 * moved column must be moved in each of them. For an export, BuildExportHtml makes the document
 * text, WriteExportFile converts and writes it, and ConversionErrorText explains a failed
 * conversion. Nothing is kept between calls.
 */
#include "agent/app/core/ResultView.h"

#include <algorithm>

#include "agent/inventory/AgentLog.h"
#include "agent/inventory/AgentUtils.h"
#include "platform/file.h"
#include "platform/text.h"

// Entries stand in the order of ListRow::cells: header text, alignment, width in pixels.
const ResultColumn kResultColumns[kResultColumnCount] = {
    {L"순번", 1, 60},     {L"구분", 1, 60},   {L"유형", 1, 60},     {L"저작권사", 0, 100},
    {L"프로그램명", 0, 120}, {L"실행파일명", 0, 100}, {L"파일경로", 0, 150}, {L"설치일", 1, 80},
    {L"최종사용일", 1, 80}, {L"비고", 1, 60},
};

// Same column order as kResultColumns; the four long text columns are twice as wide (100 to 200,
// 120 to 240, 100 to 200, 150 to 300) and the others are unchanged.
const int kExpandedColumnWidths[kResultColumnCount] = {60, 60, 60, 200, 240, 200, 300, 80, 80, 60};

bool BuildListRows(const ResultRowArray& lines, std::vector<ListRow>& rows, std::wstring& message) {
  rows.clear();
  rows.reserve(lines.size());
  for (const auto& line : lines) {
    std::wstring number, gubun, dbId, exeFile, dispCompany, dispProduct, path, createDate, swType, etc, installDate;
    ParseListColumns(line, number, gubun, dbId, dispCompany, dispProduct, exeFile, path, createDate, swType, etc,
                     installDate);
    const plat::NumResult r = plat::ParseInt32(dbId);
    // Only a number too large for 32 bits stops the build. Any other status goes on with whatever
    // value the parser returned.
    if (r.status == plat::NumStatus::OutOfRange) {
      WriteLog(kLogWarn, L"[Util] Out of range for converting to integer.");
      message = plat::Format(L"잘못된 ID 값입니다(%s).\n번호: %s\n제품명: %s", dbId, number, dispProduct);
      return false;
    }
    ListRow row;
    row.dbId = static_cast<int>(r.value);
    // The cells follow the columns on screen, not the order ParseListColumns delivers: the type
    // moves to third place, and the install date comes before createDate, which fills the
    // last-used column.
    row.cells = {number, gubun, swType, dispCompany, dispProduct, exeFile, path, installDate, createDate, etc};
    rows.push_back(std::move(row));
  }
  return true;
}

// Sorts the result lines themselves, so shown rows built earlier no longer match and have to be
// built again. std::sort is not stable: lines that compare equal may change places.
void SortResultLines(ResultRowArray& lines, int column, bool ascending) {
  const ResultSortContext context{column, ascending ? 1 : 0};
  std::sort(lines.begin(), lines.end(),
            [&](const ResultRow& a, const ResultRow& b) { return CompareResultRows(context, a, b) < 0; });
}

std::wstring DoubleClickTarget(const ListRow& row, int column) {
  if (column != 5 && column != 6) return L"";
  // Without a ';' find gives npos and substr keeps the whole text.
  auto first = [](const std::wstring& text) { return text.substr(0, text.find(L';')); };
  const std::wstring file = first(row.cells[5]);
  const std::wstring path = first(row.cells[6]);
  // With file "a.exe;b.exe" and path "C:\A;C:\B", column 5 gives "C:\A\a.exe" and column 6 gives
  // "C:\A". An empty or "-" file name has nothing to append, so column 5 then opens the folder
  // too.
  if (column == 5 && !file.empty() && file != L"-") return path + L"\\" + file;
  return path;
}

// Works in one pass over the source text, so the ampersands of the entities it adds are not
// escaped a second time.
std::wstring EscapeHtml(const std::wstring& text) {
  std::wstring out;
  out.reserve(text.size());
  for (wchar_t c : text) {
    switch (c) {
      case L'&': out += L"&amp;"; break;
      case L'<': out += L"&lt;"; break;
      case L'>': out += L"&gt;"; break;
      case L'"': out += L"&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Only the cell texts are escaped; the title and headers go in as they are and must already be
// valid HTML. The number of headers sets the number of columns, so cell must accept each column
// index below headers.size().
std::wstring BuildHtmlTable(const std::wstring& titleText, const std::vector<std::wstring>& headers,
                           std::size_t rowCount, const std::function<std::wstring(std::size_t, std::size_t)>& cell) {
  // The declared charset has to agree with the bytes WriteExportFile saves, which its default
  // converter makes in code page 949.
  const std::wstring head = L"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=euc-kr\">";
  const std::wstring title =
      plat::Format(L"<table><tr><td colspan=8 align=left><font size=4><bold>%s</td></tr></table>", titleText);
  std::wstring header = L"<tr>";
  for (const auto& name : headers) header += plat::Format(L"<td bgcolor=ffbf02>%s</td>", name);
  header += L"</tr>";
  std::wstring body;
  for (std::size_t r = 0; r < rowCount; ++r) {
    body += L"<tr>";
    for (std::size_t c = 0; c < headers.size(); ++c) body += L"<td>" + EscapeHtml(cell(r, c)) + L"</td>";
    body += L"</tr>\r\n";
  }
  const std::wstring table = plat::Format(L"<table border=1>%s%s</table>\n\r", header, body);
  return plat::Format(L"%s%s%s", head, title, table);
}

std::wstring BuildExportHtml(const std::vector<ListRow>& rows) {
  // The ten headers match the ten cells of a ListRow; an eleventh would read past the end of the
  // array.
  return BuildHtmlTable(L"점검 결과",
                        {L"번호", L"구분", L"유형", L"저작권사", L"프로그램명", L"실행파일명", L"파일경로", L"설치일",
                         L"최종사용일", L"비고"},
                        rows.size(), [&rows](std::size_t r, std::size_t c) { return rows[r].cells[c]; });
}

// Reports success in every case, so kConvertFailed can only come from another converter.
bool DefaultCp949Converter(const std::wstring& text, std::string& bytes, unsigned long& error) {
  bytes = plat::ToCp949(text);
  error = 0;
  return true;
}

ExportStatus WriteExportFile(const std::wstring& path, const std::wstring& document, Cp949Converter convert,
                             unsigned long& error) {
  error = 0;
  plat::File file;
  // Opening comes before converting and truncates the file, so after a failed conversion the
  // previous content is gone and an empty file remains.
  if (!file.Open(path, plat::kFileWrite | plat::kFileCreate | plat::kFileTruncate | plat::kShareDenyNone)) {
    error = file.LastError();
    return ExportStatus::kOpenFailed;
  }
  std::string bytes;
  if (!convert(document, bytes, error)) {
    file.Close();
    return ExportStatus::kConvertFailed;
  }
  // An empty document needs no write and counts as saved.
  if (!bytes.empty() && !file.Write(bytes.data(), bytes.size())) {
    // A write that does not go through leaves the same outcome as a failed open.
    error = file.LastError();
    file.Close();
    return ExportStatus::kOpenFailed;
  }
  file.Close();
  return ExportStatus::kSaved;
}

// These are the Windows codes a wide-to-multibyte conversion can report: buffer too small, bad
// flags, bad parameter, and a character that cannot be translated.
std::wstring ConversionErrorText(unsigned long error) {
  switch (error) {
    case 122: return L"버퍼 사이즈가 부족합니다.";
    case 1004: return L"잘못된 플래그값입니다.";
    case 87: return L"잘못된 파라메터값입니다.";
    case 1113: return L"잘못된 유니코드값이 들어있습니다.";
    default: return L"";
  }
}

// Example: the widths of kExpandedColumnWidths add up to 1340; with 1140 available and a minimum
// of 100 the excess is 200. The long columns can give 100, 140, 100 and 200, 540 in all, so they
// give 37, 51, 37 and the remaining 75, and the new total is exactly 1140.
void FitColumnWidths(const int (&natural)[kResultColumnCount], int available, int minimum,
                     int (&widths)[kResultColumnCount]) {
  constexpr int kLong[] = {3, 4, 5, 6};
  int total = 0;
  for (int i = 0; i < kResultColumnCount; ++i) {
    widths[i] = natural[i];
    total += natural[i];
  }
  int excess = total - available;
  if (excess <= 0) return;
  // What each long column can give without going below its floor.
  int givable = 0;
  int give[4] = {};
  for (int k = 0; k < 4; ++k) {
    const int i = kLong[k];
    // A column already at or below the minimum gives 0 and keeps its natural width; with a minimum
    // of 100, a column of 80 gives 0 and one of 200 gives 100.
    give[k] = std::max(0, natural[i] - std::min(natural[i], minimum));
    givable += give[k];
  }
  // Besides having nothing to shrink, this guards the division by givable below.
  if (givable == 0) return;
  // When the floors do not allow enough, the columns stop there and the total stays wider than the
  // space.
  excess = std::min(excess, givable);
  int taken = 0;
  for (int k = 0; k < 4; ++k) {
    // The first three shares round down and the last column takes the remainder, so the shares add
    // up to the excess. The product is formed in 64 bits so that it cannot overflow an int.
    const int share = k == 3 ? excess - taken
                             : static_cast<int>(static_cast<long long>(excess) * give[k] / givable);
    // The cap matters for the last column, whose remainder can exceed what it can give: if each
    // can give 1 and the excess is 3, the shares are 0, 0, 0 and 3, and the last still gives only
    // 1.
    widths[kLong[k]] -= std::min(share, give[k]);
    taken += share;
  }
}
