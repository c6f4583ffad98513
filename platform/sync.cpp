#include "platform/sync.h"

#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>
#include <thread>

namespace plat {
namespace {

using Clock = std::chrono::steady_clock;

// WaitForAny sleeps on one process-wide condition that every Set() bumps, because a
// waiter cannot sleep on several condition variables at once. The generation number
// closes the gap between a waiter's scan of its events and its sleep.
std::mutex g_anyMutex;
std::condition_variable g_anyCv;
std::uint64_t g_anyGeneration = 0;

void NotifyAnyWaiters() {
  {
    std::lock_guard<std::mutex> lock(g_anyMutex);
    ++g_anyGeneration;
  }
  g_anyCv.notify_all();
}

Clock::time_point DeadlineFor(std::uint32_t timeoutMs) {
  return Clock::now() + std::chrono::milliseconds(timeoutMs);
}

}  // namespace

Event::Event(bool manualReset, bool initialState) : manual_(manualReset), signalled_(initialState) {}

void Event::Set() {
  {
    std::lock_guard<std::mutex> lock(m_);
    signalled_ = true;
  }
  // Every waiter rechecks under the lock; for an auto-reset event the first one to
  // get there takes the signal and the others go back to sleep.
  cv_.notify_all();
  NotifyAnyWaiters();
}

void Event::Reset() {
  std::lock_guard<std::mutex> lock(m_);
  signalled_ = false;
}

std::uint32_t Event::Wait(std::uint32_t timeoutMs) {
  std::unique_lock<std::mutex> lock(m_);
  auto ready = [this] { return signalled_; };
  if (timeoutMs == kInfinite) {
    cv_.wait(lock, ready);
  } else if (!cv_.wait_until(lock, DeadlineFor(timeoutMs), ready)) {
    return kWaitTimeout;
  }
  if (!manual_) signalled_ = false;
  return kWaitObject0;
}

bool Event::IsSet() const {
  std::lock_guard<std::mutex> lock(m_);
  return signalled_;
}

// Takes the signal of an event when it has one (auto-reset events are reset).
bool Event::TryTake() {
  std::lock_guard<std::mutex> lock(m_);
  if (!signalled_) return false;
  if (!manual_) signalled_ = false;
  return true;
}

std::uint32_t WaitForAny(Event* const* events, std::size_t count, std::uint32_t timeoutMs) {
  if (events == nullptr || count == 0) return kWaitFailed;
  for (std::size_t i = 0; i < count; ++i)
    if (events[i] == nullptr) return kWaitFailed;
  const auto deadline = DeadlineFor(timeoutMs == kInfinite ? 0 : timeoutMs);
  for (;;) {
    std::uint64_t seen;
    {
      std::lock_guard<std::mutex> lock(g_anyMutex);
      seen = g_anyGeneration;
    }
    // The lowest index wins when several are signalled, as on Windows.
    for (std::size_t i = 0; i < count; ++i)
      if (events[i]->TryTake()) return kWaitObject0 + static_cast<std::uint32_t>(i);
    std::unique_lock<std::mutex> lock(g_anyMutex);
    auto changed = [&] { return g_anyGeneration != seen; };
    if (timeoutMs == kInfinite) {
      g_anyCv.wait(lock, changed);
    } else if (!g_anyCv.wait_until(lock, deadline, changed)) {
      return kWaitTimeout;
    }
  }
}

Thread::~Thread() {
  if (!thread_.joinable()) return;
  if (finished_->IsSet()) {
    thread_.join();
  } else {
    thread_.detach();
  }
}

bool Thread::Start(std::function<void()> fn) {
  if (thread_.joinable()) return false;
  auto finished = std::make_shared<Event>(true, false);
  try {
    thread_ = std::thread([fn = std::move(fn), finished] {
      fn();
      finished->Set();
    });
  } catch (const std::system_error&) {
    return false;
  }
  finished_ = std::move(finished);
  return true;
}

std::uint32_t Thread::Wait(std::uint32_t timeoutMs) {
  if (!thread_.joinable()) return kWaitObject0;
  if (finished_->Wait(timeoutMs) != kWaitObject0) return kWaitTimeout;
  thread_.join();
  return kWaitObject0;
}

bool Thread::IsRunning() const { return thread_.joinable() && !finished_->IsSet(); }

void SleepMs(std::uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

unsigned long CurrentThreadId() { return static_cast<unsigned long>(::syscall(SYS_gettid)); }

TaskQueue::~TaskQueue() {
  {
    std::lock_guard<std::mutex> lock(m_);
    stopping_ = true;
  }
  cv_.notify_one();
  if (thread_.joinable()) thread_.join();
}

bool TaskQueue::Post(std::function<void()> fn) {
  std::lock_guard<std::mutex> lock(m_);
  if (stopping_) return false;
  if (!thread_.joinable()) {
    try {
      thread_ = std::thread(&TaskQueue::Run, this);
    } catch (const std::system_error&) {
      return false;
    }
  }
  tasks_.push_back(std::move(fn));
  cv_.notify_one();
  return true;
}

void TaskQueue::Run() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock<std::mutex> lock(m_);
      cv_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}

unsigned ProcessorsOfThisProcess() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
    return static_cast<unsigned>(CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace plat
