/*
 * Posts messages to a fake window and checks the retry rule, the limits on the try count and the
 * life of a window handle. PostMessageWithRetryRule tries up to the process-wide count, pauses
 * after each refusal and calls the failure function once when it gives up. Copies of a
 * WindowHandle share one target, so Detach through one of them cuts off the others, and it blocks
 * until a running post has left the window.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/post.h"
#include "platform/sync.h"
#include "platform/testsupport/fakepost.h"

using namespace plat;
using kextest::FakeWindow;
using kextest::PostedMessage;
using namespace std::chrono_literals;

namespace {
class PostRetry : public ::testing::Test {
 protected:
  // The count is shared by the whole process, so its starting value is put back for the next test.
  void TearDown() override { SetPostTryCount(5); }
};
}  // namespace

// Runs before any test of this file changes the count (each test also runs in its own
// process under ctest).
TEST(PostTryCount, IsFiveBeforeTheSettingsAreLoaded) { EXPECT_EQ(GetPostTryCount(), 5); }

TEST_F(PostRetry, TryCountIsHeldToThreeToTen) {
  const struct { int set, expect; } cases[] = {{-5, 3}, {0, 3}, {2, 3}, {3, 3}, {7, 7}, {10, 10}, {11, 10}, {1000, 10}};
  for (auto c : cases) {
    SetPostTryCount(c.set);
    EXPECT_EQ(GetPostTryCount(), c.expect) << "set " << c.set;
  }
}

// A refuseFirst of -1 makes the window refuse each post. The counts 1 and 50 show the limits at
// work: they end in 3 and 10 attempts.
TEST_F(PostRetry, TriesExactlyTheCountWithAPauseAfterEachFailure) {
  const struct {
    int tryCount, refuseFirst;
    bool ok;
    int attempts;
  } cases[] = {
      {5, -1, false, 5}, {3, -1, false, 3}, {10, -1, false, 10}, {1, -1, false, 3}, {50, -1, false, 10},
      {5, 0, true, 1},   {5, 2, true, 3},   {5, 4, true, 5},     {5, 5, false, 5},
  };
  for (auto c : cases) {
    SCOPED_TRACE(::testing::Message() << "count " << c.tryCount << ", refused " << c.refuseFirst);
    SetPostTryCount(c.tryCount);
    std::shared_ptr<FakeWindow> win;
    WindowHandle h = kextest::MakeFakeWindow(win, c.refuseFirst);
    int failures = 0;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(PostMessageWithRetryRule(h, WM_APP + 7, 11, -12, [&] { ++failures; }), c.ok);
    auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(win->Attempts(), c.attempts);
    EXPECT_EQ(failures, c.ok ? 0 : 1);
    // A success needs no pause after it: {5, 4} has four pauses, at least 40 ms, while five
    // refusals have five, at least 50 ms. Only the lower bound is checked, as a sleep may last
    // longer.
    int pauses = c.ok ? c.attempts - 1 : c.attempts;
    EXPECT_GE(elapsed, pauses * 10ms);
    if (c.ok) {
      EXPECT_EQ(win->Received(), (std::vector<PostedMessage>{{WM_APP + 7, 11, -12}}));
    } else {
      EXPECT_TRUE(win->Received().empty());
    }
  }
}

TEST(WindowHandle, PostsFailOnceDetachedThroughEveryCopy) {
  std::shared_ptr<FakeWindow> win;
  WindowHandle h = kextest::MakeFakeWindow(win);
  WindowHandle copy = h;
  EXPECT_TRUE(copy.IsWindow());
  EXPECT_TRUE(copy.PostMessage(WM_USER + 2, 1, 2));
  h.Detach();
  EXPECT_FALSE(copy.IsWindow());
  EXPECT_FALSE(copy.PostMessage(WM_USER + 2, 3, 4));
  EXPECT_EQ(win->Attempts(), 1) << "a detached handle never reaches its old target";

  int failures = 0;
  EXPECT_FALSE(PostMessageWithRetryRule(copy, WM_USER + 2, 0, 0, [&] { ++failures; }));
  EXPECT_EQ(failures, 1);

  WindowHandle empty;
  EXPECT_FALSE(empty.IsWindow());
  EXPECT_FALSE(empty.PostMessage(WM_APP, 0, 0));
  // Detaching a handle that never had a window must be harmless.
  empty.Detach();
}

TEST(WindowHandle, DetachWaitsForAPostInProgress) {
  // Once Detach() returns, the window may be freed: no post may still be inside it.
  std::shared_ptr<FakeWindow> win;
  WindowHandle h = kextest::MakeFakeWindow(win);
  Event entered, release;
  // The handler runs inside the post, so holding it here keeps the poster thread in the window
  // while the other thread calls Detach.
  win->handler = [&](std::uint32_t, WPARAM, LPARAM) {
    entered.Set();
    release.Wait(5000);
  };
  std::thread poster([&] { EXPECT_TRUE(h.PostMessage(WM_APP + 1, 0, 0)); });
  ASSERT_EQ(entered.Wait(5000), kWaitObject0);
  std::atomic<bool> detached{false};
  std::thread closer([&] {
    h.Detach();
    detached = true;
  });
  // Gives closer time to reach Detach; if Detach did not wait, the flag would normally be set by
  // now.
  std::this_thread::sleep_for(30ms);
  EXPECT_FALSE(detached);
  release.Set();
  poster.join();
  closer.join();
  EXPECT_TRUE(detached);
  EXPECT_FALSE(h.PostMessage(WM_APP + 1, 0, 0));
}

TEST(WindowHandle, KeepsTheOrderOfOneThreadsPosts) {
  std::shared_ptr<FakeWindow> win;
  WindowHandle h = kextest::MakeFakeWindow(win);
  std::thread worker([h] {
    for (int i = 0; i < 100; ++i) PostMessageWithRetryRule(h, WM_APP + 1, static_cast<WPARAM>(i), -i);
  });
  worker.join();
  auto got = win->Received();
  ASSERT_EQ(got.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(got[i], (PostedMessage{WM_APP + 1, static_cast<WPARAM>(i), -i}));
}
