// The history log for writers that log often (see HistoryLog.h for the entries).
#pragma once

#include <string>

// Appends entries already formatted (FormatHistoryEntry) in one write, without waiting
// for the disk: for a writer that logs often from a thread of its own.
void AppendHistoryLogBytes(const std::string& bytes);
// Text from outside (a peer's file name, a header field) made safe for one log line:
// a backslash doubles, control characters become \xNN, and characters that break or
// disguise a line (line and paragraph separators, bidirectional controls, the byte
// order mark, non-characters, surrogates) become \uNNNN.
std::wstring EscapeForLog(const std::wstring& text);
