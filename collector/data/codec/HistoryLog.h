// The collector's diagnostic log CheckOut\LOGS\history.log: UTF-16LE, each entry a
// byte-order mark, a local time stamp, a TAB, the text and CR LF.
#pragma once

#include <cstdint>
#include <string>

void WriteHistoryLog(const std::wstring& text);
// "%s: %s: %s"
void LogEvent(const std::wstring& part1, const std::wstring& part2, const std::wstring& part3);
// "%s: %s: %s: error: %d"
void LogError(std::uint32_t errorCode, const std::wstring& part1, const std::wstring& part2,
              const std::wstring& part3);
// The bytes of one entry (for tests and for the writer).
std::string FormatHistoryEntry(const std::wstring& timeText, const std::wstring& text);
