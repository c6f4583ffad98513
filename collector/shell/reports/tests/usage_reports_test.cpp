/*
 * Checks the two HTML usage reports, one per program and one per PC. A result document and a
 * column layout go into a build function, which returns a CP949 page; the tests compare it with a
 * golden page or decode it and search for pieces of markup. The layout's checked flags decide
 * which columns, prices and page breaks appear, and in the per-program report also which programs
 * are counted. Further tests cover the write functions, which put the same pages into a folder
 * below the program folder, and the rules that turn price and type cells into values.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "collector/data/FileRST.h"
#include "collector/shell/reports/core/UsageReports.h"
#include "collector/shell/reports/tests/report_fixture.h"
#include "platform/paths.h"
#include "platform/prompt.h"
#include "platform/testsupport/testsupport.h"
#include "platform/text.h"

namespace fs = std::filesystem;

namespace {

std::wstring Text(const std::vector<std::uint8_t>& b) { return Show(b); }

// Moves on by one character after a hit, so overlapping hits count too: "aa" is found twice in
// "aaa".
std::size_t Count(const std::wstring& hay, const std::wstring& needle) {
  std::size_t n = 0;
  for (std::size_t p = hay.find(needle); p != std::wstring::npos; p = hay.find(needle, p + 1)) ++n;
  return n;
}

// Works on its own copy of the layout. The positions are used as indexes without a check, so they
// must lie within columns.
ReportColumnLayout With(ReportColumnLayout l, std::initializer_list<std::pair<int, int>> flags) {
  for (auto [pos, on] : flags) l.columns[static_cast<std::size_t>(pos)].checked = on;
  return l;
}

TEST(UsageReports, DefaultLayoutsMatchTheGoldenPagesByteForByte) {
  CFileRST rst;
  FillFixture(rst);
  auto sw = BuildSwUsageReport(rst, DefaultSwLayout());
  EXPECT_EQ(sw, Golden("sw_default.txt")) << plat::ToUtf8(Text(sw));
  auto pc = BuildPcUsageReport(rst, DefaultPcLayout());
  EXPECT_EQ(pc, Golden("pc_default.txt")) << plat::ToUtf8(Text(pc));
  // The page is CP949 without a line break: 사 is BB E7, the full-width percent A3 A5.
  std::string bytes(sw.begin(), sw.end());
  EXPECT_EQ(bytes.find('\n'), std::string::npos);
  EXPECT_NE(bytes.find("\xBB\xE7"), std::string::npos);
  // The default page leaves out shareware and freeware. The two remaining programs have 2 + 2 = 4
  // installations and 1 + 2 = 3 licences, so 1 of 4 is not covered: 25.00.
  EXPECT_NE(bytes.find("25.00\xA3\xA5"), std::string::npos);
}

// Amounts are the price times the installations not covered by a licence. The office program gives
// 50,000 * (2 - 1) = 50,000 and Acrobat 300,000 * (1 - 3) = -600,000; the other two have price 0,
// so the total is -550,000. Surplus licences therefore reduce the sum.
TEST(UsageReports, ColumnFlagsOfThePerProgramReport) {
  CFileRST rst;
  FillFixture(rst);
  // With the type column all four programs count: 2 + 2 + 2 + 1 = 7 installations and 1 + 2 + 0 +
  // 3 = 6 licences. That gives 6 / 7 = 85.71 and 1 / 7 = 14.29 percent. Acrobat, installed once
  // with three licences, shows -2. The last case clears every column that the default layout
  // shows, and the total and ratio rows must go with them.
  struct Case {
    const char* what;
    ReportColumnLayout layout;
    std::vector<std::wstring> present, absent;
  } cases[] = {
      {"type column: shareware and freeware stay, typed and summed",
       With(DefaultSwLayout(), {{kSwType, 1}}),
       {L"<td align='center'>3</td>    <td align='center'>프리</td>", L"SW 4종, 7개",
        L"<td align='center'><b>7</td><td align='center'><b>6</td><td align='center'><b>1</td>",
        L"<td align='center'><b>85.71％</td><td align='center'><b>14.29％</td>",
        L"<td align='center'>1</td>    <td align='center'>3</td>    <td align='center'>-2</td>"},
       {}},
      {"submission copy hides the names but keeps the columns",
       With(DefaultSwLayout(), {{kSwSubmission, 1}}),
       {L"<td align='center'>1</td>    <td align='center'>&nbsp</td>    <td align='center'>&nbsp</td>"},
       {L"한컴오피스", L"Windows 10"}},
      {"price: price and amount cells, total of the amounts",
       With(DefaultSwLayout(), {{kSwPrice, 1}, {kSwType, 1}}),
       {L"<td align='center'>소비자가</td>    <td align='center'>합계</td>",
        L"<td align='right' style='font-size:8pt'>50,000&nbsp;</td><td align='right' style='font-size:8pt'>50,000&nbsp;</td>",
        L"<td align='right' style='font-size:8pt'>300,000&nbsp;</td><td align='right' style='font-size:8pt'>-600,000&nbsp;</td>",
        L"<td colspan=2 align='center'><b>-550,000</b></td>", L"<td colspan=2>&nbsp;</td>"},
       {}},
      {"no column: empty header row, rows without cells",
       With(DefaultSwLayout(), {{0, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {8, 0}}),
       {L"<tr bgcolor='#E6E6FA' height='50'>  </tr>", L"<tr height='30'>  </tr>"},
       {L"합 계", L"비 율", L"colspan = "}},
  };
  // The case name and the missing or unwanted piece are printed on failure, as one layout is
  // checked for several pieces.
  for (const auto& c : cases) {
    std::wstring page = Text(BuildSwUsageReport(rst, c.layout));
    for (const auto& p : c.present) EXPECT_NE(page.find(p), std::wstring::npos) << c.what << ": " << plat::ToUtf8(p);
    for (const auto& a : c.absent) EXPECT_EQ(page.find(a), std::wstring::npos) << c.what << ": " << plat::ToUtf8(a);
  }
}

TEST(UsageReports, EmptyDocumentAndLicencesAboveInstallations) {
  CFileRST empty;
  std::wstring page = Text(BuildSwUsageReport(empty, DefaultSwLayout()));
  EXPECT_NE(page.find(L"총 0대(PC), SW 0종, 0개"), std::wstring::npos);
  // With no installation there is nothing to divide by; the page then shows full coverage.
  EXPECT_NE(page.find(L"<b>100.00％</td><td align='center'><b>0.00％</td>"), std::wstring::npos);
  std::wstring pcPage = Text(BuildPcUsageReport(empty, DefaultPcLayout()));
  EXPECT_NE(pcPage.find(L"총 합계 : 0개"), std::wstring::npos);

  CFileRST over;
  // Two installations and five licences: 2 - 5 = -3, 5 / 2 = 250 percent and -3 / 2 = -150
  // percent. Neither value is limited to the range from 0 to 100.
  AddRow(over, L"#SWLIST", L"1|SW|1|A|B|1000|2|-|0|-|-|-|5");
  page = Text(BuildSwUsageReport(over, DefaultSwLayout()));
  EXPECT_NE(page.find(L"<td align='center'>-3</td>"), std::wstring::npos);
  EXPECT_NE(page.find(L"<b>250.00％</td><td align='center'><b>-150.00％</td>"), std::wstring::npos);
  // A count that is not a number counts as -1.
  AddRow(over, L"#SWLIST", L"2|SW|2|C|D|x|1,000|-|0|-|-|-|-");
  // "1,000" is not accepted as a count, although a price may have such commas. Installations and
  // licences both become -1, so their difference is 0; the price "x" becomes -1 as well.
  page = Text(BuildSwUsageReport(over, With(DefaultSwLayout(), {{kSwPrice, 1}})));
  EXPECT_NE(page.find(L"<td align='center'>-1</td>    <td align='center'>-1</td>    <td align='center'>0</td>"),
            std::wstring::npos);
  EXPECT_NE(page.find(L"<td align='right' style='font-size:8pt'>-1&nbsp;</td>"), std::wstring::npos);
}

TEST(UsageReports, PerPcLayoutsPageBreaksAndPrices) {
  CFileRST rst;
  FillFixture(rst);
  // Without the one-page flag: a title above every PC, a break between PCs.
  std::wstring page = Text(BuildPcUsageReport(rst, With(DefaultPcLayout(), {{kPcOnePage, 0}})));
  EXPECT_EQ(Count(page, L"&nbsp;PC별 사용현황&nbsp;"), 3u);
  // One break fewer than there are PCs, so no empty page is printed at the end or the start.
  EXPECT_EQ(Count(page, L"<div style='page-break-before:always'></div>"), 2u);
  page = Text(BuildPcUsageReport(rst, DefaultPcLayout()));
  EXPECT_EQ(Count(page, L"&nbsp;PC별 사용현황&nbsp;"), 1u);
  EXPECT_EQ(Count(page, L"page-break"), 0u);

  // Everything shown: types, serials, prices, totals per PC and overall.
  page = Text(BuildPcUsageReport(rst, With(DefaultPcLayout(), {{kPcType, 1}, {kPcSerial, 1}, {kPcPrice, 1}})));
  EXPECT_NE(page.find(L"    <td align='center'>쉐어</td>    <td align='center'>Acrobat</td>    <td align='center'>Adobe</td>"
                      L"    <td align='center'>-</td><td align='right' style='font-size:8pt'>300,000&nbsp;</td>  </tr>"),
            std::wstring::npos);
  // PC-02 adds up 0 for 7-Zip, 50,000 for the office program and 300,000 for Acrobat.
  EXPECT_NE(page.find(L"colspan='6' align='center'><b>합 계 : 3개</b></td><td height='30' align='center'><b>350,000</b>  </tr>"),
            std::wstring::npos);
  // PC-01 adds 50,000 to the 350,000 of PC-02, and PC-03 has nothing. Only 6 of the 8 history rows
  // count: one names the unknown PC 9 and one the unknown program 99.
  EXPECT_NE(page.find(L"총 합계 : 6개</td><td height='40' align='center' class='total'><b>400,000</b></td>"),
            std::wstring::npos);
  EXPECT_EQ(Count(page, L"  <tr>  <tr>"), 0u);

  // No column at all: empty header row, the total spans 0 columns.
  ReportColumnLayout none = DefaultPcLayout();
  // This clears the one-page flag too. The rows are still counted, so the subtotal says 3 although
  // no cell is shown.
  for (auto& c : none.columns) c.checked = 0;
  page = Text(BuildPcUsageReport(rst, none));
  EXPECT_NE(page.find(L"<tr height='30' bgcolor='#E6E6FA'>  </tr>"), std::wstring::npos);
  EXPECT_NE(page.find(L"colspan='0' align='center'><b>합 계 : 3개"), std::wstring::npos);
}

TEST(UsageReports, DataCellsAreEscapedAndOddTextStillGivesAPage) {
  CFileRST rst;
  AddRow(rst, L"#USERINFO", L"1|<b>팀</b>|PC&1|\"이\"|-|-|0|<i>&</i><BR><br>x|-");
  AddRow(rst, L"#SWLIST", L"1|SW|1|A&B|<script>alert('x')</script>|0|1|-|0|-|-|-|0");
  // The syllable lies outside the older KS X 1001 set but has a code in CP949. Repeated 10,000
  // times it takes 20,000 bytes, so a text cut at some fixed length would show.
  std::wstring thai = L"\u0E01\u0E02", big(10000, L'똠');
  AddRow(rst, L"#SWLIST", L"2|SW|2|" + thai + L"|" + big + L"|0|1|-|0|-|-|-|0");
  AddRow(rst, L"#PCHISTORY", L"1|1|a.exe|C:\\a|-|<i>SN</i>|-");
  std::wstring page = Text(BuildSwUsageReport(rst, DefaultSwLayout()));
  EXPECT_NE(page.find(L"<td align='center'>&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;</td>"
                      L"    <td align='center'>A&amp;B</td>"),
            std::wstring::npos);
  // The escaped form above could stand next to an unescaped one, so the whole page is searched for
  // the raw tag.
  EXPECT_EQ(page.find(L"<script>"), std::wstring::npos);
  // Thai has no CP949 form ('?'); every modern syllable has.
  EXPECT_NE(page.find(L"<td align='center'>" + big + L"</td>    <td align='center'>?" L"?</td>"), std::wstring::npos);

  // Only the upper-case "<BR>" separates address lines. The lower-case "<br>" in the data is
  // ordinary text and comes out escaped.
  page = Text(BuildPcUsageReport(rst, With(DefaultPcLayout(), {{kPcSerial, 1}})));
  // Without "html"/"http" the address is kept whole, escaped but for its "<BR>" separators.
  EXPECT_NE(page.find(L"rowspan='1'>&lt;b&gt;팀&lt;/b&gt;</td>    <td align='center' rowspan='1'>&quot;이&quot;<br>(PC&amp;1)"
                      L"<br>&lt;i&gt;&amp;&lt;/i&gt;<br>&lt;br&gt;x</td>"),
            std::wstring::npos);
  EXPECT_NE(page.find(L"<td align='center'>&lt;i&gt;SN&lt;/i&gt;</td>"), std::wstring::npos);
}

TEST(UsageReports, PcsFindTheirInstallationsByTheExactIdText) {
  CFileRST rst;
  // The IDs 1 and 01 are equal as numbers but are different PCs here, and 01 is used twice on
  // purpose.
  AddRow(rst, L"#USERINFO", L"1|G|P1|U|-|-|0|-|-");
  AddRow(rst, L"#USERINFO", L"01|G|P01|U|-|-|0|-|-");
  AddRow(rst, L"#USERINFO", L"a|G|Pa|U|-|-|0|-|-");
  AddRow(rst, L"#USERINFO", L"01|G|P01b|U|-|-|0|-|-");
  AddRow(rst, L"#SWLIST", L"1|SW|1|C|One|0|1|-|0|-|-|-|0");
  AddRow(rst, L"#SWLIST", L"x|SW|1|C|Ex|0|1|-|0|-|-|-|0");
  AddRow(rst, L"#SWLIST", L"x|SW|1|C|Ex2|0|1|-|0|-|-|-|0");  // a later row with the same ID wins
  AddRow(rst, L"#PCHISTORY", L"01|1|-|-|-|-|-");
  AddRow(rst, L"#PCHISTORY", L"A|x|-|-|-|-|-");
  AddRow(rst, L"#PCHISTORY", L"a|x|-|-|-|-|-");
  AddRow(rst, L"#PCHISTORY", L"01|X|-|-|-|-|-");
  std::wstring page = Text(BuildPcUsageReport(rst, DefaultPcLayout()));
  // Cuts out the part from the PC's name to its subtotal. The brackets keep P01 from matching
  // P01b. If the name is not on the page, substr throws and the test fails.
  auto block = [&](const wchar_t* pc) {
    std::size_t at = page.find(std::wstring(L"(") + pc + L")");
    return page.substr(at, page.find(L"합 계", at) - at);
  };
  // The installation is recorded for 01, so PC 1 must not get it.
  EXPECT_EQ(block(L"P1").find(L"One"), std::wstring::npos);
  EXPECT_NE(block(L"P01").find(L"One"), std::wstring::npos);
  EXPECT_NE(block(L"P01b").find(L"One"), std::wstring::npos);  // both PCs of ID 01 list it
  EXPECT_NE(block(L"Pa").find(L"Ex2"), std::wstring::npos);
  // One for P01, one for P01b and one for Pa. The rows with "A" and "X" match no ID, since case
  // counts here, and are not part of the total.
  EXPECT_NE(page.find(L"총 합계 : 3개"), std::wstring::npos);
}

TEST(UsageReports, AnAddressWithoutBreakAfterAnErrorPageBecomesEmpty) {
  CFileRST rst;
  AddRow(rst, L"#USERINFO", L"1|G|P|U|-|-|0|<HTML>error</HTML>|-");
  std::wstring page = Text(BuildPcUsageReport(rst, DefaultPcLayout()));
  // No "<BR>" ends an address before the error page, so nothing of the text is kept, but the line
  // break after the PC name stays. The tag is recognised in upper case too.
  EXPECT_NE(page.find(L"U<br>(P)<br></td>"), std::wstring::npos);
}

// Collects messages in place of dialogs and gives each test an empty program folder.
class ReportFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { plat::SetPromptService(&prompts); }
  void TearDown() override { plat::SetPromptService(nullptr); }
  std::wstring Prog() const { return plat::ToWindowsPath(tmp.path().string()) + L"\\"; }
  kextest::TempDir tmp;
  plat::ScriptedPrompts prompts;
};

TEST_F(ReportFilesTest, PagesGoToCheckOutRstAndFailuresGiveAnEmptyPath) {
  CFileRST rst;
  FillFixture(rst);
  // The program folder is empty at this point, so the function has to create CheckOut and RST
  // itself.
  std::wstring path = WriteSwUsageReport(rst, DefaultSwLayout(), Prog());
  EXPECT_EQ(path, Prog() + L"CheckOut\\RST\\SW별 사용현황.html");
  auto native = tmp.path() / "CheckOut" / "RST" / plat::ToUtf8(L"SW별 사용현황.html");
  EXPECT_EQ(kextest::ReadFileBytes(native), Golden("sw_default.txt"));
  path = WritePcUsageReport(rst, DefaultPcLayout(), Prog());
  EXPECT_EQ(kextest::ReadFileBytes(tmp.path() / "CheckOut" / "RST" / plat::ToUtf8(L"PC별 사용현황.html")),
            Golden("pc_default.txt"));
  EXPECT_TRUE(prompts.texts.empty());

  // The page cannot be opened (a folder stands in its place): a message, no path.
  fs::remove(native);
  fs::create_directory(native);
  // The caller learns of the failure from the empty path; the message names the page for the user.
  EXPECT_EQ(WriteSwUsageReport(rst, DefaultSwLayout(), Prog()), L"");
  ASSERT_EQ(prompts.texts.size(), 1u);
  EXPECT_NE(prompts.texts[0].find(L"SW별 사용현황.html"), std::wstring::npos);

  // The folder cannot be made: no path, no message.
  kextest::TempDir other;
  kextest::WriteFileText(other.path() / "CheckOut", "a file");
  // A plain file named CheckOut blocks the folder. The message count stays at 1 from the failure
  // before.
  EXPECT_EQ(WriteSwUsageReport(rst, DefaultSwLayout(), plat::ToWindowsPath(other.path().string()) + L"\\"), L"");
  EXPECT_EQ(prompts.texts.size(), 1u);
}

TEST(UsageReports, ValueRules) {
  struct {
    const wchar_t* cell;
    double price;
  } prices[] = {{L"null", 0}, {L"", 0}, {L"1,234,567", 1234567}, {L"12.5", -1}, {L"-5", -1}, {L"abc", -1}};
  // "null" and empty text mean no price and give 0. Commas are dropped. A decimal point, a minus
  // sign or letters make the cell invalid, which gives -1.
  for (auto& p : prices) EXPECT_EQ(ReportPriceValue(p.cell), p.price) << plat::ToUtf8(p.cell);
  struct {
    const wchar_t* cell;
    const wchar_t* text;
  } types[] = {{L"0", L"상용"}, {L"상용", L"상용"}, {L"1", L"쉐어"}, {L"쉐어", L"쉐어"}, {L"2", L"프리"},
               {L"프리", L"프리"}, {L"3", L"-"}, {L"4", L"-"}, {L"", L"-"}};
  // A cell may hold the number or the word itself. Types 3 and 4 give "-" here, while the Excel
  // export has its own words for them.
  for (auto& t : types) EXPECT_EQ(ReportTypeText(t.cell), t.text) << plat::ToUtf8(t.cell);
}

}  // namespace
