#include "platform/post.h"

#include <algorithm>
#include <atomic>

#include "platform/file.h"
#include "platform/sync.h"

namespace plat {
namespace {
// Written once at start-up, read by every worker at each post.
std::atomic<int> g_postTryCount{5};
constexpr std::uint32_t kRetryPauseMs = 10;
}  // namespace

WindowHandle::WindowHandle(std::shared_ptr<MessageTarget> target) : slot_(std::make_shared<Slot>()) {
  slot_->target = std::move(target);
}

bool WindowHandle::PostMessage(std::uint32_t msg, WPARAM wParam, LPARAM lParam) const {
  if (!slot_) {
    SetLastError(kErrorInvalidWindowHandle);
    return false;
  }
  // The lock is held while posting so that Detach() waits for a post in progress:
  // once Detach() returns, nothing touches the target any more.
  std::lock_guard<std::mutex> lock(slot_->m);
  if (!slot_->target) {
    SetLastError(kErrorInvalidWindowHandle);
    return false;
  }
  // A target that refuses may say why through the last error; one that does not
  // counts as a window that no longer takes messages.
  SetLastError(kErrorSuccess);
  if (slot_->target->Post(msg, wParam, lParam)) return true;
  if (GetLastError() == kErrorSuccess) SetLastError(kErrorInvalidWindowHandle);
  return false;
}

void WindowHandle::Detach() {
  if (!slot_) return;
  std::shared_ptr<MessageTarget> gone;
  {
    std::lock_guard<std::mutex> lock(slot_->m);
    gone.swap(slot_->target);
  }
}

bool WindowHandle::IsWindow() const {
  if (!slot_) return false;
  std::lock_guard<std::mutex> lock(slot_->m);
  return slot_->target != nullptr;
}

void SetPostTryCount(int count) { g_postTryCount.store(count, std::memory_order_relaxed); }

int GetPostTryCount() { return std::clamp(g_postTryCount.load(std::memory_order_relaxed), 3, 10); }

bool PostMessageWithRetryRule(const WindowHandle& hwnd, std::uint32_t msg, WPARAM wParam, LPARAM lParam,
                              const std::function<void()>& onFailure) {
  const int tries = GetPostTryCount();
  for (int i = 0; i < tries; ++i) {
    if (hwnd.PostMessage(msg, wParam, lParam)) return true;
    // A pause follows every failed try, the last one included.
    SleepMs(kRetryPauseMs);
  }
  if (onFailure) onFailure();
  return false;
}

}  // namespace plat
