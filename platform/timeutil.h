// Time with an injectable clock.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace plat {

// Seconds since 1970-01-01 UTC.
using TimeT = std::int64_t;

// Current time from the clock in force (the system clock unless a test set one).
TimeT Now();
// Replaces the clock; an empty function restores the system clock.
void SetClockForTests(std::function<TimeT()> clock);
// strftime in local time, wide result.
std::wstring FormatLocalTime(const std::wstring& format, TimeT t);

}  // namespace plat
