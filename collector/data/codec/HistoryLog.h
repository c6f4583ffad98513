// The collector's diagnostic log CheckOut\LOGS\history.log: UTF-16LE, each entry a
// byte-order mark, a local time stamp, a TAB, the text and CR LF.
#pragma once

#include <cstdint>
#include <string>

void WriteHistoryLog(const std::wstring& text);
// Appends entries already formatted (FormatHistoryEntry) in one write, without waiting
// for the disk: for a writer that logs often from a thread of its own.
void AppendHistoryLogBytes(const std::string& bytes);
// Text from outside (a peer's file name, a header field) made safe for one log line:
// a backslash doubles, control characters become \xNN, and characters that break or
// disguise a line (line and paragraph separators, bidirectional controls, the byte
// order mark, non-characters, surrogates) become \uNNNN.
std::wstring EscapeForLog(const std::wstring& text);
// "%s: %s: %s"
void LogEvent(const std::wstring& part1, const std::wstring& part2, const std::wstring& part3);
// "%s: %s: %s: error: %d"
void LogError(std::uint32_t errorCode, const std::wstring& part1, const std::wstring& part2,
              const std::wstring& part3);
// The bytes of one entry (for tests and for the writer).
std::string FormatHistoryEntry(const std::wstring& timeText, const std::wstring& text);
