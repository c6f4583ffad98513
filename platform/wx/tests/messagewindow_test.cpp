// Posting to real wx windows: a worker's messages reach the dialog on the UI thread in
// order with their parameters intact, and posts fail once the window is gone.
#include "platform/wx/wxpch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

#include "platform/sync.h"
#include "platform/wx/messagewindow.h"
#include "platform/wx/testing/guitest.h"

using namespace plat;
using namespace std::chrono_literals;

namespace {

constexpr std::uint32_t WM_STEP = WM_APP + 1;
constexpr std::uint32_t WM_DONE = WM_APP + 12;
constexpr std::uint32_t WM_UNHANDLED = WM_USER + 0x190;

struct Got {
  std::uint32_t msg;
  WPARAM w;
  LPARAM l;
  bool onUiThread;
};

// A dialog that keeps what it was posted, as the program's dialogs bind their codes.
class RecordingDialog : public wxDialog {
 public:
  RecordingDialog() : wxDialog(nullptr, wxID_ANY, L"게시 시험") {
    auto record = [this](std::uint32_t msg, WPARAM w, LPARAM l) { got.push_back({msg, w, l, wxThread::IsMain()}); };
    messages.Bind(WM_STEP, record);
    messages.Bind(WM_DONE, [this, record](std::uint32_t msg, WPARAM w, LPARAM l) {
      record(msg, w, l);
      done = true;
      if (IsModal()) EndModal(wxID_OK);
    });
  }
  std::vector<Got> got;
  bool done = false;
  MessageWindow messages{this};
};

constexpr int kSteps = 300;

// The worker: numbered steps with negative lParams, extreme values, then done.
void PostSteps(WindowHandle h, std::atomic<int>* failed) {
  for (int i = 0; i < kSteps; ++i)
    if (!PostMessageWithRetryRule(h, WM_STEP, static_cast<WPARAM>(i), -static_cast<LPARAM>(i) * 1000)) ++*failed;
  if (!PostMessageWithRetryRule(h, WM_UNHANDLED, 1, 1)) ++*failed;
  if (!PostMessageWithRetryRule(h, WM_DONE, std::numeric_limits<WPARAM>::max(), std::numeric_limits<LPARAM>::min()))
    ++*failed;
}

void ExpectAllSteps(const std::vector<Got>& got) {
  ASSERT_EQ(got.size(), static_cast<std::size_t>(kSteps + 1));
  for (int i = 0; i < kSteps; ++i) {
    EXPECT_EQ(got[i].msg, WM_STEP);
    EXPECT_EQ(got[i].w, static_cast<WPARAM>(i));
    EXPECT_EQ(got[i].l, -static_cast<LPARAM>(i) * 1000);
    EXPECT_TRUE(got[i].onUiThread);
  }
  EXPECT_EQ(got.back().msg, WM_DONE);
  EXPECT_EQ(got.back().w, std::numeric_limits<WPARAM>::max());
  EXPECT_EQ(got.back().l, std::numeric_limits<LPARAM>::min());
  EXPECT_TRUE(got.back().onUiThread);
}

}  // namespace

TEST(MessageWindow, ShownDialogGetsAWorkersPostsInOrderOnTheUiThread) {
  auto* dlg = new RecordingDialog;
  dlg->Show();
  std::atomic<int> failed{0};
  std::thread worker(PostSteps, dlg->messages.Handle(), &failed);
  bool finished = kextest::RunEventLoopUntil([&] { return dlg->done; }, 10000);
  worker.join();
  EXPECT_TRUE(finished);
  EXPECT_EQ(failed, 0);
  ExpectAllSteps(dlg->got);
  dlg->Destroy();
}

TEST(MessageWindow, ModalDialogHandlesPostsAndEndsOnTheLastOne) {
  RecordingDialog dlg;
  WindowHandle firstRun;
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    dlg.got.clear();
    dlg.done = false;
    std::atomic<int> failed{0};
    std::thread worker;
    // The worker starts once the modal loop runs, as a dialog starts it when it opens;
    // a timer ends the dialog should the last message never come.
    dlg.CallAfter([&] {
      if (run == 0) firstRun = dlg.messages.Handle();
      worker = std::thread(PostSteps, dlg.messages.Handle(), &failed);
    });
    wxTimer guard;
    guard.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { dlg.EndModal(wxID_CANCEL); });
    guard.StartOnce(10000);
    int rc = dlg.ShowModal();
    guard.Stop();
    if (worker.joinable()) worker.join();
    EXPECT_EQ(rc, wxID_OK);
    EXPECT_EQ(failed, 0);
    ExpectAllSteps(dlg.got);
    // The modal run is over: its window is gone, as after DoModal.
    EXPECT_FALSE(dlg.messages.Handle().PostMessage(WM_STEP, 0, 0));
    EXPECT_FALSE(firstRun.IsWindow());
  }
}

TEST(MessageWindow, PostsFailOnceTheWindowIsDestroyedAndQueuedOnesAreDropped) {
  SetPostTryCount(4);
  WindowHandle handle;
  int handled = 0;
  {
    auto* frame = new wxFrame(nullptr, wxID_ANY, L"창");
    auto* panel = new wxPanel(frame);
    auto messages = std::make_unique<MessageWindow>(panel);
    messages->Bind(WM_STEP, [&](std::uint32_t, WPARAM, LPARAM) { ++handled; });
    handle = messages->Handle();
    frame->Show();
    // Queued but not yet handled when the window goes: never handled.
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(handle.PostMessage(WM_STEP, 0, 0));
    frame->Destroy();
    ASSERT_TRUE(kextest::RunEventLoopUntil([&] { return !handle.IsWindow(); }, 5000));
    messages.reset();  // outlived its window: must not touch it
  }
  kextest::RunEventLoopFor(50);
  EXPECT_EQ(handled, 0);

  // From a worker, as the inspection keeps posting after its dialog closed.
  std::atomic<int> failures{0};
  bool posted = true;
  auto start = std::chrono::steady_clock::now();
  std::thread([&] {
    posted = PostMessageWithRetryRule(handle, WM_STEP, 1, 2, [&] { ++failures; });
  }).join();
  EXPECT_FALSE(posted);
  EXPECT_EQ(failures, 1);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 4 * 10ms) << "four tries, a pause after each";
  SetPostTryCount(5);
}

TEST(MessageWindow, StackDialogDetachesWhenItEndsOrGoesAway) {
  WindowHandle handle;
  {
    RecordingDialog dlg;
    handle = dlg.messages.Handle();
    EXPECT_TRUE(handle.PostMessage(WM_STEP, 7, 8));
    ASSERT_TRUE(kextest::RunEventLoopUntil([&] { return dlg.got.size() == 1; }, 5000));
    // A dialog that has ended but whose object lives on takes no more messages.
    EXPECT_TRUE(handle.PostMessage(WM_STEP, 9, 9));
    dlg.messages.Detach();
    EXPECT_FALSE(handle.PostMessage(WM_STEP, 10, 10));
    kextest::RunEventLoopFor(50);
    EXPECT_EQ(dlg.got.size(), 1u) << "a message queued before Detach is dropped";
  }
  EXPECT_FALSE(handle.IsWindow());

  {
    RecordingDialog dlg;
    handle = dlg.messages.Handle();
  }
  EXPECT_FALSE(handle.PostMessage(WM_STEP, 0, 0));
}
