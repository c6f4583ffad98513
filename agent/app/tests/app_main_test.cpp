// The main dialog over a fake machine with the sample key files: first show, the
// modes, a run from Start to the result file, the refusals and failures, the result
// list with open, save-as and export, the menu and the window rules.
#include <gtest/gtest.h>

#include <fstream>

#include "agent/app/dialogs/BackgroundWork.h"
#include "agent/docfonts/wx/DlgDocFont.h"
#include "agent/app/dialogs/DlgUserInfo.h"
#include "agent/app/dialogs/ListExpandEx.h"
#include "agent/app/tests/MainTestSupport.h"
#include "agent/inventory/AgentPaths.h"
#include "agent/inventory/AgentUtils.h"
#include "agent/inventory/RunConfig.h"
#include "agent/res/AgentResource.h"
#include "platform/file.h"
#include "platform/ini.h"
#include "platform/sync.h"
#include "platform/text.h"
#include "platform/timeutil.h"
#include "platform/wx/testing/guitest.h"

namespace {

namespace fs = std::filesystem;
using apptest::Cells;
using apptest::MainDialogTest;

// The closing sentence of both key-file prompts, the load error on showing the dialog and the
// refusal on Start. The tests compare prompts literally and take its length to find where the tail
// begins, so a change of wording in the dialog has to be made here too.
constexpr const wchar_t* kAdvice =
    L"'체크리스트 업데이트' 메뉴를 실행하시거나, 수동으로 케스트랄럭스 프로그램 폴더로 키파일들을 복사하시기 바랍니다.";

// Pulls one tab-separated cell out of each line and keeps the line order, so comparing the result
// also checks how the rows are sorted. The index is not checked: each line must have more than
// `cell` cells.
std::vector<std::wstring> Column(const std::vector<std::wstring>& lines, std::size_t cell) {
  std::vector<std::wstring> out;
  for (const auto& l : lines) out.push_back(plat::SplitW(l, L"\t")[cell]);
  return out;
}

TEST_F(MainDialogTest, FirstShowCollectsIdentityKeyFilesAndOs) {
  // The settings are written before Open because the dialog takes its modes from them on first
  // show. IsFont and IsFontOnly are both 1 here, a pair the dialog does not keep: font stays on
  // and font-only is dropped, which also leaves the detail mode usable.
  Settings("[Setting]\r\nIsFont=1\r\nIsFontOnly=1\r\nIsDetail=1\r\n");
  Open();
  // The streamed text is evaluated only when the expectation fails, so indexing the first prompt
  // is never reached with an empty list.
  EXPECT_TRUE(Prompted().empty()) << plat::ToUtf8(Prompted()[0]);
  EXPECT_EQ(dialog_->GetTitle(), L"케스트랄럭스 2025 - 점검용");
  EXPECT_EQ(dialog_->Modes().font, 1);
  EXPECT_EQ(dialog_->Modes().fontOnly, 0);
  EXPECT_EQ(dialog_->Modes().detail, 1);
  EXPECT_EQ(dialog_->Button(IDC_BTN_FONT)->m_bModeOn, 1);
  EXPECT_EQ(dialog_->Button(IDC_BTN_DETAIL)->m_bModeOn, 1);
  EXPECT_EQ(dialog_->Button(IDC_BTN_FONT_ONLY)->m_bModeOn, 0);
  EXPECT_EQ(dialog_->GetCheckList().loaded, 1);
  EXPECT_EQ(dialog_->Os().name, L"Windows 10(Professional)");
  EXPECT_EQ(dialog_->Os().installDate, L"2021-05-06");
  // The operating system is already known to the dialog at this point, but the run configuration
  // still holds the "-" placeholder.
  EXPECT_EQ(dialog_->GetRunConfig()->m_strOs, L"-");
  EXPECT_FALSE(dialog_->GetRunConfig()->m_strComputerName.empty());
  EXPECT_EQ(g_strWindowsFolder, L"C:\\Windows");
  EXPECT_FALSE(dialog_->SkipFolders().empty());
  // The external address arrives from the worker.
  EXPECT_TRUE(background::WaitAll(5000));
  EXPECT_EQ(dialog_->GetRunConfig()->GetExternalIp(), L"203.0.113.7");
  EXPECT_EQ(Inspection().runs, 0);  // no automatic start without Straight
}

// Breaks two key files in two ways, one absent and one present with contents that cannot be read,
// and leaves the third alone. Both failures must arrive together in a single prompt, and the
// dialog must stay usable afterwards.
TEST_F(MainDialogTest, MissingAndBrokenKeyFilesLeaveTheDialogOpen) {
  fs::remove(machine_.program() / "fontchecklist.dat");
  std::ofstream(machine_.program() / "windowpcklist.dat", std::ios::binary | std::ios::trunc) << "not a key file";
  Open();
  ASSERT_EQ(Prompted().size(), 1u);
  const std::wstring text = Prompted()[0];
  // rfind with position 0 can match only at the start, so this is a starts-with test. The expected
  // text stops at the open bracket because the reason that follows is not compared.
  EXPECT_EQ(text.rfind(L"키파일을 불러오는 중 오류가 발생하였습니다.\n\n- 패키지리스트를 읽지 못했습니다!(", 0), 0u)
      << plat::ToUtf8(text);
  // The leading bracket and line break tie the two entries together: the font entry has to come
  // directly after the end of an entry's reason, not just somewhere in the text.
  EXPECT_NE(text.find(L")\n- 폰트리스트를 읽지 못했습니다!("), std::wstring::npos);
  // The check list file was left intact, so no entry may mention it.
  EXPECT_EQ(text.find(L"체크리스트를 읽지"), std::wstring::npos);
  // Compares the tail of the prompt. The 3 stands for the three line breaks before the advice:
  // with advice of N characters the tail starts at size - N - 3 and must equal those breaks plus
  // the advice.
  EXPECT_EQ(text.substr(text.size() - std::wstring(kAdvice).size() - 3), std::wstring(L"\n\n\n") + kAdvice);
  EXPECT_TRUE(dialog_->IsShown());

  // Emptied so that the count below covers the refusal alone and not the load error from Open.
  prompts_.texts.clear();
  apptest::PressButton(dialog_, IDC_BTN_START);
  ASSERT_EQ(Prompted().size(), 1u);
  // On Start a damaged file counts the same as a missing one: both are reported as absent, and the
  // user-information dialog is never entered.
  EXPECT_EQ(Prompted()[0], std::wstring(L"키파일 정보가 없습니다.\n\n- 패키지리스트가 없습니다.\n- 폰트리스트가 없습니다.\n\n\n") + kAdvice);
  EXPECT_EQ(script_->CountEntered<CDlgUserInfo>(), 0);
}

TEST_F(MainDialogTest, StraightStartsOnceShownAndRefusesWithoutKeyFiles) {
  Settings("[Setting]\r\nStraight=1\r\n");
  bool asked = false;
  // The answer is registered before Open, since with Straight nobody presses Start and the modal
  // dialog appears on its own. Cancelling it must leave no run behind and the inspecting flag at
  // 0.
  script_->WhenModal<CDlgUserInfo>("cancel", [&](CDlgUserInfo& d) {
    asked = true;
    apptest::PressButton(&d, wxID_CANCEL);
  });
  Open();  // the user-information dialog opens by itself...
  ASSERT_TRUE(kextest::RunEventLoopUntil([&] { return script_->Done(); }, 5000));
  EXPECT_TRUE(asked);
  EXPECT_EQ(Inspection().runs, 0);
  EXPECT_EQ(dialog_->IsInspecting(), 0);
  CloseDialog();

  // ...and, with a key file missing, the start is refused instead.
  fs::remove(machine_.program() / "windowchecklist.dat");
  prompts_.texts.clear();
  Open();
  // Gives the automatic start time to happen in the event loop. Two prompts are then expected: the
  // load error from showing the dialog, then the refusal from the start itself.
  kextest::RunEventLoopFor(100);
  ASSERT_EQ(Prompted().size(), 2u);
  EXPECT_EQ(Prompted()[1].rfind(L"키파일 정보가 없습니다.\n\n- 체크리스트가 없습니다.\n\n\n", 0), 0u);
  EXPECT_EQ(script_->CountEntered<CDlgUserInfo>(), 1);  // only the first start's
}

// Walks through the modes in an order where each press depends on the one before. Font-only locks
// detail and selective, font replaces font-only, detail can then be switched on, and the
// document-font mode finally clears both font and detail.
TEST_F(MainDialogTest, ModeButtonsToggleAndWriteTheSettings) {
  Open();
  const std::wstring ini = g_strProgramFolder + L"\\KexSetting.ini";
  apptest::PressButton(dialog_, IDC_BTN_FONT_ONLY);
  EXPECT_EQ(dialog_->Modes().fontOnly, 1);
  EXPECT_EQ(plat::GetProfileText(L"Setting", L"IsFontOnly", L"", ini), L"1");
  EXPECT_FALSE(dialog_->Button(IDC_BTN_DETAIL)->IsEnabled());
  EXPECT_FALSE(dialog_->Button(IDC_BTN_SELECTIVE)->IsEnabled());
  apptest::PressButton(dialog_, IDC_BTN_FONT);
  EXPECT_EQ(dialog_->Modes().font, 1);
  EXPECT_EQ(dialog_->Modes().fontOnly, 0);
  EXPECT_EQ(plat::GetProfileText(L"Setting", L"IsFont", L"", ini), L"1");
  // Turning font on has to write the cleared font-only key as well. Otherwise the file would keep
  // both at 1 and the next start would read a contradictory pair.
  EXPECT_EQ(plat::GetProfileText(L"Setting", L"IsFontOnly", L"", ini), L"0");
  apptest::PressButton(dialog_, IDC_BTN_DETAIL);
  EXPECT_EQ(dialog_->Modes().detail, 1);
  // The document-font mode excludes the others: detail and font, both on just before, go back to 0
  // and the detail button is locked.
  apptest::PressButton(dialog_, IDC_BTN_FONT_IN_FILE);
  EXPECT_EQ(dialog_->Modes().docFont, 1);
  EXPECT_EQ(dialog_->Modes().detail, 0);
  EXPECT_EQ(dialog_->Modes().font, 0);
  EXPECT_FALSE(dialog_->Button(IDC_BTN_DETAIL)->IsEnabled());
  EXPECT_EQ(dialog_->Button(IDC_BTN_FONT_IN_FILE)->m_bModeOn, 1);
}

TEST_F(MainDialogTest, RunFromStartToTheResultFile) {
  // Gives the font step one file to find. With IsFont=1 it becomes the GUBUN 9 line at the end of
  // the result, named from the font list and not from the file name.
  std::ofstream(machine_.windows() / "Fonts" / "malgun.ttf") << "f";
  Settings("[Setting]\r\nIsFont=1\r\nPackaging=1\r\n");
  // One row per source of the inspection, each with its own GUBUN and product name, so the saved
  // file shows which sources were read and in what order they were written.
  setUpInspection_ = [](apptest::FakeInspection& f) {
    f.officeRows = {Cells(L"0", L"9001", L"Microsoft Corporation", L"Office 2019", L"WINWORD.EXE", L"C:\\Office", L"패키지")};
    f.autocadRows = {Cells(L"1", L"8001", L"Autodesk Inc.", L"AutoCAD 2024", L"acad.exe", L"C:\\ACAD")};
    f.appPathsRows = {Cells(L"2", L"0", L"Vendor", L"Tool", L"tool.exe", L"C:\\Tool")};
    f.programRows = {Cells(L"1", L"1302", L"Microsoft Corporation", L"Visual Studio Code", L"Code.exe", L"C:\\VSCode")};
  };
  Open();
  std::wstring statusDuringRun;
  int inspectingDuringRun = 0;
  setUpInspection_ = nullptr;
  // These checks run inside the fake inspection, the only moment at which the running state can be
  // seen: the status text, the inspecting flag and the locked Start button are all different again
  // once RunOnce returns.
  Inspection().duringRun = [&](const InspectionRequest& r) {
    statusDuringRun = dialog_->StatusText()->GetLabel().ToStdWstring();
    inspectingDuringRun = dialog_->IsInspecting();
    // Compares addresses, not contents: the request has to point at the dialog's own skip list,
    // which therefore must stay alive and in place for the whole run.
    EXPECT_EQ(r.skipFolders, &dialog_->SkipFolders());
    EXPECT_NE(r.fontList, nullptr);
    EXPECT_FALSE(dialog_->Button(IDC_BTN_START)->IsEnabled());
    // A second start while this one runs is refused.
    dialog_->OnBnClickedStart();
    dialog_->OnBnClickedSelective();
  };
  FillUserInfo(L"총무팀", L"홍길동", L"T");
  RunOnce();
  EXPECT_EQ(statusDuringRun, L"점검시작: <폰트포함>");
  // Also proves the two nested starts were refused: either one getting through would have raised
  // the number of runs or the number of user-information dialogs.
  EXPECT_EQ(Inspection().runs, 1);
  EXPECT_EQ(script_->CountEntered<CDlgUserInfo>(), 1);
  EXPECT_EQ(inspectingDuringRun, 1);
  EXPECT_EQ(Inspection().readOffice, 1);
  EXPECT_EQ(Inspection().readAutoCad, 1);
  EXPECT_EQ(Inspection().appPaths, 1);
  EXPECT_EQ(Inspection().appPathsDrives, 1u);
  EXPECT_EQ(Inspection().packaging, 1);

  // The file name is the three entered values joined by underscores: 총무팀, 홍길동 and T give
  // 총무팀_홍길동_T.kvd.
  const fs::path file = machine_.kvd() / "총무팀_홍길동_T.kvd";
  ASSERT_TRUE(fs::exists(file));
  const auto lines = apptest::SectionLines(apptest::ReadDataFile(file), L"#SWLIST");
  // Packages first, then the OS line, then the rest by GUBUN.
  EXPECT_EQ(Column(lines, 0), (std::vector<std::wstring>{L"0", L"1", L"1", L"1", L"2", L"9"}));
  EXPECT_EQ(Column(lines, 17)[1], L"OS");
  // Saved lines begin with GUBUN, without the running number that rows in memory carry in front.
  // The product name is therefore cell 8 here, but cell 9 in a row taken from the result list.
  EXPECT_EQ(Column(lines, 8), (std::vector<std::wstring>{L"Office 2019", L"Windows 10(Professional)",
                                                         L"Visual Studio Code", L"AutoCAD 2024", L"Tool", L"맑은 고딕"}));
  const auto user = apptest::SectionLines(apptest::ReadDataFile(file), L"#USERINFO");
  ASSERT_EQ(user.size(), 1u);
  EXPECT_EQ(user[0].rfind(L"총무팀\t", 0), 0u);

  EXPECT_EQ(dialog_->StatusText()->GetLabel().ToStdWstring().rfind(L"점검 완료(", 0), 0u);
  // The number in the status text is not the number of result lines: it says 2 here while the list
  // below holds six.
  EXPECT_NE(dialog_->StatusText()->GetLabel().ToStdWstring().find(L"점검수: 2개)"), std::wstring::npos);
  EXPECT_EQ(dialog_->StatusColour(), 1);
  EXPECT_EQ(dialog_->TransferText()->GetLabel(), L"");
  EXPECT_TRUE(dialog_->Button(IDC_BTN_START)->IsEnabled());
  // Four rows from the fake inspection, the operating system line and one font make six.
  EXPECT_EQ(dialog_->ListView()->GetItemCount(), 6);
  // The folder question (answered yes) opens CheckOut\KVD.
  ASSERT_FALSE(Prompted().empty());
  EXPECT_EQ(Prompted().back(), L"점검이 완료되었습니다. 폴더를 여시겠습니까? ");
  ASSERT_EQ(ui_->opened.size(), 1u);
  EXPECT_EQ(ui_->opened[0], g_strKvdFolder);
}

// A selective run in which Microsoft is not among the chosen companies. Rows for Office and App
// Paths are planted all the same, so reading either source by mistake would show up in the saved
// file as well as in the counters.
TEST_F(MainDialogTest, SelectiveRunWithoutMicrosoftHasNoOfficeAndNoAppPaths) {
  Settings("[Setting]\r\nAlertMsg=0\r\n");
  setUpInspection_ = [](apptest::FakeInspection& f) {
    f.officeRows = {Cells(L"0", L"9001", L"Microsoft Corporation", L"Office 2019", L"WINWORD.EXE", L"C:\\Office")};
    f.autocadRows = {Cells(L"1", L"8001", L"Autodesk Inc.", L"AutoCAD 2024", L"acad.exe", L"C:\\ACAD")};
    f.appPathsRows = {Cells(L"2", L"0", L"Vendor", L"Tool", L"tool.exe", L"C:\\Tool")};
    f.selection = {{L"Adobe Inc.", true}, {L"Autodesk Inc.", true}};
    f.selectAnswer = plat::IDOK;
  };
  Open();
  std::wstring status;
  Inspection().duringRun = [&](const InspectionRequest&) { status = dialog_->StatusText()->GetLabel().ToStdWstring(); };
  FillUserInfo(L"c", L"u", L"s");
  RunOnce(IDC_BTN_SELECTIVE);
  EXPECT_EQ(status, L"점검시작: <선택점검>");
  EXPECT_EQ(Inspection().readOffice, 0);
  EXPECT_EQ(Inspection().appPaths, 0);
  const auto lines = apptest::SectionLines(apptest::ReadDataFile(machine_.kvd() / "c_u_s.kvd"), L"#SWLIST");
  // The operating system line is written even though Microsoft was not chosen. AutoCAD belongs to
  // a chosen company and stays.
  EXPECT_EQ(Column(lines, 8), (std::vector<std::wstring>{L"Windows 10(Professional)", L"AutoCAD 2024"}));
  EXPECT_TRUE(Prompted().empty());  // AlertMsg 0: no folder question
}

TEST_F(MainDialogTest, FontsOnlyRunNeverOpensTheInspection) {
  std::ofstream(machine_.windows() / "Fonts" / "arial.ttf") << "f";
  Settings("[Setting]\r\nIsFontOnly=1\r\nAlertMsg=0\r\n");
  setUpInspection_ = [](apptest::FakeInspection& f) {
    // A bait row: if the fonts-only run opened the inspection after all, Office would appear in
    // the result file.
    f.officeRows = {Cells(L"0", L"9001", L"Microsoft Corporation", L"Office 2019", L"WINWORD.EXE", L"C:\\Office")};
  };
  Open();
  FillUserInfo(L"c", L"u", L"f");
  RunOnce();
  EXPECT_EQ(Inspection().runs, 0);
  EXPECT_EQ(Inspection().readOffice, 0);
  const auto lines = apptest::SectionLines(apptest::ReadDataFile(machine_.kvd() / "c_u_f.kvd"), L"#SWLIST");
  // Exactly one line, the font. Unlike the other runs over installed software, a fonts-only run
  // adds no operating system line.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(Column(lines, 0)[0], L"9");
  EXPECT_EQ(Column(lines, 8)[0], L"Arial");
  EXPECT_NE(dialog_->StatusText()->GetLabel().ToStdWstring().find(L"점검수: 1개)"), std::wstring::npos);
}

// Document fonts as a test tells: the choice names the result, the run adds lines.
class FakeDocFonts : public DocFontServices {
 public:
  // Fills in the three name parts that the user-information dialog supplies in other runs; they
  // become 문서팀_kim_doc.kvd. The return value decides whether the run starts at all.
  bool ChooseDocuments(wxWindow*, RunConfig& rc) override {
    ++choices;
    rc.SetCompany(L"문서팀");
    rc.SetUser(L"kim");
    rc.SetFileName(L"doc");
    return choose;
  }
  RunOutcome RunDocFontInspection(const DocFontRequest& r) override {
    ++runs;
    // -1 means no callback was set, so a forgotten hook cannot pass for a flag of 0 or 1.
    inspectingDuringRun = inspecting ? inspecting() : -1;
    r.runConfig->m_tStart = plat::Now();
    r.results->AddNumbered(Cells(L"8", L"-", L"-", L"HY견고딕", L"a.hwp", L"C:\\Docs"));
    // Shows up in the final status text as the hwp count of 2, although only one result line is
    // added.
    r.runConfig->m_nHwpRead = 2;
    r.runConfig->m_tEnd = plat::Now();
    // A default outcome carries neither the failure nor the cancel flag, so the dialog goes on to
    // write the result file.
    return RunOutcome{};
  }
  bool choose = true;
  int choices = 0, runs = 0, inspectingDuringRun = 0;
  std::function<int()> inspecting;
};

TEST_F(MainDialogTest, DocumentFontRun) {
  // The test keeps its own pointer of the concrete type next to the one handed to the fixture,
  // because the counters and the choose flag are not reached through the DocFontServices
  // interface.
  auto docFonts = std::make_shared<FakeDocFonts>();
  docFonts_ = docFonts;
  Settings("[Setting]\r\nAlertMsg=0\r\n");
  Open();
  docFonts->inspecting = [this] { return dialog_->IsInspecting(); };
  apptest::PressButton(dialog_, IDC_BTN_FONT_IN_FILE);
  apptest::PressButton(dialog_, IDC_BTN_SELECTIVE);  // nothing in this mode
  EXPECT_EQ(docFonts->choices, 0);
  RunOnce();
  EXPECT_EQ(docFonts->runs, 1);
  EXPECT_EQ(docFonts->inspectingDuringRun, 1);
  EXPECT_EQ(Inspection().runs, 0);
  // The document choice has already named company and user, so asking for them again would be
  // wrong.
  EXPECT_EQ(script_->CountEntered<CDlgUserInfo>(), 0);
  EXPECT_NE(dialog_->StatusText()->GetLabel().ToStdWstring().find(L", hwp: 2개)"), std::wstring::npos);
  const auto lines = apptest::SectionLines(apptest::ReadDataFile(machine_.kvd() / "문서팀_kim_doc.kvd"), L"#SWLIST");
  EXPECT_EQ(Column(lines, 8), (std::vector<std::wstring>{L"HY견고딕"}));
  // A declined choice starts nothing.
  docFonts->choose = false;
  apptest::PressButton(dialog_, IDC_BTN_START);
  EXPECT_EQ(docFonts->runs, 1);
}

TEST_F(MainDialogTest, DocumentFontModeOpensTheDocumentChoice) {
  // Uses the real document dialogs in place of the fake, to check that Start in this mode leads to
  // the actual choice dialog.
  docFonts_ = MakeDocFontDialogs();
  Open();
  apptest::PressButton(dialog_, IDC_BTN_FONT_IN_FILE);
  bool seen = false;
  script_->WhenModal<CDlgDocFont>("choice", [&](CDlgDocFont& d) {
    // True only if the choice dialog works on the main dialog's own run configuration. With a
    // copy, the names entered there would not reach the result file.
    seen = d.m_pRunConfig == dialog_->GetRunConfig();
    d.EndModal(wxID_CANCEL);
  });
  apptest::PressButton(dialog_, IDC_BTN_START);
  ASSERT_TRUE(kextest::RunEventLoopUntil([&] { return script_->Done(); }, 5000));
  EXPECT_TRUE(seen);
  EXPECT_EQ(dialog_->IsInspecting(), 0);
}

TEST_F(MainDialogTest, FailedAndCancelledRunsWriteNoFile) {
  Open();
  // The first value marks a failure, the second a cancel. Each run below enters a different file
  // name, so the missing file can be checked for each of them separately.
  Inspection().outcome = RunOutcome{1, 0};
  FillUserInfo(L"c", L"u", L"1");
  RunOnce();
  ASSERT_EQ(Prompted().size(), 1u);
  EXPECT_EQ(Prompted()[0], L"점검 오류가 발생하였습니다.");
  EXPECT_EQ(prompts_.types[0], plat::MB_OK | plat::MB_ICONERROR);
  EXPECT_EQ(dialog_->StatusText()->GetLabel(), L"점검 오류!");
  // The colour codes go with the outcome: 1 for a finished run, 2 for a cancelled one, 3 for an
  // error.
  EXPECT_EQ(dialog_->StatusColour(), 3);
  EXPECT_FALSE(fs::exists(machine_.kvd() / "c_u_1.kvd"));

  Inspection().outcome = RunOutcome{0, 1};
  FillUserInfo(L"c", L"u", L"2");
  RunOnce();
  EXPECT_EQ(Prompted().back(), L"점검이 취소되었습니다.");
  EXPECT_EQ(prompts_.types.back(), plat::MB_OK | plat::MB_ICONWARNING);
  EXPECT_EQ(dialog_->StatusText()->GetLabel(), L"점검 취소!");
  EXPECT_EQ(dialog_->StatusColour(), 2);
  EXPECT_FALSE(fs::exists(machine_.kvd() / "c_u_2.kvd"));
  // The OS line added before the run stays in the list.
  EXPECT_EQ(dialog_->ListView()->GetItemCount(), 1);
}

TEST_F(MainDialogTest, AutoCloseEvenWhenTheFileCannotBeWritten) {
  Settings("[Setting]\r\nIsClose=1\r\n");
  Open();
  fs::create_directories(machine_.kvd() / "c_u_x.kvd");  // a folder where the file should go
  FillUserInfo(L"c", L"u", L"x");
  RunOnce();
  // The write failure is the only prompt; the question about opening the folder does not follow.
  // The dialog then closes with wxID_OK just as after a successful save.
  ASSERT_EQ(Prompted().size(), 1u);
  EXPECT_EQ(Prompted()[0], L"KVD 파일을 저장하지 못했습니다.\n\n파일 경로: " +
                               plat::FromUtf8((machine_.kvd() / "c_u_x.kvd").string()) +
                               L"\n\n오류 내용: 같은 이름의 폴더가 있습니다.");
  EXPECT_FALSE(dialog_->IsShown());
  EXPECT_EQ(dialog_->GetReturnCode(), wxID_OK);
}

TEST_F(MainDialogTest, TransferFollowsTheLocalRunAndItsSettings) {
  Settings("[Setting]\r\nAlertMsg=0\r\n[FileTransfer]\r\nEnable=1\r\nIP=192.168.0.10\r\nPORT=8090\r\n");
  std::vector<std::wstring> sent;
  std::wstring waiting;
  // Replaces the transfer itself. The dialog judges the result by m_nTransferStatus, not by a
  // return value, and setting it to 1 is what produces the completed text and colour 1 below.
  menu_.fileTransfer = [&](wxWindow*, AgentSettings&, RunConfig& rc, const std::wstring& path) {
    sent.push_back(path);
    rc.m_nTransferStatus = 1;
  };
  Open();
  // Read in the middle of the run: the waiting text must be up before there is a file to send, and
  // it is replaced once the transfer has reported.
  Inspection().duringRun = [&](const InspectionRequest&) { waiting = dialog_->TransferText()->GetLabel().ToStdWstring(); };
  FillUserInfo(L"c", L"u", L"t");
  RunOnce();
  EXPECT_EQ(waiting, L"점검 파일 전송 대기중...");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], g_strKvdFolder + L"\\c_u_t.kvd");
  EXPECT_EQ(dialog_->TransferText()->GetLabel(), L"파일 전송 완료");
  EXPECT_EQ(dialog_->TransferColour(), 1);
  CloseDialog();

  // Run from a network share: never sent, whatever the settings say.
  sent.clear();
  // The argument 0 opens the dialog as run from a network share. The settings still enable the
  // transfer, so only the place of execution can stop it, and no waiting text may be left behind.
  Open(0);
  FillUserInfo(L"c", L"u", L"r");
  RunOnce();
  EXPECT_TRUE(sent.empty());
  EXPECT_EQ(dialog_->TransferText()->GetLabel(), L"");
}

TEST_F(MainDialogTest, OpenSaveAsAndExportOfTheResultList) {
  Open();
  // Nothing to save or export yet.
  apptest::PressButton(dialog_, IDC_BTN_KVD);
  apptest::PressButton(dialog_, IDC_BTN_EXCEL);
  EXPECT_EQ(Prompted(), (std::vector<std::wstring>{L"저장할 데이터가 없습니다.", L"저장할 데이터가 없습니다."}));
  // The empty check comes before the file choice: no save dialog was asked for in either case.
  EXPECT_TRUE(ui_->saveExtensions.empty());
  prompts_.texts.clear();

  // A result file of another PC.
  const fs::path other = machine_.drive() / "other.kvd";
  // The names contain an ampersand, angle brackets and quotes, which the list must show as they
  // are and the export must escape. The header and user information differ from this machine's, so
  // a save that used its own values would be noticed.
  apptest::WriteDataFile(other,
                         L"#HEADER_START\r\n25.0.0.1\t20240101_101010\t2\r\n#HEADER_END\r\n"
                         L"#USERINFO_START\r\n영업팀\tPC-OTHER\t박\t-\t10.0.0.9\t0\t1.2.3.4\tCPU\r\n#USERINFO_END\r\n"
                         L"#SWLIST_START\r\n" +
                             Cells(L"1", L"10", L"B&Co", L"<Beta>", L"b.exe", L"C:\\B") + L"\r\n" +
                             Cells(L"1", L"11", L"Alpha", L"\"A\"", L"a.exe", L"C:\\A") + L"\r\n" +
                             L"#SWLIST_END\r\n");
  ui_->openPaths = {apptest::Win(other)};
  dialog_->RunMenuCommand(ID_FILE_OPEN_KVD);
  ASSERT_TRUE(Prompted().empty()) << plat::ToUtf8(Prompted()[0]);
  ASSERT_EQ(dialog_->ListView()->GetItemCount(), 2);
  EXPECT_EQ(dialog_->ListView()->CellText(0, 4), L"<Beta>");

  // Sorting by the number: descending first, then ascending; the numbers stay.
  dialog_->SortByColumn(0);
  EXPECT_EQ(dialog_->ListView()->CellText(0, 0), L"2");
  dialog_->SortByColumn(0);
  EXPECT_EQ(dialog_->ListView()->CellText(0, 0), L"1");
  // A newly chosen column starts descending again, even though the previous column was last sorted
  // ascending. This puts B&Co above Alpha, the order the export is checked for further down.
  dialog_->SortByColumn(3);  // descending by company
  EXPECT_EQ(dialog_->ListView()->CellText(0, 3), L"B&Co");

  // Save as keeps the opened file's own header and user information.
  const fs::path copy = machine_.drive() / "copy.kvd";
  ui_->savePaths = {apptest::Win(copy)};
  apptest::PressButton(dialog_, IDC_BTN_KVD);
  EXPECT_EQ(ui_->saveExtensions.back(), L"kvd");
  EXPECT_EQ(ui_->filters.back(), L"KVD 문서 (*.kvd)|*.kvd||");
  // Result files are opened and saved starting in CheckOut\KVD, where the runs put them.
  EXPECT_EQ(ui_->folders, (std::vector<std::wstring>{g_strKvdFolder, g_strKvdFolder}));
  const std::wstring saved = apptest::ReadDataFile(copy);
  EXPECT_EQ(apptest::SectionLines(saved, L"#USERINFO"),
            (std::vector<std::wstring>{L"영업팀\tPC-OTHER\t박\t-\t10.0.0.9\t0\t1.2.3.4\tCPU"}));
  // The version, time and count of the opened file survive the save; no new header is made up for
  // the copy.
  EXPECT_EQ(apptest::SectionLines(saved, L"#HEADER"), (std::vector<std::wstring>{L"25.0.0.1\t20240101_101010\t2"}));
  EXPECT_EQ(apptest::SectionLines(saved, L"#SWLIST"), apptest::SectionLines(apptest::ReadDataFile(other), L"#SWLIST"));

  // Export of the shown lines: escaped cells, code page 949.
  const fs::path xls = machine_.drive() / "list.xls";
  ui_->savePaths = {apptest::Win(xls)};
  apptest::PressButton(dialog_, IDC_BTN_EXCEL);
  EXPECT_EQ(ui_->saveExtensions.back(), L"xls");
  EXPECT_EQ(Prompted().back(), L"엑셀 저장완료");
  EXPECT_EQ(prompts_.types.back(), plat::MB_OK | plat::MB_ICONINFORMATION);
  const auto bytes = kextest::ReadFileBytes(xls);
  // Decoding from code page 949 before comparing makes the check cover the encoding as well as the
  // text.
  const std::wstring html = plat::FromCp949(std::string(bytes.begin(), bytes.end()));
  EXPECT_NE(html.find(L"<td>B&amp;Co</td><td>&lt;Beta&gt;</td>"), std::wstring::npos);
  EXPECT_NE(html.find(L"<td>&quot;A&quot;</td>"), std::wstring::npos);
  EXPECT_LT(html.find(L"B&amp;Co"), html.find(L"Alpha"));  // in the shown order
  // Swaps in a converter that always fails. The code it leaves in e is what the dialog turns into
  // the reason after the line breaks, here invalid Unicode, and the export returns 0.
  dialog_->m_exportConverter = [](const std::wstring&, std::string&, unsigned long& e) {
    e = 1113;
    return false;
  };
  EXPECT_EQ(dialog_->ExportResultHtml(apptest::Win(xls)), 0);
  EXPECT_EQ(Prompted().back(), L"엑셀 저장실패\n\n잘못된 유니코드값이 들어있습니다.");

  // A save as onto a folder, an export into one: the file and the reason.
  fs::create_directories(machine_.drive() / "dir.kvd");
  ui_->savePaths = {apptest::Win(machine_.drive() / "dir.kvd")};
  apptest::PressButton(dialog_, IDC_BTN_KVD);
  EXPECT_EQ(Prompted().back(), L"KVD 파일을 저장하지 못했습니다.\n\n파일 경로: " +
                                   plat::FromUtf8((machine_.drive() / "dir.kvd").string()) +
                                   L"\n\n오류 내용: 같은 이름의 폴더가 있습니다.");

  // An unreadable file changes nothing.
  const fs::path bad = machine_.drive() / "bad.kvd";
  std::ofstream(bad, std::ios::binary) << "garbage that is no result file";
  ui_->openPaths = {apptest::Win(bad)};
  dialog_->RunMenuCommand(ID_FILE_OPEN_KVD);
  // Picked in the program's Windows form, named as this system names it.
  EXPECT_EQ(Prompted().back(), L"'bad.kvd' 파일을 열지 못했습니다.\n\n파일 경로: " + plat::FromUtf8(bad.string()) +
                                   L"\n\n오류 내용: KVD 파일이 잘못되었습니다.(태그 오류)");
  // The shown list and the stored rows are checked separately, since a failed open could clear one
  // and leave the other. Both must still hold the two lines of the file opened earlier.
  EXPECT_EQ(dialog_->ListView()->GetItemCount(), 2);
  ResultRowArray kept;
  dialog_->GetResultList()->CopyTo(kept);
  EXPECT_EQ(kept.size(), 2u);
}

TEST_F(MainDialogTest, DoubleClickOpensWhatExists) {
  Open();
  fs::create_directories(machine_.drive() / "Tools");
  std::ofstream(machine_.drive() / "Tools" / "t.exe") << "x";
  const fs::path file = machine_.drive() / "t.kvd";
  // Three kinds of row: two files with their two folders joined by semicolons, a row with only "-"
  // in both cells, and a row whose file does not exist.
  apptest::WriteDataFile(file, L"#HEADER_START\r\nv\t1\t2\r\n#HEADER_END\r\n#USERINFO_START\r\nc\tp\tu\t-\t-\t0\t-\t-\r\n"
                               L"#USERINFO_END\r\n#SWLIST_START\r\n" +
                                   Cells(L"1", L"1", L"A", L"a", L"t.exe;u.exe", L"C:\\Tools;C:\\Other") + L"\r\n" +
                                   Cells(L"1", L"2", L"B", L"b", L"-", L"-") + L"\r\n" +
                                   Cells(L"1", L"3", L"C", L"c", L"gone.exe", L"C:\\Gone") + L"\r\n#SWLIST_END\r\n");
  ui_->openPaths = {apptest::Win(file)};
  dialog_->RunMenuCommand(ID_FILE_OPEN_KVD);
  ASSERT_EQ(dialog_->ListView()->GetItemCount(), 3);
  // Column 5 is the file and column 6 the folder. For t.exe;u.exe in C:\Tools;C:\Other the file
  // cell opens C:\Tools\t.exe and the folder cell C:\Tools; the joined text is never opened as one
  // path.
  dialog_->OpenCell(0, 5);
  dialog_->OpenCell(0, 6);
  dialog_->OpenCell(0, 4);  // other columns do nothing
  dialog_->OpenCell(1, 5);  // "-"
  EXPECT_EQ(ui_->opened, (std::vector<std::wstring>{L"C:\\Tools\\t.exe", L"C:\\Tools"}));
  EXPECT_TRUE(Prompted().empty());
  dialog_->OpenCell(2, 5);
  // A file that is gone is named with its full path in a prompt, while the "-" row above stays
  // silent.
  EXPECT_EQ(Prompted(), (std::vector<std::wstring>{L"C:\\Gone\\gone.exe 가 존재하지 않습니다."}));
  // The enlarged list shows the same lines.
  int shown = 0;
  // Registered first because the menu command shows the enlarged list modally and returns only
  // after it has closed; the count is read right after the command.
  script_->WhenModal<CListExpandEx>("look", [&](CListExpandEx& d) {
    shown = d.List()->GetItemCount();
    d.EndModal(wxID_CANCEL);
  });
  dialog_->RunMenuCommand(ID_LIST_EXPAND);
  EXPECT_EQ(shown, 3);
}

TEST_F(MainDialogTest, KeyFileUpdateAndTransferMenuCommands) {
  KeyFileUpdateArgs given;
  int answer = plat::IDOK;
  // Captures answer by reference, so the same hook can confirm the first update and cancel the
  // second.
  menu_.keyFileUpdate = [&](wxWindow*, const KeyFileUpdateArgs& a, std::wstring&) {
    given = a;
    return answer;
  };
  Open();
  dialog_->RunMenuCommand(ID_CHECKLIST_UPDATE);
  EXPECT_TRUE(Prompted().empty());
  EXPECT_EQ(given.checkList, dialog_->GetCheckList().header);
  EXPECT_EQ(given.checkList, L"20250314093000");
  EXPECT_EQ(given.computerName, dialog_->GetRunConfig()->m_strComputerName);
  // A confirmed update records today's date in the settings. The cancelled one below ends in a
  // prompt instead.
  EXPECT_EQ(settings_->LatestUpdateDate, FormatDateDash());
  answer = plat::IDCANCEL;
  dialog_->RunMenuCommand(ID_CHECKLIST_UPDATE);
  EXPECT_EQ(Prompted(), (std::vector<std::wstring>{L"체크리스트를 업데이트 하지 못했습니다."}));
  CloseDialog();

  // From a network share both are refused.
  prompts_.texts.clear();
  bool transferred = false;
  // Only notes that it was called: the refusal has to come before the transfer is reached, not
  // from within it.
  menu_.fileTransfer = [&](wxWindow*, AgentSettings&, RunConfig&, const std::wstring&) { transferred = true; };
  Open(0);
  dialog_->RunMenuCommand(ID_CHECKLIST_UPDATE);
  dialog_->RunMenuCommand(ID_FILE_TRANSFER);
  EXPECT_EQ(Prompted(), (std::vector<std::wstring>{L"원격에서 실행된 케스트랄럭스는 체크리스트를 업데이트 할 수 없습니다.",
                                                   L"원격에서 실행된 케스트랄럭스는 파일 전송을 사용할 수 없습니다."}));
  EXPECT_FALSE(transferred);
}

TEST_F(MainDialogTest, WindowRules) {
  Open();
  // Enter and Escape never close the window.
  for (int key : {WXK_RETURN, WXK_ESCAPE}) {
    // wxEVT_CHAR_HOOK arrives before ordinary key handling. Skipping it would pass the key on to
    // wxDialog, which by default closes on Escape, so the dialog has to consume both keys.
    wxKeyEvent event(wxEVT_CHAR_HOOK);
    event.m_keyCode = key;
    event.SetEventObject(dialog_);
    dialog_->GetEventHandler()->ProcessEvent(event);
    EXPECT_FALSE(event.GetSkipped());
  }
  EXPECT_TRUE(dialog_->IsShown());
  // While a run goes on, neither closing nor Close does anything.
  dialog_->SetInspecting(1);
  // Close returns false when the close handler vetoes it, which is how the dialog holds itself
  // open during a run.
  EXPECT_FALSE(dialog_->Close());
  apptest::PressButton(dialog_, IDC_BTN_CLOSE);
  EXPECT_TRUE(dialog_->IsShown());
  dialog_->SetInspecting(0);
  // Dragging happens in the band across the top.
  EXPECT_EQ(dialog_->TitleBand().GetTop(), 0);
  EXPECT_TRUE(dialog_->TitleBand().Contains(dialog_->Button(IDC_BTN_MENU)->GetRect().GetTopLeft()));
  // A small desktop hides the list and pulls the bottom buttons up.
  const int statusBottom = dialog_->StatusText()->GetRect().GetBottom();
  dialog_->FitSmallScreen(wxSize(1024, 768));
  EXPECT_TRUE(dialog_->ListView()->IsShown());
  dialog_->FitSmallScreen(wxSize(800, 600));
  EXPECT_FALSE(dialog_->ListView()->IsShown());
  // The status text was measured before shrinking and serves as the anchor: Close sits 11 pixels
  // below it, and the client area ends 25 pixels below the button. With a status bottom of 200 and
  // a button 30 high, the button is at 211 and the height is 266.
  EXPECT_EQ(dialog_->Button(IDC_BTN_CLOSE)->GetPosition().y, statusBottom + 11);
  EXPECT_EQ(dialog_->GetClientSize().y, statusBottom + 11 + dialog_->Button(IDC_BTN_CLOSE)->GetSize().y + 25);
  apptest::PressButton(dialog_, IDC_BTN_CLOSE);
  EXPECT_FALSE(dialog_->IsShown());
  EXPECT_EQ(dialog_->GetReturnCode(), wxID_OK);
}

TEST_F(MainDialogTest, ExternalAddressWorkerOutlivesTheDialog) {
  auto release = std::make_shared<plat::Event>(true, false);
  // The lambda holds its own share of the event, so the event lives as long as the worker needs
  // it. The wait is limited to 5000 ms, so the worker ends even if the event is never set.
  externalIp_ = [release] {
    release->Wait(5000);
    return std::wstring(L"198.51.100.1");
  };
  Open();
  CloseDialog();  // the worker still waits for its answer
  // Closing must not wait for the lookup: the worker is still counted after the dialog is gone,
  // and it must be able to finish without it once the event is set.
  EXPECT_EQ(background::Running(), 1);
  release->Set();
  EXPECT_TRUE(background::WaitAll(5000));
}

}  // namespace
