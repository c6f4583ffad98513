/*
 * Exercises the platform layer's events, multi-event waits, recursive lock, thread ids, thread
 * objects and task queue with real threads. Where something must happen, the tests poll or wait
 * with a time limit; where nothing may happen, they sleep briefly and then look. Events carry the
 * signals between the test's thread and its helpers, and atomics count what the helpers saw.
 * Helper lambdas mostly capture locals by reference, so the threads must be done before those
 * locals go.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/sync.h"

using namespace plat;
using namespace std::chrono_literals;

namespace {
// Polls until cond holds or 5 s pass (a generous bound that never decides a result
// on its own when the code is right).
template <class F>
bool Eventually(F cond) {
  for (int i = 0; i < 5000; ++i) {
    if (cond()) return true;
    std::this_thread::sleep_for(1ms);
  }
  // Checks once more so that a condition met during the last 1 ms sleep still counts.
  return cond();
}
}  // namespace

TEST(Event, AutoResetReleasesOneWaiterPerSet) {
  Event ev;  // auto-reset, unsignalled
  std::atomic<int> released{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 2; ++i)
    waiters.emplace_back([&] {
      EXPECT_EQ(ev.Wait(), kWaitObject0);
      ++released;
    });
  // Gives both threads time to block. A thread that comes late still works, because an auto-reset
  // event stays set until a waiter takes it.
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(released, 0);
  ev.Set();
  ASSERT_TRUE(Eventually([&] { return released == 1; }));
  // Leaves time for a wrongly released second waiter to show up; checking at once could miss it.
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(released, 1) << "one Set must release one waiter only";
  EXPECT_FALSE(ev.IsSet());
  // Frees the remaining waiter, without which the joins would not return.
  ev.Set();
  for (auto& t : waiters) t.join();
  EXPECT_EQ(released, 2);
  EXPECT_FALSE(ev.IsSet());
}

TEST(Event, ResetRulesAndTimeouts) {
  Event autoEv(false, true);
  EXPECT_EQ(autoEv.Wait(0), kWaitObject0);
  EXPECT_EQ(autoEv.Wait(0), kWaitTimeout) << "auto-reset event stays set after a wait";

  Event manual(true, false);
  EXPECT_EQ(manual.Wait(0), kWaitTimeout);
  manual.Set();
  manual.Set();
  EXPECT_EQ(manual.Wait(0), kWaitObject0);
  EXPECT_EQ(manual.Wait(10), kWaitObject0);
  EXPECT_TRUE(manual.IsSet());
  // Two Sets came before this, yet one Reset clears the event: signals are a state, not a count.
  manual.Reset();
  EXPECT_EQ(manual.Wait(0), kWaitTimeout);

  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(manual.Wait(30), kWaitTimeout);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);
}

TEST(Event, WaitWakesWhenSetFromAnotherThread) {
  Event ev;
  std::thread t([&] {
    std::this_thread::sleep_for(20ms);
    ev.Set();
  });
  // The limit turns a lost wake-up into a failed check instead of a hang.
  EXPECT_EQ(ev.Wait(5000), kWaitObject0);
  t.join();
}

TEST(WaitForAny, ReturnsLowestSignalledIndexAndTakesOnlyThatSignal) {
  Event resume;            // auto-reset
  Event cancel;            // auto-reset
  Event stop(true, false); // manual-reset
  Event* events[] = {&resume, &cancel, &stop};

  EXPECT_EQ(WaitForAny(events, 3, 0), kWaitTimeout);
  stop.Set();
  EXPECT_EQ(WaitForAny(events, 3, 0), kWaitObject0 + 2);
  EXPECT_TRUE(stop.IsSet()) << "a manual-reset event stays set";
  stop.Reset();

  // The cancel event is set first but index 0 is returned next: position in the array decides, not
  // the order of the Sets.
  cancel.Set();
  resume.Set();
  EXPECT_EQ(WaitForAny(events, 3, 0), kWaitObject0 + 0);
  EXPECT_FALSE(resume.IsSet());
  EXPECT_TRUE(cancel.IsSet()) << "only the returned event is taken";
  EXPECT_EQ(WaitForAny(events, 3, 0), kWaitObject0 + 1);
  EXPECT_FALSE(cancel.IsSet());

  // An empty list or a null entry is an error, reported apart from a time-out.
  EXPECT_EQ(WaitForAny(events, 0, 0), kWaitFailed);
  Event* none[] = {nullptr};
  EXPECT_EQ(WaitForAny(none, 1, 0), kWaitFailed);
}

TEST(WaitForAny, WakesForASetFromAnotherThreadAndTimesOut) {
  Event a, b;
  Event* events[] = {&a, &b};
  std::thread t([&] {
    std::this_thread::sleep_for(20ms);
    b.Set();
  });
  EXPECT_EQ(WaitForAny(events, 2, kInfinite), kWaitObject0 + 1);
  t.join();

  auto start = std::chrono::steady_clock::now();
  // The first wait took the auto-reset signal of b, so nothing is set now and the full 30 ms must
  // pass.
  EXPECT_EQ(WaitForAny(events, 2, 30), kWaitTimeout);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);
}

TEST(WaitForAny, NoSetIsLostOrTakenTwice) {
  // A WaitForAny waiter alone first (a lost wake-up would stall it), then racing with
  // a plain waiter on the same auto-reset event: each signal goes to exactly one.
  Event work;
  Event quit(true, false);
  std::atomic<int> taken{0};
  std::thread any([&] {
    // With quit at index 0, it wins when both events are set, and the loop ends.
    Event* events[] = {&quit, &work};
    while (WaitForAny(events, 2, kInfinite) != kWaitObject0)
      if (!quit.IsSet()) ++taken;
  });
  constexpr int kSets = 200;
  // Waits until the signal is taken before the next Set. Two Sets in a row on a set event would
  // merge into one, and the count would fall short of kSets.
  auto setAndAwait = [&] {
    work.Set();
    return Eventually([&] { return !work.IsSet(); });
  };
  for (int i = 0; i < kSets; ++i) ASSERT_TRUE(setAndAwait()) << i;
  // The event is cleared before the waiter adds to taken, so the count may lag for a moment.
  ASSERT_TRUE(Eventually([&] { return taken == kSets; }));
  std::thread single([&] {
    // This thread waits on work alone and cannot be woken by quit, so it looks at quit again after
    // each 20 ms at most.
    while (!quit.IsSet())
      if (work.Wait(20) == kWaitObject0 && !quit.IsSet()) ++taken;
  });
  for (int i = 0; i < kSets; ++i) ASSERT_TRUE(setAndAwait()) << i;
  ASSERT_TRUE(Eventually([&] { return taken == 2 * kSets; }));
  quit.Set();
  any.join();
  single.join();
  EXPECT_EQ(taken, 2 * kSets);
}

TEST(CriticalSection, IsRecursiveAndExcludesOtherThreads) {
  CriticalSection cs;
  cs.Lock();
  cs.Lock();
  bool otherGot = true;
  // The attempt needs another thread, since the owner itself may lock again.
  std::thread([&] { otherGot = cs.TryLock(); }).join();
  EXPECT_FALSE(otherGot);
  cs.Unlock();
  std::thread([&] { otherGot = cs.TryLock(); }).join();
  EXPECT_FALSE(otherGot) << "still held once";
  cs.Unlock();
  std::thread([&] {
    otherGot = cs.TryLock();
    // The lock belongs to the thread that took it, so that same thread must release it.
    if (otherGot) cs.Unlock();
  }).join();
  EXPECT_TRUE(otherGot);
}

TEST(Threads, CurrentThreadIdIsTheKernelThreadId) {
  unsigned long mine = CurrentThreadId();
  EXPECT_EQ(mine, CurrentThreadId());
  unsigned long other = 0;
  std::thread([&] { other = CurrentThreadId(); }).join();
  EXPECT_NE(other, 0u);
  EXPECT_NE(other, mine);
  // gtest runs each test on the main thread, whose id is the process id.
  EXPECT_EQ(mine, static_cast<unsigned long>(::getpid()));
}

TEST(Thread, WaitsWithATimeOutAndLetsARunawayThreadGo) {
  Thread idle;
  EXPECT_EQ(idle.Wait(0), kWaitObject0) << "nothing started";

  Event go;
  std::atomic<bool> ran{false};
  {
    Thread t;
    ASSERT_TRUE(t.Start([&] {
      go.Wait();
      ran = true;
    }));
    // The first thread is still held by go here, so the refusal does not depend on timing.
    EXPECT_FALSE(t.Start([] {})) << "one thread per object";
    EXPECT_TRUE(t.IsRunning());
    EXPECT_EQ(t.Wait(20), kWaitTimeout);
    go.Set();
    EXPECT_EQ(t.Wait(5000), kWaitObject0);
    EXPECT_TRUE(ran);
    EXPECT_FALSE(t.IsRunning());
    EXPECT_EQ(t.Wait(0), kWaitObject0);
  }

  // Given up after a time-out: the object goes, the thread finishes on its own.
  auto release = std::make_shared<Event>();
  auto finished = std::make_shared<Event>(true, false);
  {
    Thread runaway;
    // The closure holds its own shared pointers, because this thread outlives its Thread object
    // and must still find both events alive.
    ASSERT_TRUE(runaway.Start([release, finished] {
      release->Wait();
      finished->Set();
    }));
    EXPECT_EQ(runaway.Wait(10), kWaitTimeout);
  }
  // Set only after the Thread object is gone: a destructor that waited for its thread would hang
  // before reaching this line.
  release->Set();
  EXPECT_EQ(finished->Wait(5000), kWaitObject0);
}

TEST(TaskQueue, RunsTasksInOrderOnOneOtherThreadAndFinishesThemOnDestruction) {
  std::vector<int> order;
  std::vector<unsigned long> threads;
  Event first;
  {
    TaskQueue queue;
    ASSERT_TRUE(queue.Post([&] {
      first.Wait();  // the later tasks queue up behind this one
      order.push_back(0);
      threads.push_back(CurrentThreadId());
    }));
    for (int i = 1; i < 50; ++i)
      ASSERT_TRUE(queue.Post([&, i] {
        order.push_back(i);
        threads.push_back(CurrentThreadId());
      }));
    first.Set();
  }  // the destructor runs what is still queued
  // Plain vectors need no lock here, as the queue's thread has finished its tasks before the
  // destructor returns.
  ASSERT_EQ(order.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
  for (unsigned long id : threads) EXPECT_EQ(id, threads[0]);
  EXPECT_NE(threads[0], CurrentThreadId());
}
