#include "collector/shell/net/FileServer.h"

#include <algorithm>

#include "collector/data/codec/HistoryLog.h"
#include "platform/prompt.h"
#include "platform/tcp.h"
#include "platform/text.h"

namespace {
enum : int { kListenId = 1, kChildId = 2 };
// Reads per notification: a fast sender gets its turn again at the next one, so the
// window stays responsive whatever a peer sends.
constexpr int kReadsPerEvent = 64;
constexpr int kListenBacklog = 128;
constexpr int kAcceptsPerEvent = 16;

void Log(const std::wstring& text) { WriteHistoryLog(L"[File Server] " + text); }
}  // namespace

CFileServer::CFileServer(IFileServerHost& host, std::wstring programFolder)
    : m_host(host), m_programFolder(std::move(programFolder)) {
  Bind(wxEVT_SOCKET, &CFileServer::OnSocketEvent, this);
  m_timer.SetOwner(this);
  Bind(wxEVT_TIMER, &CFileServer::OnTimer, this);
}

CFileServer::~CFileServer() {
  Stop(false);
  // Files already complete are still stored; their reports to this object are
  // dropped with it.
  {
    std::lock_guard<std::mutex> lock(m_commitLock);
    m_commitStop = true;
  }
  m_commitWake.notify_all();
  if (m_committer.joinable()) m_committer.join();
}

void CFileServer::CommitLoop() {
  for (;;) {
    PendingCommit next;
    {
      std::unique_lock<std::mutex> lock(m_commitLock);
      m_commitWake.wait(lock, [this] { return m_commitStop || !m_commits.empty(); });
      if (m_commits.empty()) return;
      next = std::move(m_commits.front());
      m_commits.pop_front();
    }
    const std::wstring name = next.job->name;
    std::wstring error = next.job->Run();
    next.job.reset();
    CallAfter([this, name, length = next.length, peer = next.peer, error] { OnCommitted(name, length, peer, error); });
  }
}

void CFileServer::OnCommitted(const std::wstring& name, std::uint64_t length, const std::wstring& peer,
                              const std::wstring& error) {
  if (!error.empty()) {
    Log(L"dropped a file from " + peer + L" (" + name + L"): " + error);
    return;
  }
  Log(L"received " + name + L" (" + std::to_wstring(length) + L" bytes) from " + peer);
  ScheduleRefresh();
}

bool CFileServer::Start() {
  if (IsRunning()) return true;
  m_config = ReadFileServerConfig(m_programFolder + L"KexSetting.ini");
  wxIPV4address address;
  if (m_bindAddress.empty()) address.AnyAddress();
  else address.Hostname(wxString::FromUTF8(m_bindAddress));
  address.Service(static_cast<unsigned short>(m_config.port));
  auto* listen = new CListenSock(address, wxSOCKET_NOWAIT | wxSOCKET_REUSEADDR);
  if (!listen->IsOk()) {
    listen->Destroy();
    Log(L"cannot listen on port " + m_config.portText);
    plat::Prompts().MessageBox(L"서버를 시작하지 못했습니다. (PORT:" + m_config.portText +
                                   L")\n다른 프로그램이 이 포트를 사용하고 있는지 확인하세요.",
                               L"", plat::MB_OK | plat::MB_ICONERROR);
    return false;
  }
  // The toolkit listens with a queue of 5: agents that finish together overflow it,
  // and a connection the system drops there is lost although its sender thinks it sent.
  int error = 0;
  if (!plat::SetListenBacklog(static_cast<int>(listen->GetSocket()), kListenBacklog, error))
    Log(L"cannot lengthen the connection queue (" + std::to_wstring(error) + L")");
  m_pListenSock = listen;
  listen->SetEventHandler(*this, kListenId);
  listen->SetNotify(wxSOCKET_CONNECTION_FLAG);
  listen->Notify(true);
  m_timer.Start(1000);
  Log(L"listening on port " + m_config.portText);
  m_host.ServerStateChanged(true);
  plat::Prompts().MessageBox(L"서버 시작 (PORT:" + m_config.portText + L") ", L"", plat::MB_OK | plat::MB_ICONINFORMATION);
  return true;
}

void CFileServer::Stop(bool showMessage) {
  if (!IsRunning()) return;
  m_timer.Stop();
  m_pListenSock->Notify(false);
  m_pListenSock->Destroy();
  m_pListenSock = nullptr;
  // The sockets go once the toolkit is done with their notifications; nothing here
  // touches them afterwards.
  std::vector<CChildSock*> children;
  children.swap(m_children);
  for (CChildSock* child : children) {
    child->receiver.Abort();
    child->Notify(false);
    child->Destroy();
  }
  Log(L"stopped");
  m_host.ServerStateChanged(false);
  if (showMessage) plat::Prompts().MessageBox(L"서버 종료", L"", plat::MB_OK | plat::MB_ICONINFORMATION);
}

void CFileServer::Toggle() {
  if (IsRunning()) Stop(true);
  else Start();
}

void CFileServer::OnSocketEvent(wxSocketEvent& event) {
  if (event.GetId() == kListenId) {
    if (m_pListenSock && event.GetSocket() == m_pListenSock) OnAccept();
    return;
  }
  auto it = std::find(m_children.begin(), m_children.end(), event.GetSocket());
  if (it == m_children.end()) return;  // closed already
  CChildSock* child = *it;
  if (event.GetSocketEvent() == wxSOCKET_LOST) {
    // What is still buffered is read first; then the connection is over.
    OnChildInput(child);
    if (std::find(m_children.begin(), m_children.end(), child) == m_children.end()) return;
    child->receiver.Abort();
    CloseChild(child);
    return;
  }
  OnChildInput(child);
}

void CFileServer::OnAccept() {
  // A burst of connections is taken a batch per notification, so the window gets
  // its turn in between; the rest come with the next notification.
  for (int i = 0; i < kAcceptsPerEvent; ++i) {
    auto* child = new CChildSock(m_programFolder + L"CheckOut\\KVD", m_programFolder + L"CheckOut\\TMP_KVD",
                                 m_config.maxBytes);
    if (!m_pListenSock->AcceptWith(*child, false)) {
      child->Destroy();
      return;
    }
    wxIPV4address peer;
    std::uint32_t ip = 0;
    bool known = child->GetPeer(peer) && ParseIpv4(peer.IPAddress().ToStdWstring(), ip);
    child->peer = known ? peer.IPAddress().ToStdWstring() : L"?";
    bool allowed = known && (peerCheck ? peerCheck(ip) : IsPeerAllowed(ip, m_config.allowed));
    if (!allowed) {
      Log(L"refused a connection from " + child->peer + L" (network not allowed)");
      child->Destroy();
      continue;
    }
    child->receiver.SetDeferredCommit(true);
    child->SetFlags(wxSOCKET_NOWAIT);
    child->SetEventHandler(*this, kChildId);
    child->SetNotify(wxSOCKET_INPUT_FLAG | wxSOCKET_LOST_FLAG);
    child->Notify(true);
    child->lastActivity = std::chrono::steady_clock::now();
    m_children.push_back(child);
  }
}

void CFileServer::OnChildInput(CChildSock* child) {
  std::uint8_t buf[kReceiveChunk];
  for (int i = 0; i < kReadsPerEvent; ++i) {
    std::size_t want = std::min(child->receiver.WantBytes(), sizeof buf);
    if (want == 0) break;
    child->Read(buf, static_cast<wxUint32>(want));
    // Without waiting, "nothing there yet" reads nothing with no error; the end of
    // the peer's data or a broken connection is an error.
    if (child->Error()) {
      if (child->LastError() == wxSOCKET_WOULDBLOCK) return;
      child->receiver.Abort();
      break;
    }
    std::size_t got = child->LastReadCount();
    if (got == 0) return;
    child->lastActivity = std::chrono::steady_clock::now();
    child->receiver.Feed(buf, got);
  }
  if (child->receiver.GetState() == CTransferReceiver::State::kDone) CloseChild(child);
}

void CFileServer::CloseChild(CChildSock* child) {
  auto it = std::find(m_children.begin(), m_children.end(), child);
  if (it == m_children.end()) return;
  m_children.erase(it);
  const CTransferReceiver& r = child->receiver;
  switch (r.GetOutcome()) {
    case CTransferReceiver::Outcome::kReceived: {
      PendingCommit commit{child->receiver.TakeCommitJob(), r.Length(), child->peer};
      {
        std::lock_guard<std::mutex> lock(m_commitLock);
        m_commits.push_back(std::move(commit));
        if (!m_committer.joinable()) m_committer = std::thread([this] { CommitLoop(); });
      }
      m_commitWake.notify_one();
      break;
    }
    case CTransferReceiver::Outcome::kStored:
      Log(L"received " + r.Name() + L" (" + std::to_wstring(r.Length()) + L" bytes) from " + child->peer);
      ScheduleRefresh();
      break;
    case CTransferReceiver::Outcome::kNone:
      break;
    default:
      Log(L"dropped a file from " + child->peer + (r.Name().empty() ? L"" : L" (" + r.Name() + L")") + L": " +
          r.Reason());
      break;
  }
  child->Notify(false);
  child->Destroy();
}

void CFileServer::OnTimer(wxTimerEvent&) {
  // A notification that arrived while a socket was being set up is not repeated:
  // each tick also looks for pending connections, and for data of connections that
  // have been quiet for a tick, so nothing waits long for a lost notification.
  if (m_pListenSock) OnAccept();
  const auto now = std::chrono::steady_clock::now();
  std::vector<CChildSock*> quiet;
  for (CChildSock* child : m_children)
    if (now - child->lastActivity >= std::chrono::seconds(1)) quiet.push_back(child);
  for (CChildSock* child : quiet)
    if (std::find(m_children.begin(), m_children.end(), child) != m_children.end()) OnChildInput(child);
  const auto limit = std::chrono::seconds(m_config.receiveTimeoutSec);
  std::vector<CChildSock*> idle;
  for (CChildSock* child : m_children)
    if (now - child->lastActivity >= limit) idle.push_back(child);
  for (CChildSock* child : idle) {
    Log(L"dropped an idle connection from " + child->peer);
    child->receiver.Abort();
    CloseChild(child);
  }
}

void CFileServer::ScheduleRefresh() {
  if (m_refreshPending) return;
  m_refreshPending = true;
  CallAfter([this] {
    m_refreshPending = false;
    m_host.RefreshKvdPane();
  });
}
