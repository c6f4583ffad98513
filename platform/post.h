// Posting messages to windows: a handle that refuses posts once its window is gone,
// WM_APP / WM_USER codes with wParam and lParam, and the retry rule of the workers.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace plat {

inline constexpr std::uint32_t WM_USER = 0x0400;
inline constexpr std::uint32_t WM_APP = 0x8000;

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;

// What a window does with a posted message; runs on the window's (UI) thread.
using MessageHandler = std::function<void(std::uint32_t msg, WPARAM wParam, LPARAM lParam)>;

// Something that can deliver a message to the UI thread. The wx implementation queues
// an event; tests use a direct or failing one.
class MessageTarget {
 public:
  virtual ~MessageTarget() = default;
  // False when the message could not be queued (the window is gone or refuses).
  virtual bool Post(std::uint32_t msg, WPARAM wParam, LPARAM lParam) = 0;
};

// A window handle: shared, copyable, safe to use from any thread. Posting through a
// handle whose target has been detached (window destroyed) fails.
class WindowHandle {
 public:
  WindowHandle() = default;
  explicit WindowHandle(std::shared_ptr<MessageTarget> target);
  // False when the message was not queued; GetLastError() (platform/file.h) then says
  // why: the target's own code, or kErrorInvalidWindowHandle for a window that is gone.
  bool PostMessage(std::uint32_t msg, WPARAM wParam, LPARAM lParam) const;
  // Detaches the target: every later post fails (called when the window goes away).
  void Detach();
  bool IsWindow() const;

 private:
  struct Slot {
    std::mutex m;
    std::shared_ptr<MessageTarget> target;
  };
  std::shared_ptr<Slot> slot_;
};

// Process-wide attempt count of worker posts (held to 3..10; default 5).
void SetPostTryCount(int count);
int GetPostTryCount();

// Posts; on failure waits 10 ms and tries again, at most GetPostTryCount() attempts in
// all. onFailure (if set) is called once when every attempt failed. True on success.
bool PostMessageWithRetryRule(const WindowHandle& hwnd, std::uint32_t msg, WPARAM wParam, LPARAM lParam,
                              const std::function<void()>& onFailure = {});

}  // namespace plat
