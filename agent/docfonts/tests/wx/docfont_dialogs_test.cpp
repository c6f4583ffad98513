// The two document-font dialogs under a display: the progress dialog over fixture
// documents with its bars, pause, cancel and the outcome the main dialog receives;
// the document choice with scripted picks and answers.
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/frame.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <memory>

#include "../run/DocFontTestSupport.h"
#include "agent/docfonts/DocFontMessages.h"
#include "agent/docfonts/wx/DlgDocFont.h"
#include "agent/docfonts/wx/DlgInspectDocFont.h"
#include "agent/docfonts/wx/DocFontDialogIds.h"
#include "agent/docfonts/wx/DocPathChooser.h"
#include "agent/inventory/AgentUtils.h"
#include "agent/inventory/KeyLists.h"
#include "agent/inventory/ResultList.h"
#include "agent/inventory/RunConfig.h"
#include "agent/inventory/tests/InventoryTestSupport.h"
#include "agent/inventory/tests/wx/ProgressDialogTestSupport.h"
#include "platform/prompt.h"
#include "platform/sync.h"
#include "platform/text.h"
#include "platform/wx/messagewindow.h"
#include "platform/wx/testing/guitest.h"

using docfonttest::DriveC;
using docfonttest::FontRow;
using docfonttest::kBatang;
using docfonttest::kBatang16;
using docfonttest::kDotum16;
using dlgtest::DroppingTarget;
using dlgtest::OnUiThreadAndWait;

namespace {

// Runs the progress dialog over a folder of two documents: a.hwp with two faces and b.pdf with
// three fonts, so a complete run adds five rows. The dialogs are locals of the tests and hold raw
// pointers to the members here, which outlive them.
class InspectDocFontDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The service keeps pointing at a member of this fixture, so TearDown has to take it out
    // before the member is destroyed.
    plat::SetPromptService(&prompts);
    fontList.rows = {FontRow(L"501", L"한컴", kBatang)};
    c.Hwp(L"docs\\a.hwp", {kBatang16, kDotum16});
    c.Pdf(L"docs\\b.pdf", {"ABCDEF+Arial", "Gulim", "Batang"});
    runConfig.m_nDocumentPathKind = 1;
    runConfig.m_strDocumentPath = L"C:\\docs";
  }
  void TearDown() override { plat::SetPromptService(nullptr); }

  // Must come before the dialog is run: it supplies the configuration, font list and result list
  // that the run works with.
  void Wire(CDlgInspectDocFont& dialog) {
    dialog.m_pOwner = main.frame();
    dialog.m_pRunConfig = &runConfig;
    dialog.m_pFontList = &fontList;
    dialog.m_pResults = &results;
  }
  std::size_t RowCount() const { return static_cast<std::size_t>(results.GetCount()); }

  invtest::LogCapture log;
  plat::ScriptedPrompts prompts;
  DriveC c;
  RunConfig runConfig;
  FontList fontList;
  ResultList results;
  // Takes the place of the main dialog and records the wParam and lParam of the message that
  // reports a run's outcome.
  dlgtest::MainStandIn main{WM_DOCFONT_RUN_FINISHED};
};

}  // namespace

TEST_F(InspectDocFontDialogTest, FolderRunShowsItsProgressClosesItselfAndReportsSuccess) {
  CDlgInspectDocFont dialog(main.frame());
  Wire(dialog);
  CDlgInspectDocFont* d = &dialog;
  // Filled in on the UI thread while the worker is held at a checkpoint, and checked by the test
  // after the run has ended.
  std::atomic<bool> marqueeWhileCollecting{false}, barWhileReading{false};
  auto status = std::make_shared<std::wstring>();
  dialog.onEngineReady = [&, d, status](DocFontRun& run) {
    // Counts the Reading checkpoints. The first sees 0 and passes, the second sees 1 and looks at
    // the controls. Other phases leave it alone, because the phase is compared first and the &&
    // stops there.
    auto reading = std::make_shared<int>(0);
    run.onCheckpoint = [&, d, status, reading](DocFontPhase phase) {
      if (phase == DocFontPhase::Collecting)
        OnUiThreadAndWait(d, [&, d] {
          marqueeWhileCollecting = d->Marquee()->IsShown() && d->Marquee()->IsMarquee() && !d->Progress()->IsShown();
        });
      // Before the second document: the first one's message has been handled.
      if (phase == DocFontPhase::Reading && (*reading)++ == 1)
        OnUiThreadAndWait(d, [&, d, status] {
          // One of two documents is done, so the bar stands at 1 while the status text still names
          // the first document.
          barWhileReading = d->Progress()->IsShown() && !d->Marquee()->IsShown() && d->Progress()->GetPos() == 1;
          *status = d->Status()->GetLabel().ToStdWstring();
        });
    };
  };
  // The outcome arrives as a message, so the test waits for it before looking at the values. Over
  // the tests here, wParam is 1 for a failed run and lParam is 1 for a cancelled one; success is 0
  // and 0.
  EXPECT_EQ(InspectDocFontAndReport(dialog, main.Handle()), wxID_OK);
  ASSERT_TRUE(main.WaitFinished());
  EXPECT_EQ(main.finished, 1);
  EXPECT_EQ(main.wParam, 0);
  EXPECT_EQ(main.lParam, 0);
  EXPECT_TRUE(marqueeWhileCollecting);
  EXPECT_TRUE(barWhileReading);
  EXPECT_EQ(*status, L"(1/2) C:\\docs\\a.hwp");
  EXPECT_EQ(dialog.Progress()->GetPos(), 2);
  EXPECT_EQ(dialog.Status()->GetLabel().ToStdWstring(), L"점검 종료.");
  EXPECT_FALSE(dialog.Marquee()->IsMarqueeTimerRunning());
  EXPECT_GT(runConfig.m_tStart, 0);
  EXPECT_GE(runConfig.m_tEnd, runConfig.m_tStart);
  EXPECT_EQ(RowCount(), 5u);  // two HWP faces, three PDF fonts
  EXPECT_EQ(runConfig.m_nHwpRead, 1);
  EXPECT_EQ(runConfig.m_nPdfRead, 1);
  EXPECT_TRUE(prompts.texts.empty());
  EXPECT_TRUE(log.Contains(L"[Inspect Doc Font] Inspecting started.(count: 2)"));
  EXPECT_TRUE(log.Contains(L"[Inspect Doc Font] Terminated."));
  EXPECT_TRUE(log.Contains(L"[Main] Inspect doc-font done."));
}

// With no documents the bar's upper limit is 0. Its fraction must then be 0.0, not the result of
// dividing zero by zero, and the run still counts as a success.
TEST_F(InspectDocFontDialogTest, AnEmptyFolderShowsZeroPercent) {
  runConfig.m_strDocumentPath = c.Folder(L"empty");
  CDlgInspectDocFont dialog(main.frame());
  Wire(dialog);
  InspectDocFontAndReport(dialog, main.Handle());
  ASSERT_TRUE(main.WaitFinished());
  EXPECT_EQ(main.wParam, 0);
  EXPECT_EQ(main.lParam, 0);
  // Starting from -1 shows that GetRange really wrote the limits.
  int low = -1, high = -1;
  dialog.Progress()->GetRange(low, high);
  EXPECT_EQ(high, 0);
  EXPECT_TRUE(dialog.Progress()->IsShown());
  EXPECT_EQ(dialog.Progress()->Fraction(), 0.0);
  EXPECT_EQ(RowCount(), 0u);
}

// Presses cancel in the middle of a run and checks both answers. Yes keeps the rows added so far:
// two from a.hwp in the folder run, and one in the single-PDF run, where the question comes as the
// first row is added. No lets the run finish with all five or all three rows, and it is not
// reported as cancelled.
TEST_F(InspectDocFontDialogTest, CancelAndResumeThroughTheQuestion) {
  struct Case {
    const char* what;
    int kind;  // 0: the single PDF, 1: the folder
    int answer;
    int lParam;
    std::size_t rows;
  };
  // In a folder run the question comes before the second document; in a single-PDF
  // run while its rows are added, where no checkpoint serves the pause.
  const Case cases[] = {
      {"folder, yes", 1, plat::IDYES, 1, 2},
      {"folder, no", 1, plat::IDNO, 0, 5},
      {"single PDF, yes", 0, plat::IDYES, 1, 1},
      {"single PDF, no", 0, plat::IDNO, 0, 3},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.what);
    // The cases share one fixture, so rows, prompts and the recorded outcome of the previous case
    // are cleared first; otherwise the counts below would add up and the wait could end on an old
    // outcome.
    results.Clear();
    main.Reset();
    prompts.texts.clear();
    prompts.types.clear();
    runConfig.m_nDocumentPathKind = t.kind;
    runConfig.m_strDocumentPath = t.kind ? L"C:\\docs" : L"C:\\docs\\b.pdf";
    prompts.answers = {t.answer};
    CDlgInspectDocFont dialog(main.frame());
    Wire(dialog);
    CDlgInspectDocFont* d = &dialog;
    // The user presses "취소" once; the worker goes on only once the answer is given.
    auto press = [d, first = std::make_shared<bool>(true)] {
      // The row hook fires for each of the PDF's three fonts, but only the first call may press.
      // The flag is shared, so copies of this lambda held by the hooks see the same value.
      if (!*first) return;
      *first = false;
      // OnCancel is queued for the UI thread, and the empty call after it is waited for. The
      // worker therefore stays here until the question has been answered, which fixes the number
      // of rows at that moment.
      d->CallAfter([d] { d->OnCancel(); });
      OnUiThreadAndWait(d, [] {});
    };
    dialog.onEngineReady = [&t, press](DocFontRun& run) {
      if (t.kind == 1) {
        // As in the folder test above, the count picks the second Reading checkpoint, when the two
        // rows of a.hwp are in and b.pdf has not been read.
        auto reading = std::make_shared<int>(0);
        run.onCheckpoint = [press, reading](DocFontPhase phase) {
          if (phase == DocFontPhase::Reading && (*reading)++ == 1) press();
        };
      } else {
        run.onRowAdded = [press](const std::wstring&) { press(); };
      }
    };
    InspectDocFontAndReport(dialog, main.Handle());
    ASSERT_TRUE(main.WaitFinished());
    ASSERT_EQ(prompts.texts.size(), 1u);
    EXPECT_EQ(prompts.texts[0], L"취소하시겠습니까?");
    EXPECT_EQ(prompts.types[0], plat::MB_YESNO | plat::MB_ICONQUESTION);
    EXPECT_EQ(main.wParam, 0);
    EXPECT_EQ(main.lParam, t.lParam);
    EXPECT_EQ(RowCount(), t.rows);
  }
}

// A stop request followed by a wait that reports failure must reach the main dialog as a failed
// run, with wParam 1, and not as a cancelled one.
TEST_F(InspectDocFontDialogTest, FailureReachesTheMainDialog) {
  CDlgInspectDocFont dialog(main.frame());
  Wire(dialog);
  dialog.onEngineReady = [](DocFontRun& run) {
    // The captured pointer names the run itself, since the enclosing lambda and its parameter are
    // gone by the time a checkpoint calls this.
    run.onCheckpoint = [r = &run](DocFontPhase phase) {
      if (phase == DocFontPhase::Reading) r->RequestStop();
    };
    run.waitOverride = [] { return plat::kWaitFailed; };
  };
  InspectDocFontAndReport(dialog, main.Handle());
  ASSERT_TRUE(main.WaitFinished());
  EXPECT_EQ(main.wParam, 1);
  EXPECT_EQ(main.lParam, 0);
}

namespace {
// Makes the start of the worker fail, to reach the path on which no run ever takes place.
class UnstartableInspectDocFont : public CDlgInspectDocFont {
 public:
  using CDlgInspectDocFont::CDlgInspectDocFont;

 protected:
  bool StartWorker() override { return false; }
};
}  // namespace

// Two ways in which no end message arrives: it is lost on its way to the dialog, or there is no
// worker to send it. In both the dialog must still close and report an outcome, or the modal call
// would never return.
TEST_F(InspectDocFontDialogTest, ClosesItselfWhenTheEndMessageIsLostOrNoWorkerStarts) {
  {
    CDlgInspectDocFont dialog(main.frame());
    Wire(dialog);
    dialog.onEngineReady = [](DocFontRun& run) {
      // The new target wraps the run's present window handle, which is read before the assignment
      // replaces it, and is told to drop the end message.
      run.m_dialogWindow = plat::WindowHandle(std::make_shared<DroppingTarget>(run.m_dialogWindow, WM_DOCFONT_END));
      // Cancels on the run directly and so bypasses the dialog's question. The lParam of 1 below
      // can then only come from the worker's own outcome.
      run.onRowAdded = [r = &run](const std::wstring&) { r->SignalCancel(); };
    };
    InspectDocFontAndReport(dialog, main.Handle());
    ASSERT_TRUE(main.WaitFinished());
    // The worker's outcome, though its message never came.
    EXPECT_EQ(main.wParam, 0);
    EXPECT_EQ(main.lParam, 1);
  }
  // Forgets the first outcome, so that the next wait is for the second dialog's message.
  main.Reset();
  UnstartableInspectDocFont dialog(main.frame());
  Wire(dialog);
  InspectDocFontAndReport(dialog, main.Handle());
  ASSERT_TRUE(main.WaitFinished());
  // The prompts were not cleared between the two dialogs, so a count of one also shows that the
  // first dialog asked nothing.
  ASSERT_EQ(prompts.texts.size(), 1u);
  EXPECT_EQ(prompts.texts[0], L"점검을 실행하지 못했습니다.");
  // A run that never ran is a failed one, never an empty success.
  EXPECT_EQ(main.wParam, 1);
  EXPECT_EQ(main.lParam, 0);
}

// ---- the document choice ----

namespace {

// Answers the path choice from preset strings instead of showing a system dialog. An empty string
// plays the user who dismisses the chooser: the call returns false. The wildcards of file choices
// are kept so that a test can check the filter passed in.
class ScriptedChooser : public DocPathChooser {
 public:
  bool ChooseFile(wxWindow*, const std::wstring& wildcard, const std::wstring&, std::wstring& path) override {
    wildcards.push_back(wildcard);
    path = file;
    return !file.empty();
  }
  bool ChooseFolder(wxWindow*, const std::wstring&, std::wstring& path) override {
    path = folder;
    return !folder.empty();
  }
  std::wstring file, folder;
  std::vector<std::wstring> wildcards;
};

// Shows the document choice with scripted prompts and a scripted chooser. Both are installed as
// pointers to members, so TearDown removes them. The CheckOut/KVD folder is made up front because
// the overwrite test puts an existing result file there.
class DocFontChoiceDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::SetPromptService(&prompts);
    SetDocPathChooser(&chooser);
    runConfig.m_strComputerName = L"PC-01";
    runConfig.m_strCompany = L"회사";
    runConfig.m_strUserName = L"홍길동";
    std::filesystem::create_directories(program / "CheckOut" / "KVD");
  }
  void TearDown() override {
    SetDocPathChooser(nullptr);
    plat::SetPromptService(nullptr);
  }

  // Shows the dialog modally and runs script inside its modal loop.
  int RunModal(CDlgDocFont& dialog, std::function<void(CDlgDocFont&)> script) {
    dialog.m_pRunConfig = &runConfig;
    // ShowModal blocks until the dialog ends, so the script has to be queued before it and runs
    // from the modal loop. A script must end the dialog itself, by OK or by cancel, or the test
    // hangs.
    dialog.CallAfter([&dialog, script] { script(dialog); });
    return dialog.ShowModal();
  }
  // Sends the event straight to the window's handler, so its effects are complete when this
  // returns. As a command event it travels up to the dialog, whose bindings pick it by the
  // control's id.
  static void Click(wxWindow* window, wxEventType type) {
    wxCommandEvent event(type, window->GetId());
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
  }
  static void ChooseFolderMode(CDlgDocFont& dialog) {
    auto* radio = static_cast<wxRadioButton*>(dialog.FindWindow(IDC_DOC_SELECT_FOLDER));
    // SetValue changes the button without sending an event, so the click is sent separately to
    // make the dialog switch.
    radio->SetValue(true);
    Click(radio, wxEVT_RADIOBUTTON);
  }
  static void SetText(CDlgDocFont& dialog, int id, const std::wstring& text) {
    static_cast<wxTextCtrl*>(dialog.FindWindow(id))->ChangeValue(wxString(text));
  }
  static std::wstring Text(CDlgDocFont& dialog, int id) {
    return static_cast<wxTextCtrl*>(dialog.FindWindow(id))->GetValue().ToStdWstring();
  }

  plat::ScriptedPrompts prompts;
  ScriptedChooser chooser;
  invtest::ProgramFolder program;
  RunConfig runConfig;
};

}  // namespace

TEST_F(DocFontChoiceDialogTest, RadioButtonsSwitchThePathControlAndItsLabel) {
  CDlgDocFont dialog;
  bool fileFirst = false, folderAfter = false, fileAgain = false;
  std::wstring computer, company, user, part;
  // The controls are read while the dialog is open, and the values are compared after it has
  // closed.
  const int result = RunModal(dialog, [&](CDlgDocFont& d) {
    fileFirst = d.FilePath()->IsShown() && !d.FolderPath()->IsShown() &&
                d.PathLabel()->GetLabel().ToStdWstring() == L"파일 경로 :";
    ChooseFolderMode(d);
    folderAfter = !d.FilePath()->IsShown() && d.FolderPath()->IsShown() &&
                  d.PathLabel()->GetLabel().ToStdWstring() == L"폴더 경로 :";
    auto* radio = static_cast<wxRadioButton*>(d.FindWindow(IDC_DOC_SELECT_FILE));
    radio->SetValue(true);
    Click(radio, wxEVT_RADIOBUTTON);
    fileAgain = d.FilePath()->IsShown() && !d.FolderPath()->IsShown() &&
                d.PathLabel()->GetLabel().ToStdWstring() == L"파일 경로 :";
    computer = Text(d, IDC_DOC_COMPUTER);
    company = Text(d, IDC_DOC_COMPANY);
    user = Text(d, IDC_DOC_USER);
    part = Text(d, IDC_DOC_NAME_PART);
    Click(d.FindWindow(wxID_CANCEL), wxEVT_BUTTON);
  });
  EXPECT_EQ(result, wxID_CANCEL);
  EXPECT_TRUE(fileFirst);
  EXPECT_TRUE(folderAfter);
  EXPECT_TRUE(fileAgain);
  EXPECT_EQ(computer, L"PC-01");
  EXPECT_EQ(company, L"회사");
  EXPECT_EQ(user, L"홍길동");
  EXPECT_EQ(part, FormatDateCompact());
  // Cancel leaves the configuration without a path.
  EXPECT_TRUE(runConfig.m_strDocumentPath.empty());
}

TEST_F(DocFontChoiceDialogTest, ScriptedFileChoiceIsStoredOnOk) {
  chooser.file = L"C:\\docs\\보고서.hwp";
  CDlgDocFont dialog;
  const int result = RunModal(dialog, [&](CDlgDocFont& d) {
    // OK with no file chosen is refused first.
    Click(d.FindWindow(wxID_OK), wxEVT_BUTTON);
    d.FilePath()->Browse();
    // The surrounding blanks must be gone from the stored company name, as checked below.
    SetText(d, IDC_DOC_COMPANY, L"  영업부 ");
    SetText(d, IDC_DOC_NAME_PART, L"0301");
    Click(d.FindWindow(wxID_OK), wxEVT_BUTTON);
  });
  EXPECT_EQ(result, wxID_OK);
  // One prompt in all: the first OK was refused for want of a file, and the second passed with no
  // result file in the way.
  ASSERT_EQ(prompts.texts.size(), 1u);
  EXPECT_EQ(prompts.texts[0], L"파일을 선택하세요.");
  ASSERT_EQ(chooser.wildcards.size(), 1u);
  EXPECT_EQ(chooser.wildcards[0], CDlgDocFont::kFileFilter);
  EXPECT_EQ(dialog.FilePath()->GetPath(), L"C:\\docs\\보고서.hwp");
  EXPECT_EQ(runConfig.m_nDocumentPathKind, 0);
  EXPECT_EQ(runConfig.m_strDocumentPath, L"C:\\docs\\보고서.hwp");
  EXPECT_EQ(runConfig.m_strCompany, L"영업부");
  EXPECT_EQ(runConfig.m_strUserName, L"홍길동");
  EXPECT_EQ(runConfig.m_strFileNamePart, L"0301");
  EXPECT_EQ(runConfig.m_nPcKind, 0);
}

// The file name is built from company, user and name part: 회사, 홍길동 and x give 회사_홍길동_x.kvd, the
// file placed here beforehand. Answering no must keep the dialog open, and yes must close it with
// OK.
TEST_F(DocFontChoiceDialogTest, AnExistingResultFileIsOverwrittenOnlyAfterYes) {
  kextest::WriteFileText(program / "CheckOut" / "KVD" / plat::ToUtf8(L"회사_홍길동_x.kvd"), "old");
  chooser.folder = L"C:\\docs";
  for (const int answer : {plat::IDNO, plat::IDYES}) {
    SCOPED_TRACE(answer);
    prompts.texts.clear();
    prompts.answers = {answer};
    // Emptied in each round, so that the path found afterwards was stored by this round's OK.
    runConfig.m_strDocumentPath.clear();
    CDlgDocFont dialog;
    bool stayedOpen = false;
    const int result = RunModal(dialog, [&](CDlgDocFont& d) {
      ChooseFolderMode(d);
      d.FolderPath()->Browse();
      SetText(d, IDC_DOC_NAME_PART, L"x");
      Click(d.FindWindow(wxID_OK), wxEVT_BUTTON);
      // Still modal means that OK did not close the dialog. Cancel is then needed to end the modal
      // loop; after a yes it has already been ended.
      stayedOpen = d.IsModal();
      if (stayedOpen) Click(d.FindWindow(wxID_CANCEL), wxEVT_BUTTON);
    });
    ASSERT_EQ(prompts.texts.size(), 1u);
    EXPECT_EQ(prompts.texts[0], L"KVD 파일이 이미 존재합니다. 덮어쓰시겠습니까?\n\n파일명: 회사_홍길동_x.kvd");
    EXPECT_EQ(result, answer == plat::IDYES ? wxID_OK : wxID_CANCEL);
    EXPECT_EQ(stayedOpen, answer == plat::IDNO);
    // The texts were stored before the question, whatever its answer.
    EXPECT_EQ(runConfig.m_nDocumentPathKind, 1);
    EXPECT_EQ(runConfig.m_strDocumentPath, L"C:\\docs");
  }
}

// The underscore in A_B is refused. The field keeps the text for the user to correct, and nothing
// is stored, not even the valid path chosen before.
TEST_F(DocFontChoiceDialogTest, ARejectedTextKeepsTheDialogOpen) {
  chooser.file = L"C:\\a.pdf";
  CDlgDocFont dialog;
  std::wstring companyAfter;
  const int result = RunModal(dialog, [&](CDlgDocFont& d) {
    d.FilePath()->Browse();
    SetText(d, IDC_DOC_COMPANY, L"A_B");
    Click(d.FindWindow(wxID_OK), wxEVT_BUTTON);
    companyAfter = Text(d, IDC_DOC_COMPANY);
    if (d.IsModal()) Click(d.FindWindow(wxID_CANCEL), wxEVT_BUTTON);
  });
  EXPECT_EQ(result, wxID_CANCEL);
  ASSERT_EQ(prompts.texts.size(), 1u);
  EXPECT_EQ(prompts.texts[0],
            L"회사(부서)명이 잘못되었습니다.\n사용할 수 없는 문자가 포함되어 있습니다.\n\n_(underscore)");
  EXPECT_EQ(companyAfter, L"A_B");
  EXPECT_TRUE(runConfig.m_strDocumentPath.empty());
}
