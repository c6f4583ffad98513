/*
 * Sends a file to the configured server on a worker thread and shows how far it has got. A path
 * set before the dialog opens makes the run automatic: it starts by itself and closes on success;
 * otherwise the user picks a file and presses the send button. StartTransfer gives the job a
 * message handle, and the handlers set up in BindMessages turn the job's messages into changes of
 * the controls, up to OnFinished. Cancelling only asks the job to stop; the controls leave their
 * running state when the finish message arrives.
 */
#include "agent/app/dialogs/DlgFileTransfer.h"

#include <wx/textctrl.h>

#include "agent/inventory/AgentLog.h"
#include "agent/inventory/AgentPaths.h"
#include "agent/inventory/AgentSettings.h"
#include "agent/inventory/AgentUtils.h"
#include "agent/inventory/RunConfig.h"
#include "platform/file.h"
#include "platform/paths.h"
#include "platform/prompt.h"
#include "platform/text.h"

namespace {
constexpr int kMarqueeMs = 10;
constexpr std::uint32_t kCloseWaitMs = 5000;
constexpr std::size_t kMaxPathLength = 260;
const wchar_t kNotSet[] = L"<설정 않됨>";

// Cuts blanks, tabs and line ends off both ends and keeps inner ones: " a b " gives "a b". Text
// made only of them gives an empty string.
std::wstring Trim(const std::wstring& text) {
  const auto first = text.find_first_not_of(L" \t\r\n");
  if (first == std::wstring::npos) return L"";
  const auto last = text.find_last_not_of(L" \t\r\n");
  return text.substr(first, last - first + 1);
}
}  // namespace

CDlgFileTransfer::CDlgFileTransfer(wxWindow* parent) {
  // No close box: Esc and "취소" cancel, only "닫기" closes.
  Create(parent, 181, wxString(L"KVD 파일 전송"), wxDefaultPosition, wxDefaultSize,
         wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU);
  SetBackgroundColour(*wxWHITE);
  CreateControls();
  BindMessages();
  Bind(wxEVT_INIT_DIALOG, &CDlgFileTransfer::OnInitDialog, this);
  Bind(wxEVT_BUTTON, &CDlgFileTransfer::OnButton, this);
  Bind(wxEVT_CHAR_HOOK, &CDlgFileTransfer::OnCharHook, this);
  Bind(wxEVT_CLOSE_WINDOW, &CDlgFileTransfer::OnClose, this);
}

CDlgFileTransfer::~CDlgFileTransfer() {
  // Comes first because the handlers capture this; none of them may run once the members start to
  // go.
  m_messages.Detach();
  if (m_thread) WriteLog(kLogInfo, L"[File Transfer] Uninitialized.");
  // A worker still running keeps its job (and socket) alive by itself; it only posts
  // to this dialog's handle, which is now detached.
}

void CDlgFileTransfer::CreateControls() {
  auto du = [this](int x, int y) { return ConvertDialogToPixels(wxPoint(x, y)); };
  auto dus = [this](int w, int h) { return ConvertDialogToPixels(wxSize(w, h)); };
  m_ip = new wxStaticText(this, IDC_FT_IP, wxString(L"IP :"), du(10, 10), dus(110, 9), wxST_NO_AUTORESIZE);
  m_port = new wxStaticText(this, IDC_FT_PORT, wxString(L"Port :"), du(124, 10), dus(70, 9), wxST_NO_AUTORESIZE);
  m_settings = new wxButton(this, IDC_FT_SETTINGS, wxString(L"설정..."), du(206, 6), dus(50, 14));
  m_fileLabel = new wxStaticText(this, IDC_FT_FILE_LABEL, wxString(L"파일 :"), du(10, 30), dus(24, 9));
  m_path = new wxFilePickerCtrl(this, IDC_FT_PATH, wxString(), wxString(L"KVD 파일 선택"),
                                wxString(L"KVD 문서 (*.kvd)|*.kvd"), du(36, 27), dus(220, 14),
                                wxFLP_OPEN | wxFLP_USE_TEXTCTRL);
  if (wxControl* browse = m_path->GetPickerCtrl()) browse->SetLabel(wxString(L"찾아보기..."));
  // The choice starts where the runs write the result files.
  if (!g_strKvdFolder.empty()) m_path->SetInitialDirectory(wxString::FromUTF8(plat::ResolveNativePath(g_strKvdFolder)));
  m_pathLabel = new wxStaticText(this, IDC_FT_PATH_LABEL, wxString(L"file-path..."), du(36, 30), dus(220, 9),
                                 wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_MIDDLE);
  new wxStaticBox(this, IDC_FT_GROUP, wxString(), du(6, 46), dus(250, 42));
  m_status = new wxStaticText(this, IDC_FT_STATUS, wxString(L"준비중..."), du(12, 56), dus(238, 9),
                              wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
  // The marquee and the progress bar take the same rectangle, so whoever shows one must hide the
  // other. The close and cancel buttons below share a place in the same way.
  m_marquee = new CTextProgressCtrl(this, IDC_FT_MARQUEE, wxString(), du(12, 68), dus(238, 12));
  m_progress = new CProgressCtrlWithText(this, IDC_FT_PROGRESS, du(12, 68), dus(238, 12));
  m_send = new wxButton(this, IDC_FT_SEND, wxString(L"전송"), du(150, 94), dus(50, 14));
  m_close = new wxButton(this, wxID_OK, wxString(L"닫기"), du(206, 94), dus(50, 14));
  m_cancel = new wxButton(this, wxID_CANCEL, wxString(L"취소"), du(206, 94), dus(50, 14));
  SetClientSize(dus(262, 114));
  for (wxWindow* w : GetChildren()) w->SetBackgroundColour(*wxWHITE);
  m_marquee->Hide();
  // A new choice of file wipes the text and bar left by the previous transfer.
  m_path->Bind(wxEVT_FILEPICKER_CHANGED, [this](wxFileDirPickerEvent&) {
    SetStatus(L"");
    m_progress->SetPos(0);
  });
  if (wxTextCtrl* text = m_path->GetTextCtrl()) {
    // Typing in the path field wipes them too; Skip lets the picker go on to handle the text
    // itself.
    text->Bind(wxEVT_TEXT, [this](wxCommandEvent& e) {
      e.Skip();
      SetStatus(L"");
      m_progress->SetPos(0);
    });
  }
}

// Ties each stage message to its change of the controls. The marquee runs from the prepare message
// until sending starts, since no percentage is known before that.
void CDlgFileTransfer::BindMessages() {
  m_messages.Bind(WM_TRANSFER_PREPARE, [this](auto, auto, auto) {
    // The colour of the previous result must be cleared before SetStatus below, which picks the
    // text colour from this state.
    m_nColourState = 0;
    m_status->SetForegroundColour(wxNullColour);
    m_progress->Hide();
    m_marquee->Show();
    m_marquee->SetMarquee(true, kMarqueeMs);
    ShowRunning();
    // The cancel button stays disabled through preparing, reading and validating; the connecting
    // message enables it.
    m_cancel->Disable();
    SetStatus(L"파일 전송 준비중...");
  });
  m_messages.Bind(WM_TRANSFER_READING, [this](auto, auto, auto) { SetStatus(L"파일 읽는중..."); });
  m_messages.Bind(WM_TRANSFER_VALIDATING, [this](auto, auto, auto) { SetStatus(L"파일 검증중..."); });
  m_messages.Bind(WM_TRANSFER_NETWORK, [this](auto, auto, auto) { SetStatus(L"네트웍 준비중..."); });
  m_messages.Bind(WM_TRANSFER_CONNECTING, [this](auto, auto, auto) {
    SetStatus(L"서버에 연결중...");
    m_cancel->Enable();
  });
  m_messages.Bind(WM_TRANSFER_SENDING, [this](auto, auto, auto) {
    m_marquee->SetMarquee(false, 0);
    m_marquee->Hide();
    // The progress message carries a position on this scale, so 40 fills two fifths of the bar.
    m_progress->SetRange32(0, 100);
    m_progress->SetStep(1);
    m_progress->SetPos(0);
    m_progress->Show();
    SetStatus(L"전송중...");
  });
  m_messages.Bind(WM_TRANSFER_PROGRESS, [this](auto, plat::WPARAM w, auto) { m_progress->SetPos(static_cast<int>(w)); });
  m_messages.Bind(WM_TRANSFER_FINISHED, [this](auto, plat::WPARAM w, plat::LPARAM l) { OnFinished(w, l); });
}

void CDlgFileTransfer::OnInitDialog(wxInitDialogEvent& event) {
  event.Skip();
  ShowServerInfo();
  SetStatus(L"");
  // Decided once, here, because ValidateFilePath later fills m_strFilePath in a manual run as
  // well.
  m_bAutomatic = !m_strFilePath.empty();
  // The button is of use only when the caller supplied a settings callback; an automatic run hides
  // it in any case.
  m_settings->Show(static_cast<bool>(openSettings));
  if (m_bAutomatic) {
    m_pathLabel->SetLabel(wxString(m_strFilePath));
    m_pathLabel->Show();
    m_path->Hide();
    m_settings->Hide();
    m_send->Hide();
    m_close->Hide();
    m_cancel->Show();
    // Shown but disabled, as the transfer has not started yet.
    m_cancel->Disable();
  } else {
    m_pathLabel->Hide();
    m_path->Show();
    m_fileLabel->Show();
    m_send->Show();
    m_close->Show();
    m_cancel->Hide();
  }
  m_initialSize = GetSize();
  // The opening size is the minimum and its height also the maximum, so the user can only widen
  // the dialog.
  SetSizeHints(m_initialSize, wxSize(-1, m_initialSize.y));
  // The automatic transfer starts once the modal run is under way (posts reach it).
  if (m_bAutomatic) CallAfter([this] { StartTransfer(); });
}

void CDlgFileTransfer::ShowServerInfo() {
  std::wstring ip = kNotSet, port = kNotSet;
  // Address and port count only while Enable is 1; otherwise, or when one is empty, the
  // placeholder text stands in its place.
  if (m_pSettings && m_pSettings->Enable == 1) {
    if (!m_pSettings->IP.empty()) ip = m_pSettings->IP;
    if (!m_pSettings->PORT.empty()) port = m_pSettings->PORT;
  }
  m_ip->SetLabel(wxString(plat::Format(L"IP: %s", ip)));
  m_port->SetLabel(wxString(plat::Format(L"Port: %s", port)));
}

bool CDlgFileTransfer::StartTransfer() {
  // A thread object left from an earlier transfer is dropped before a new one is made, so m_thread
  // belongs to the latest run.
  if (m_thread) {
    WriteLog(kLogInfo, L"[File Transfer] Uninitialized.");
    m_thread.reset();
  }
  const std::wstring ip = m_pSettings ? m_pSettings->IP : L"";
  const std::wstring port = m_pSettings ? m_pSettings->PORT : L"";
  m_job = std::make_shared<FileTransferJob>(m_messages.Handle(), ip, port, m_strFilePath);
  // The hook sees the job before its thread exists, so it can change the job without racing
  // against Run.
  if (onJobReady) onJobReady(*m_job);
  m_thread = std::make_unique<plat::Thread>();
  // A local copy lets the thread's function hold the job itself and not this; replacing m_job or
  // destroying the dialog leaves the running job intact.
  std::shared_ptr<FileTransferJob> job = m_job;
  if (!m_thread->Start([job] { job->Run(); })) {
    m_thread.reset();
    Tell(L"전송을 실행하지 못했습니다.", plat::MB_OK);
    return false;
  }
  return true;
}

// Checks length, emptiness and existence in that order, telling the user about the first failure.
// m_strFilePath changes only when all have passed.
bool CDlgFileTransfer::ValidateFilePath() {
  const std::wstring text = m_path->GetPath().ToStdWstring();
  // Measured before trimming, so 261 characters are refused even when some are trailing blanks.
  if (text.size() > kMaxPathLength) {
    Tell(plat::Format(L"파일 경로의 길이가 제한값(%d)보다 깁니다.", static_cast<int>(kMaxPathLength)), plat::MB_OK);
    return false;
  }
  const std::wstring path = Trim(text);
  if (path.empty()) {
    Tell(L"파일이 지정되지 않았습니다.", plat::MB_OK);
    return false;
  }
  const std::uint32_t attributes = plat::GetFileAttributesW(path);
  // A folder has valid attributes but cannot be sent, so it gets the same answer as a missing
  // file.
  if (attributes == plat::INVALID_FILE_ATTRIBUTES || (attributes & plat::FILE_ATTRIBUTE_DIRECTORY)) {
    Tell(L"지정된 파일을 찾을 수 없습니다.", plat::MB_OK);
    return false;
  }
  m_strFilePath = path;
  return true;
}

void CDlgFileTransfer::OnBnClickedSend() {
  // Unlike an automatic run, a manual one is stopped here unless the option is on and both address
  // and port are filled in.
  if (!m_pSettings || m_pSettings->Enable != 1 || m_pSettings->IP.empty() || m_pSettings->PORT.empty()) {
    Tell(L"파일 전송 옵션이 설정되지 않았습니다.", plat::MB_OK);
    return;
  }
  if (!ValidateFilePath()) return;
  // Switches the controls at once, without waiting for the prepare message, so a second click
  // cannot start another transfer.
  if (StartTransfer()) ShowRunning();
}

void CDlgFileTransfer::OnBnClickedSettings() {
  if (!openSettings || !m_pSettings) return;
  openSettings(this, *m_pSettings, 1);
  // The callback gets the settings by reference and may have changed them, so the labels are read
  // again.
  ShowServerInfo();
}

void CDlgFileTransfer::ShowRunning() {
  m_settings->Disable();
  m_path->Disable();
  m_send->Hide();
  m_close->Hide();
  m_cancel->Show();
}

// A non-zero first value means failure, with the error code in the second. With a first value of
// 0, a second of 1 means cancelled and anything else completed: (0, 1) is a cancel, (0, 0) a
// success.
void CDlgFileTransfer::OnFinished(plat::WPARAM failed, plat::LPARAM lParam) {
  m_marquee->SetMarquee(false, 0);
  m_marquee->Hide();
  m_progress->Show();
  const int code = m_job ? m_job->ResultCode() : static_cast<int>(lParam);
  const std::wstring codeText = TransferCodeText(failed ? static_cast<int>(lParam) : code);
  // A refused name is told with the character that makes it refused.
  const std::wstring detail = failed && m_job ? m_job->FailureDetail() : std::wstring();
  const std::uint64_t total = m_job ? m_job->Total() : 0;
  const std::wstring sentText =
      plat::Format(L"파일 전송 완료: %s 바이트", FormatThousands(std::to_wstring(total)));
  const bool cancelled = !failed && lParam == 1;
  // The buttons are put back before any message box opens, so the dialog behind it already shows
  // its idle state. An automatic run gets only the close button, as it offers no second try.
  if (m_bAutomatic) {
    m_close->Show();
    m_cancel->Hide();
  } else {
    m_settings->Enable();
    m_path->Enable();
    m_send->Show();
    m_close->Show();
    m_cancel->Hide();
  }
  Layout();
  if (cancelled) {
    m_progress->SetPos(0);
    // Set before SetStatus, which takes the colour from it. The same holds for the other two
    // outcomes.
    m_nColourState = 2;
    SetStatus(L"파일 전송 취소");
    Tell(L"파일 전송이 취소되었습니다.", plat::MB_OK);
    // The run record gets 1 for done, 2 for cancelled and 3 for failed. A manual run records only
    // the failure.
    if (m_bAutomatic && m_pRunConfig) m_pRunConfig->m_nTransferStatus = 2;
  } else if (failed) {
    m_progress->SetPos(0);
    m_nColourState = 3;
    SetStatus(plat::Format(L"파일 전송 오류: %s", detail.empty() ? codeText : codeText + L" " + detail));
    Tell(plat::Format(L"파일 전송 오류가 발생하였습니다.\n\n%s", detail.empty() ? codeText : codeText + L"\n" + detail),
         plat::MB_OK | plat::MB_ICONERROR);
    if (m_pRunConfig) m_pRunConfig->m_nTransferStatus = 3;
  } else {
    m_nColourState = 1;
    SetStatus(sentText);
    if (m_bAutomatic) {
      if (m_pRunConfig) m_pRunConfig->m_nTransferStatus = 1;
      // An automatic success closes without a message; after a cancel or failure the dialog stays
      // open until the user closes it.
      OnOK();
      return;
    }
    Tell(L"파일 전송 완료", plat::MB_OK | plat::MB_ICONINFORMATION);
  }
}

// Colours the text by the last outcome: 1 is blue, 2 and 3 are red, anything else the default
// colour.
void CDlgFileTransfer::SetStatus(const std::wstring& text) {
  if (m_nColourState == 1) m_status->SetForegroundColour(wxColour(0, 0, 255));
  else if (m_nColourState == 2 || m_nColourState == 3) m_status->SetForegroundColour(wxColour(255, 0, 0));
  else m_status->SetForegroundColour(wxNullColour);
  m_status->SetLabel(wxString(text));
  m_status->Refresh();
}

int CDlgFileTransfer::Tell(const std::wstring& text, unsigned type) {
  return plat::Prompts().MessageBox(text, GetTitle().ToStdWstring(), type);
}

// Gives the worker up to 5 seconds to end, blocking the window meanwhile, and closes whatever the
// wait returns. A worker that outlasts it goes on with its own hold on the job.
void CDlgFileTransfer::OnOK() {
  WriteLog(kLogInfo, L"[File Transfer] OnOK.");
  if (m_thread) {
    WriteLog(kLogInfo, L"[File Transfer] Waiting for termination.");
    const std::uint32_t waited = m_thread->Wait(kCloseWaitMs);
    if (waited == plat::kWaitObject0) WriteLog(kLogInfo, L"[File Transfer] Terminated.");
    else if (waited == plat::kWaitTimeout) WriteLog(kLogWarn, L"[File Transfer] Timed out.");
    else WriteLog(kLogWarn, L"[File Transfer] Waiting error: %lu.", static_cast<unsigned long>(waited));
  } else {
    WriteLog(kLogInfo, L"[File Transfer] Not exists.");
  }
  if (IsModal()) EndModal(wxID_OK);
  else Hide();
}

void CDlgFileTransfer::OnCancel() {
  // The dialog is not closed here; the outcome is shown by OnFinished. Before the first transfer
  // there is no job, and the call is only logged.
  if (m_job) m_job->Cancel();
  else WriteLog(kLogInfo, L"[File Transfer] OnCancel.");
}

void CDlgFileTransfer::OnButton(wxCommandEvent& event) {
  switch (event.GetId()) {
    case IDC_FT_SEND: OnBnClickedSend(); break;
    case IDC_FT_SETTINGS: OnBnClickedSettings(); break;
    // Neither this id nor the cancel id is skipped on, so the default dialog handling, which would
    // end the modal run on cancel, does not see them.
    case wxID_OK: OnOK(); break;
    case wxID_CANCEL: OnCancel(); break;
    default: event.Skip();
  }
}

void CDlgFileTransfer::OnCharHook(wxKeyEvent& event) {
  if (event.GetKeyCode() == WXK_ESCAPE) {
    OnCancel();
    // Returning without Skip keeps the key from the default handling, which would turn it into a
    // closing cancel.
    return;
  }
  event.Skip();
}

void CDlgFileTransfer::OnClose(wxCloseEvent& event) {
  // The window manager's close acts as Esc: the dialog stays until "닫기".
  if (event.CanVeto()) {
    event.Veto();
    OnCancel();
    return;
  }
  // A close that cannot be vetoed goes on to the default handling.
  event.Skip();
}

void RunFileTransferDialog(wxWindow* owner, AgentSettings& settings, RunConfig& runConfig, const std::wstring& path,
                           std::function<void(wxWindow*, AgentSettings&, int page)> openSettings) {
  CDlgFileTransfer dialog(owner);
  // These members must be set before ShowModal, as OnInitDialog reads them to choose the mode.
  // Settings and run record are held by pointer only and must outlive the modal run; an empty path
  // means a manual transfer.
  dialog.m_pSettings = &settings;
  dialog.m_pRunConfig = &runConfig;
  dialog.m_strFilePath = path;
  dialog.openSettings = std::move(openSettings);
  dialog.ShowModal();
}
