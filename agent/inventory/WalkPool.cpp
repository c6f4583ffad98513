/*
 * Shares a folder walk between its own thread and helpers through one queue. Tasks enter by Hand
 * and are taken either by a helper in Serve or by the walk's thread in Drain. The mutex guards the
 * queue, busy_ and stop_, while the atomics let WantsWork and Checkpoint look without it. Nothing
 * resets the abort flag, so an aborted pool cannot serve another walk.
 */
#include "agent/inventory/WalkPool.h"

#include <chrono>
#include <system_error>

WalkPool::WalkPool(unsigned helpers) {
  for (unsigned i = 0; i < helpers; ++i) {
    try {
      threads_.emplace_back([this] { Serve(); });
    } catch (const std::system_error&) {
      break;  // the walk goes on with the helpers it has
    }
  }
}

WalkPool::~WalkPool() {
  // Abort frees helpers held at a checkpoint and stop_ those waiting for tasks; join would hang
  // without both.
  Abort();
  {
    std::lock_guard<std::mutex> lock(m_);
    stop_ = true;
  }
  work_.notify_all();
  for (auto& t : threads_) t.join();
}

void WalkPool::Hand(std::unique_ptr<Task> task) {
  {
    std::lock_guard<std::mutex> lock(m_);
    queue_.push_back(std::move(task));
    queued_.fetch_add(1, std::memory_order_relaxed);
  }
  work_.notify_one();
  progress_.notify_all();
}

void WalkPool::Serve() {
  for (;;) {
    std::unique_ptr<Task> task;
    {
      std::unique_lock<std::mutex> lock(m_);
      idle_.fetch_add(1, std::memory_order_relaxed);
      work_.wait(lock, [this] { return stop_ || !queue_.empty(); });
      idle_.fetch_sub(1, std::memory_order_relaxed);
      if (stop_) return;
      task = std::move(queue_.front());
      queue_.pop_front();
      queued_.fetch_sub(1, std::memory_order_relaxed);
      // Counted under the same lock as the removal, so Drain cannot see an empty queue and no busy
      // helper while this task is pending.
      ++busy_;
    }
    if (!abort_.load(std::memory_order_relaxed)) task->Run(true);
    task.reset();  // its open folder is closed here
    {
      std::lock_guard<std::mutex> lock(m_);
      --busy_;
    }
    progress_.notify_all();
  }
}

bool WalkPool::Drain(const std::function<bool()>& goOn) {
  bool going = !abort_.load();
  for (;;) {
    std::unique_ptr<Task> task;
    {
      std::unique_lock<std::mutex> lock(m_);
      if (!going) {
        // Ending: what is queued is dropped, what runs stops at its next checkpoint.
        queue_.clear();
        queued_.store(0, std::memory_order_relaxed);
        progress_.wait(lock, [this] { return busy_ == 0; });
        return false;
      }
      if (queue_.empty()) {
        if (busy_ == 0) return true;
        idle_.fetch_add(1, std::memory_order_relaxed);
        progress_.wait_for(lock, std::chrono::milliseconds(20), [this] { return !queue_.empty() || busy_ == 0; });
        idle_.fetch_sub(1, std::memory_order_relaxed);
        if (queue_.empty()) {
          if (busy_ == 0) return true;
          // goOn may take long or call Hold, which locks the same non-recursive mutex, so it must
          // run unlocked.
          lock.unlock();
          if (!goOn()) {
            Abort();
            going = false;
          }
          continue;
        }
      }
      task = std::move(queue_.front());
      queue_.pop_front();
      queued_.fetch_sub(1, std::memory_order_relaxed);
    }
    if (!task->Run(false)) {
      Abort();
      going = false;
    }
  }
}

bool WalkPool::WaitWhileHeld() {
  std::unique_lock<std::mutex> lock(m_);
  release_.wait(lock, [this] { return !hold_.load() || abort_.load(); });
  return !abort_.load();
}

void WalkPool::Hold(bool on) {
  {
    // Changing the flag under the mutex keeps a helper from missing the wake-up between its test
    // and its sleep.
    std::lock_guard<std::mutex> lock(m_);
    hold_.store(on);
  }
  if (!on) release_.notify_all();
}

void WalkPool::Abort() {
  {
    std::lock_guard<std::mutex> lock(m_);
    abort_.store(true);
  }
  release_.notify_all();
}
