/*
 * Builds the two usage pages as bytes in an HtmlBytes buffer and passes them to WriteReportPage to
 * be stored. Each builder asks On for the columns wanted, looks up the table columns by name once,
 * and then writes style, headings, rows and totals in that order. The headings, the data rows, the
 * total rows and the nth-child print selectors each work out the columns on their own, so a change
 * to one must be carried through the others. The per-PC builder also joins three tables by ID
 * through IdIndex before it writes its first row.
 */
#include "collector/shell/reports/core/UsageReports.h"

#include <algorithm>
#include <cwchar>
#include <unordered_map>

#include "collector/data/CollectorUtil.h"
#include "collector/data/FileRST.h"
#include "collector/shell/reports/core/HtmlBytes.h"
#include "collector/shell/reports/core/ReportFiles.h"

namespace {

// Boxes differ only in caption, horizontal place and initial check; they share one line at y 45,
// are 20 pixels high and start visible.
ReportColumn Box(const wchar_t* caption, int x, int width, int checked) {
  ReportColumn c;
  c.caption = caption;
  c.checked = checked;
  c.x = x;
  c.y = 45;
  c.width = width;
  c.height = 20;
  c.visible = 1;
  return c;
}

// A position at or past count is off whatever its flag holds, so slots beyond a layout's own
// positions never print. The position must not be negative, as only the upper end is tested.
bool On(const ReportColumnLayout& l, int pos) { return pos < l.count && l.columns[static_cast<std::size_t>(pos)].checked != 0; }

// Closes every element it opens, because the per-PC report may write it again before each PC's
// table.
void TitleBlock(HtmlBytes& h, const wchar_t* title) {
  h.Text(L"<table width='100%' height='60' cellspacing='0' cellpadding='0' style='border:1px solid #000000'>")
      .Text(L"  <tr>")
      .Text(L"    <td align='center' colspan='4'>")
      .Text(L"      <table border='0' cellspacing='0' cellpadding='0'>")
      .Text(L"        <tr><td class='title'>&nbsp;")
      .Text(title)
      .Text(L"&nbsp;</td></tr>")
      .Text(L"      </table>")
      .Text(L"    </td>")
      .Text(L"  </tr>")
      .Text(L"</table><br>");
}

// A print-only rule after the page's own style: word-break:break-all lets a narrow
// column split a number ("82.1" over "4％") on paper. Totals and ratios (bold), prices
// (right-aligned) and the grand total never wrap, nor do the cells `more` selects.
// A squeezed column is then exactly as wide as such a text; with the table's zero cell
// padding two neighbours would touch, so they keep 2 pixels on either side.
void PrintStyle(HtmlBytes& h, std::wstring_view more) {
  // The text in `more` continues a selector list, so it is either empty or starts with a comma, as
  // in ", tr > td:nth-child(1)". Without the comma it would narrow the last selector instead of
  // adding one.
  h.Text(L"  @media print { td b, td.total, td[align='right']")
      .Text(more)
      .Text(L" { white-space: nowrap; padding: 0 2px; } }");
}

// The callers must know their column positions before this runs, since the style stands in the
// page head, ahead of the table it describes.
void StylePieces(HtmlBytes& h, bool withComment, std::wstring_view printNoWrap) {
  h.Text(L"<style>")
      .Text(L"  td { font-size: 10pt; line-height: 15pt; word-break:break-all; }")
      .Text(L"  .title { font-family: '굴림'; font-size: 22pt; line-height: 25pt; color: #000000; font-weight: bold; "
            L"border-bottom-width:3; border-bottom-style:double; border-color:black;}");
  if (withComment)
    h.Text(L"  .comment { font-family: '굴림'; font-size: 12pt; line-height: 15pt; color: #000000; }");
  h.Text(L"  .total { font-family: '굴림'; font-size: 15pt; line-height: 20pt; color: #000000; font-weight: bold; }");
  PrintStyle(h, printNoWrap);
  h.Text(L"</style>");
}

const wchar_t kClosingNotice[] =
    L"<br><center><font color=#ff0000>영리 및 민/형사상 증거자료로 활용할 수 없습니다.</font></center><br>";
const wchar_t kTableOpen[] =
    L"<table width='100%' cellspacing='0' cellpadding='0' border='1' bordercolordark='white' bordercolorlight='black'>";
const wchar_t kCenterCell[] = L"    <td align='center'>";

void CenterCell(HtmlBytes& h, const CellRef& v) { h.Text(kCenterCell).Cell(v).Text(L"</td>"); }
void CenterText(HtmlBytes& h, std::wstring_view v) { h.Text(kCenterCell).Text(v).Text(L"</td>"); }
void CenterInt(HtmlBytes& h, long long v) { h.Text(kCenterCell).Int(v).Text(L"</td>"); }
// The align='right' attribute does more than place the number: the print rule selects it to keep
// prices on one line, so moving the alignment into the style would let them wrap on paper.
void PriceCell(HtmlBytes& h, double v) {
  h.Text(L"<td align='right' style='font-size:8pt'>").Text(FormatThousands(v)).Text(L"&nbsp;</td>");
}

// Tests the raw type codes, where ReportTypeText reads 1 as 쉐어 and 2 as 프리. The builders use it to
// leave such programs out while the type column is off.
bool IsShareOrFree(const CellRef& type) { return type == L"1" || type == L"2"; }

// Reads one to fifteen plain digits directly; such a value stays below 2 to the power 53, so the
// double holds it exactly. An empty cell, a longer one or one with any other character goes to
// ReportPriceValue: "12,500" stops at the comma here and comes back from there as 12500.
double PriceOf(const CellRef& cell) {
  // Most cells are plain digits: read them without building a text.
  if (cell.size() > 0 && cell.size() < 16) {
    double v = 0;
    bool digits = true;
    for (std::size_t i = 0; i < cell.size() && digits; ++i) {
      wchar_t c = cell[i];
      if (c >= L'0' && c <= L'9') v = v * 10 + (c - L'0');
      else digits = false;
    }
    if (digits) return v;
  }
  return ReportPriceValue(cell.str());
}

// The direct path takes one to nine characters, so the largest value, 999999999, fits an int. A
// short cell with any character other than a digit gives -1; an empty cell or one of ten
// characters or more is left to ReadCountCell.
int CountOf(const CellRef& cell) {
  if (cell.size() > 0 && cell.size() < 10) {
    int v = 0;
    for (std::size_t i = 0; i < cell.size(); ++i) {
      wchar_t c = cell[i];
      if (c < L'0' || c > L'9') return -1;
      v = v * 10 + (c - L'0');
    }
    return v;
  }
  return ReadCountCell(cell.str());
}

// The texts ReportTypeText knows are one or two characters long, so anything longer is "-" without
// building a string for it.
std::wstring TypeTextOf(const CellRef& cell) {
  if (cell.size() > 2) return L"-";
  return ReportTypeText(cell.str());
}

// Rows by their ID cell, compared exactly. Plain decimal IDs (no leading zero), which
// the collector writes, are keyed by their value; any other text by itself.
class IdIndex {
 public:
  // Returns the row or slot stored for the ID, or -1 when it was never set, so callers must test
  // the sign before using it as an index.
  int Find(const CellRef& id) const {
    std::uint64_t v;
    if (Numeric(id, v)) {
      auto it = numbers_.find(v);
      return it == numbers_.end() ? -1 : it->second;
    }
    auto it = texts_.find(id.str());
    return it == texts_.end() ? -1 : it->second;
  }
  // A second Set for the same ID overwrites the first, which is how a later program row wins. Find
  // and Set must split IDs by the same Numeric test, or an ID stored in one map would be sought in
  // the other.
  void Set(const CellRef& id, int row) {
    std::uint64_t v;
    if (Numeric(id, v)) numbers_[v] = row;
    else texts_[id.str()] = row;
  }

 private:
  // Accepts up to 18 digits, which always fit 64 bits. A leading zero is refused so that "007"
  // stays a text and does not meet "7", while "0" alone is a number. When this returns false, v
  // may be unset or half filled and must not be used.
  static bool Numeric(const CellRef& id, std::uint64_t& v) {
    const std::size_t n = id.size();
    if (n == 0 || n > 18 || (n > 1 && id[0] == L'0')) return false;
    v = 0;
    for (std::size_t i = 0; i < n; ++i) {
      wchar_t c = id[i];
      if (c < L'0' || c > L'9') return false;
      v = v * 10 + static_cast<std::uint64_t>(c - L'0');
    }
    return true;
  }
  std::unordered_map<std::uint64_t, int> numbers_;
  std::unordered_map<std::wstring, int> texts_;
};

}  // namespace

// The boxes stand in the order of SwReportColumn, because a column is addressed by its index here.
// Type, price and the submission switch start off, so shareware and freeware rows are left out
// until the type box is checked.
ReportColumnLayout DefaultSwLayout() {
  ReportColumnLayout l;
  l.count = 10;
  l.columns = {Box(L"순번", 20, 55, 1),   Box(L"유형(비상용포함)", 75, 120, 0), Box(L"SW명", 200, 60, 1),
               Box(L"저작사", 260, 60, 1), Box(L"설치", 330, 60, 1),          Box(L"정품", 390, 60, 1),
               Box(L"복제", 450, 60, 1),   Box(L"소비자가", 510, 80, 0),      Box(L"비고", 590, 60, 1),
               Box(L"제출용", 650, 60, 0)};
  return l;
}

// The order follows PcReportColumn. Type, serial number and price start off, while the last box,
// the page layout switch, starts on and gives one title for the whole document.
ReportColumnLayout DefaultPcLayout() {
  ReportColumnLayout l;
  l.count = 8;
  l.columns = {Box(L"회사(부서)명", 20, 110, 1), Box(L"사용자", 130, 75, 1),  Box(L"유형(비상용포함)", 205, 135, 0),
               Box(L"SW명", 340, 70, 1),         Box(L"저작사", 400, 70, 1), Box(L"제품시리얼", 470, 90, 0),
               Box(L"소비자가", 560, 70, 0),     Box(L"일괄인쇄", 635, 70, 1)};
  return l;
}

// Drops the thousands separators before reading: "1,250" becomes "1250" and gives 1250. An empty
// cell, "null" or a cell of commas alone gives 0. Any other character, including a minus sign or a
// decimal point, gives -1, so "12.5" is -1.
double ReportPriceValue(const std::wstring& cell) {
  std::wstring t = cell == L"null" ? std::wstring(L"0") : cell;
  t.erase(std::remove(t.begin(), t.end(), L','), t.end());
  if (t.empty()) return 0;
  for (wchar_t c : t)
    if (c < L'0' || c > L'9') return -1;
  return std::wcstod(t.c_str(), nullptr);
}

// Takes either the numeric code or the word itself, so cells of both forms print alike; anything
// else, an empty cell included, becomes "-".
std::wstring ReportTypeText(const std::wstring& cell) {
  if (cell == L"0" || cell == L"상용") return L"상용";
  if (cell == L"1" || cell == L"쉐어") return L"쉐어";
  if (cell == L"2" || cell == L"프리") return L"프리";
  return L"-";
}

// Writes the page in one pass over the program list. The sums grow in the same loop that writes
// the rows, and so the total and ratio rows can only follow it.
std::vector<std::uint8_t> BuildSwUsageReport(CFileRST& rst, const ReportColumnLayout& l) {
  const CTableMulti& sw = *rst.m_pSwList;
  const int rows = sw.GetRowCount();
  HtmlBytes h;
  // An estimate of 400 bytes a row, meant to spare regrowth; the page may be larger or smaller.
  h.reserve(4096 + static_cast<std::size_t>(rows) * 400);
  h.Text(L"<html><head><title>SW별 사용현황 - Kestralux2024</title>")
      .Text(L"<meta http-equiv='Content-Type' content='text/html; charset=euc-kr'>");
  // The columns of counts, as the header row below lays them out.
  std::wstring countColumns;
  // CSS counts only the cells really written, so the column number advances for checked positions
  // alone. With the default layout the type is off, and number, installed, licensed and copies
  // become children 1, 4, 5 and 6.
  for (int pos = kSwNumber, column = 0; pos <= kSwPrice; ++pos) {
    if (!On(l, pos)) continue;
    ++column;
    if (pos == kSwNumber || pos == kSwInstalled || pos == kSwLicensed || pos == kSwCopies)
      countColumns += L", tr > td:nth-child(" + std::to_wstring(column) + L")";
    if (pos == kSwPrice) ++column;  // price and amount: right-aligned, kept whole as such
  }
  StylePieces(h, true, countColumns);
  h.Text(L"</head>").Text(L"<body bgcolor='#FFFFFF' text='#000000' cellspacing='0' cellpadding='0'><center>");
  TitleBlock(h, L"SW별 사용현황");

  h.Text(kTableOpen).Text(L"  <tr bgcolor='#E6E6FA' height='50'>");
  static const wchar_t* const kHeads[] = {L"순번", L"유형", L"SW명", L"저작사", L"설치", L"정품", L"복제", L"소비자가"};
  // The price position yields two headings, the unit price and 합계, to match the two price cells
  // each row writes for it.
  for (int pos = kSwNumber; pos <= kSwPrice; ++pos)
    if (On(l, pos)) {
      CenterText(h, kHeads[pos]);
      if (pos == kSwPrice) CenterText(h, L"합계");
    }
  if (On(l, kSwRemark)) CenterText(h, L"비고");
  h.Text(L"  </tr>");
  // The widths of the merged cells below: nameSpan covers type, name and company in the total row,
  // labelSpan everything from the number to the installed count in the ratio row. The default
  // layout gives 2 and 4. A span of 0 means that the cell is left out altogether.
  int nameSpan = 0, labelSpan = 0;
  for (int pos : {kSwType, kSwName, kSwCompany})
    if (On(l, pos)) ++nameSpan;
  for (int pos : {kSwNumber, kSwType, kSwName, kSwCompany, kSwInstalled})
    if (On(l, pos)) ++labelSpan;

  const int cType = sw.FindColumn(L"SW_TYPE"), cProduct = sw.FindColumn(L"PRODUCT"),
            cCompany = sw.FindColumn(L"COMPANY"), cInstall = sw.FindColumn(L"INSTALL_CNT"),
            cRight = sw.FindColumn(L"RIGHT_CNT"), cPrice = sw.FindColumn(L"PRICE"), cEtc = sw.FindColumn(L"ETC");
  // Blanks the product and company texts but keeps their cells, so the headings and spans still
  // line up.
  const bool submission = On(l, kSwSubmission);
  long long T = 0, Lic = 0;
  double A = 0;
  for (int r = 0; r < rows; ++r) {
    CellRef type = sw.GetCellRef(r, cType);
    // Skipped before anything is added, so these rows enter neither the table nor the sums of
    // installations, licences and amounts. The printed number is the document row, r + 1, and a
    // skipped row therefore leaves a gap in the numbering.
    if (!On(l, kSwType) && IsShareOrFree(type)) continue;
    int installed = CountOf(sw.GetCellRef(r, cInstall));
    int licensed = CountOf(sw.GetCellRef(r, cRight));
    // Widened before the subtraction. The result is negative where licences exceed installations:
    // 3 installed and 5 licensed give -2, and at a price of 1000 the amount is -2000, which lowers
    // the grand total.
    long long copies = static_cast<long long>(installed) - licensed;
    T += installed;
    Lic += licensed;
    h.Text(L"  <tr height='30'>");
    if (On(l, kSwNumber)) CenterInt(h, r + 1);
    if (On(l, kSwType)) CenterText(h, TypeTextOf(type));
    if (On(l, kSwName)) {
      if (submission) CenterText(h, L"&nbsp");
      else CenterCell(h, sw.GetCellRef(r, cProduct));
    }
    if (On(l, kSwCompany)) {
      if (submission) CenterText(h, L"&nbsp");
      else CenterCell(h, sw.GetCellRef(r, cCompany));
    }
    if (On(l, kSwInstalled)) CenterInt(h, installed);
    if (On(l, kSwLicensed)) CenterInt(h, licensed);
    if (On(l, kSwCopies)) CenterInt(h, copies);
    // Price and amount are worked out even with the price column off; the check decides only
    // whether they are printed.
    double price = PriceOf(sw.GetCellRef(r, cPrice));
    double amount = price * static_cast<double>(copies);
    A += amount;
    if (On(l, kSwPrice)) {
      PriceCell(h, price);
      PriceCell(h, amount);
    }
    if (On(l, kSwRemark))
      h.Text(L"    <td width='10%' align='center'>").Text(sw.GetCellRef(r, cEtc) == L"OS" ? L"OS" : L"-").Text(L"</td>");
    h.Text(L"  </tr>");
  }

  // The cells follow the column order of the data rows, with the middle ones merged by nameSpan
  // and the two price columns by a fixed span of 2.
  h.Text(L"<tr height='30'>");
  if (On(l, kSwNumber)) h.Text(L"    <td align='center'><b>합 계</td>");
  if (nameSpan != 0)
    h.Text(L"<td align='center' colspan = ")
        .Int(nameSpan)
        .Text(L"><b>총 ")
        .Int(rst.m_pUserInfo->GetRowCount())
        .Text(L"대(PC), SW ")
        .Int(rows)
        .Text(L"종, ")
        .Int(T)
        .Text(L"개</td>");
  if (On(l, kSwInstalled)) h.Text(L"<td align='center'><b>").Int(T).Text(L"</td>");
  if (On(l, kSwLicensed)) h.Text(L"<td align='center'><b>").Int(Lic).Text(L"</td>");
  if (On(l, kSwCopies)) h.Text(L"<td align='center'><b>").Int(T - Lic).Text(L"</td>");
  if (On(l, kSwPrice)) h.Text(L"<td colspan=2 align='center'><b>").Text(FormatThousands(A)).Text(L"</b></td>");
  if (On(l, kSwRemark)) h.Text(L"<td>&nbsp</td>");
  h.Text(L"  </tr>");

  // The percentage of installations without a licence. With 200 installed and 150 licensed, 50 *
  // 100 / 200 gives 25.00, and the licensed cell shows the rest, 75.00. No installations at all
  // would divide by zero, so the rate is then 0 and the licensed cell shows 100.00.
  double rate = T == 0 ? 0.0 : static_cast<double>((T - Lic) * 100) / static_cast<double>(T);
  auto ratio = [&](double v) {
    wchar_t buf[64];
    std::swprintf(buf, 64, L"%.2f", v);
    h.Text(L"<td align='center'><b>").Text(buf).Text(L"％</td>");
  };
  h.Text(L"<tr height='30'>");
  // Merges every column left of the licensed one, so the two ratios fall under the licensed and
  // copies counts.
  if (labelSpan != 0) h.Text(L"<td align='center' colspan = ").Int(labelSpan).Text(L"><b>비 율</td>");
  if (On(l, kSwLicensed)) ratio(100.0 - rate);
  if (On(l, kSwCopies)) ratio(rate);
  if (On(l, kSwPrice)) h.Text(L"<td colspan=2>&nbsp;</td>");
  if (On(l, kSwRemark)) h.Text(L"<td>&nbsp;</td>");
  h.Text(L"  </tr>");

  h.Text(L" </table>")
      .Text(L"<table width='100%' cellspacing='0' cellpadding='0' border='0'><tr><td align='center' height='10'> "
            L"</td></tr></table><br>")
      .Text(L"</center>")
      .Text(kClosingNotice)
      .Text(L"</body></html>");
  return std::move(h.bytes());
}

// Joins the installation history with the program and PC lists first, then writes one table per PC
// row. Later steps work on row indices into these tables, so the tables must not change while the
// page is built.
std::vector<std::uint8_t> BuildPcUsageReport(CFileRST& rst, const ReportColumnLayout& l) {
  const CTableMulti& sw = *rst.m_pSwList;
  const CTableMulti& users = *rst.m_pUserInfo;
  const CTableMulti& hist = *rst.m_pPcHistory;
  const bool onePage = On(l, kPcOnePage);

  // "#SWLIST" by ID (a later row replaces an earlier one).
  const int sId = sw.FindColumn(L"ID"), sType = sw.FindColumn(L"SW_TYPE"), sProduct = sw.FindColumn(L"PRODUCT"),
            sCompany = sw.FindColumn(L"COMPANY"), sPrice = sw.FindColumn(L"PRICE");
  IdIndex swIndex;
  for (int r = 0; r < sw.GetRowCount(); ++r) swIndex.Set(sw.GetCellRef(r, sId), r);

  // The installations of each PC in file order, found in one pass over "#PCHISTORY"
  // instead of one pass per PC: every distinct PC ID gets a slot, the history rows
  // are counted per slot and then laid out slot after slot.
  const int uId = users.FindColumn(L"ID"), uGroup = users.FindColumn(L"GROUP_NAME"), uPc = users.FindColumn(L"PC_NAME"),
            uUser = users.FindColumn(L"USER_NAME"), uIp = users.FindColumn(L"PC_IP");
  const int pcs = users.GetRowCount();
  // PC rows with the same ID share one slot and so list the same installations.
  IdIndex pcSlots;
  std::vector<int> slotOfPc(static_cast<std::size_t>(pcs));
  int slots = 0;
  for (int p = 0; p < pcs; ++p) {
    CellRef id = users.GetCellRef(p, uId);
    int slot = pcSlots.Find(id);
    // Slots are numbered in order of first appearance: the IDs 7, 9, 7 get the slots 0, 1, 0.
    if (slot < 0) pcSlots.Set(id, slot = slots++);
    slotOfPc[static_cast<std::size_t>(p)] = slot;
  }
  const int hUser = hist.FindColumn(L"USER_ID"), hSw = hist.FindColumn(L"SW_ID"), hSerial = hist.FindColumn(L"SERIAL_NO");
  struct Installation {
    int slot, program, row;
  };
  std::vector<Installation> found;
  found.reserve(static_cast<std::size_t>(hist.GetRowCount()));
  // One element longer than the number of slots. Each count is kept one place to the right, so
  // that after the running sum first[s] is where slot s begins and first[s + 1] where it ends.
  std::vector<std::size_t> first(static_cast<std::size_t>(slots) + 1, 0);
  for (int r = 0; r < hist.GetRowCount(); ++r) {
    int program = swIndex.Find(hist.GetCellRef(r, hSw));
    // Rows naming an unknown program or PC are dropped before they are counted, which keeps the
    // counts in step with the entries collected.
    if (program < 0) continue;
    int slot = pcSlots.Find(hist.GetCellRef(r, hUser));
    if (slot < 0) continue;
    found.push_back({slot, program, r});
    ++first[static_cast<std::size_t>(slot) + 1];
  }
  // Turns counts into offsets. Two installations in slot 0 and one in slot 1 are held as 0, 2, 1
  // and become 0, 2, 3: slot 0 owns entries 0 and 1, slot 1 owns entry 2.
  for (std::size_t i = 1; i < first.size(); ++i) first[i] += first[i - 1];
  std::vector<std::pair<int, int>> bySlot(found.size());
  {
    // A separate copy serves as the write position of each slot, because first itself is still
    // needed for the ranges. Entries are taken in file order, so each PC's installations keep that
    // order.
    std::vector<std::size_t> next(first.begin(), first.end() - 1);
    for (const Installation& f : found) bySlot[next[static_cast<std::size_t>(f.slot)]++] = {f.program, f.row};
  }
  found = {};

  HtmlBytes h;
  h.reserve(4096 + static_cast<std::size_t>(hist.GetRowCount()) * 64 + static_cast<std::size_t>(users.GetRowCount()) * 1200);
  h.Text(L"<html>").Text(L"<head>").Text(L"<title>PC별 사용현황 - Kestralux2024</title>")
      .Text(L"<meta http-equiv='Content-Type' content='text/html; charset=euc-kr'>");
  // The user cell, which opens a PC's first row, holds the addresses: whole lines.
  std::wstring userCell;
  // Only the first row of a PC has cells with a rowspan. The user cell is the second of them
  // behind the group cell, or the first when the group is off.
  if (On(l, kPcUser)) userCell = On(l, kPcGroup) ? L", td[rowspan]:nth-child(2)" : L", td[rowspan]:nth-child(1)";
  StylePieces(h, false, userCell);
  h.Text(L"</head>").Text(L"<body bgcolor='#FFFFFF' text='#000000' cellspacing='0' cellpadding='0'>").Text(L"<center>");
  if (onePage) TitleBlock(h, L"PC별 사용현황");

  // The encoded cells of one program, split in two because the serial number, which belongs to the
  // single installation, stands between them. The flag is needed since both parts can rightly be
  // empty when their columns are off.
  struct ProgramCells {
    bool ready = false;
    std::vector<std::uint8_t> head, priceCell;
    double price = 0;
  };
  std::vector<ProgramCells> programCells(static_cast<std::size_t>(sw.GetRowCount()));
  static const wchar_t* const kHeads[] = {L"회사(부서)명", L"사용자", L"유형", L"SW명", L"저작사", L"제품시리얼", L"소비자가"};
  long long N = 0;
  double TS = 0;
  for (int p = 0; p < pcs; ++p) {
    if (!onePage) TitleBlock(h, L"PC별 사용현황");
    // This PC's part of bySlot. With no installations n is 0 and the pointer must not be read, as
    // it may stand at the end of the array.
    const std::size_t slot = static_cast<std::size_t>(slotOfPc[static_cast<std::size_t>(p)]);
    const std::pair<int, int>* list = bySlot.data() + first[slot];
    const int n = static_cast<int>(first[slot + 1] - first[slot]);
    std::wstring ip = CutAddressAtBr(users.GetCellRef(p, uIp).str(), {L"html", L"HTML", L"http", L"HTTP"});

    h.Text(kTableOpen).Text(L"  <tr height='30' bgcolor='#E6E6FA'>");
    // Counts the printed columns for the colspan of the total row.
    int c = 0;
    for (int pos = kPcGroup; pos <= kPcPrice; ++pos)
      if (On(l, pos)) {
        CenterText(h, kHeads[pos]);
        ++c;
      }
    h.Text(L"  </tr>");

    // Writes the cells from type to price for one installation and returns its price for the sum.
    // The pair holds the program row first and the history row second. Head, serial number and
    // price must go out in the order of the headings.
    auto softwareCells = [&](const std::pair<int, int>& e) {
      ProgramCells& cells = programCells[static_cast<std::size_t>(e.first)];
      if (!cells.ready) {
        // A program's cells are the same on every PC: encode them once.
        HtmlBytes one;
        if (On(l, kPcType)) CenterText(one, TypeTextOf(sw.GetCellRef(e.first, sType)));
        if (On(l, kPcName)) CenterCell(one, sw.GetCellRef(e.first, sProduct));
        if (On(l, kPcCompany)) CenterCell(one, sw.GetCellRef(e.first, sCompany));
        cells.head = std::move(one.bytes());
        cells.price = PriceOf(sw.GetCellRef(e.first, sPrice));
        HtmlBytes money;
        if (On(l, kPcPrice)) PriceCell(money, cells.price);
        cells.priceCell = std::move(money.bytes());
        cells.ready = true;
      }
      h.Raw(cells.head);
      if (On(l, kPcSerial)) CenterCell(h, hist.GetCellRef(e.second, hSerial));
      h.Raw(cells.priceCell);
      return cells.price;
    };

    h.Text(L"  <tr height='30'>");
    // A PC without installations still gets one row, filled with blank cells, so the span is never
    // 0.
    const int span = std::max(n, 1);
    if (On(l, kPcGroup))
      h.Text(L"    <td align='center' rowspan='").Int(span).Text(L"'>").Cell(users.GetCellRef(p, uGroup)).Text(L"</td>");
    if (On(l, kPcUser))
      h.Text(L"    <td align='center' rowspan='")
          .Int(span)
          .Text(L"'>")
          .Cell(users.GetCellRef(p, uUser))
          .Text(L"<br>(")
          .Cell(users.GetCellRef(p, uPc))
          .Text(L")<br>")
          .CellWithBreaks(ip, L"<br>")
          .Text(L"</td>");
    double S = 0;
    if (n == 0) {
      for (int pos : {kPcType, kPcName, kPcCompany, kPcSerial, kPcPrice})
        if (On(l, pos)) CenterText(h, L"&nbsp;");
    } else {
      // The first installation shares its row with the spanning group and user cells; the others
      // open rows of their own below.
      S = softwareCells(list[0]);
    }
    h.Text(L"  </tr>");
    for (int k = 1; k < n; ++k) {
      h.Text(L"  <tr>");
      if (!On(l, kPcType) && IsShareOrFree(sw.GetCellRef(list[k].first, sType))) continue;
      S += softwareCells(list[k]);
      h.Text(L"  </tr>");
    }

    h.Text(L"  <tr>");
    // With the price on, its cell takes the last column and the label spans the others: five
    // printed columns give a colspan of 4. Without it the label spans them all.
    if (On(l, kPcPrice))
      h.Text(L"    <td height='30' colspan='")
          .Int(c - 1)
          .Text(L"' align='center'><b>합 계 : ")
          .Int(n)
          .Text(L"개</b></td><td height='30' align='center'><b>")
          .Text(FormatThousands(S))
          .Text(L"</b>");
    else
      h.Text(L"    <td height='30' colspan='").Int(c).Text(L"' align='center'><b>합 계 : ").Int(n).Text(L"개</b></td>");
    h.Text(L"  </tr>")
        .Text(L"  </table>")
        .Text(L"<table width='100%' cellspacing='0' cellpadding='0' border='0'>")
        .Text(L"  <tr><td align='center' height='10'> </td></tr>")
        .Text(L"</table>");
    // Breaks only between PCs, so no blank page follows the last one; each PC after a break starts
    // with its own title.
    if (!onePage && p + 1 < pcs) h.Text(L"<div style='page-break-before:always'>").Text(L"</div>");
    N += n;
    TS += S;
  }

  h.Text(L"<br>")
      .Text(L"<table width='100%' cellspacing='0' cellpadding='0' style='border:1px solid #000000'  bgcolor='#E6E6FA'>")
      .Text(L"  <tr>");
  if (On(l, kPcPrice))
    h.Text(L"    <td height='40' align='center' class='total'>총 합계 : ")
        .Int(N)
        .Text(L"개</td><td height='40' align='center' class='total'><b>")
        .Text(FormatThousands(TS))
        .Text(L"</b></td>");
  else
    h.Text(L"    <td height='40' align='center' class='total'>총 합계 : ").Int(N).Text(L"개</td>");
  h.Text(L"  </tr>").Text(L"</table>").Text(L"</center>").Text(kClosingNotice).Text(L"</body>").Text(L"</html>");
  return std::move(h.bytes());
}

// The builder goes in as a callback that refers to rst and layout instead of copying them.
std::wstring WriteSwUsageReport(CFileRST& rst, const ReportColumnLayout& layout, const std::wstring& programFolder) {
  return WriteReportPage(programFolder, L"SW별 사용현황.html", [&] { return BuildSwUsageReport(rst, layout); });
}

std::wstring WritePcUsageReport(CFileRST& rst, const ReportColumnLayout& layout, const std::wstring& programFolder) {
  return WriteReportPage(programFolder, L"PC별 사용현황.html", [&] { return BuildPcUsageReport(rst, layout); });
}
