// Helpers of the tests of the agent's progress dialogs: a stand-in for the main dialog,
// a window target that drops one posted message, and a way for a worker to run code on
// the UI thread.
#pragma once

#include <wx/frame.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "platform/post.h"
#include "platform/sync.h"
#include "platform/wx/messagewindow.h"
#include "platform/wx/testing/guitest.h"

namespace dlgtest {

// The main dialog as far as a run sees it: a window that takes posted messages and
// counts the run's finish message (finishedMessage) with its parameters.
class MainStandIn {
 public:
  explicit MainStandIn(std::uint32_t finishedMessage)
      : frame_(new wxFrame(nullptr, wxID_ANY, wxString(L"main"))), messages_(frame_) {
    messages_.Bind(finishedMessage, [this](auto, plat::WPARAM w, plat::LPARAM l) {
      ++finished;
      wParam = static_cast<int>(w);
      lParam = static_cast<int>(l);
    });
  }
  ~MainStandIn() {
    messages_.Detach();
    frame_->Destroy();
  }
  MainStandIn(const MainStandIn&) = delete;
  MainStandIn& operator=(const MainStandIn&) = delete;

  wxFrame* frame() const { return frame_; }
  plat::WindowHandle Handle() const { return messages_.Handle(); }
  plat::MessageWindow& Messages() { return messages_; }
  bool WaitFinished() {
    return kextest::RunEventLoopUntil([this] { return finished > 0; }, 10000);
  }
  void Reset() { finished = 0, wParam = lParam = -1; }

  int finished = 0, wParam = -1, lParam = -1;

 private:
  wxFrame* frame_;
  plat::MessageWindow messages_;
};

// Forwards posts to a window but drops one message code, as a lost post would.
class DroppingTarget : public plat::MessageTarget {
 public:
  DroppingTarget(plat::WindowHandle to, std::uint32_t dropped) : to_(std::move(to)), dropped_(dropped) {}
  bool Post(std::uint32_t msg, plat::WPARAM w, plat::LPARAM l) override {
    if (msg == dropped_) return false;
    return to_.PostMessage(msg, w, l);
  }

 private:
  plat::WindowHandle to_;
  std::uint32_t dropped_;
};

// Runs fn on the UI thread, after the messages already posted to the window, and waits
// for it (from the worker).
inline void OnUiThreadAndWait(wxWindow* window, std::function<void()> fn) {
  auto done = std::make_shared<plat::Event>(true, false);
  window->CallAfter([fn, done] {
    fn();
    done->Set();
  });
  done->Wait(10000);
}

}  // namespace dlgtest
