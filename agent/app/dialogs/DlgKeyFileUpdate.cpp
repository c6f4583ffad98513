/*
 * Runs a key-file update job on a worker thread and turns its outcome into the dialog's return
 * code. The job gets the handle of m_messages, and the handlers bound in the constructor turn its
 * posts into label text and bar steps; the end message closes the dialog. SetTimestamps and
 * SetClientInfo have to come before ShowModal, because StartWorker hands their values to the job
 * soon after the dialog opens. The job is shared between the dialog and the worker's closure, so
 * it outlives whichever ends first.
 */
#include "agent/app/dialogs/DlgKeyFileUpdate.h"

#include <wx/statbox.h>

#include "agent/app/dialogs/AgentServices.h"
#include "agent/inventory/AgentLog.h"
#include "agent/inventory/AgentPaths.h"
#include "agent/inventory/AgentUtils.h"
#include "agent/inventory/PcIdentity.h"
#include "platform/prompt.h"



CDlgKeyFileUpdate::CDlgKeyFileUpdate(wxWindow* parent) {
  Create(parent, 173, wxString(L"체크리스트 업데이트"), wxDefaultPosition, wxDefaultSize,
         wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
  SetBackgroundColour(*wxWHITE);
  auto du = [this](int x, int y) { return ConvertDialogToPixels(wxPoint(x, y)); };
  auto dus = [this](int w, int h) { return ConvertDialogToPixels(wxSize(w, h)); };
  new wxStaticBox(this, wxID_ANY, wxString(), du(7, 4), dus(246, 44));
  m_status = new wxStaticText(this, IDC_KU_STATUS, wxString(L"체크리스트를 다운로드 중입니다."), du(14, 14),
                              dus(232, 9), wxST_NO_AUTORESIZE);
  m_bar = new CProgressCtrlWithText(this, IDC_KU_PROGRESS, du(14, 28), dus(232, 12));
  auto* cancel = new wxButton(this, wxID_CANCEL, wxString(L"취소"), du(203, 52), dus(50, 14));
  cancel->Hide();
  SetClientSize(dus(260, 54));
  for (wxWindow* w : GetChildren()) w->SetBackgroundColour(*wxWHITE);

  // The handlers keep the bare text pointer, so pass string literals, which live as long as the
  // program.
  auto status = [this](std::uint32_t msg, const wchar_t* text) {
    m_messages.Bind(msg, [this, text](auto, auto, auto) { m_status->SetLabel(wxString(text)); });
  };
  status(WM_KEYFILE_UPDATE_BEGIN, L"키파일 업데이트가 시작되었습니다.");
  status(WM_KEYFILE_NETCHECK_BEGIN, L"인터넷 연결 검사가 시작되었습니다.");
  status(WM_KEYFILE_NETCHECK_END, L"인터넷 연결 검사가 완료되었습니다.");
  status(WM_KEYFILE_DOWNLOAD_BEGIN, L"키파일 다운로드가 시작되었습니다.");
  status(WM_KEYFILE_DOWNLOAD_END, L"키파일 다운로드가 완료되었습니다.");
  status(WM_KEYFILE_VALIDATE_BEGIN, L"키파일 검사가 시작되었습니다.");
  status(WM_KEYFILE_VALIDATE_END, L"키파일 검사가 완료되었습니다.");
  status(WM_KEYFILE_COPY_BEGIN, L"키파일 복사가 시작되었습니다.");
  status(WM_KEYFILE_COPY_END, L"키파일 복사가 완료되었습니다.");
  // The index follows the order of m_versions, so 1 is the package list and not the filter list.
  // An index out of range leaves the text alone but still moves the bar.
  m_messages.Bind(WM_KEYFILE_DOWNLOADED, [this](auto, plat::WPARAM index, auto) {
    static const wchar_t* const texts[kKeyFileCount] = {L"체크리스트 다운로드 완료", L"패키지리스트 다운로드 완료",
                                                        L"필터리스트 다운로드 완료", L"폰트리스트 다운로드 완료"};
    if (index < kKeyFileCount) m_status->SetLabel(wxString(texts[index]));
    m_bar->StepIt();
  });
  m_messages.Bind(WM_KEYFILE_UPDATE_END, [this](auto, plat::WPARAM failed, auto) {
    m_status->SetLabel(wxString(failed ? L"키파일 업데이트 작업중 오류가 발생하였습니다." : L"키파일 업데이트가 완료되었습니다."));
    Finish(failed ? wxID_CANCEL : wxID_OK);
  });

  Bind(wxEVT_INIT_DIALOG, &CDlgKeyFileUpdate::OnInitDialog, this);
  Bind(wxEVT_CLOSE_WINDOW, &CDlgKeyFileUpdate::OnClose, this);
  Bind(wxEVT_CHAR_HOOK, &CDlgKeyFileUpdate::OnCharHook, this);
}

// Detaching comes first so that a late post can't reach a handler whose captured dialog is being
// destroyed.
CDlgKeyFileUpdate::~CDlgKeyFileUpdate() {
  m_messages.Detach();
  if (m_job) m_job->Abandon();
}

void CDlgKeyFileUpdate::SetTimestamps(const std::wstring& checkList, const std::wstring& filterList,
                                      const std::wstring& fontList, const std::wstring& packageList) {
  // Handed over as check, filter, font, package; sent in index order.
  const std::wstring* byIndex[kKeyFileCount] = {&checkList, &packageList, &filterList, &fontList};
  // An entry is replaced on its own: a malformed filterList gives m_versions[2] = "0" and leaves
  // the other three as passed.
  for (int i = 0; i < kKeyFileCount; ++i) m_versions[i] = IsValidTimestamp(*byIndex[i]) ? *byIndex[i] : L"0";
}

void CDlgKeyFileUpdate::SetClientInfo(const std::wstring& ip, const std::wstring& hostName) {
  m_strIp = IsValidIPv4(ip) ? ip : L"1.1.1.1";
  m_strHostName = SanitizeHostName(hostName);
}

void CDlgKeyFileUpdate::OnInitDialog(wxInitDialogEvent& event) {
  event.Skip();
  // One step stands for one downloaded file, so the bar is full after kKeyFileCount
  // WM_KEYFILE_DOWNLOADED messages.
  m_bar->SetRange32(0, kKeyFileCount);
  m_bar->SetStep(1);
  m_bar->SetPos(0);
  m_initialSize = GetSize();
  // The first size is the minimum, and the maximum limits the height only, so the dialog can grow
  // in width alone.
  SetSizeHints(m_initialSize, wxSize(-1, m_initialSize.y));
  // Started once the modal run is under way, so its posts reach this run; one
  // update per dialog.
  if (m_started) return;
  // Set before the start is tried: FailureReason reads "started, but no job" as a worker that
  // could not be started.
  m_started = true;
  CallAfter([this] {
    if (!StartWorker()) plat::Prompts().MessageBox(L"다운로드를 실행하지 못했습니다.", GetTitle().ToStdWstring(), plat::MB_OK);
  });
}

bool CDlgKeyFileUpdate::StartWorker() {
  m_job = std::make_shared<KeyFileUpdateJob>(m_messages.Handle(), m_versions, m_strIp, m_strHostName,
                                             g_strProgramFolder, g_strTempFolder);
  if (onJobReady) onJobReady(*m_job);
  m_thread = std::make_unique<plat::Thread>();
  // The closure holds its own reference to the job and not the dialog, so Run can go on after the
  // dialog is gone.
  std::shared_ptr<KeyFileUpdateJob> job = m_job;
  if (!m_thread->Start([job] { job->Run(); })) {
    // Without a job OnClose has nothing to abandon and closes at once.
    m_thread.reset();
    m_job.reset();
    return false;
  }
  return true;
}

// EndModal is valid only during a modal run; a dialog shown modelessly gets the code stored and is
// hidden instead.
void CDlgKeyFileUpdate::Finish(int code) {
  if (IsModal()) EndModal(code);
  else {
    SetReturnCode(code);
    Hide();
  }
}

void CDlgKeyFileUpdate::OnClose(wxCloseEvent& event) {
  // An install under way finishes first; its end message closes the dialog.
  if (m_job && !m_job->Abandon() && event.CanVeto()) {
    event.Veto();
    return;
  }
  Finish(wxID_CANCEL);
}

// Esc goes through Close, so OnClose can refuse it during an install just as it refuses the close
// box.
void CDlgKeyFileUpdate::OnCharHook(wxKeyEvent& event) {
  if (event.GetKeyCode() == WXK_ESCAPE) {
    Close();
    return;
  }
  event.Skip();
}

std::wstring CDlgKeyFileUpdate::FailureReason() const {
  if (m_job) return m_job->FailureReason();
  return m_started ? std::wstring(L"다운로드를 실행하지 못했습니다.") : std::wstring();
}

// The reason is written only when the result is not OK; after a success the caller's string keeps
// its old content.
int RunKeyFileUpdateDialog(wxWindow* owner, const KeyFileUpdateArgs& args, std::wstring& reason) {
  CDlgKeyFileUpdate dialog(owner);
  dialog.SetTimestamps(args.checkList, args.filterList, args.fontList, args.packageList);
  dialog.SetClientInfo(args.internalIp, args.computerName);
  if (dialog.ShowModal() == wxID_OK) return plat::IDOK;
  reason = dialog.FailureReason();
  return plat::IDCANCEL;
}
