/*
 * Runs the key-file download behind a modal dialog that the user cannot dismiss. Initialising the
 * dialog queues Start, which claims the global running flag and gives a worker thread the handle
 * to post its states to. Those states return through m_messages to OnDownloadKeyfile, which moves
 * the gauge and arms a one-shot timer on the first final state. The timer's handler joins the
 * worker and then ends the modal run with OK or Cancel.
 */
#include "collector/shell/update/DbUpdateDlg.h"

#include <memory>
#include <system_error>

#include <wx/statbox.h>

#include "collector/shell/DataServices.h"
#include "platform/prompt.h"

CDbUpdateDlg::CDbUpdateDlg(wxWindow* parent, plat::WindowHandle mainFrame)
    : m_mainFrame(std::move(mainFrame)), m_timer(this, 1) {
  // A caption without a close box.
  Create(parent, IDD_DB_UPDATE, wxString(L"DB UPDATE"), wxDefaultPosition, wxDefaultSize, wxCAPTION);
  auto du = [this](int x, int y) { return ConvertDialogToPixels(wxPoint(x, y)); };
  auto dus = [this](int w, int h) { return ConvertDialogToPixels(wxSize(w, h)); };
  new wxStaticBox(this, wxID_ANY, wxString(), du(7, 4), dus(218, 46));
  m_status = new wxStaticText(this, IDC_DB_UPDATE_STATUS, wxString(L"DB 업데이트를 준비 중입니다"), du(15, 15),
                              dus(202, 9), wxST_NO_AUTORESIZE);
  // The range is the value of the completed state, 6, so a state number serves directly as the
  // gauge position: state 3 fills half of it.
  m_wndProgress = new wxGauge(this, IDC_DB_UPDATE_PROGRESS, ST_DOWNLOAD_COMPLETE, du(15, 29), dus(202, 12));
  SetClientSize(dus(232, 57));
  CentreOnParent();

  m_messages.Bind(WM_DOWNLOAD_KEYFILE,
                  [this](std::uint32_t, plat::WPARAM state, plat::LPARAM) { OnDownloadKeyfile(static_cast<int>(state)); });
  // The date belongs to the main frame; one that reaches the dialog is only freed.
  m_messages.Bind(WM_DOWNLOAD_TIME, [](std::uint32_t, plat::WPARAM, plat::LPARAM event) {
    delete reinterpret_cast<InspectEventVersion*>(event);
  });
  Bind(wxEVT_INIT_DIALOG, &CDbUpdateDlg::OnInitDialog, this);
  Bind(wxEVT_TIMER, &CDbUpdateDlg::OnTimer, this, 1);
  Bind(wxEVT_CHAR_HOOK, &CDbUpdateDlg::OnCharHook, this);
  Bind(wxEVT_CLOSE_WINDOW, &CDbUpdateDlg::OnClose, this);
}

CDbUpdateDlg::~CDbUpdateDlg() {
  m_timer.Stop();
  // Destroying a std::thread that is still joinable terminates the process, so the destructor
  // waits for the worker here.
  JoinWorker();
}

const wchar_t* CDbUpdateDlg::StateText(int state) {
  switch (state) {
    case ST_DOWNLOAD_CHECK: return L"버전 체크중입니다.";
    case ST_DOWNLOAD_CHECKLIST: return L"체크리스트 DB를 업데이트 중입니다.";
    case ST_DOWNLOAD_PACKAGE: return L"패키지 DB를 업데이트 중입니다.";
    case ST_DOWNLOAD_FILTERLIST: return L"필터 DB를 업데이트 중입니다.";
    case ST_DOWNLOAD_FONTLIST: return L"폰트리스트 DB를 업데이트 중입니다.";
    case ST_DOWNLOAD_USERCHECKLIST: return L"유저체크리스트 DB를 업데이트 중입니다.";
    case ST_DOWNLOAD_FAILED: return kDbUpdateFailedText;
    // State 6 gets its text here, as does any number without a case of its own.
    default: return L"업데이트가 완료되었습니다.";
  }
}

void CDbUpdateDlg::OnInitDialog(wxInitDialogEvent& event) {
  event.Skip();
  // Once the modal run is under way, so that the worker's posts reach this run.
  if (m_started) return;
  m_started = true;
  CallAfter([this] { Start(); });
}

void CDbUpdateDlg::Start() {
  if (!KeyFileConnectionAvailable()) {
    plat::Prompts().MessageBox(kNoInternetText, L"", plat::MB_OK);
    EndModal(wxID_CANCEL);
    return;
  }
  m_wndProgress->SetRange(ST_DOWNLOAD_COMPLETE);
  m_wndProgress->SetValue(0);
  // One worker at a time.
  bool idle = false;
  // The exchange succeeds only from false to true, so testing and claiming the flag are one step.
  // When another worker holds it, the dialog ends with Cancel and shows no message.
  if (!g_bKeyFileDownloadRunning.compare_exchange_strong(idle, true)) {
    EndModal(wxID_CANCEL);
    return;
  }
  // The worker takes over this block and frees it. Only when no thread could be created does the
  // handler below delete it and give the flag back.
  auto* block = new KeyFileDownloadStart{m_messages.Handle(), m_mainFrame};
  try {
    m_thread = std::thread(worker, block);
  } catch (const std::system_error&) {
    delete block;
    g_bKeyFileDownloadRunning = false;
    plat::Prompts().MessageBox(kDbUpdateFailedText, L"", plat::MB_OK | plat::MB_ICONWARNING);
    EndModal(wxID_CANCEL);
  }
}

void CDbUpdateDlg::OnDownloadKeyfile(int state) {
  // The failed state is 7, beyond the range of 6, so on a failure the gauge stays at the last step
  // while the text changes.
  if (state >= 0 && state <= ST_DOWNLOAD_COMPLETE) m_wndProgress->SetValue(state);
  m_status->SetLabel(wxString(StateText(state)));
  // The states above 5, complete (6) and failed (7), are final. m_finished lets only the first of
  // them set the result and start the timer.
  if (state > ST_DOWNLOAD_USERCHECKLIST && !m_finished) {
    m_finished = true;
    m_failed = state == ST_DOWNLOAD_FAILED;
    m_timer.StartOnce(m_nCloseDelayMs);
  }
}

void CDbUpdateDlg::OnTimer(wxTimerEvent&) {
  m_timer.Stop();
  // The worker ends right after its final state; the windows get the key files back
  // only once it has.
  JoinWorker();
  if (m_failed) plat::Prompts().MessageBox(kDbUpdateFailedText, L"", plat::MB_OK | plat::MB_ICONWARNING);
  if (IsModal()) EndModal(m_failed ? wxID_CANCEL : wxID_OK);
}

void CDbUpdateDlg::OnCharHook(wxKeyEvent& event) {
  switch (event.GetKeyCode()) {
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
    case WXK_ESCAPE: return;
    default: event.Skip();
  }
}

void CDbUpdateDlg::OnClose(wxCloseEvent& event) {
  // No close box; a window manager's close is refused too.
  if (event.CanVeto()) event.Veto();
}

void CDbUpdateDlg::JoinWorker() {
  if (m_thread.joinable()) m_thread.join();
}
