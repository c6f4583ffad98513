// The table exports opened by a real spreadsheet program: LibreOffice converts them
// headless into CSV (UTF-8), and the cells must be where a user would see them.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "collector/data/FileRST.h"
#include "collector/shell/reports/core/TableExport.h"
#include "collector/shell/reports/tests/report_fixture.h"
#include "platform/paths.h"
#include "platform/prompt.h"
#include "platform/testsupport/testsupport.h"
#include "platform/text.h"

namespace fs = std::filesystem;

namespace {

// Writes one export of each kind into the same folder, converts both in a single run and searches
// the CSV text for whole rows.
TEST(Spreadsheet, ExportsOpenInLibreOfficeWithTheirHangulCells) {
  // A missing program fails the test instead of skipping it, so the gap is noticed.
  ASSERT_EQ(std::system("command -v soffice >/dev/null 2>&1"), 0)
      << "soffice (package libreoffice-calc-nogui) is missing: bash scripts/deps.sh";
  kextest::TempDir tmp;
  // Takes the message that an export shows when it is done. It is unregistered again before it
  // goes out of scope.
  plat::ScriptedPrompts prompts;
  plat::SetPromptService(&prompts);
  CFileRST rst;
  FillFixture(rst);
  const std::wstring folder = plat::ToWindowsPath(tmp.path().string());
  // "001" is the position in the program list, counted from 1; the two texts form the title line.
  std::wstring sw = ExportExcel(rst, kSwExportTitle, kSwExportColumns, [&] { return folder; },
                                [] { return std::vector<ExportListRow>{{L"001", L"한글과컴퓨터", L"한컴오피스"}}; });
  std::wstring pc = ExportExcel(rst, kPcExportTitle, kPcExportColumns, [&] { return folder; },
                                [] { return std::vector<ExportListRow>{{L"002", L"이영희", L"10.0.0.2"}}; });
  plat::SetPromptService(nullptr);
  ASSERT_FALSE(sw.empty());
  ASSERT_FALSE(pc.empty());

  // A private profile, so that runs side by side and a user's own LibreOffice do not meet.
  const fs::path out = tmp.path() / "csv";
  // The filter numbers are the comma, the double quote and the UTF-8 character set. "*.xls" stays
  // outside the quotes so that the shell expands it to both files, which is why the command
  // changes into the folder first.
  std::string cmd = "cd '" + tmp.path().string() + "' && HOME='" + tmp.path().string() +
                    "' timeout 180 soffice --headless --norestore -env:UserInstallation=file://" +
                    (tmp.path() / "profile").string() +
                    " --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76' --outdir '" + out.string() + "' *.xls" +
                    " >'" + (tmp.path() / "soffice.log").string() + "' 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;

  // The converter keeps the base name and changes only the extension. A file that is not there
  // reads as empty text, and the searches below then fail.
  auto csv = [&](const std::wstring& xls) {
    fs::path p = out / fs::path(plat::ToNativePath(xls)).filename().replace_extension(".csv");
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  const std::string swCsv = csv(sw), pcCsv = csv(pc);
  // The sequence number is written as "001", but the spreadsheet takes it for a number and gives
  // back 1. PC-02's address is cut before the error page that followed its "<BR>".
  for (const char* cells : {"SW별 설치내역", "한글과컴퓨터 한컴오피스",
                            "순번,회사(부서)명,사용자명,컴퓨터명,IP,실행파일명,파일경로,설치일,제품시리얼,PC종류",
                            // The agent's address text: its lines in one cell.
                            "1,개발팀,김철수,PC-01,\"내부 IP : 10.0.0.1\n외부 IP : \n\nDE:77:00:1A:2B:3C(사용중)\",hwp.exe,"
                            "C:\\HNC,2024-01-02,AAA-111,브랜드",
                            "2,영업팀,이영희,PC-02,10.0.0.2,hwp.exe,C:\\HNC,2024-03-03,BBB-222,조립"})
    EXPECT_NE(swCsv.find(cells), std::string::npos) << cells << "\n" << swCsv;
  // Rows follow the order of #PCHISTORY: for PC-02 that is 7-Zip, then the office program, then
  // Acrobat as number 3.
  for (const char* cells : {"PC별 설치내역", "이영희 10.0.0.2", "1,SW,프리,7-Zip,7-Zip,7z.exe,C:\\7-Zip,2024-02-02,-,",
                            "3,SW,쉐어,Adobe,Acrobat,acro.exe,C:\\Adobe,2024-04-04,-,기타"})
    EXPECT_NE(pcCsv.find(cells), std::string::npos) << cells << "\n" << pcCsv;
}

}  // namespace
