// The inspection dialog under a display: a small scan with its bars, the dialog closing
// by itself, and the outcome the main dialog receives for success, failure and cancel.
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/modalhook.h>

#include <atomic>
#include <memory>

#include "../InspectTestSupport.h"
#include "ProgressDialogTestSupport.h"
#include "agent/inventory/AgentMessages.h"
#include "agent/inventory/AgentSettings.h"
#include "agent/inventory/AgentUtils.h"
#include "agent/inventory/CheckList.h"
#include "agent/inventory/ResultList.h"
#include "agent/inventory/RunConfig.h"
#include "agent/inventory/WorkQueue.h"
#include "agent/inventory/wx/DlgInspect.h"
#include "platform/prompt.h"
#include "platform/sync.h"
#include "platform/wx/messagewindow.h"
#include "platform/wx/testing/guitest.h"

using dlgtest::DroppingTarget;
using dlgtest::OnUiThreadAndWait;
using inspecttest::CheckListRow;
using inspecttest::FakeDrive;
using inspecttest::Program;

namespace {

// The main dialog as far as the inspection sees it; it also counts the worker's
// requests to refresh the result list.
class MainStandIn : public dlgtest::MainStandIn {
 public:
  MainStandIn() : dlgtest::MainStandIn(WM_RUN_FINISHED) {
    // Bound to the same message window as the finish message, so the count rises only while the UI
    // thread handles messages.
    Messages().Bind(WM_REFRESH_RESULT_LIST, [this](auto, auto, auto) { ++refreshes; });
  }
  int refreshes = 0;
};

// Holds everything a run works on. The dialogs are locals of the tests and get plain pointers to
// these members, which outlive them.
class InspectDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    inspecttest::ResetRegistry();
    plat::SetPromptService(&prompts);
    // One level less than the deepest folder, C:\A\B\C\D, which is four down, so the tree reaches
    // beyond this depth.
    settings.CountDirDepth = 3;
    // The dialog writes folder names to its status line only with this flag on, and those of
    // subfolders only with the next one on as well.
    settings.DispProgMsg = 1;
    settings.DispProgMsgDetail = 1;
    runConfig.m_drives['C'] = DriveInfo{'C', L"C:\\", L"", L"", 1};
    inspecttest::LoadCheckList(checkList, keys.path(),
                               {CheckListRow(1, L"One Co", L"One", L"1.0", L"one.exe", L"원", L"One", L"1", L"상용"),
                                CheckListRow(2, L"Two Co", L"Two", L"2.0", L"two.exe", L"투", L"Two", L"2", L"상용")});
    // Both files carry the data of a check list row, so a full scan gives two results.
    c.Pe(L"A\\one.exe", Program(L"One Co", L"One", L"1.0", L"one.exe"));
    c.Pe(L"A\\B\\C\\D\\two.exe", Program(L"Two Co", L"Two", L"2.0", L"two.exe"));
    // An empty folder: it adds to the folder count and the bar but gives no result.
    c.Folder(L"E");
  }
  void TearDown() override { plat::SetPromptService(nullptr); }

  // Must be called before the dialog is shown, since PrepareRun copies these pointers into the
  // engine.
  void Wire(CDlgInspect& dialog) {
    dialog.m_pOwner = main.frame();
    dialog.m_ownerHandle = main.Handle();
    dialog.m_pFolderQueue = &queue;
    dialog.m_pResults = &results;
    dialog.m_pSettings = &settings;
    dialog.m_pRunConfig = &runConfig;
    dialog.m_pCheckList = &checkList;
    dialog.SetSkipFolders({L"c:\\windows"});
  }

  plat::ScriptedPrompts prompts;
  kextest::TempDir keys;
  FakeDrive c{L'C'};
  AgentSettings settings{0};
  RunConfig runConfig;
  ResultList results;
  LockedStringList queue;
  CheckList checkList;
  MainStandIn main;
};

}  // namespace

TEST_F(InspectDialogTest, SmallScanShowsItsBarsClosesItselfAndReportsSuccess) {
  auto dialog = std::make_unique<CDlgInspect>(main.frame());
  Wire(*dialog);
  std::atomic<bool> marqueeDuringPreparation{false}, barDuringScan{false}, statusNamedFolder{false};
  CDlgInspect* d = dialog.get();
  // Called at the end of PrepareRun, before the worker has started, so the callbacks can be set
  // without a lock.
  dialog->onEngineReady = [&, d](InspectRun& run) {
    // The counters are shared and captured by value because the checkpoint callback outlives this
    // lambda's locals.
    auto collecting = std::make_shared<int>(0), scanning = std::make_shared<int>(0);
    run.onCheckpoint = [&, d, collecting, scanning](InspectPhase phase) {
      // The checkpoint runs on the worker. The look at the controls is queued behind the messages
      // already posted, and the worker waits meanwhile, so the phase cannot move on before they
      // are read.
      if (phase == InspectPhase::Collecting && (*collecting)++ == 0)
        OnUiThreadAndWait(d, [&, d] {
          marqueeDuringPreparation = d->Marquee()->IsShown() && d->Marquee()->IsMarquee() && !d->Progress()->IsShown();
        });
      // The counter is compared before it rises, so this is the third scanning checkpoint, after 0
      // and 1.
      if (phase == InspectPhase::Scanning && (*scanning)++ == 2)
        OnUiThreadAndWait(d, [&, d] {
          barDuringScan = d->Progress()->IsShown() && !d->Marquee()->IsShown();
          statusNamedFolder = d->Status()->GetLabel().ToStdWstring().rfind(L"C:\\", 0) == 0;
        });
    };
  };
  EXPECT_EQ(InspectAndReport(*dialog, main.Handle()), wxID_OK);
  // The outcome is posted, not sent, so the event loop has to run before the counters show it.
  ASSERT_TRUE(main.WaitFinished());
  EXPECT_EQ(main.finished, 1);
  EXPECT_EQ(main.wParam, 0);
  EXPECT_EQ(main.lParam, 0);
  EXPECT_TRUE(marqueeDuringPreparation);
  EXPECT_TRUE(barDuringScan);
  EXPECT_TRUE(statusNamedFolder);

  // A, A\B, A\B\C, A\B\C\D, E: the bar ran to its end.
  EXPECT_EQ(runConfig.m_nFolderCount, 5);
  // The maximum came with WM_SCAN_BEGIN, and the highest position is recorded as the bar moves.
  // Both being 5 shows that each folder made its step.
  EXPECT_EQ(dialog->m_nProgressMax, 5);
  EXPECT_EQ(dialog->MaxShownPosition(), 5);
  EXPECT_EQ(dialog->Status()->GetLabel().ToStdWstring(), L"점검 종료.");
  EXPECT_FALSE(dialog->Marquee()->IsMarqueeTimerRunning());
  EXPECT_GT(runConfig.m_tStart, 0);
  EXPECT_GE(runConfig.m_tEnd, runConfig.m_tStart);
  ResultRowArray rows;
  results.CopyTo(rows);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(CellOrEmpty(rows[1], 11), L"C:\\A\\B\\C\\D");
  EXPECT_EQ(main.refreshes, 2);
  EXPECT_TRUE(prompts.texts.empty());
}

TEST_F(InspectDialogTest, FailureReachesTheMainDialog) {
  CDlgInspect dialog(main.frame());
  Wire(dialog);
  dialog.onEngineReady = [](InspectRun& run) {
    // The stop request makes the worker pause and wait for an answer, and the override below makes
    // that wait fail. This is how the test gets a failed run without a real system error.
    run.onCheckpoint = [r = &run](InspectPhase phase) {
      if (phase == InspectPhase::Scanning) r->RequestStop();
    };
    run.waitOverride = [] { return plat::kWaitFailed; };
  };
  InspectAndReport(dialog, main.Handle());
  ASSERT_TRUE(main.WaitFinished());
  EXPECT_EQ(main.wParam, 1);
  EXPECT_EQ(main.lParam, 0);
}

TEST_F(InspectDialogTest, CancelAndResumeThroughTheQuestion) {
  for (const int answer : {plat::IDYES, plat::IDNO}) {
    results.Clear();
    queue.Clear();
    // Without this the second round's WaitFinished would return at once on the first round's
    // count.
    main.finished = 0;
    auto answered = std::make_shared<plat::Event>(true, false);
    prompts.texts.clear();
    prompts.types.clear();
    prompts.answer = [answer, answered](const std::wstring&, const std::wstring&, unsigned) {
      // Set from inside the question, so the worker stays held until the question has really been
      // asked.
      answered->Set();
      return answer;
    };
    CDlgInspect dialog(main.frame());
    Wire(dialog);
    CDlgInspect* d = &dialog;
    dialog.onEngineReady = [d, answered](InspectRun& run) {
      run.onCheckpoint = [d, answered, first = std::make_shared<bool>(true)](InspectPhase phase) {
        // Only the first scanning checkpoint presses cancel; otherwise a resumed run would be
        // asked again at the next one.
        if (phase != InspectPhase::Scanning || !*first) return;
        *first = false;
        // The user presses "취소" while the worker scans.
        d->CallAfter([d] { d->OnCancel(); });
        // Holds the worker here, or so small a scan could be over before the UI thread handles the
        // click.
        answered->Wait(10000);
      };
    };
    InspectAndReport(dialog, main.Handle());
    ASSERT_TRUE(main.WaitFinished());
    ASSERT_EQ(prompts.texts.size(), 1u);
    EXPECT_EQ(prompts.texts[0], L"취소하시겠습니까?");
    EXPECT_EQ(prompts.types[0], plat::MB_YESNO | plat::MB_ICONQUESTION);
    // Cancelling is no failure: wParam is 0 for both answers, and lParam alone tells a cancelled
    // run, 1, from a completed one, 0.
    EXPECT_EQ(main.wParam, 0);
    ResultRowArray rows;
    results.CopyTo(rows);
    if (answer == plat::IDYES) {
      EXPECT_EQ(main.lParam, 1);
      // The worker was held early in the scan, so a cancelled run cannot have both results, while
      // a resumed one must lose none.
      EXPECT_LT(rows.size(), 2u);
    } else {
      EXPECT_EQ(main.lParam, 0);
      EXPECT_EQ(rows.size(), 2u);
    }
  }
  prompts.answer = nullptr;
}

TEST_F(InspectDialogTest, ClosesItselfWhenTheEndMessageIsLost) {
  CDlgInspect dialog(main.frame());
  Wire(dialog);
  dialog.onEngineReady = [](InspectRun& run) {
    // The new target is built from the old handle before the assignment replaces it, so all
    // messages but WM_RUN_END still reach the dialog.
    run.m_dialogWindow = plat::WindowHandle(std::make_shared<DroppingTarget>(run.m_dialogWindow, WM_RUN_END));
    run.onCheckpoint = [r = &run](InspectPhase phase) {
      if (phase == InspectPhase::Collecting) r->RequestStop();
    };
    run.waitOverride = [] { return plat::kWaitFailed; };
  };
  InspectAndReport(dialog, main.Handle());
  ASSERT_TRUE(main.WaitFinished());
  // The worker's outcome, though its message never came.
  EXPECT_EQ(main.wParam, 1);
  EXPECT_EQ(main.lParam, 0);
}

namespace {
// Stands for a thread that could not be created; the rest of the dialog runs unchanged.
class UnstartableInspect : public CDlgInspect {
 public:
  using CDlgInspect::CDlgInspect;

 protected:
  bool StartWorker() override { return false; }
};
}  // namespace

TEST_F(InspectDialogTest, AWorkerThatCannotStartIsAFailedRun) {
  UnstartableInspect dialog(main.frame());
  Wire(dialog);
  InspectAndReport(dialog, main.Handle());
  ASSERT_TRUE(main.WaitFinished());
  ASSERT_EQ(prompts.texts.size(), 1u);
  EXPECT_EQ(prompts.texts[0], L"점검을 실행하지 못했습니다.");
  // The main dialog gets the same pair as for a run that failed midway, so it needs no separate
  // case.
  EXPECT_EQ(main.wParam, 1);
  EXPECT_EQ(main.lParam, 0);
}
