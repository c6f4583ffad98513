// The file server's lines in the history log, written off the window's thread: each
// line is stamped when it is made and queued; a worker appends what has gathered in
// one write, without waiting for the disk, so a slow disk never holds up the window.
//
// Lines that a peer can repeat at will (a refused connection, a dropped idle one, a
// refused header) are limited: the first of a kind from a peer in an interval is
// written, the rest are counted and summed up in one line once the interval is over.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "platform/sync.h"

class CServerLog {
 public:
  using Clock = std::chrono::steady_clock;
  // prefix: put before every line ("[File Server] ").
  explicit CServerLog(std::wstring prefix, std::chrono::milliseconds interval = std::chrono::seconds(60));
  // Writes what is still queued.
  ~CServerLog();
  CServerLog(const CServerLog&) = delete;
  CServerLog& operator=(const CServerLog&) = delete;

  // A line as given (peer texts in it escaped by the caller).
  void Line(const std::wstring& text);
  // A line a peer may cause again and again: kind names what happened (without the
  // peer), line is the full line for the first one.
  void Limited(const std::wstring& peer, const std::wstring& kind, const std::wstring& line,
               Clock::time_point now = Clock::now());
  // Writes the summaries of intervals that are over (call it now and then).
  void Tick(Clock::time_point now = Clock::now());
  // Writes the summaries of every interval, over or not (the server stops).
  void EndIntervals();
  // Waits until every line queued so far is in the file.
  void Flush();

  void SetInterval(std::chrono::milliseconds interval) { interval_ = interval; }
  // Peers being counted at most; the lines of further peers are counted together.
  static constexpr std::size_t kMaxPeers = 1024;

 private:
  struct Count {
    Clock::time_point start;
    std::uint64_t more = 0;
  };
  void Summary(const std::wstring& peer, const std::wstring& kind, std::uint64_t more);

  std::wstring prefix_;
  std::chrono::milliseconds interval_;
  std::map<std::pair<std::wstring, std::wstring>, Count> counts_;
  std::uint64_t othersMore_ = 0;
  Clock::time_point othersStart_{};

  std::mutex lock_;
  std::string pending_;
  bool posted_ = false;
  plat::TaskQueue writer_;  // last: its worker ends before the rest goes
};
