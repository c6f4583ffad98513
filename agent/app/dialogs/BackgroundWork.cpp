/*
 * Counts jobs under one mutex from before their thread is made until they return, so a wait for
 * zero also covers a job that has not begun.
 */
#include "agent/app/dialogs/BackgroundWork.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace background {
namespace {
std::mutex g_lock;
std::condition_variable g_done;
int g_running = 0;
}  // namespace

bool Start(std::function<void()> job) {
  {
    std::lock_guard<std::mutex> lock(g_lock);
    ++g_running;
  }
  try {
    std::thread([job = std::move(job)] {
      job();
      std::lock_guard<std::mutex> lock(g_lock);
      --g_running;
      g_done.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    std::lock_guard<std::mutex> lock(g_lock);
    // No thread exists to lower the count here; left raised, it would make each later WaitAll run
    // into its time-out.
    --g_running;
    return false;
  }
  return true;
}

bool WaitAll(std::uint32_t timeoutMs) {
  std::unique_lock<std::mutex> lock(g_lock);
  return g_done.wait_for(lock, std::chrono::milliseconds(timeoutMs), [] { return g_running == 0; });
}

int Running() {
  std::lock_guard<std::mutex> lock(g_lock);
  return g_running;
}

}  // namespace background
