// Short detached jobs of the agent that no window waits for (the external-address
// query): they run on their own thread and hold what they use themselves; the process
// waits for them, a bounded time, before it takes down what they log into.
#pragma once

#include <cstdint>
#include <functional>

namespace background {

// Runs job on a new detached thread. False when no thread could be made.
bool Start(std::function<void()> job);
// Waits until every started job has ended or timeoutMs have passed; true when none
// is running any more.
bool WaitAll(std::uint32_t timeoutMs);
// Number of jobs still running.
int Running();

}  // namespace background
