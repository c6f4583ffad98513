/*
 * Runs an inspection on a worker thread behind a modal progress dialog and passes its outcome to
 * the main dialog. PrepareRun copies the dialog's pointers into an InspectRun, StartWorker starts
 * a thread on it, and the run reports its phases as posted messages, which the handlers set in
 * BindMessages turn into marquee, bar and status text. Cancelling goes the other way: PauseRun
 * requests a stop, then AnswerCancel ends or resumes the run. Dialog and thread share ownership of
 * the run. The pointers must be set before the dialog is shown.
 */
#include "agent/inventory/wx/DlgInspect.h"

#include <algorithm>

#include "agent/inventory/AgentLog.h"
#include "agent/inventory/AgentMessages.h"
#include "agent/inventory/AgentSettings.h"
#include "agent/inventory/RunConfig.h"
#include "agent/inventory/wx/InventoryDialogIds.h"
#include "platform/prompt.h"
#include "platform/text.h"
#include "platform/timeutil.h"

namespace {
// Marquee step of the preparing phases.
constexpr int kMarqueePeriodMs = 10;
}  // namespace

CDlgInspect::CDlgInspect(wxWindow* owner)
    : CWorkerProgressDialog(owner, {IDD_INSPECT, L"SW 점검", IDC_INSPECT_PROGRESS, IDC_INSPECT_MARQUEE,
                                    IDC_INSPECT_STATUS, L"Static", plat::MB_OK | plat::MB_ICONERROR, 5000}) {
  // Done in the constructor, so the handlers are in place before a worker can post.
  BindMessages();
}

CDlgInspect::~CDlgInspect() {
  if (m_threadStarted) {
    WriteLog(kLogDebug, L"[Inspect] Uninitialized.");
    // A worker still running (the dialog went away without its end) stops at its next
    // checkpoint; it keeps the engine alive by itself.
    if (m_thread.IsRunning() && m_run) {
      // Both calls are needed: the stop request leads the worker to pause for an answer, and the
      // cancel signal gives that answer, as no dialog is left to ask the user.
      m_run->RequestStop();
      m_run->SignalCancel();
    }
  }
}

// Adds to the folders already held; repeated calls accumulate, and the set drops duplicates.
void CDlgInspect::SetSkipFolders(const SkipFolderSet& folders) {
  for (const auto& f : folders) m_skipFolders.insert(f);
}

void CDlgInspect::BindMessages() {
  m_messages.Bind(WM_RUN_BEGIN, [this](auto, auto, auto) {
    // Start and end get the same moment, so the end is not before the start even if the run stops
    // early.
    if (m_pRunConfig) m_pRunConfig->m_tStart = m_pRunConfig->m_tEnd = plat::Now();
    m_nProgressPos = 0;
    m_status->SetLabel(wxString(L"점검 준비중...(시간이 조금 걸릴 수 있습니다)"));
  });
  m_messages.Bind(WM_RUN_END, [this](auto, plat::WPARAM w, plat::LPARAM l) { OnRunEnd(w, l); });
  m_messages.Bind(WM_COUNT_FOLDERS_BEGIN, [this](auto, auto, auto) {
    WriteLog(kLogDebug, L"[Inspect] Preparing(1) started.");
    m_marquee->SetMarquee(true, kMarqueePeriodMs);
    m_marquee->Show();
  });
  // Only logs: the marquee goes on through the second preparing phase and is stopped at the end of
  // that one.
  m_messages.Bind(WM_COUNT_FOLDERS_END, [](auto, plat::WPARAM w, plat::LPARAM l) {
    WriteLog(kLogDebug, L"[Inspect] Preparing(1) finished(%lu, %d).", static_cast<unsigned long>(w),
             static_cast<int>(l));
  });
  m_messages.Bind(WM_COLLECT_FOLDERS_BEGIN,
                  [](auto, auto, auto) { WriteLog(kLogDebug, L"[Inspect] Preparing(2) started."); });
  m_messages.Bind(WM_COLLECT_FOLDERS_END, [this](auto, plat::WPARAM w, plat::LPARAM l) {
    WriteLog(kLogDebug, L"[Inspect] Preparing(2) finished(%d, %d).", static_cast<int>(w), static_cast<int>(l));
    m_marquee->Hide();
    m_marquee->SetMarquee(false, 0);
  });
  m_messages.Bind(WM_SCAN_BEGIN, [this](auto, plat::WPARAM w, auto) {
    WriteLog(kLogDebug, L"[Inspect] Inspecting started.");
    // wParam is the number of folders to scan. It is the bar's range and also the limit that
    // StepBar keeps to.
    m_nProgressMax = static_cast<int>(w);
    m_progress->Show();
    m_progress->SetRange32(0, static_cast<int>(w));
    m_progress->SetStep(1);
    m_progress->SetPos(0);
    m_status->SetLabel(wxString(L"점검중..."));
  });
  m_messages.Bind(WM_SCAN_END, [](auto, auto, auto) { WriteLog(kLogDebug, L"[Inspect] Inspecting finished."); });
  m_messages.Bind(WM_SCAN_FOLDER, [this](auto, plat::WPARAM w, auto) {
    StepBar();
    if (m_pSettings && m_pSettings->DispProgMsg && m_pFolderQueue) {
      int next = 0;
      // wParam is an index into the shared queue, not a text, so the queue must keep its items
      // while such messages are under way. The next index is of no use here.
      m_status->SetLabel(wxString(m_pFolderQueue->GetAt(static_cast<int>(w), next)));
    }
  });
  m_messages.Bind(WM_SCAN_SUBFOLDER, [this](auto, plat::WPARAM w, plat::LPARAM l) {
    StepBar();
    if (m_pSettings && m_pSettings->DispProgMsg && m_pSettings->DispProgMsgDetail && m_pFolderQueue) {
      int next = 0;
      const std::wstring folder = m_pFolderQueue->GetAt(static_cast<int>(w), next);
      // The queued folder with a number behind it: C:\A\B\C with lParam 3 is shown as
      // C:\A\B\C\(3).
      m_status->SetLabel(wxString(plat::Format(L"%s\\(%d)", folder, static_cast<int>(l))));
    }
  });
}

void CDlgInspect::StepBar() {
  // Extra steps leave the bar full: with a maximum of 5, a sixth step stays at 5.
  m_nProgressPos = std::min(m_nProgressPos + 1, m_nProgressMax);
  m_progress->SetPos(m_nProgressPos);
  // Read back from the control, so it records what the bar held and not just what was asked for.
  m_maxShownPos = std::max(m_maxShownPos, m_progress->GetPos());
}

void CDlgInspect::PrepareRun() {
  m_status->SetLabel(wxString());
  // A new run object each time, so no stop request or outcome of an earlier run is carried over.
  m_run = std::make_shared<InspectRun>();
  m_run->m_pFolderQueue = m_pFolderQueue;
  m_run->m_pResults = m_pResults;
  m_run->m_pSettings = m_pSettings;
  m_run->m_pRunConfig = m_pRunConfig;
  m_run->m_pOffice = m_pOffice;
  m_run->m_pCheckList = m_pCheckList;
  m_run->m_dialogWindow = m_messages.Handle();
  m_run->m_ownerWindow = m_ownerHandle;
  m_run->timing = timing;
  m_run->SetSkipFolders(m_skipFolders);
  // Last, so that the callback finds a complete run and can replace any field, such as the window
  // handle or the wait.
  if (onEngineReady) onEngineReady(*m_run);
}

bool CDlgInspect::StartWorker() {
  // The thread's function holds its own reference, so the run outlives a dialog destroyed first.
  // Capturing this would not give that.
  std::shared_ptr<InspectRun> run = m_run;
  return m_thread.Start([run] { InspectThreadProc(run.get()); });
}

void CDlgInspect::PauseRun() {
  // Only a request: the worker goes on to its next checkpoint and waits there for AnswerCancel.
  if (m_run) m_run->RequestStop();
}

// Settles the pause begun by PauseRun; without one of the two signals the worker would go on
// waiting.
void CDlgInspect::AnswerCancel(bool cancel) {
  if (!m_run) return;
  if (cancel)
    m_run->SignalCancel();
  else
    m_run->SignalResume();
}

bool CDlgInspect::EndedOutcome(int& wParam, int& lParam) const {
  // The outcome is read only after the run has ended; until then the caller's values are left
  // untouched. It gives the result even when WM_RUN_END never arrived.
  if (!m_run || !m_run->HasEnded()) return false;
  wParam = m_run->OutcomeWParam();
  lParam = m_run->OutcomeLParam();
  return true;
}

void CDlgInspect::Log(Trace point, std::uint32_t waited) const {
  switch (point) {
    case Trace::CloseCheck: WriteLog(kLogDebug, L"[Inspect] Checking for running status."); break;
    case Trace::StillRunning: WriteLog(kLogDebug, L"[Inspect] Still running."); break;
    case Trace::NotRunning: WriteLog(kLogDebug, L"[Inspect] Not running."); break;
    case Trace::NoWorker: WriteLog(kLogDebug, L"[Inspect] Not exists."); break;
    case Trace::CloseOK: WriteLog(kLogDebug, L"[Inspect] Dialog call OK."); break;
    case Trace::EndWaitBegin: WriteLog(kLogDebug, L"[Inspect] Waiting for termination."); break;
    // The one point that uses waited: signalled, timed out, or any other value, which is logged as
    // an error.
    case Trace::EndWaited:
      if (waited == plat::kWaitObject0)
        WriteLog(kLogDebug, L"[Inspect] Terminated.");
      else if (waited == plat::kWaitTimeout)
        WriteLog(kLogDebug, L"[Inspect] Timed out.");
      else
        WriteLog(kLogDebug, L"[Inspect] Waiting error: %lu.", static_cast<unsigned long>(waited));
      break;
    case Trace::LostEnd: WriteLog(kLogDebug, L"[Inspect] Ended without its end message."); break;
  }
}

int InspectAndReport(CDlgInspect& dialog, const plat::WindowHandle& mainDialog) {
  const int result = dialog.ShowModal();
  WriteLog(kLogInfo, L"[Main] Inspect done.");
  // The result fields are read after ShowModal has returned, when the run's outcome is settled.
  // They travel in the message, while the return value tells only how the dialog was closed.
  mainDialog.PostMessage(WM_RUN_FINISHED, static_cast<plat::WPARAM>(dialog.m_resultWParam), dialog.m_resultLParam);
  return result;
}
