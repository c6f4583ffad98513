#include <gtest/gtest.h>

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
  int result = -1;
  dlg.browser().PrintToPdf(pdf.string(), [&](bool ok) { result = ok ? 1 : 0; });
  ASSERT_TRUE(kextest::RunEventLoopUntil([&] { return result >= 0; }, 60000)) << "printing did not finish";
  EXPECT_EQ(result, 1);
  const std::string text = RunCommand("pdftotext -enc UTF-8 '" + pdf.string() + "' -");
  for (const char* cell : {"PC별 사용현황", "개발팀", "김철수", "한컴오피스", "한글과컴퓨터", "총 합계 : 6개"})
    EXPECT_NE(text.find(cell), std::string::npos) << cell << "\n" << text;
  if (const char* shots = std::getenv("KEX_SCREENSHOT_DIR")) {
    dlg.SetSize(wxSize(900, 760));
    kextest::RunEventLoopFor(1500);
    RunCommand(std::string("import -window root '") + shots + "/print-dialog.png'");
  }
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
