#include "agent/inventory/wx/WorkerProgressDialog.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/statbox.h>

#include "agent/inventory/RunConfig.h"
#include "platform/prompt.h"
#include "platform/timeutil.h"
#include "platform/wx/windowplace.h"

namespace {
// How often the dialog looks for a worker that has ended.
constexpr int kEndCheckMs = 200;
}  // namespace

CWorkerProgressDialog::CWorkerProgressDialog(wxWindow* owner, const Layout& layout)
    : m_pOwner(owner), m_startFailedStyle(layout.startFailedStyle), m_endWaitMs(layout.endWaitMs) {
  Create(nullptr, layout.dialogId, wxString(layout.title), wxDefaultPosition, wxDefaultSize,
         wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
  SetBackgroundColour(*wxWHITE);
  // Dialog units of the 9-point face the main dialog is laid out in, so the dialog
  // is the narrower of the two, as its size says.
  SetFont(wxFontInfo(9));
  auto du = [this](int x, int y) { return ConvertDialogToPixels(wxPoint(x, y)); };
  auto dus = [this](int w, int h) { return ConvertDialogToPixels(wxSize(w, h)); };

  // The two bars lie on top of each other inside the group box; the status below.
  new wxStaticBox(this, wxID_ANY, wxString(), du(7, 4), dus(295, 28));
  m_progress = new CProgressCtrlWithText(this, layout.progressId, du(14, 13), dus(281, 12));
  m_marquee = new CTextProgressCtrl(this, layout.marqueeId, wxString(), du(14, 13), dus(281, 12));
  m_status = new wxStaticText(this, layout.statusId, wxString(layout.statusLabel), du(7, 40), dus(238, 10),
                              wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_MIDDLE);
  auto* ok = new wxButton(this, wxID_OK, wxString(L"확인"), du(198, 38), dus(50, 14));
  ok->Hide();
  new wxButton(this, wxID_CANCEL, wxString(L"취소"), du(252, 38), dus(50, 14));
  SetClientSize(dus(309, 61));
  SetEscapeId(wxID_CANCEL);

  Bind(wxEVT_INIT_DIALOG, &CWorkerProgressDialog::OnInitDialog, this);
  Bind(wxEVT_CLOSE_WINDOW, &CWorkerProgressDialog::OnClose, this);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, wxID_OK);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCancel(); }, wxID_CANCEL);
  m_endTimer.SetOwner(this);
  Bind(wxEVT_TIMER, &CWorkerProgressDialog::OnEndTimer, this, m_endTimer.GetId());
}

CWorkerProgressDialog::~CWorkerProgressDialog() {
  m_endTimer.Stop();
  m_messages.Detach();
}

void CWorkerProgressDialog::OnInitDialog(wxInitDialogEvent& event) {
  event.Skip();
  if (m_pOwner) {
    const wxRect owner = m_pOwner->GetScreenRect();
    const wxSize size = GetSize();
    Move(owner.x + (owner.width - size.x) / 2, owner.y + 150);
  }
  plat::KeepInsideWorkArea(this);
  m_progress->Hide();
  m_marquee->Hide();
  PrepareRun();

  m_threadStarted = StartWorker();
  if (!m_threadStarted) {
    plat::Prompts().MessageBox(L"점검을 실행하지 못했습니다.", L"", m_startFailedStyle);
    // A run that never ran is a failed run, not a finished one: nothing may be saved
    // as its result.
    m_resultWParam = 1;
    m_resultLParam = 0;
  }
  // The dialog closes by itself once the worker has ended (at once without one),
  // also when the worker's end message was lost.
  m_endTimer.Start(kEndCheckMs);

  m_initialSize = GetSize();
  // It can be widened but not shrunk, and its height is fixed.
  SetSizeHints(m_initialSize, wxSize(-1, m_initialSize.y));
}

void CWorkerProgressDialog::OnOK() {
  // Closes only when there is no worker or it has ended.
  if (m_threadStarted) {
    Log(Trace::CloseCheck, 0);
    if (m_thread.Wait(0) != plat::kWaitObject0) {
      Log(Trace::StillRunning, 0);
      return;
    }
    Log(Trace::NotRunning, 0);
  } else {
    Log(Trace::NoWorker, 0);
  }
  Log(Trace::CloseOK, 0);
  m_endTimer.Stop();
  if (IsModal())
    EndModal(wxID_OK);
  else
    Hide();
}

void CWorkerProgressDialog::OnCancel() {
  PauseRun();
  m_asking = true;
  const int answer =
      plat::Prompts().MessageBox(L"취소하시겠습니까?", L"", plat::MB_YESNO | plat::MB_ICONQUESTION);
  m_asking = false;
  AnswerCancel(answer == plat::IDYES);
  if (m_endPending) {
    m_endPending = false;
    OnRunEnd(m_pendingWParam, m_pendingLParam);
  }
}

void CWorkerProgressDialog::OnClose(wxCloseEvent& event) {
  if (event.CanVeto()) {
    event.Veto();
    OnCancel();
    return;
  }
  event.Skip();
}

void CWorkerProgressDialog::MarkEnded() {
  if (m_pRunConfig) m_pRunConfig->m_tEnd = plat::Now();
  m_status->SetLabel(wxString(L"점검 종료."));
}

void CWorkerProgressDialog::OnRunEnd(plat::WPARAM wParam, plat::LPARAM lParam) {
  if (m_asking) {
    // Closing under the open question would end the question's loop too: later.
    m_endPending = true;
    m_pendingWParam = wParam;
    m_pendingLParam = lParam;
    return;
  }
  m_endReceived = true;
  Log(Trace::EndWaitBegin, 0);
  if (m_threadStarted) Log(Trace::EndWaited, m_thread.Wait(m_endWaitMs));
  MarkEnded();
  m_resultWParam = static_cast<int>(wParam);
  m_resultLParam = static_cast<int>(lParam);
  OnOK();
}

void CWorkerProgressDialog::OnEndTimer(wxTimerEvent&) {
  if (m_asking) return;
  if (m_threadStarted && m_thread.Wait(0) != plat::kWaitObject0) {
    m_endedTicks = 0;
    return;
  }
  // One more tick for an end message still on its way.
  if (++m_endedTicks < 2) return;
  if (m_threadStarted && !m_endReceived) {
    // Posted messages are delivered when the loop is idle, and timers come first: on a
    // busy machine the worker's last messages, its end among them, can still be queued.
    // Deliver them before taking the end message as lost.
    wxTheApp->ProcessPendingEvents();
    if (m_endReceived || m_asking || !IsShown()) return;
    Log(Trace::LostEnd, 0);
    if (!EndedOutcome(m_resultWParam, m_resultLParam)) {
      m_resultWParam = 1;
      m_resultLParam = 0;
    }
    MarkEnded();
  }
  OnOK();
}
