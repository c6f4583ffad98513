// Helper threads that walk sub-trees of a folder walk beside the walk's own thread.
//
// A walker hands a sub-tree over only while some thread waits for work and nothing is
// queued, so at most one task waits at a time; a walker hands over the shallowest
// folder it has not begun, so that each hand-over carries much of the work. The walk's own
// thread stays the one that answers pause and cancel requests: while it waits for an
// answer the helpers hold at their next checkpoint, and a cancel or a failure ends
// them there.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class WalkPool {
 public:
  class Task {
   public:
    virtual ~Task() = default;
    // Walks the sub-tree; onHelper false on the walk's own thread. False from the walk's
    // own thread ends the whole walk (cancelled or failed).
    virtual bool Run(bool onHelper) = 0;
  };

  // Up to `helpers` threads (fewer when the system makes no more).
  explicit WalkPool(unsigned helpers);
  // Ends the walk (Abort) and waits for the helpers.
  ~WalkPool();
  WalkPool(const WalkPool&) = delete;
  WalkPool& operator=(const WalkPool&) = delete;

  unsigned Helpers() const { return static_cast<unsigned>(threads_.size()); }
  // True while a thread waits for work and no task is queued (any thread, cheap).
  bool WantsWork() const {
    return idle_.load(std::memory_order_relaxed) > 0 && queued_.load(std::memory_order_relaxed) == 0;
  }
  void Hand(std::unique_ptr<Task> task);

  // On the walk's own thread: runs queued tasks itself and returns once every task
  // handed over has ended. While only helpers work it calls goOn about every 20 ms;
  // false from goOn or from a task it ran ends the walk: the helpers stop at their next
  // checkpoint, queued tasks are dropped, and Drain returns false once all are idle.
  bool Drain(const std::function<bool()>& goOn);

  // A helper's checkpoint: false when the walk is to end. Waits while the pool is held.
  bool Checkpoint() {
    if (abort_.load(std::memory_order_relaxed)) return false;
    if (!hold_.load(std::memory_order_relaxed)) return true;
    return WaitWhileHeld();
  }
  // Holds the helpers (on while the walk's thread waits for an answer).
  void Hold(bool on);
  // Ends the walk: helpers stop at their next checkpoint; queued tasks are dropped.
  void Abort();

 private:
  void Serve();
  bool WaitWhileHeld();

  std::mutex m_;
  std::condition_variable work_;      // helpers wait for tasks
  std::condition_variable progress_;  // the walk's thread waits for tasks or their ends
  std::condition_variable release_;   // held helpers wait to go on
  std::deque<std::unique_ptr<Task>> queue_;
  int busy_ = 0;  // tasks running on helpers
  bool stop_ = false;
  std::atomic<int> idle_{0};
  std::atomic<int> queued_{0};
  std::atomic<bool> hold_{false};
  std::atomic<bool> abort_{false};
  std::vector<std::thread> threads_;
};
