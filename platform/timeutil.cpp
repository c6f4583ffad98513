/*
 * Reads the time from a replaceable, mutex-guarded clock or the system, and formats times as local
 * text.
 */
#include "platform/timeutil.h"

#include <ctime>
#include <mutex>

#include "platform/text.h"

namespace plat {
namespace {
std::mutex g_clockMutex;
std::function<TimeT()> g_clock;
}  // namespace

TimeT Now() {
  {
    std::lock_guard<std::mutex> lock(g_clockMutex);
    // Runs under the lock, so the clock must not call Now or SetClockForTests.
    if (g_clock) return g_clock();
  }
  return static_cast<TimeT>(std::time(nullptr));
}

void SetClockForTests(std::function<TimeT()> clock) {
  std::lock_guard<std::mutex> lock(g_clockMutex);
  g_clock = std::move(clock);
}

std::wstring FormatLocalTime(const std::wstring& format, TimeT t) {
  std::time_t tt = static_cast<std::time_t>(t);
  std::tm tm {};
  localtime_r(&tt, &tm);
  char buf[256];
  std::string fmt = ToUtf8(format);
  // Gives 0 when the text plus its NUL exceeds 256 bytes, leaving nothing to convert.
  std::size_t n = std::strftime(buf, sizeof buf, fmt.c_str(), &tm);
  return FromUtf8(std::string(buf, n));
}

}  // namespace plat
