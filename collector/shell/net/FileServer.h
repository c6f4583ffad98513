// The collector's file-transfer server on the UI thread: a listening socket
// (CListenSock) and one socket per connection (CChildSock), all non-blocking and
// driven by the toolkit's socket notifications, so several agents send at once and the
// window never waits for a slow one. Each connection feeds its own CTransferReceiver
// (header, body, the file renamed into CheckOut\KVD once complete). Connections from
// networks the settings do not allow are closed at once; a connection that sends
// nothing for the configured time is dropped. The last step of a complete file (the
// flush to disk and the rename) runs on a thread of its own, in arrival order, so the
// window never waits for the disk either.
//
// Limits that keep one peer or many from holding the server: at most MaxConnections at
// once (less when the process may open fewer descriptors) and MaxConnectionsPerPeer
// from one address; a connection beyond them is accepted and reset at once, so its
// sender sees the refusal instead of waiting in the system's queue. A header must be
// whole within HeaderTimeoutSec and a body must keep MinReceiveBytesPerSec on average.
// The log lines go through CServerLog (written off this thread, repeats summed up).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "collector/shell/net/core/FileReceive.h"
#include "collector/shell/net/core/ServerLog.h"
#include "platform/wx/wxpch.h"

#include <wx/socket.h>
#include <wx/timer.h>

// What the server needs of the main frame.
class IFileServerHost {
 public:
  virtual ~IFileServerHost() = default;
  // A file was stored in CheckOut\KVD: refill the per-PC pane (several arrivals in a
  // row ask once).
  virtual void RefreshKvdPane() = 0;
  // The server started or stopped (the frame's title suffix).
  virtual void ServerStateChanged(bool running) = 0;
};

class CListenSock : public wxSocketServer {
 public:
  CListenSock(const wxSockAddress& address, wxSocketFlags flags) : wxSocketServer(address, flags) {}
};

// One accepted connection and its receiver.
class CChildSock : public wxSocketBase {
 public:
  CChildSock(const std::wstring& kvdFolder, const std::wstring& holdingFolder, std::uint64_t maxBytes)
      : receiver(kvdFolder, holdingFolder, maxBytes) {}
  CTransferReceiver receiver;
  std::wstring peer;
  std::uint32_t ip = 0;
  std::chrono::steady_clock::time_point lastActivity;
  // When the header now being read began, and when the body began.
  std::chrono::steady_clock::time_point headerStart, bodyStart;
  int headersPassed = 0;
  bool inBody = false;
};

class CFileServer : public wxEvtHandler {
 public:
  // programFolder: Windows form with a trailing backslash.
  CFileServer(IFileServerHost& host, std::wstring programFolder);
  ~CFileServer() override;

  bool IsRunning() const { return m_pListenSock != nullptr; }
  // Reads the settings, listens, shows "서버 시작 (PORT:%s) ". When the port cannot
  // be opened, says so and stays stopped (false).
  bool Start();
  // Closes the listening socket and every connection (files not complete are
  // dropped); showMessage shows "서버 종료".
  void Stop(bool showMessage);
  // OnFileServer: starts when stopped, stops when running.
  void Toggle();

  std::size_t ConnectionCount() const { return m_children.size(); }
  int Port() const { return m_config.port; }
  const FileServerConfig& Config() const { return m_config; }

  // The most connections served at once (MaxConnections, or less when the process
  // may open fewer descriptors), known once started.
  std::size_t ConnectionLimit() const { return m_maxConnections; }

  // Tests: the address to listen on (default: all addresses), and a replacement of
  // the peer check (default: the allowed networks of the settings).
  void SetBindAddress(const std::string& ipv4) { m_bindAddress = ipv4; }
  std::function<bool(std::uint32_t ip)> peerCheck;
  // Tests: waits until the log lines made so far are written; the interval in which
  // repeated lines of a peer are summed up (default one minute).
  void FlushLog() { m_log.Flush(); }
  void SetLogInterval(std::chrono::milliseconds interval) { m_log.SetInterval(interval); }

 private:
  void OnSocketEvent(wxSocketEvent& event);
  void OnAccept();
  void OnChildInput(CChildSock* child);
  void CloseChild(CChildSock* child);
  void OnTimer(wxTimerEvent& event);
  // Accepts one pending connection and resets it at once (the process has no
  // descriptor left for it): a spare descriptor is given up for the moment.
  void ShedPendingConnection();
  void Refuse(CChildSock* child, const std::wstring& why);
  void DropChild(CChildSock* child, const std::wstring& why);
  // Drops connections past their limits (idle, header time, body rate), a batch now and
  // the rest in later events.
  void DropDue();
  void LogLimited(const std::wstring& peer, const std::wstring& kind, const std::wstring& line);
  void ScheduleRefresh();
  void CommitLoop();
  void OnCommitted(const std::wstring& name, const std::wstring& keptAs, std::uint64_t length,
                   const std::wstring& peer, const std::wstring& error);

  IFileServerHost& m_host;
  std::wstring m_programFolder;
  FileServerConfig m_config;
  std::string m_bindAddress;
  CListenSock* m_pListenSock = nullptr;
  std::vector<CChildSock*> m_children;
  std::unordered_map<std::uint32_t, int> m_perPeer;
  std::size_t m_maxConnections = 0;
  std::size_t m_quietCursor = 0;
  int m_spareFd = -1;
  CServerLog m_log{L"[File Server] "};
  wxTimer m_timer;
  wxTimer m_dropTimer;
  bool m_refreshPending = false;

  struct PendingCommit {
    std::unique_ptr<CommitJob> job;
    std::uint64_t length = 0;
    std::wstring peer;
  };
  std::mutex m_commitLock;
  std::condition_variable m_commitWake;
  std::deque<PendingCommit> m_commits;
  bool m_commitStop = false;
  std::thread m_committer;
};
