// The agent's diagnostic log: a rotating UTF-8 file log (kestralux.log) through spdlog,
// written with printf-style wide formats.
#pragma once

#include <string>

#include "platform/text.h"

// Log levels as spdlog numbers them.
enum AgentLogLevel : int {
  kLogTrace = 0,
  kLogDebug = 1,
  kLogInfo = 2,
  kLogWarn = 3,
  kLogError = 4,
  kLogCritical = 5,
};

// Sets up the rotating file logger `loggerName` on logFilePath (code page 949 text
// of a Windows-form or native path) and makes it the default logger. levelWord picks
// the level ("trace" .. "critical", anything else info); monitoringLog 0 switches the
// log off. False after a library error, whose text goes to stderr.
bool InitLogging(const std::string& loggerName, const std::string& logFilePath, const std::wstring& levelWord,
                 int flushIntervalSeconds, int maxFileSize, int fileCount, int monitoringLog);

// True when a line of this level would be written by the default logger.
bool IsLogLevelEnabled(int level);

// Writes one already formatted line: cut to 255 UTF-16 units plus "..." when longer.
// Levels other than 0..5 write nothing. Never throws.
void WriteLogText(int level, const std::wstring& text);

// The agent's only way of writing a log line: a printf-style wide format (Windows
// meaning of %s) and its arguments. The formatted text is handed to the library as an
// argument, never as a format, so braces and percent signs in it stay literal.
template <class... A>
void WriteLog(int level, std::wstring_view format, const A&... args) {
  if (!IsLogLevelEnabled(level)) return;
  WriteLogText(level, plat::Format(format, args...));
}
