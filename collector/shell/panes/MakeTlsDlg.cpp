#include "collector/shell/panes/MakeTlsDlg.h"

#include <algorithm>
#include <mutex>
#include <optional>

#include "platform/prompt.h"

namespace {

constexpr int kStopWaitMs = 1500;

wxPoint Dlu(wxWindow* w, int x, int y) { return w->ConvertDialogToPixels(wxPoint(x, y)); }
wxSize DluSize(wxWindow* w, int cx, int cy) { return w->ConvertDialogToPixels(wxSize(cx, cy)); }

}  // namespace

// What the worker has reported and the dialog has not shown yet. The worker never
// touches a window: it leaves its texts here and posts UM_MAKETLS_UPDATE, which does
// nothing once the dialog is gone.
struct CMakeTlsDlg::Updates {
  std::mutex m;
  bool posted = false;
  std::optional<std::wstring> status;
  int done = -1;
  int total = 0;
};

class CMakeTlsDlg::Report : public MakeTlsReport {
 public:
  Report(plat::WindowHandle handle, std::shared_ptr<Updates> updates)
      : handle_(std::move(handle)), updates_(std::move(updates)) {}

  void Status(const std::wstring& text) override {
    Change([&](Updates& u) { u.status = text; });
  }
  void Progress(int done, int total) override {
    Change([&](Updates& u) {
      u.done = done;
      u.total = total;
    });
  }
  void Finished(MakeTlsEnd end) override {
    handle_.PostMessage(end == MakeTlsEnd::Done ? UM_MAKETLS_DONE : UM_MAKETLS_CANCEL, 0, 0);
  }

 private:
  template <class F>
  void Change(F change) {
    bool post;
    {
      std::lock_guard<std::mutex> lock(updates_->m);
      change(*updates_);
      post = !updates_->posted;
      updates_->posted = true;
    }
    if (post) handle_.PostMessage(UM_MAKETLS_UPDATE, 0, 0);
  }

  plat::WindowHandle handle_;
  std::shared_ptr<Updates> updates_;
};

CMakeTlsDlg::CMakeTlsDlg(wxWindow* parent)
    // A caption and a modal frame, no system menu and so no close box.
    : wxDialog(parent, IDD_MAKETLS, wxString(L"Make TLS"), wxDefaultPosition, wxDefaultSize, wxCAPTION),
      m_updates(std::make_shared<Updates>()) {
  SetClientSize(DluSize(this, 216, 70));
  new wxStaticText(this, IDC_MAKETLS_STATUS, wxString(L"Static"), Dlu(this, 7, 7), DluSize(this, 202, 8),
                   wxALIGN_LEFT | wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
  m_ctrlProgress = new wxGauge(this, IDC_MAKETLS_PROGRESS, 100, Dlu(this, 7, 19), DluSize(this, 202, 14));
  new wxStaticText(this, IDC_MAKETLS_COUNT, wxString(L"Static"), Dlu(this, 7, 37), DluSize(this, 89, 8),
                   wxALIGN_LEFT | wxST_NO_AUTORESIZE);
  new wxStaticText(this, IDC_MAKETLS_PERCENT, wxString(L"Static"), Dlu(this, 167, 37), DluSize(this, 42, 8),
                   wxALIGN_RIGHT | wxST_NO_AUTORESIZE);
  new wxButton(this, wxID_CANCEL, wxString(L"취소"), Dlu(this, 82, 49), DluSize(this, 50, 14));
  // Neither Escape nor Enter ends this dialog; only "취소" does, through the worker.
  SetEscapeId(wxID_NONE);
  SetAffirmativeId(wxID_NONE);

  Bind(wxEVT_INIT_DIALOG, &CMakeTlsDlg::OnInitDialog, this);
  Bind(wxEVT_CHAR_HOOK, &CMakeTlsDlg::OnCharHook, this);
  Bind(wxEVT_BUTTON, &CMakeTlsDlg::OnCancel, this, wxID_CANCEL);
  Bind(wxEVT_CLOSE_WINDOW, &CMakeTlsDlg::OnClose, this);
  m_messages.Bind(UM_MAKETLS_START, [this](auto, auto, auto) { OnStartWorker(); });
  m_messages.Bind(UM_MAKETLS_CANCEL, [this](auto, auto, auto) { OnWorkerCancel(); });
  m_messages.Bind(UM_MAKETLS_DONE, [this](auto, auto, auto) { OnWorkerDone(); });
  m_messages.Bind(UM_MAKETLS_UPDATE, [this](auto, auto, auto) { OnUpdates(); });
}

// Both ways to end the dialog pass through StopWorker first; a worker that outlived
// the wait holds its own state and goes on without this object.
CMakeTlsDlg::~CMakeTlsDlg() = default;

int CMakeTlsDlg::DoModal() { return ShowModal() == wxID_OK ? plat::IDOK : plat::IDCANCEL; }

void CMakeTlsDlg::SetItemText(int id, const std::wstring& text) {
  if (wxWindow* w = FindWindow(id)) w->SetLabel(wxString(text));
}

void CMakeTlsDlg::OnInitDialog(wxInitDialogEvent& event) {
  event.Skip();
  const int n = m_pKvdFiles ? static_cast<int>(m_pKvdFiles->size()) : 0;
  SetItemText(IDC_MAKETLS_COUNT, MakeTlsCountText(0, n));
  SetItemText(IDC_MAKETLS_PERCENT, MakeTlsPercentText(0, n));
  SetItemText(IDC_MAKETLS_STATUS, L"취합을 시작합니다.");
  if (n > 0) m_ctrlProgress->SetRange(n);
  m_ctrlProgress->SetValue(0);
  m_messages.Handle().PostMessage(UM_MAKETLS_START, 0, 0);
}

void CMakeTlsDlg::OnCharHook(wxKeyEvent& event) {
  switch (event.GetKeyCode()) {
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
    case WXK_ESCAPE: return;  // swallowed
    default: event.Skip();
  }
}

void CMakeTlsDlg::OnCancel(wxCommandEvent&) {
  if (!m_bCancelPressed) {
    m_bCancelPressed = true;
    m_cancelPressedAt = std::chrono::steady_clock::now();
  }
  m_messages.Handle().PostMessage(UM_MAKETLS_CANCEL, 0, 0);
}

void CMakeTlsDlg::OnClose(wxCloseEvent& event) {
  if (event.CanVeto()) event.Veto();
}

void CMakeTlsDlg::OnStartWorker() {
  if (m_pWorkerThread || m_bEnding) return;
  StringArray files = m_pKvdFiles ? *m_pKvdFiles : StringArray();
  auto report = std::make_shared<Report>(m_messages.Handle(), m_updates);
  m_pWorkerThread = std::make_unique<MakeTlsJob>(std::move(files), m_strTlsPath, report, m_options);
  // A worker that cannot be started leaves the first texts standing; "취소" still ends
  // the dialog.
  m_pWorkerThread->Start();
}

void CMakeTlsDlg::OnUpdates() {
  std::optional<std::wstring> status;
  int done, total;
  {
    std::lock_guard<std::mutex> lock(m_updates->m);
    status.swap(m_updates->status);
    done = m_updates->done;
    total = m_updates->total;
    m_updates->posted = false;
  }
  if (status) SetItemText(IDC_MAKETLS_STATUS, *status);
  if (done >= 0) {
    SetItemText(IDC_MAKETLS_COUNT, MakeTlsCountText(done, total));
    SetItemText(IDC_MAKETLS_PERCENT, MakeTlsPercentText(done, total));
    m_ctrlProgress->SetValue(std::min(done, m_ctrlProgress->GetRange()));
  }
}

void CMakeTlsDlg::StopWorker() {
  if (!m_pWorkerThread) return;
  int waitMs = kStopWaitMs;
  if (m_bCancelPressed) {
    auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                       m_cancelPressedAt).count();
    waitMs = static_cast<int>(std::clamp<long long>(kStopWaitMs - spent, 0, kStopWaitMs));
  }
  // The worker's texts are posted, so it never waits for this thread meanwhile.
  m_pWorkerThread->Stop(static_cast<std::uint32_t>(waitMs));
  m_pWorkerThread.reset();
}

void CMakeTlsDlg::End(int id) {
  // The first DONE or CANCEL ends the dialog; one that follows it is ignored.
  if (m_bEnding) return;
  m_bEnding = true;
  StopWorker();
  if (IsModal()) EndModal(id);
}

void CMakeTlsDlg::OnWorkerDone() {
  OnUpdates();
  End(wxID_OK);
}

void CMakeTlsDlg::OnWorkerCancel() { End(wxID_CANCEL); }
