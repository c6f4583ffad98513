// A stand-in window for tests of code that posts messages: records what reaches it,
// can refuse a number of posts first, and can hand each message straight to a handler.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/file.h"
#include "platform/post.h"

namespace kextest {

struct PostedMessage {
  std::uint32_t msg;
  plat::WPARAM wParam;
  plat::LPARAM lParam;
  bool operator==(const PostedMessage&) const = default;
};

class FakeWindow : public plat::MessageTarget {
 public:
  // Posts refused before the first one is accepted (-1: refuse every post).
  explicit FakeWindow(int refuseFirst = 0) : refuse_(refuseFirst) {}

  // Called for each accepted message on the posting thread (a window would run it on
  // its own thread later).
  plat::MessageHandler handler;
  // The system error a refused post leaves (0: the handle's default).
  std::uint32_t refuseError = 0;

  bool Post(std::uint32_t msg, plat::WPARAM wParam, plat::LPARAM lParam) override {
    plat::MessageHandler h;
    {
      std::lock_guard<std::mutex> lock(m_);
      ++attempts_;
      if (refuse_ != 0) {
        if (refuse_ > 0) --refuse_;
        if (refuseError) plat::SetLastError(refuseError);
        return false;
      }
      received_.push_back({msg, wParam, lParam});
      h = handler;
    }
    if (h) h(msg, wParam, lParam);
    return true;
  }

  int Attempts() const {
    std::lock_guard<std::mutex> lock(m_);
    return attempts_;
  }
  std::vector<PostedMessage> Received() const {
    std::lock_guard<std::mutex> lock(m_);
    return received_;
  }

 private:
  mutable std::mutex m_;
  int refuse_;
  int attempts_ = 0;
  std::vector<PostedMessage> received_;
};

// A handle to a fresh fake window; the window stays reachable through `window`.
inline plat::WindowHandle MakeFakeWindow(std::shared_ptr<FakeWindow>& window, int refuseFirst = 0) {
  window = std::make_shared<FakeWindow>(refuseFirst);
  return plat::WindowHandle(window);
}

}  // namespace kextest
