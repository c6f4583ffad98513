#include "collector/shell/net/FileServer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "collector/data/codec/HistoryLog.h"
#include "collector/data/codec/HistoryLogText.h"
#include "platform/fdlimit.h"
#include "platform/file.h"
#include "platform/filesafe.h"
#include "platform/prompt.h"
#include "platform/tcp.h"
#include "platform/text.h"

namespace {
enum : int { kListenId = 1, kChildId = 2, kTickTimerId = 3, kDropTimerId = 4 };
// Reads per notification: a fast sender gets its turn again at the next one, so the
// window stays responsive whatever a peer sends.
constexpr int kReadsPerEvent = 64;
// The system's queue of connections not yet accepted; each notification takes a batch
// (refusing is as quick as accepting), so the queue never fills while the window runs.
// Batches of accepts and of drops are small: the toolkit serves every ready socket in
// one pass of its loop, and a pass must stay short for the window to keep up.
constexpr int kListenBacklog = 1024;
constexpr int kAcceptsPerEvent = 16;
constexpr std::size_t kQuietPollsPerTick = 64;
constexpr std::size_t kDropsPerEvent = 16;
// Descriptors kept for everything else of the process, and descriptors one connection
// may use (its socket, the temporary file, the copy of an earlier file).
constexpr std::uint64_t kReservedDescriptors = 128;
constexpr std::uint64_t kDescriptorsPerConnection = 3;
// A temporary file nobody has written for this long was left by a process that died.
constexpr std::int64_t kStaleTempSeconds = 120;

// A peer's text, safe for one log line.
std::wstring Esc(const std::wstring& text) { return EscapeForLog(text); }

// Closes with a reset: the sender's next send or receive fails at once.
void ResetSocket(int fd) {
  linger l{1, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
}
}  // namespace

CFileServer::CFileServer(IFileServerHost& host, std::wstring programFolder)
    : m_host(host), m_programFolder(std::move(programFolder)) {
  Bind(wxEVT_SOCKET, &CFileServer::OnSocketEvent, this);
  m_timer.SetOwner(this, kTickTimerId);
  Bind(wxEVT_TIMER, &CFileServer::OnTimer, this, kTickTimerId);
  m_dropTimer.SetOwner(this, kDropTimerId);
  Bind(wxEVT_TIMER, [this](wxTimerEvent&) { DropDue(); }, kDropTimerId);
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
    const std::wstring keptAs = next.job->keptAs;
    next.job.reset();
    CallAfter([this, name, keptAs, length = next.length, peer = next.peer, error] {
      OnCommitted(name, keptAs, length, peer, error);
    });
  }
}

void CFileServer::OnCommitted(const std::wstring& name, const std::wstring& keptAs, std::uint64_t length,
                              const std::wstring& peer, const std::wstring& error) {
  if (!error.empty()) {
    m_log.Line(L"dropped a file from " + Esc(peer) + L" (" + Esc(name) + L"): " + error);
    return;
  }
  m_log.Line(L"received " + Esc(name) + L" (" + std::to_wstring(length) + L" bytes) from " + Esc(peer) +
             (keptAs.empty() ? L"" : L"; the earlier file is kept as TMP_KVD\\" + Esc(keptAs)));
  ScheduleRefresh();
}

void CFileServer::LogLimited(const std::wstring& peer, const std::wstring& kind, const std::wstring& line) {
  m_log.Limited(Esc(peer), kind, line);
}

bool CFileServer::Start() {
  if (IsRunning()) return true;
  m_config = ReadFileServerConfig(m_programFolder + L"KexSetting.ini");
  if (!m_config.badNetworks.empty()) {
    std::wstring items;
    for (const auto& item : m_config.badNetworks) items += (items.empty() ? L"" : L", ") + Esc(item);
    if (m_config.allowed.empty()) {
      // Every peer would be refused while the window says the server runs.
      m_log.Line(L"not started: no item of AllowedNetworks is a network (" + items + L")");
      plat::Prompts().MessageBox(L"허용 네트워크(AllowedNetworks) 설정에 올바른 항목이 없어 서버를 시작하지 않습니다.\n"
                                 L"읽을 수 없는 항목: " + items +
                                     L"\n\n쉼표로 구분한 IPv4 네트워크를 적으십시오. 예: 192.168.0.0/16,10.0.0.0/8",
                                 L"", plat::MB_OK | plat::MB_ICONERROR);
      return false;
    }
    m_log.Line(L"items of AllowedNetworks left out (not a network): " + items);
    plat::Prompts().MessageBox(L"허용 네트워크(AllowedNetworks) 설정의 다음 항목은 읽을 수 없어 빼고 시작합니다.\n"
                               L"읽을 수 없는 항목: " + items,
                               L"", plat::MB_OK | plat::MB_ICONWARNING);
  }
  // As many connections as the settings allow and the descriptors the process may open
  // can carry.
  const std::uint64_t fileLimit = plat::RaiseOpenFileLimit();
  const std::uint64_t byDescriptors =
      fileLimit > kReservedDescriptors * 2 ? (fileLimit - kReservedDescriptors) / kDescriptorsPerConnection : 16;
  m_maxConnections = static_cast<std::size_t>(std::min<std::uint64_t>(m_config.maxConnections, byDescriptors));
  // What an earlier run that was killed left half-written.
  const std::size_t stale = plat::RemoveStaleTempFiles(m_programFolder + L"CheckOut\\KVD", kStaleTempSeconds) +
                            plat::RemoveStaleTempFiles(m_programFolder + L"CheckOut\\TMP_KVD", kStaleTempSeconds);
  if (stale) m_log.Line(L"removed " + std::to_wstring(stale) + L" temporary files an earlier run left");

  wxIPV4address address;
  if (m_bindAddress.empty()) address.AnyAddress();
  else address.Hostname(wxString::FromUTF8(m_bindAddress));
  address.Service(static_cast<unsigned short>(m_config.port));
  auto* listen = new CListenSock(address, wxSOCKET_NOWAIT | wxSOCKET_REUSEADDR);
  if (!listen->IsOk()) {
    listen->Destroy();
    m_log.Line(L"cannot listen on port " + m_config.portText);
    plat::Prompts().MessageBox(L"서버를 시작하지 못했습니다. (PORT:" + m_config.portText +
                                   L")\n다른 프로그램이 이 포트를 사용하고 있는지 확인하세요.",
                               L"", plat::MB_OK | plat::MB_ICONERROR);
    return false;
  }
  // The toolkit listens with a queue of 5: agents that finish together overflow it,
  // and a connection the system drops there is lost although its sender thinks it sent.
  int error = 0;
  if (!plat::SetListenBacklog(static_cast<int>(listen->GetSocket()), kListenBacklog, error))
    m_log.Line(L"cannot lengthen the connection queue (" + std::to_wstring(error) + L")");
  if (m_spareFd < 0) m_spareFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  m_pListenSock = listen;
  listen->SetEventHandler(*this, kListenId);
  listen->SetNotify(wxSOCKET_CONNECTION_FLAG);
  listen->Notify(true);
  m_timer.Start(1000);
  m_log.Line(L"listening on port " + m_config.portText + L" (at most " + std::to_wstring(m_maxConnections) +
             L" connections, " + std::to_wstring(m_config.maxConnectionsPerPeer) + L" from one address)");
  m_host.ServerStateChanged(true);
  plat::Prompts().MessageBox(L"서버 시작 (PORT:" + m_config.portText + L") ", L"", plat::MB_OK | plat::MB_ICONINFORMATION);
  return true;
}

void CFileServer::Stop(bool showMessage) {
  if (!IsRunning()) return;
  m_timer.Stop();
  m_dropTimer.Stop();
  m_pListenSock->Notify(false);
  m_pListenSock->Destroy();
  m_pListenSock = nullptr;
  // The sockets go once the toolkit is done with their notifications; nothing here
  // touches them afterwards.
  std::vector<CChildSock*> children;
  children.swap(m_children);
  m_perPeer.clear();
  for (CChildSock* child : children) {
    child->receiver.Abort();
    child->Notify(false);
    child->Destroy();
  }
  if (m_spareFd >= 0) ::close(m_spareFd);
  m_spareFd = -1;
  m_log.EndIntervals();
  m_log.Line(L"stopped");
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

void CFileServer::Refuse(CChildSock* child, const std::wstring& why) {
  LogLimited(child->peer, L"refused (" + why + L")", L"refused a connection from " + Esc(child->peer) + L" (" + why + L")");
  // Reset here, before the toolkit's close, which would first shut the connection down
  // in order and so let a sender that waits for the end take it for a delivery. The
  // socket's descriptor number stays taken by the spare until the toolkit closes it.
  const int fd = static_cast<int>(child->GetSocket());
  ResetSocket(fd);
  if (m_spareFd >= 0) ::dup2(m_spareFd, fd);
  child->Destroy();
}

void CFileServer::ShedPendingConnection() {
  // A failed accept with descriptors to spare means nothing was pending.
  if (m_spareFd >= 0) {
    const int probe = ::fcntl(m_spareFd, F_DUPFD_CLOEXEC, 0);
    if (probe >= 0) {
      ::close(probe);
      return;
    }
    if (errno != EMFILE && errno != ENFILE) return;
  }
  const int listenFd = static_cast<int>(m_pListenSock->GetSocket());
  pollfd p{listenFd, POLLIN, 0};
  if (::poll(&p, 1, 0) != 1 || !(p.revents & POLLIN)) return;  // nothing waits
  if (m_spareFd >= 0) ::close(m_spareFd);
  m_spareFd = -1;
  int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd >= 0) {
    ResetSocket(fd);
    ::close(fd);
    LogLimited(L"?", L"refused (no descriptor left)", L"refused a connection (no descriptor left)");
  }
  m_spareFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

void CFileServer::OnAccept() {
  // A burst of connections is taken a batch per notification, so the window gets
  // its turn in between; the rest come with the next notification.
  for (int i = 0; i < kAcceptsPerEvent && m_pListenSock; ++i) {
    auto* child = new CChildSock(m_programFolder + L"CheckOut\\KVD", m_programFolder + L"CheckOut\\TMP_KVD",
                                 m_config.maxBytes);
    if (!m_pListenSock->AcceptWith(*child, false)) {
      child->Destroy();
      // Nothing pending, or no descriptor for it: a connection still waiting then is
      // reset rather than left to the system's queue.
      ShedPendingConnection();
      return;
    }
    wxIPV4address peer;
    std::uint32_t ip = 0;
    bool known = child->GetPeer(peer) && ParseIpv4(peer.IPAddress().ToStdWstring(), ip);
    child->peer = known ? peer.IPAddress().ToStdWstring() : L"?";
    child->ip = ip;
    bool allowed = known && (peerCheck ? peerCheck(ip) : IsPeerAllowed(ip, m_config.allowed));
    if (!allowed) {
      Refuse(child, L"network not allowed");
      continue;
    }
    if (m_children.size() >= m_maxConnections) {
      Refuse(child, L"too many connections");
      continue;
    }
    int& fromPeer = m_perPeer[ip];
    if (fromPeer >= m_config.maxConnectionsPerPeer) {
      Refuse(child, L"too many connections from this address");
      continue;
    }
    ++fromPeer;
    child->receiver.SetDeferredCommit(true);
    child->SetFlags(wxSOCKET_NOWAIT);
    child->SetEventHandler(*this, kChildId);
    child->SetNotify(wxSOCKET_INPUT_FLAG | wxSOCKET_LOST_FLAG);
    child->Notify(true);
    child->lastActivity = child->headerStart = std::chrono::steady_clock::now();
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
    const auto now = std::chrono::steady_clock::now();
    child->lastActivity = now;
    child->receiver.Feed(buf, got);
    if (child->receiver.IgnoredHeaders() != child->headersPassed) {
      // A header of another type was passed over: the next one has its own time.
      child->headersPassed = child->receiver.IgnoredHeaders();
      child->headerStart = now;
    }
    if (!child->inBody && child->receiver.GetState() == CTransferReceiver::State::kBody) {
      child->inBody = true;
      child->bodyStart = now;
    }
  }
  if (child->receiver.GetState() == CTransferReceiver::State::kDone) CloseChild(child);
}

void CFileServer::CloseChild(CChildSock* child) {
  auto it = std::find(m_children.begin(), m_children.end(), child);
  if (it == m_children.end()) return;
  m_children.erase(it);
  if (auto peer = m_perPeer.find(child->ip); peer != m_perPeer.end() && --peer->second <= 0) m_perPeer.erase(peer);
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
      m_log.Line(L"received " + Esc(r.Name()) + L" (" + std::to_wstring(r.Length()) + L" bytes) from " + Esc(child->peer));
      ScheduleRefresh();
      break;
    case CTransferReceiver::Outcome::kNone:
      break;
    default:
      // Repeats of a kind from one peer are summed up; the reasons of refused headers
      // are a fixed set, the others carry numbers.
      LogLimited(child->peer,
                 r.GetOutcome() == CTransferReceiver::Outcome::kRefused ? L"file refused (" + r.Reason() + L")"
                 : r.GetOutcome() == CTransferReceiver::Outcome::kIncomplete ? std::wstring(L"file broken off")
                                                                              : std::wstring(L"file not stored"),
                 L"dropped a file from " + Esc(child->peer) + (r.Name().empty() ? L"" : L" (" + Esc(r.Name()) + L")") +
                     L": " + Esc(r.Reason()));
      break;
  }
  child->Notify(false);
  child->Destroy();
}

void CFileServer::DropChild(CChildSock* child, const std::wstring& why) {
  const CTransferReceiver& r = child->receiver;
  LogLimited(child->peer, L"dropped " + why,
             L"dropped " + why + L" from " + Esc(child->peer) +
                 (child->inBody ? L" (" + Esc(r.Name()) + L", " + std::to_wstring(r.Received()) + L" of " +
                                      std::to_wstring(r.Length()) + L" bytes)"
                                : L""));
  child->receiver.Abort(CTransferReceiver::Outcome::kNone);
  CloseChild(child);
}

void CFileServer::OnTimer(wxTimerEvent&) {
  // A notification that arrived while a socket was being set up is not repeated:
  // each tick also looks for pending connections, and for data of connections that
  // have been quiet for a tick, so nothing waits long for a lost notification.
  if (m_pListenSock) OnAccept();
  const auto now = std::chrono::steady_clock::now();
  // A batch of the quiet ones per tick, in turn, so that many silent peers do not make
  // every tick long.
  std::vector<CChildSock*> quiet;
  const std::size_t n = m_children.size();
  for (std::size_t k = 0; k < n && quiet.size() < kQuietPollsPerTick; ++k) {
    CChildSock* child = m_children[(m_quietCursor + k) % n];
    if (now - child->lastActivity >= std::chrono::seconds(1)) quiet.push_back(child);
  }
  m_quietCursor = n ? (m_quietCursor + kQuietPollsPerTick) % n : 0;
  for (CChildSock* child : quiet)
    if (std::find(m_children.begin(), m_children.end(), child) != m_children.end()) OnChildInput(child);
  DropDue();
  m_log.Tick(now);
}

void CFileServer::DropDue() {
  const auto now = std::chrono::steady_clock::now();
  const auto idleLimit = std::chrono::seconds(m_config.receiveTimeoutSec);
  const auto headerLimit = std::chrono::seconds(m_config.headerTimeoutSec);
  std::vector<std::pair<CChildSock*, std::wstring>> drop;
  bool more = false;
  for (CChildSock* child : m_children) {
    if (drop.size() == kDropsPerEvent) {
      more = true;
      break;
    }
    if (now - child->lastActivity >= idleLimit) {
      drop.emplace_back(child, L"an idle connection");
    } else if (!child->inBody && now - child->headerStart >= headerLimit) {
      drop.emplace_back(child, L"a connection whose header was not complete within " +
                                   std::to_wstring(m_config.headerTimeoutSec) + L" s");
    } else if (child->inBody && m_config.minReceiveBytesPerSec > 0 && now - child->bodyStart >= headerLimit) {
      const double seconds = std::chrono::duration<double>(now - child->bodyStart).count();
      if (static_cast<double>(child->receiver.Received()) < seconds * m_config.minReceiveBytesPerSec)
        drop.emplace_back(child, L"a connection slower than " + std::to_wstring(m_config.minReceiveBytesPerSec) +
                                     L" bytes/s");
    }
  }
  for (auto& [child, why] : drop) DropChild(child, why);
  // Many due at once (peers that connected together): the rest a batch at a time, with
  // the window's other events in between.
  if (more) m_dropTimer.StartOnce(1);
}

void CFileServer::ScheduleRefresh() {
  if (m_refreshPending) return;
  m_refreshPending = true;
  CallAfter([this] {
    m_refreshPending = false;
    m_host.RefreshKvdPane();
  });
}
