/*
 * Turns texts into stamped log entries and gathers them in one pending string, which a task on the
 * writer queue takes whole and appends to the file. Repeatable lines first pass a table keyed by
 * peer and kind: the line that opens an interval is written, later ones raise a counter that ends
 * up in a summary line. The lock guards the pending string and its posted flag, not the table and
 * its counters, so calls that touch those must not overlap.
 */
#include "collector/shell/net/core/ServerLog.h"

#include <condition_variable>
#include <utility>
#include <vector>

#include "collector/data/codec/HistoryLog.h"
#include "collector/data/codec/HistoryLogText.h"
#include "platform/timeutil.h"

CServerLog::CServerLog(std::wstring prefix, std::chrono::milliseconds interval)
    : prefix_(std::move(prefix)), interval_(interval) {}

CServerLog::~CServerLog() {
  // Summaries are queued through Line, so they must be made before Flush waits for the writer.
  EndIntervals();
  Flush();
}

void CServerLog::Line(const std::wstring& text) {
  std::string entry =
      FormatHistoryEntry(plat::FormatLocalTime(L"%Y-%m-%d %H:%M:%S", plat::Now()), prefix_ + text);
  std::lock_guard<std::mutex> lock(lock_);
  pending_ += entry;
  // The task already posted has not taken the string yet and will carry this entry too.
  if (posted_) return;
  posted_ = true;
  const bool queued = writer_.Post([this] {
    std::string bytes;
    {
      std::lock_guard<std::mutex> l(lock_);
      bytes.swap(pending_);
      posted_ = false;
    }
    // Appended with the lock released, so Line can go on queueing during a slow write.
    AppendHistoryLogBytes(bytes);
  });
  if (!queued) {
    // No worker: written here rather than lost.
    std::string bytes;
    bytes.swap(pending_);
    posted_ = false;
    AppendHistoryLogBytes(bytes);
  }
}

void CServerLog::Limited(const std::wstring& peer, const std::wstring& kind, const std::wstring& line,
                         Clock::time_point now) {
  auto key = std::make_pair(peer, kind);
  auto it = counts_.find(key);
  if (it != counts_.end()) {
    // With 60 s and lines at 0, 10 and 70 s, the first is written, the second counted, and the
    // third writes "1 more" and then itself.
    if (now - it->second.start < interval_) {
      ++it->second.more;
      return;
    }
    // Its interval is over: summed up, and this line starts the next one.
    if (it->second.more) Summary(peer, kind, it->second.more);
    it->second = Count{now, 0};
    Line(line);
    return;
  }
  // A peer takes one place for each kind of line it causes.
  if (counts_.size() >= kMaxPeers) {
    if (othersMore_++ == 0) othersStart_ = now;
    return;
  }
  counts_.emplace(std::move(key), Count{now, 0});
  Line(line);
}

void CServerLog::Summary(const std::wstring& peer, const std::wstring& kind, std::uint64_t more) {
  Line(std::to_wstring(more) + L" more from " + peer + L" within " +
       std::to_wstring(std::chrono::duration_cast<std::chrono::seconds>(interval_).count()) + L" s: " + kind);
}

void CServerLog::Tick(Clock::time_point now) {
  for (auto it = counts_.begin(); it != counts_.end();) {
    if (now - it->second.start < interval_) {
      ++it;
      continue;
    }
    if (it->second.more) Summary(it->first.first, it->first.second, it->second.more);
    it = counts_.erase(it);
  }
  if (othersMore_ && now - othersStart_ >= interval_) {
    Summary(L"other peers", L"connections refused or dropped", othersMore_);
    othersMore_ = 0;
  }
}

void CServerLog::EndIntervals() {
  for (const auto& [key, count] : counts_)
    if (count.more) Summary(key.first, key.second, count.more);
  counts_.clear();
  if (othersMore_) Summary(L"other peers", L"connections refused or dropped", othersMore_);
  othersMore_ = 0;
}

void CServerLog::Flush() {
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  // The task uses locals of this call by reference, so the call must not return before it has run.
  if (!writer_.Post([&] {
        std::lock_guard<std::mutex> l(m);
        done = true;
        cv.notify_one();
      }))
    return;
  std::unique_lock<std::mutex> l(m);
  cv.wait(l, [&] { return done; });
}
