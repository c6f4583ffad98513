// Helpers for GUI tests: running the wx event loop from a test body.
#pragma once

#include <functional>

namespace kextest {

// Dispatches wx events (posted events, CallAfter calls, timers, idle) until done()
// holds or timeoutMs pass; true when done() held. Works with no loop running (as in
// a test body) and inside a running one.
bool RunEventLoopUntil(const std::function<bool()>& done, int timeoutMs);

// Dispatches events for about ms milliseconds.
void RunEventLoopFor(int ms);

}  // namespace kextest
