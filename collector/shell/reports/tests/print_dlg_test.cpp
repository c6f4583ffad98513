#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "collector/data/CollectorUtil.h"
#include "collector/data/FileRST.h"
#include "collector/shell/app/core/PageSetup.h"
#include "collector/shell/reports/dialogs/PageSetupDlg.h"
#include "collector/shell/reports/dialogs/PrintDlg.h"
#include "collector/shell/reports/dialogs/ReportPrinter.h"
#include "collector/shell/reports/dialogs/WebBrowser2.h"
#include "collector/shell/reports/tests/report_fixture.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "platform/prompt.h"
#include "platform/registry.h"
#include "platform/testsupport/testsupport.h"
#include "platform/text.h"
#include "platform/wx/koreantexts.h"
#include "platform/wx/testing/guitest.h"

namespace fs = std::filesystem;

namespace {

std::string RunCommand(const std::string& cmd) {
  std::string out;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

// The text of a PDF file, line by line. The Korean fonts' blank glyph carries no
// character in the file, which pdftotext writes as a control character: read it as
// the blank it is.
std::string PdfText(const fs::path& pdf) {
  std::string text = RunCommand("pdftotext -enc UTF-8 '" + pdf.string() + "' -");
  std::replace(text.begin(), text.end(), '\x01', ' ');
  return text;
}

// Records what the dialogs ask of the printer instead of printing.
struct FakePrinter : ReportPrinter {
  std::vector<wxString> silent;
  int withDialog = 0, previews = 0;
  std::function<void()> pageSetup;
  void PrintWithDialog(CWebBrowser2&) override { ++withDialog; }
  void PrintSilently(CWebBrowser2& b) override { silent.push_back(b.window()->GetCurrentURL()); }
  void Preview(CWebBrowser2&) override { ++previews; }
  void PageSetup(wxWindow*) override {
    if (pageSetup) pageSetup();
  }
};

// A program folder whose path holds Hangul and a blank, a private registry, scripted
// message boxes and the fixture document.
class PrintDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    // The toolkit's texts in Korean, chosen in the process as the programs choose them
    // (GTK's printers then have Korean names).
    plat::SelectKoreanToolkitTexts();
    prog = tmp.path() / "케스트랄 폴더";
    fs::create_directories(prog);
    plat::SetModuleFileNameOverride(plat::ToWindowsPath((prog / "Kex2025").string()));
    plat::Registry::SetUserStoreFolder(plat::FromUtf8(tmp.path().string()));
    SeedPageSetupKey();
    plat::SetPromptService(&prompts);
    SetReportPrinter(&printer);
    FillFixture(rst);
  }
  void TearDown() override {
    SetReportPrinter(nullptr);
    SetBatchPrintTimes({});
    plat::SetPromptService(nullptr);
    plat::Registry::SetUserStoreFolder(L"");
    plat::SetModuleFileNameOverride(L"");
  }
  fs::path Page(const wchar_t* name) const { return prog / "CheckOut" / "RST" / plat::ToUtf8(name); }
  std::wstring Ini(const char* name) const { return plat::FromUtf8((prog / name).string()); }

  // Prints the shown page into pdf through the browser engine; true when written.
  static bool PrintPdf(CPrintDlg& dlg, const fs::path& pdf) {
    int result = -1;
    std::wstring reason;
    dlg.browser().PrintToPdf(pdf.string(), [&](bool ok, const std::wstring& why) {
      result = ok ? 1 : 0;
      reason = why;
    });
    if (!kextest::RunEventLoopUntil([&] { return result >= 0; }, 60000)) {
      ADD_FAILURE() << "printing did not finish";
      return false;
    }
    EXPECT_EQ(result, 1) << plat::ToUtf8(reason);
    return result == 1;
  }

  kextest::TempDir tmp;
  fs::path prog;
  plat::ScriptedPrompts prompts;
  FakePrinter printer;
  CFileRST rst;
};

TEST_F(PrintDialog, TheBrowserShowsTheReportAndPrintsItIntoAPdfWithItsHangul) {
  CPrintDlg dlg(nullptr, &rst);
  dlg.Show();
  ASSERT_TRUE(kextest::RunEventLoopUntil([&] { return dlg.browser().HasDocument(); }, 30000)) << "no load event";
  EXPECT_EQ(dlg.m_strShownPath, plat::ToWindowsPath(Page(L"SW별 사용현황.html").string()));
  EXPECT_TRUE(dlg.m_checks[0]->IsShown());
  EXPECT_EQ(dlg.m_checks[1]->GetLabel(), L"유형(비상용포함)");
  EXPECT_FALSE(dlg.m_checks[1]->GetValue());

  // The per-PC report, printed through the browser engine into a PDF file.
  dlg.m_reportCombo->SetSelection(1);
  wxCommandEvent none;
  dlg.OnSelchangeReportKind(none);
  ASSERT_TRUE(kextest::RunEventLoopUntil([&] { return dlg.browser().HasDocument(); }, 30000));
  EXPECT_FALSE(dlg.m_checks[8]->IsShown());
  const fs::path pdf = tmp.path() / "보고서.pdf";
  ASSERT_TRUE(PrintPdf(dlg, pdf));
  const std::string text = PdfText(pdf);
  // The agent's address text shows as its lines, each whole.
  for (const char* cell : {"PC별 사용현황", "개발팀", "김철수", "한컴오피스", "한글과컴퓨터", "총 합계 : 6개",
                           "\n내부 IP : 10.0.0.1\n", "\n외부 IP :\n", "\nDE:77:00:1A:2B:3C(사용중)\n"})
    EXPECT_NE(text.find(cell), std::string::npos) << cell << "\n" << text;
  EXPECT_EQ(text.find("BR"), std::string::npos) << text;
  if (const char* shots = std::getenv("KEX_SCREENSHOT_DIR")) {
    dlg.SetSize(wxSize(900, 760));
    kextest::RunEventLoopFor(1500);
    RunCommand(std::string("import -window root '") + shots + "/print-dialog.png'");
  }
}

// On A4 portrait with the default margins, long program names take the width and the
// count columns what is left: no count, ratio, total or address may wrap inside its cell.
TEST_F(PrintDialog, ThePrintedReportsKeepEveryNumberOnOneLine) {
  CFileRST many;
  AddRow(many, L"#USERINFO",
         L"1|개발팀|PC-01|사용자1|-|-|0|내부 IP : 192.168.100.200<BR>외부 IP : 203.0.113.250<BR>DE:77:00:1A:2B:3C(사용중)|-");
  for (int i = 2; i <= 28; ++i)
    AddRow(many, L"#USERINFO", plat::Format(L"%d|개발팀|PC-%02d|사용자%d|-|-|0|10.0.0.%d|-", i, i, i, i));
  const struct {
    const wchar_t* company;
    const wchar_t* product;
    int installed, licensed;
  } programs[] = {
      {L"한글과컴퓨터주식회사", L"한컴오피스2024전문가용통합패키지라이선스", 12, 10},
      {L"마이크로소프트코리아유한회사", L"MicrosoftOfficeProfessionalPlus2021Korean", 8, 7},
      {L"어도비시스템즈코리아", L"AdobeAcrobatProDCContinuousTrack", 4, 3},
      {L"이스트소프트", L"알집압축프로그램기업용라이선스", 2, 2},
      {L"오토데스크코리아", L"AutoCADLT2024한국어판네트워크라이선스", 1, 1},
      {L"Igor Pavlov", L"7-Zip", 1, 0},
  };
  int id = 0;
  for (const auto& p : programs) {
    ++id;
    AddRow(many, L"#SWLIST",
           plat::Format(L"%d|SW|%d|%ls|%ls|0|%d|-|0|-|-|-|%d", id, 100 + id, p.company, p.product, p.installed, p.licensed));
    AddRow(many, L"#PCHISTORY", plat::Format(L"1|%d|a.exe|C:\\A|-|-|-", id));
  }
  CPrintDlg dlg(nullptr, &many);
  dlg.Show();
  ASSERT_TRUE(kextest::RunEventLoopUntil([&] { return dlg.browser().HasDocument(); }, 30000));
  const fs::path pdf = tmp.path() / "SW별.pdf";
  ASSERT_TRUE(PrintPdf(dlg, pdf));
  const std::string text = PdfText(pdf);
  for (const char* whole :
       {"82.14％", "17.86％", "\n합 계\n", "\n비 율\n", "설치", "총 28대(PC), SW 6종, 28개", "\n28\n", "\n23\n", "\n12\n"})
    EXPECT_NE(text.find(whole), std::string::npos) << whole << "\n" << text;
  if (const char* shots = std::getenv("KEX_SCREENSHOT_DIR"))
    RunCommand("pdftoppm -png -r 80 -f 1 -l 1 -singlefile '" + pdf.string() + "' '" + shots + "/collector-printed-sw-report'");

  // The per-PC report: the first PC's address lines beside its long program names.
  dlg.m_reportCombo->SetSelection(1);
  wxCommandEvent none;
  dlg.OnSelchangeReportKind(none);
  ASSERT_TRUE(kextest::RunEventLoopUntil([&] { return dlg.browser().HasDocument(); }, 30000));
  const fs::path pcPdf = tmp.path() / "PC별.pdf";
  ASSERT_TRUE(PrintPdf(dlg, pcPdf));
  const std::string pcText = PdfText(pcPdf);
  for (const char* whole : {"\n내부 IP : 192.168.100.200\n", "\n외부 IP : 203.0.113.250\n", "\nDE:77:00:1A:2B:3C(사용중)\n",
                            "합 계 : 6개"})
    EXPECT_NE(pcText.find(whole), std::string::npos) << whole << "\n" << pcText;
}

// The real printer: a preview whose PDF cannot be opened for want of a viewer, and a
// PDF that cannot be written, are told with their reasons.
TEST_F(PrintDialog, PreviewAndPrintFailuresAreToldWithTheirReasons) {
  ReportPrinter real;
  SetReportPrinter(&real);
  CPrintDlg dlg(nullptr, &rst);
  dlg.Show();
  ASSERT_TRUE(kextest::RunEventLoopUntil([&] { return dlg.browser().HasDocument(); }, 30000));

  // The desktop's opener finds no program for a PDF file (xdg-open's exit code 3).
  const fs::path bin = tmp.path() / "bin";
  fs::create_directories(bin);
  kextest::WriteFileText(bin / "xdg-open", "#!/bin/sh\nexit 3\n");
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (bin.string() + ":" + oldPath).c_str(), 1);
  wxCommandEvent cmd;
  dlg.OnPreview(cmd);
  const bool told = kextest::RunEventLoopUntil([&] { return !prompts.texts.empty(); }, 60000);
  ::setenv("PATH", oldPath.c_str(), 1);
  ASSERT_TRUE(told) << "the preview told nothing";
  EXPECT_EQ(prompts.texts[0].rfind(L"미리보기 파일을 열 PDF 보기 프로그램이 없습니다.\n미리보기 파일: ", 0), 0u)
      << plat::ToUtf8(prompts.texts[0]);
  // The file it names is there for the user to open by other means.
  const std::wstring named = prompts.texts[0].substr(prompts.texts[0].find(L": ") + 2);
  EXPECT_TRUE(fs::exists(plat::ToUtf8(named))) << plat::ToUtf8(named);

  // A PDF file that cannot be written: the failure with the printing system's reason.
  int result = -1;
  std::wstring reason;
  dlg.browser().PrintToPdf((tmp.path() / "없는 폴더" / "x.pdf").string(), [&](bool ok, const std::wstring& why) {
    result = ok ? 1 : 0;
    reason = why;
  });
  ASSERT_TRUE(kextest::RunEventLoopUntil([&] { return result >= 0; }, 60000)) << "printing did not finish";
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(reason.empty());
}

// A batch print where no printer can be found (the print server is a closed loopback
// port): each print window tells it, and the windows still close.
TEST_F(PrintDialog, ABatchPrintWithoutAPrinterTellsItInEachWindow) {
  ::setenv("CUPS_SERVER", "127.0.0.1:9", 1);
  ReportPrinter real;
  SetReportPrinter(&real);
  SetBatchPrintTimes({300, 30000, 200});
  CPrintDlg dlg(nullptr, &rst);
  wxCommandEvent none;
  dlg.OnBatchPrint(none);
  ASSERT_TRUE(kextest::RunEventLoopUntil([&] { return CAllPrint::OpenCount() == 0 && prompts.texts.size() == 2; }, 60000))
      << prompts.texts.size() << " messages";
  for (const auto& text : prompts.texts) {
    EXPECT_EQ(text.rfind(L"인쇄하지 못하였습니다.\n", 0), 0u) << plat::ToUtf8(text);
    EXPECT_GT(text.size(), std::wstring(L"인쇄하지 못하였습니다.\n").size()) << "no reason given";
  }
  ::unsetenv("CUPS_SERVER");
}

TEST_F(PrintDialog, ColumnBoxesRebuildThePageAndFailuresAreTold) {
  CPrintDlg dlg(nullptr, &rst);
  const fs::path sw = Page(L"SW별 사용현황.html"), pc = Page(L"PC별 사용현황.html");
  EXPECT_EQ(kextest::ReadFileBytes(sw), Golden("sw_default.txt"));
  dlg.m_checks[1]->SetValue(true);
  dlg.OnColumnCheck(1);
  EXPECT_EQ(dlg.m_swLayout.columns[1].checked, 1);
  EXPECT_NE(Show(kextest::ReadFileBytes(sw)).find(L"<td align='center'>유형</td>"), std::wstring::npos);

  dlg.m_reportCombo->SetSelection(1);
  wxCommandEvent none;
  dlg.OnSelchangeReportKind(none);
  EXPECT_EQ(kextest::ReadFileBytes(pc), Golden("pc_default.txt"));
  // 사용자 only flips its flag; 저작사 rebuilds (with 사용자 now off).
  dlg.OnColumnCheck(kPcUser);
  EXPECT_EQ(dlg.m_pcLayout.columns[kPcUser].checked, 0);
  EXPECT_EQ(kextest::ReadFileBytes(pc), Golden("pc_default.txt"));
  dlg.OnColumnCheck(kPcCompany);
  std::wstring page = Show(kextest::ReadFileBytes(pc));
  EXPECT_EQ(page.find(L"사용자"), std::wstring::npos);
  EXPECT_EQ(page.find(L"저작사"), std::wstring::npos);

  // A page that cannot be written: the message, the browser keeps its page.
  fs::remove(sw);
  fs::create_directory(sw);
  dlg.m_reportCombo->SetSelection(0);
  dlg.OnSelchangeReportKind(none);
  ASSERT_FALSE(prompts.texts.empty());
  EXPECT_EQ(prompts.texts.back(), L"인쇄 페이지 생성에 실패하였습니다.");

  wxCommandEvent cmd;
  dlg.OnPrint(cmd);
  dlg.OnPreview(cmd);
  EXPECT_EQ(printer.withDialog, 1);
  EXPECT_EQ(printer.previews, 1);
}

TEST_F(PrintDialog, PageSetupAndAttachedDocumentsAreKeptInTheSettings) {
  kextest::WriteFileText(prog / "KexSetting.ini", "[CertFileList]\r\ncount=1e9\r\nName0=a\r\n");
  {
    CPrintDlg dlg(nullptr, &rst);
    EXPECT_EQ(dlg.m_certFiles, std::vector<std::wstring>{L"a"});
    dlg.m_certFiles.push_back(L"계약서 사본");
    printer.pageSetup = [] { RegSetUserString(kPageSetupKey, L"margin_top", L"1", plat::REG_SZ); };
    wxCommandEvent cmd;
    dlg.OnPageSetup(cmd);
  }
  EXPECT_EQ(plat::GetProfileText(L"Print", L"margin_top", L"", Ini("property.ini")), L"25");
  EXPECT_EQ(plat::GetProfileText(L"Print", L"margin_left", L"", Ini("property.ini")), L"19");
  EXPECT_EQ(plat::GetProfileText(L"Print", L"header", L"", Ini("property.ini")), L"&w&b페이지 &p / &P");
  EXPECT_EQ(plat::GetProfileText(L"CertFileList", L"count", L"", Ini("KexSetting.ini")), L"2");
  EXPECT_EQ(plat::GetProfileText(L"CertFileList", L"Name1", L"", Ini("KexSetting.ini")), L"계약서 사본");
}

TEST_F(PrintDialog, BatchPrintOpensTwoWindowsThatPrintOnceLoadedAndGoAway) {
  SetBatchPrintTimes({300, 30000, 200});
  CPrintDlg dlg(nullptr, &rst);
  dlg.m_reportCombo->SetSelection(1);
  wxCommandEvent none;
  dlg.OnSelchangeReportKind(none);
  dlg.OnBatchPrint(none);
  EXPECT_EQ(dlg.m_reportCombo->GetSelection(), 0);
  EXPECT_EQ(CAllPrint::OpenCount(), 1);
  ASSERT_TRUE(kextest::RunEventLoopUntil([&] { return printer.silent.size() == 2; }, 60000));
  EXPECT_EQ(dlg.m_reportCombo->GetSelection(), 1);
  ASSERT_TRUE(kextest::RunEventLoopUntil([&] { return CAllPrint::OpenCount() == 0; }, 10000));
  // Each window prints once its own page has loaded, so the order of the prints is
  // the order the pages finish loading in.
  std::set<wxString> printed(printer.silent.begin(), printer.silent.end());
  std::set<wxString> want = {CWebBrowser2::UrlOfPath(plat::ToWindowsPath(Page(L"SW별 사용현황.html").string())),
                             CWebBrowser2::UrlOfPath(plat::ToWindowsPath(Page(L"PC별 사용현황.html").string()))};
  EXPECT_EQ(printed, want);
}

}  // namespace

namespace {

TEST_F(PrintDialog, PageSetupDialogShowsAndStoresTheSixValues) {
  CPageSetupDlg dlg(nullptr);
  EXPECT_EQ(dlg.fields[0]->GetValue(), L"0.75");
  EXPECT_EQ(dlg.fields[5]->GetValue(), L"&w&b페이지 &p / &P");
  if (const char* shots = std::getenv("KEX_SCREENSHOT_DIR")) {
    dlg.Show();
    kextest::RunEventLoopFor(800);
    RunCommand(std::string("import -window root '") + shots + "/page-setup.png'");
  }
  dlg.fields[2]->SetValue(L"1.2");
  dlg.fields[4]->SetValue(L"바닥글");
  dlg.Store();
  PageSetupValues v = ReadPageSetup();
  EXPECT_EQ(v.texts[2], L"1.2");
  EXPECT_EQ(v.texts[4], L"바닥글");
  EXPECT_EQ(v.texts[0], L"0.75");
}

}  // namespace
