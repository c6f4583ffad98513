/*
 * Checks the HTML tables that are saved as .xls files, first as bytes in memory and then through
 * the whole export command. Chosen list rows become blocks, BuildExcelExport looks up their
 * installations in the result document, and the CP949 bytes are compared with a golden file or
 * decoded by Show and searched. ExportExcel adds the steps around this: it asks for the folder,
 * then for the rows, writes a file named after title and time, and reports the outcome in a
 * message. The command tests fix the clock and collect the messages, so names and texts can be
 * compared exactly.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

#include "collector/data/FileRST.h"
#include "collector/shell/reports/core/TableExport.h"
#include "collector/shell/reports/tests/report_fixture.h"
#include "platform/paths.h"
#include "platform/prompt.h"
#include "platform/testsupport/testsupport.h"
#include "platform/text.h"

namespace fs = std::filesystem;

namespace {

// Keeps the order of the rows. The calls here pair pc with the column list of the same kind.
std::vector<ExportBlock> Blocks(const std::vector<ExportListRow>& rows, bool pc) {
  std::vector<ExportBlock> b;
  for (const auto& r : rows) b.push_back(MakeExportBlock(r, pc));
  return b;
}

TEST(TableExport, BothKindsMatchTheGoldenFilesByteForByte) {
  CFileRST rst;
  FillFixture(rst);
  auto sw = BuildExcelExport(rst, kSwExportTitle, kSwExportColumns,
                             Blocks({{L"001", L"한글과컴퓨터", L"한컴오피스"}, {L"004", L"Adobe", L"Acrobat"}}, false));
  EXPECT_EQ(sw, Golden("export_sw.txt")) << plat::ToUtf8(Show(sw));
  // The address texts are given as #USERINFO stores them, with "<BR>" and an error page, so the
  // golden file also settles how they come out.
  auto pc = BuildExcelExport(
      rst, kPcExportTitle, kPcExportColumns,
      Blocks({{L"001", L"김철수", L"내부 IP : 10.0.0.1<BR>외부 IP : <BR><BR>DE:77:00:1A:2B:3C(사용중)"},
              {L"002", L"이영희", L"10.0.0.2<BR><html><body>http error</body></html>"},
              {L"003", L"박민수", L"10.0.0.3"}},
             true));
  EXPECT_EQ(pc, Golden("export_pc.txt")) << plat::ToUtf8(Show(pc));
  // LF before CR, as the file has always had it.
  std::string bytes(pc.begin(), pc.end());
  EXPECT_NE(bytes.find("</table>\n\r<br>"), std::string::npos);
  // This also rules out two line ends in a row, since LF CR LF CR would contain a CR LF.
  EXPECT_EQ(bytes.find("\r\n"), std::string::npos);
}

TEST(TableExport, BlocksFollowTheChosenOrderAndOddRowsGiveEmptyBlocks) {
  CFileRST rst;
  FillFixture(rst);
  // These become rows 5 and 6 of the list, with IDs that are not numbers and with the types 3 and
  // 4.
  AddRow(rst, L"#SWLIST", L"X7|SW|105|F|폰트앱|0|1|-|3|-|-|-|0");
  AddRow(rst, L"#SWLIST", L"X8|SW|106|C|조건앱|0|1|-|4|-|-|-|0");
  // The program's own history rows match ignoring the case of A-Z; the program of an
  // installation is found by its exact ID.
  AddRow(rst, L"#PCHISTORY", L"3|x7|f.exe|C:\\F|-|-|-");
  // Differs from the row above only in the case of the ID. The per-program export must list both;
  // the per-PC export finds a program for this one only.
  AddRow(rst, L"#PCHISTORY", L"3|X7|g.exe|C:\\F|-|-|-");
  AddRow(rst, L"#PCHISTORY", L"3|X8|c.exe|C:\\C|-|-|-");
  // "5" picks the fifth list row although its ID is X7, so the number is a position and not an ID.
  std::wstring font = Show(BuildExcelExport(rst, kSwExportTitle, kSwExportColumns, Blocks({{L"5", L"F", L"폰트앱"}}, false)));
  EXPECT_NE(font.find(L"<tr><td>001</td><td>총무팀</td><td>박민수</td><td>PC-03</td><td>10.0.0.3</td><td>f.exe</td>"),
            std::wstring::npos);
  EXPECT_NE(font.find(L"<tr><td>002</td><td>총무팀</td><td>박민수</td><td>PC-03</td><td>10.0.0.3</td><td>g.exe</td>"),
            std::wstring::npos);
  EXPECT_NE(font.find(L"<td>-</td></tr>\n\r</table>"), std::wstring::npos);  // PC_KINDS "2"
  // The address "x" differs from the stored one, and the installations are still found through the
  // number 003.
  std::wstring pc = Show(BuildExcelExport(rst, kPcExportTitle, kPcExportColumns, Blocks({{L"003", L"박민수", L"x"}}, true)));
  EXPECT_NE(pc.find(L"<tr><td>001</td><td>SW</td><td>폰트</td><td>F</td><td>폰트앱</td><td>g.exe</td>"), std::wstring::npos);
  // X8 is number 002 although it is the third history row of this PC: the x7 row is left out
  // before numbering.
  EXPECT_NE(pc.find(L"<tr><td>002</td><td>SW</td><td>Conditional</td>"), std::wstring::npos);

  // Three programs in list order, each numbered from 001; a number that names no row
  // and a program without installations give a title and a header only.
  std::wstring sw = Show(BuildExcelExport(
      rst, kSwExportTitle, kSwExportColumns,
      Blocks({{L"003", L"7-Zip", L"7-Zip"}, {L"abc", L"?", L"?"}, {L"001", L"한글과컴퓨터", L"한컴오피스"}}, false)));
  // npos is the largest value, so with a < b < c it is enough to check c to know that all three
  // titles were found.
  std::size_t a = sw.find(L"<bold>7-Zip 7-Zip"), b = sw.find(L"<bold>? ?"), c = sw.find(L"<bold>한글과컴퓨터 한컴오피스");
  ASSERT_TRUE(a < b && b < c && c != std::wstring::npos);
  // 7-Zip was recorded for PC 2 before PC 1, so the numbering follows the history and not the PC
  // IDs.
  EXPECT_NE(sw.find(L"<td>001</td><td>영업팀</td>", a), std::wstring::npos);
  EXPECT_NE(sw.find(L"<td>002</td><td>개발팀</td>", a), std::wstring::npos);
  // The search is limited to the text between the second and third title, because the other blocks
  // do contain a 001.
  EXPECT_EQ(sw.substr(b, c - b).find(L"<td>001"), std::wstring::npos);
  EXPECT_NE(sw.substr(b, c - b).find(L"<td bgcolor=ffbf02>PC종류</td></tr></table>\n\r"), std::wstring::npos);
  EXPECT_NE(sw.find(L"<td>001</td><td>개발팀</td>", c), std::wstring::npos);

  // Markup in cells is escaped.
  CFileRST odd;
  // The fields are group, PC and user, while the table shows group, user and PC; that is why 'p'
  // comes before "u" in the expected row.
  AddRow(odd, L"#USERINFO", L"1|<b>|\"u\"|'p'|-|-|0|a&b|-");
  AddRow(odd, L"#SWLIST", L"1|SW|1|=cmd|<x>|0|1|-|0|-|-|-|0");
  AddRow(odd, L"#PCHISTORY", L"1|1|<e>|C:\\&|-|-|-");
  // The title takes its texts from the chosen row, not from #SWLIST, which holds other names for
  // this program.
  std::wstring esc = Show(BuildExcelExport(odd, kSwExportTitle, kSwExportColumns, Blocks({{L"1", L"<c>", L"&p"}}, false)));
  EXPECT_NE(esc.find(L"<bold>&lt;c&gt; &amp;p</td>"), std::wstring::npos);
  EXPECT_NE(esc.find(L"<tr><td>001</td><td>&lt;b&gt;</td><td>&#39;p&#39;</td><td>&quot;u&quot;</td><td>a&amp;b</td>"
                     L"<td>&lt;e&gt;</td><td>C:\\&amp;</td>"),
            std::wstring::npos);
}

// Mode 0 goes with the program list and mode 1 with the PC list.
TEST(TableExport, CommandsAreOfferedOnlyOverTheUpperListOfTheirMode) {
  EXPECT_TRUE(IsExportCommandEnabled(ID_EXPORT_SELECTED_SW, 0));
  EXPECT_FALSE(IsExportCommandEnabled(ID_EXPORT_SELECTED_SW, 1));
  EXPECT_TRUE(IsExportCommandEnabled(ID_EXPORT_SELECTED_PC, 1));
  EXPECT_FALSE(IsExportCommandEnabled(ID_EXPORT_SELECTED_PC, 0));
  EXPECT_TRUE(IsPcExport(kPcExportColumns));
  // This text also names ten columns starting with a sequence number, so a similar list must not
  // pass for the per-PC one.
  EXPECT_FALSE(IsPcExport(L"순번|구분|유형|저작권사|프로그램명|실행파일명|파일경로|설치일|제품시리얼|비고"));
}

// Gives the command a fixed time in UTC, because the file name contains the local time down to the
// second, and collects its messages in place of dialogs.
class ExportCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::SetPromptService(&prompts);
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    // 2025-03-07 14:05:09 UTC
    plat::SetClockForTests([] { return plat::TimeT(1741356309); });
    FillFixture(rst);
  }
  // The service points to a member, so it is taken off before the members are destroyed.
  void TearDown() override {
    plat::SetPromptService(nullptr);
    plat::SetClockForTests({});
  }
  std::wstring Folder() const { return plat::ToWindowsPath(tmp.path().string()); }
  kextest::TempDir tmp;
  plat::ScriptedPrompts prompts;
  CFileRST rst;
};

TEST_F(ExportCommand, WritesTheNamedFileAndTellsTheOutcome) {
  auto rows = [] { return std::vector<ExportListRow>{{L"001", L"한글과컴퓨터", L"한컴오피스"}, {L"004", L"Adobe", L"Acrobat"}}; };
  std::wstring path = ExportExcel(rst, kSwExportTitle, kSwExportColumns, [&] { return Folder(); }, rows);
  EXPECT_EQ(path, Folder() + L"\\SW별 설치내역_2025년03월07일14시05분09초.xls");
  // On disk the name is UTF-8, while the command returns a Windows path.
  auto native = tmp.path() / plat::ToUtf8(L"SW별 설치내역_2025년03월07일14시05분09초.xls");
  // The same golden file as for the bytes in memory, so writing must not translate line ends or
  // encoding.
  EXPECT_EQ(kextest::ReadFileBytes(native), Golden("export_sw.txt"));
  ASSERT_EQ(prompts.texts.size(), 1u);
  EXPECT_EQ(prompts.texts[0], L"엑셀 저장완료");
  EXPECT_EQ(prompts.types[0], plat::MB_OK | plat::MB_ICONINFORMATION);

  // Within the same second the second export replaces the first.
  ExportExcel(rst, kSwExportTitle, kSwExportColumns, [&] { return Folder(); },
              [] { return std::vector<ExportListRow>{{L"002", L"MS", L"Windows 10"}}; });
  EXPECT_NE(Show(kextest::ReadFileBytes(native)).find(L"<bold>MS Windows 10"), std::wstring::npos);
  // A single entry means that the replaced file left no copy or temporary file behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(tmp.path()), fs::directory_iterator()), 1);
}

TEST_F(ExportCommand, NoFolderNoRowsAndUnwritableFolder) {
  // Shows whether the rows were requested. Without a folder the command must end before that, and
  // without a message.
  bool asked = false;
  EXPECT_EQ(ExportExcel(rst, kSwExportTitle, kSwExportColumns, [] { return std::wstring(); },
                        [&] { asked = true; return std::vector<ExportListRow>{}; }),
            L"");
  EXPECT_FALSE(asked);
  EXPECT_TRUE(prompts.texts.empty());

  // With a folder but no rows the user is told to select something, and no path comes back.
  EXPECT_EQ(ExportExcel(rst, kSwExportTitle, kSwExportColumns, [&] { return Folder(); },
                        [] { return std::vector<ExportListRow>{}; }),
            L"");
  ASSERT_EQ(prompts.texts.size(), 1u);
  EXPECT_EQ(prompts.texts[0], L"대상을 선택하세요.");

  // The export does not create a missing folder; it reports the failure.
  EXPECT_EQ(ExportExcel(rst, kPcExportTitle, kPcExportColumns, [&] { return Folder() + L"\\missing"; },
                        [] { return std::vector<ExportListRow>{{L"001", L"a", L"b"}}; }),
            L"");
  ASSERT_EQ(prompts.texts.size(), 2u);
  // The file (in the folder that is not there) and why.
  const std::wstring& failed = prompts.texts[1];
  // rfind with position 0 matches only at the start. The time stamp between this beginning and the
  // ending checked below is left open.
  EXPECT_EQ(failed.rfind(L"엑셀 저장실패\n\n파일 경로: " + plat::FromUtf8(plat::ToNativePath(Folder())) + L"/missing/PC별 설치내역_", 0),
            0u)
      << plat::ToUtf8(failed);
  EXPECT_TRUE(failed.ends_with(L".xls\n\n오류 내용: 지정한 경로를 찾을 수 없습니다.")) << plat::ToUtf8(failed);
}

}  // namespace
