#include "agent/inventory/wx/DlgInspect.h"

#include <wx/button.h>
#include <wx/statbox.h>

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
// How long the dialog waits for the worker after its end message.
constexpr std::uint32_t kEndWaitMs = 5000;
// How often the dialog looks for a worker that ended without a word.
constexpr int kEndCheckMs = 200;
// Marquee step of the preparing phases.
constexpr int kMarqueePeriodMs = 10;
}  // namespace

CDlgInspect::CDlgInspect(wxWindow* owner) : m_pOwner(owner) {
  Create(nullptr, IDD_INSPECT, wxString(L"SW 점검"), wxDefaultPosition, wxDefaultSize,
         wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
  SetBackgroundColour(*wxWHITE);
  auto du = [this](int x, int y) { return ConvertDialogToPixels(wxPoint(x, y)); };
  auto dus = [this](int w, int h) { return ConvertDialogToPixels(wxSize(w, h)); };

  // The two bars lie on top of each other inside the group box; the status below.
  new wxStaticBox(this, wxID_ANY, wxString(), du(7, 4), dus(295, 28));
  m_progress = new CProgressCtrlWithText(this, IDC_INSPECT_PROGRESS, du(14, 13), dus(281, 12));
  m_marquee = new CTextProgressCtrl(this, IDC_INSPECT_MARQUEE, wxString(), du(14, 13), dus(281, 12));
  m_status = new wxStaticText(this, IDC_INSPECT_STATUS, wxString(L"Static"), du(7, 40), dus(238, 10),
                              wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_MIDDLE);
  auto* ok = new wxButton(this, wxID_OK, wxString(L"확인"), du(198, 38), dus(50, 14));
  ok->Hide();
  new wxButton(this, wxID_CANCEL, wxString(L"취소"), du(252, 38), dus(50, 14));
  SetClientSize(dus(309, 61));
  SetEscapeId(wxID_CANCEL);

  Bind(wxEVT_INIT_DIALOG, &CDlgInspect::OnInitDialog, this);
  Bind(wxEVT_CLOSE_WINDOW, &CDlgInspect::OnClose, this);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, wxID_OK);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCancel(); }, wxID_CANCEL);
  m_endTimer.SetOwner(this);
  Bind(wxEVT_TIMER, &CDlgInspect::OnEndTimer, this, m_endTimer.GetId());
  BindMessages();
}

CDlgInspect::~CDlgInspect() {
  m_endTimer.Stop();
  m_messages.Detach();
  if (m_threadStarted) {
    WriteLog(kLogDebug, L"[Inspect] Uninitialized.");
    // A worker still running (the dialog went away without its end) stops at its next
    // checkpoint; it keeps the engine alive by itself.
    if (m_thread.IsRunning() && m_run) {
      m_run->RequestStop();
      m_run->SignalCancel();
    }
  }
}

void CDlgInspect::SetSkipFolders(const SkipFolderSet& folders) {
  for (const auto& f : folders) m_skipFolders.insert(f);
}

void CDlgInspect::BindMessages() {
  m_messages.Bind(WM_RUN_BEGIN, [this](auto, auto, auto) {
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
      m_status->SetLabel(wxString(m_pFolderQueue->GetAt(static_cast<int>(w), next)));
    }
  });
  m_messages.Bind(WM_SCAN_SUBFOLDER, [this](auto, plat::WPARAM w, plat::LPARAM l) {
    StepBar();
    if (m_pSettings && m_pSettings->DispProgMsg && m_pSettings->DispProgMsgDetail && m_pFolderQueue) {
      int next = 0;
      const std::wstring folder = m_pFolderQueue->GetAt(static_cast<int>(w), next);
      m_status->SetLabel(wxString(plat::Format(L"%s\\(%d)", folder, static_cast<int>(l))));
    }
  });
}

void CDlgInspect::StepBar() {
  m_nProgressPos = std::min(m_nProgressPos + 1, m_nProgressMax);
  m_progress->SetPos(m_nProgressPos);
  m_maxShownPos = std::max(m_maxShownPos, m_progress->GetPos());
}

void CDlgInspect::OnInitDialog(wxInitDialogEvent& event) {
  event.Skip();
  m_status->SetLabel(wxString());
  if (m_pOwner) {
    const wxRect owner = m_pOwner->GetScreenRect();
    const wxSize size = GetSize();
    Move(owner.x + (owner.width - size.x) / 2, owner.y + 150);
  }
  m_progress->Hide();
  m_marquee->Hide();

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
  if (onEngineReady) onEngineReady(*m_run);

  m_threadStarted = StartWorker();
  if (!m_threadStarted) {
    plat::Prompts().MessageBox(L"점검을 실행하지 못했습니다.", L"", plat::MB_OK | plat::MB_ICONERROR);
    // A run that never ran is a failed run, not a finished one.
    m_resultWParam = 1;
    m_resultLParam = 0;
  }
  // The dialog closes by itself once the worker has ended (or when there is none),
  // also when the worker's end message was lost.
  m_endTimer.Start(kEndCheckMs);

  m_initialSize = GetSize();
  m_initialized = true;
  // It can be widened but not shrunk, and its height is fixed.
  SetSizeHints(m_initialSize, wxSize(-1, m_initialSize.y));
}

bool CDlgInspect::StartWorker() {
  std::shared_ptr<InspectRun> run = m_run;
  return m_thread.Start([run] { InspectThreadProc(run.get()); });
}

void CDlgInspect::OnOK() {
  if (m_threadStarted) {
    WriteLog(kLogDebug, L"[Inspect] Checking for running status.");
    if (m_thread.Wait(0) != plat::kWaitObject0) {
      WriteLog(kLogDebug, L"[Inspect] Still running.");
      return;
    }
    WriteLog(kLogDebug, L"[Inspect] Not running.");
  } else {
    WriteLog(kLogDebug, L"[Inspect] Not exists.");
  }
  WriteLog(kLogDebug, L"[Inspect] Dialog call OK.");
  m_endTimer.Stop();
  if (IsModal())
    EndModal(wxID_OK);
  else
    Hide();
}

void CDlgInspect::OnCancel() {
  if (m_run) m_run->RequestStop();
  m_asking = true;
  const int answer =
      plat::Prompts().MessageBox(L"취소하시겠습니까?", L"", plat::MB_YESNO | plat::MB_ICONQUESTION);
  m_asking = false;
  if (m_run) {
    if (answer == plat::IDYES)
      m_run->SignalCancel();
    else
      m_run->SignalResume();
  }
  if (m_endPending) {
    m_endPending = false;
    OnRunEnd(m_pendingWParam, m_pendingLParam);
  }
}

void CDlgInspect::OnClose(wxCloseEvent& event) {
  if (event.CanVeto()) {
    event.Veto();
    OnCancel();
    return;
  }
  event.Skip();
}

void CDlgInspect::OnRunEnd(plat::WPARAM wParam, plat::LPARAM lParam) {
  if (m_asking) {
    // Closing under the open question would end the question's loop too: later.
    m_endPending = true;
    m_pendingWParam = wParam;
    m_pendingLParam = lParam;
    return;
  }
  m_endReceived = true;
  WriteLog(kLogDebug, L"[Inspect] Waiting for termination.");
  if (m_threadStarted) {
    const std::uint32_t waited = m_thread.Wait(kEndWaitMs);
    if (waited == plat::kWaitObject0)
      WriteLog(kLogDebug, L"[Inspect] Terminated.");
    else if (waited == plat::kWaitTimeout)
      WriteLog(kLogDebug, L"[Inspect] Timed out.");
    else
      WriteLog(kLogDebug, L"[Inspect] Waiting error: %lu.", static_cast<unsigned long>(waited));
  }
  if (m_pRunConfig) m_pRunConfig->m_tEnd = plat::Now();
  m_status->SetLabel(wxString(L"점검 종료."));
  m_resultWParam = static_cast<int>(wParam);
  m_resultLParam = static_cast<int>(lParam);
  OnOK();
}

void CDlgInspect::OnEndTimer(wxTimerEvent&) {
  if (m_asking) return;
  if (m_threadStarted && m_thread.Wait(0) != plat::kWaitObject0) {
    m_endedTicks = 0;
    return;
  }
  // One more tick for an end message still on its way.
  if (++m_endedTicks < 2) return;
  if (m_threadStarted && !m_endReceived) {
    WriteLog(kLogDebug, L"[Inspect] Ended without its end message.");
    if (m_run && m_run->HasEnded()) {
      m_resultWParam = m_run->OutcomeWParam();
      m_resultLParam = m_run->OutcomeLParam();
    } else {
      m_resultWParam = 1;
      m_resultLParam = 0;
    }
    if (m_pRunConfig) m_pRunConfig->m_tEnd = plat::Now();
    m_status->SetLabel(wxString(L"점검 종료."));
  }
  OnOK();
}

int InspectAndReport(CDlgInspect& dialog, const plat::WindowHandle& mainDialog) {
  const int result = dialog.ShowModal();
  WriteLog(kLogInfo, L"[Main] Inspect done.");
  mainDialog.PostMessage(WM_RUN_FINISHED, static_cast<plat::WPARAM>(dialog.m_resultWParam), dialog.m_resultLParam);
  return result;
}
