// Threads and synchronisation with Windows semantics: auto-reset events, a critical
// section, waits with time-outs.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace plat {

inline constexpr std::uint32_t kInfinite = 0xFFFFFFFFu;
enum WaitResult : std::uint32_t { kWaitObject0 = 0, kWaitTimeout = 258, kWaitFailed = 0xFFFFFFFFu };

// An event: auto-reset (one waiter released per Set, then unsignalled) or manual-reset.
class Event {
 public:
  explicit Event(bool manualReset = false, bool initialState = false);
  void Set();
  void Reset();
  // kWaitObject0 when signalled within timeoutMs (kInfinite: no limit), else kWaitTimeout.
  std::uint32_t Wait(std::uint32_t timeoutMs = kInfinite);
  bool IsSet() const;

 private:
  friend std::uint32_t WaitForAny(Event* const* events, std::size_t count, std::uint32_t timeoutMs);
  bool TryTake();

  mutable std::mutex m_;
  std::condition_variable cv_;
  bool manual_;
  bool signalled_;
};

// Waits for the first of several events; returns kWaitObject0 + index or kWaitTimeout
// (kWaitFailed for an empty or null list). The lowest signalled index wins.
std::uint32_t WaitForAny(Event* const* events, std::size_t count, std::uint32_t timeoutMs);

// A recursive lock, as a Windows critical section is.
class CriticalSection {
 public:
  void Lock() { m_.lock(); }
  void Unlock() { m_.unlock(); }
  bool TryLock() { return m_.try_lock(); }
  void lock() { m_.lock(); }
  void unlock() { m_.unlock(); }

 private:
  std::recursive_mutex m_;
};

// A worker thread that can be waited for with a time-out, as a thread handle can.
// A thread still running when its object goes away is left to run on (as closing a
// thread handle does): it must not use anything its owner frees.
class Thread {
 public:
  Thread() = default;
  ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Starts fn on a new thread; false when one is already started (or it cannot be made).
  bool Start(std::function<void()> fn);
  // kWaitObject0 once the thread has finished (at once when none was started), else
  // kWaitTimeout after timeoutMs.
  std::uint32_t Wait(std::uint32_t timeoutMs = kInfinite);
  bool IsRunning() const;

 private:
  std::shared_ptr<Event> finished_;
  std::thread thread_;
};

// One long-lived worker thread running posted tasks in the order posted. A thread that
// already exists and sleeps wakes within microseconds on an idle core; a new thread is
// first queued behind its creator, so work that must overlap the caller's goes here.
// The thread starts with the first task; the destructor runs the tasks still queued and
// then ends it.
class TaskQueue {
 public:
  TaskQueue() = default;
  ~TaskQueue();
  TaskQueue(const TaskQueue&) = delete;
  TaskQueue& operator=(const TaskQueue&) = delete;

  // Queues fn; false when the worker thread cannot be made (fn is then not run).
  bool Post(std::function<void()> fn);

 private:
  void Run();

  std::mutex m_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  std::thread thread_;
};

// The processors this process may run on (its affinity), not all of the machine's;
// at least 1.
unsigned ProcessorsOfThisProcess();

// Sleep in milliseconds.
void SleepMs(std::uint32_t ms);
// The calling thread's id as a number (for "Started(%lu)." log lines).
unsigned long CurrentThreadId();

}  // namespace plat
