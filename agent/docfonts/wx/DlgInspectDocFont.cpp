#include "agent/docfonts/wx/DlgInspectDocFont.h"

#include <wx/button.h>
#include <wx/statbox.h>

#include "agent/docfonts/DocFontMessages.h"
#include "agent/docfonts/wx/DocFontDialogIds.h"
#include "agent/inventory/AgentLog.h"
#include "agent/inventory/RunConfig.h"
#include "platform/prompt.h"
#include "platform/text.h"
#include "platform/timeutil.h"

namespace {
// How long the dialog waits for the worker after its end message.
constexpr std::uint32_t kEndWaitMs = 10000;
// How often the dialog looks for a worker that has ended.
constexpr int kEndCheckMs = 200;
// Marquee step of the preparing phases.
constexpr int kMarqueePeriodMs = 10;
}  // namespace

CDlgInspectDocFont::CDlgInspectDocFont(wxWindow* owner) : m_pOwner(owner) {
  Create(nullptr, IDD_INSPECT_DOC_FONT, wxString(L"문서 내 폰트 점검"), wxDefaultPosition, wxDefaultSize,
         wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
  SetBackgroundColour(*wxWHITE);
  auto du = [this](int x, int y) { return ConvertDialogToPixels(wxPoint(x, y)); };
  auto dus = [this](int w, int h) { return ConvertDialogToPixels(wxSize(w, h)); };

  // The two bars lie on top of each other inside the group box; the status below.
  new wxStaticBox(this, wxID_ANY, wxString(), du(7, 4), dus(295, 28));
  m_progress = new CProgressCtrlWithText(this, IDC_DOCFONT_PROGRESS, du(14, 13), dus(281, 12));
  m_marquee = new CTextProgressCtrl(this, IDC_DOCFONT_MARQUEE, wxString(), du(14, 13), dus(281, 12));
  m_status = new wxStaticText(this, IDC_DOCFONT_STATUS, wxString(L"Ready"), du(7, 40), dus(238, 10),
                              wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_MIDDLE);
  auto* ok = new wxButton(this, wxID_OK, wxString(L"확인"), du(198, 38), dus(50, 14));
  ok->Hide();
  new wxButton(this, wxID_CANCEL, wxString(L"취소"), du(252, 38), dus(50, 14));
  SetClientSize(dus(309, 61));
  SetEscapeId(wxID_CANCEL);

  Bind(wxEVT_INIT_DIALOG, &CDlgInspectDocFont::OnInitDialog, this);
  Bind(wxEVT_CLOSE_WINDOW, &CDlgInspectDocFont::OnClose, this);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, wxID_OK);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCancel(); }, wxID_CANCEL);
  m_endTimer.SetOwner(this);
  Bind(wxEVT_TIMER, &CDlgInspectDocFont::OnEndTimer, this, m_endTimer.GetId());
  BindMessages();
}

CDlgInspectDocFont::~CDlgInspectDocFont() {
  m_endTimer.Stop();
  m_messages.Detach();
  if (m_threadStarted) {
    WriteLog(kLogInfo, L"[Inspect Doc Font] Uninitialized.");
    // A worker still running stops at its next checkpoint or document; it keeps the
    // engine and the queue alive by itself.
    if (m_thread.IsRunning() && m_run) {
      m_run->RequestStop();
      m_run->SignalCancel();
    }
  }
}

void CDlgInspectDocFont::MarqueeOn() {
  m_marquee->SetMarquee(true, kMarqueePeriodMs);
  m_marquee->Show();
}

void CDlgInspectDocFont::MarqueeOff() {
  m_marquee->Hide();
  m_marquee->SetMarquee(false, 0);
}

void CDlgInspectDocFont::BindMessages() {
  m_messages.Bind(WM_DOCFONT_BEGIN, [this](auto, auto, auto) {
    WriteLog(kLogInfo, L"[Inspect Doc Font] Started.");
    if (m_pRunConfig) m_pRunConfig->m_tStart = m_pRunConfig->m_tEnd = plat::Now();
  });
  m_messages.Bind(WM_DOCFONT_END, [this](auto, plat::WPARAM w, plat::LPARAM l) { OnRunEnd(w, l); });
  m_messages.Bind(WM_DOCFONT_LOADMAP_BEGIN, [this](auto, auto, auto) {
    WriteLog(kLogInfo, L"[Inspect Doc Font] Load font-map started.");
    m_status->SetLabel(wxString(L"폰트맵 로딩중..."));
    MarqueeOn();
  });
  m_messages.Bind(WM_DOCFONT_LOADMAP_END, [this](auto, auto, auto) {
    WriteLog(kLogInfo, L"[Inspect Doc Font] Load font-map finished.");
    m_status->SetLabel(wxString(L"폰트맵 로딩 완료"));
    MarqueeOff();
  });
  m_messages.Bind(WM_DOCFONT_COLLECT_BEGIN, [this](auto, auto, auto) {
    WriteLog(kLogInfo, L"[Inspect Doc Font] Load get entries started.");
    m_status->SetLabel(wxString(L"점검 준비중..."));
    MarqueeOn();
  });
  m_messages.Bind(WM_DOCFONT_COLLECT_END, [this](auto, auto, auto) {
    WriteLog(kLogInfo, L"[Inspect Doc Font] Load get entries finished.");
    m_status->SetLabel(wxString(L"점검 준비 완료"));
    MarqueeOff();
  });
  m_messages.Bind(WM_DOCFONT_SCAN_BEGIN, [this](auto, plat::WPARAM w, auto) {
    WriteLog(kLogInfo, L"[Inspect Doc Font] Inspecting started.(count: %d)", static_cast<int>(w));
    m_progress->Show();
    m_progress->SetRange32(0, static_cast<int>(w));
    m_progress->SetStep(1);
    m_progress->SetPos(0);
  });
  m_messages.Bind(WM_DOCFONT_SCAN_END,
                  [](auto, auto, auto) { WriteLog(kLogInfo, L"[Inspect Doc Font] Inspecting finished."); });
  m_messages.Bind(WM_DOCFONT_SCAN_FILE, [this](auto, plat::WPARAM w, plat::LPARAM l) {
    const int index = static_cast<int>(w);
    m_progress->SetPos(index + 1);
    int next = 0;
    const std::wstring path = m_pDocQueue ? m_pDocQueue->GetAt(index, next) : std::wstring();
    m_status->SetLabel(wxString(plat::Format(L"(%d/%d) %s", index + 1, static_cast<int>(l), path)));
  });
}

void CDlgInspectDocFont::OnInitDialog(wxInitDialogEvent& event) {
  event.Skip();
  if (m_pOwner) {
    const wxRect owner = m_pOwner->GetScreenRect();
    const wxSize size = GetSize();
    Move(owner.x + (owner.width - size.x) / 2, owner.y + 150);
  }
  m_progress->Hide();
  m_marquee->Hide();
  m_pDocQueue = std::make_shared<LockedStringList>();

  m_run = std::make_shared<DocFontRun>();
  m_run->m_pRunConfig = m_pRunConfig;
  m_run->m_pFontList = m_pFontList;
  m_run->m_pResults = m_pResults;
  m_run->m_pDocQueue = m_pDocQueue;
  m_run->m_dialogWindow = m_messages.Handle();
  m_run->limits = limits;
  if (onEngineReady) onEngineReady(*m_run);

  m_threadStarted = StartWorker();
  if (!m_threadStarted) {
    plat::Prompts().MessageBox(L"점검을 실행하지 못했습니다.", L"", plat::MB_OK);
    // A run that never ran is a failed one: nothing may be saved as its result.
    m_resultWParam = 1;
    m_resultLParam = 0;
  }
  // The dialog closes by itself once the worker has ended (at once without one).
  m_endTimer.Start(kEndCheckMs);

  m_initialSize = GetSize();
  // It can be widened but not shrunk, and its height is fixed.
  SetSizeHints(m_initialSize, wxSize(-1, m_initialSize.y));
}

bool CDlgInspectDocFont::StartWorker() {
  std::shared_ptr<DocFontRun> run = m_run;
  return m_thread.Start([run] { InspectDocFontThreadProc(run.get()); });
}

void CDlgInspectDocFont::OnOK() {
  // Closes only when there is no worker or it has ended.
  if (m_threadStarted && m_thread.Wait(0) != plat::kWaitObject0) return;
  m_endTimer.Stop();
  if (IsModal())
    EndModal(wxID_OK);
  else
    Hide();
}

void CDlgInspectDocFont::OnCancel() {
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

void CDlgInspectDocFont::OnClose(wxCloseEvent& event) {
  if (event.CanVeto()) {
    event.Veto();
    OnCancel();
    return;
  }
  event.Skip();
}

void CDlgInspectDocFont::OnRunEnd(plat::WPARAM wParam, plat::LPARAM lParam) {
  if (m_asking) {
    // Closing under the open question would end the question's loop too: later.
    m_endPending = true;
    m_pendingWParam = wParam;
    m_pendingLParam = lParam;
    return;
  }
  m_endReceived = true;
  const unsigned long id = m_run ? m_run->WorkerThreadId() : 0;
  WriteLog(kLogInfo, L"[Inspect Doc Font] Terminated.");
  WriteLog(kLogInfo, L"[Inspect Doc Font] Inspect doc-font thread %lu posted termination. Waiting for thread exit....",
           id);
  if (m_threadStarted) {
    const std::uint32_t waited = m_thread.Wait(kEndWaitMs);
    if (waited == plat::kWaitObject0)
      WriteLog(kLogInfo, L"[Inspect Doc Font] Inspect thread %lu terminated successfully.", id);
    else if (waited == plat::kWaitTimeout)
      WriteLog(kLogInfo, L"[Inspect Doc Font] Inspect thread %lu timed out.", id);
    else
      WriteLog(kLogInfo, L"[Inspect Doc Font] Inspect thread %lu waiting error.", id);
  }
  if (m_pRunConfig) m_pRunConfig->m_tEnd = plat::Now();
  m_status->SetLabel(wxString(L"점검 종료."));
  m_resultWParam = static_cast<int>(wParam);
  m_resultLParam = static_cast<int>(lParam);
  OnOK();
}

void CDlgInspectDocFont::OnEndTimer(wxTimerEvent&) {
  if (m_asking) return;
  if (m_threadStarted && m_thread.Wait(0) != plat::kWaitObject0) {
    m_endedTicks = 0;
    return;
  }
  // One more tick for an end message still on its way.
  if (++m_endedTicks < 2) return;
  if (m_threadStarted && !m_endReceived) {
    WriteLog(kLogInfo, L"[Inspect Doc Font] Ended without its end message.");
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

int InspectDocFontAndReport(CDlgInspectDocFont& dialog, const plat::WindowHandle& mainDialog) {
  const int result = dialog.ShowModal();
  WriteLog(kLogInfo, L"[Main] Inspect doc-font done.");
  mainDialog.PostMessage(WM_DOCFONT_RUN_FINISHED, static_cast<plat::WPARAM>(dialog.m_resultWParam),
                         dialog.m_resultLParam);
  return result;
}
