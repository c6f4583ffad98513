#include "platform/wx/testing/guitest.h"

#include <chrono>
#include <memory>

#include "platform/wx/wxpch.h"
#include <wx/evtloop.h>

namespace kextest {

bool RunEventLoopUntil(const std::function<bool()>& done, int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  // Pending events are only handled while some loop is active: make one when the
  // test body runs outside any.
  std::unique_ptr<wxGUIEventLoop> own;
  std::unique_ptr<wxEventLoopActivator> activate;
  wxEventLoopBase* loop = wxEventLoopBase::GetActive();
  if (!loop) {
    own = std::make_unique<wxGUIEventLoop>();
    activate = std::make_unique<wxEventLoopActivator>(own.get());
    loop = own.get();
  }
  for (;;) {
    if (done()) return true;
    if (Clock::now() >= deadline) return done();
    if (wxTheApp) wxTheApp->ProcessPendingEvents();
    // One native event, or a short wait for one; then the idle work (which also
    // handles events queued from other threads).
    loop->DispatchTimeout(5);
    loop->ProcessIdle();
  }
}

void RunEventLoopFor(int ms) {
  RunEventLoopUntil([] { return false; }, ms);
}

}  // namespace kextest
