/*
 * Sends the agent's log lines to a rotating file through spdlog's default logger. InitLogging
 * installs that logger and its level, and the other functions look it up anew at each call, so
 * they need no state of their own. Library exceptions are caught here, so that logging trouble
 * does not reach the caller.
 */
#include "agent/inventory/AgentLog.h"

#include <chrono>
#include <cstdio>
#include <exception>

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/spdlog.h>

#include "platform/paths.h"

namespace {
// Longest line in UTF-16 units; a longer one is cut and marked with "...".
constexpr std::size_t kMaxLogUnits = 255;

// The comparison is exact and case-sensitive, so "WARN" gives info, not warn.
spdlog::level::level_enum LevelFromWord(const std::wstring& word) {
  if (word == L"trace") return spdlog::level::trace;
  if (word == L"debug") return spdlog::level::debug;
  if (word == L"info") return spdlog::level::info;
  if (word == L"warn") return spdlog::level::warn;
  if (word == L"error") return spdlog::level::err;
  if (word == L"critical") return spdlog::level::critical;
  // "off" and every unknown word log at info; only monitoringLog 0 switches it off.
  return spdlog::level::info;
}
}  // namespace

bool InitLogging(const std::string& loggerName, const std::string& logFilePath, const std::wstring& levelWord,
                 int flushIntervalSeconds, int maxFileSize, int fileCount, int monitoringLog) {
  try {
    spdlog::flush_every(std::chrono::seconds(flushIntervalSeconds));
    const std::string native = plat::ResolveNativePath(plat::FromCp949(logFilePath));
    // The last argument, false, means that opening does not rotate, so a restart goes on in the
    // existing file.
    auto logger = spdlog::rotating_logger_mt(loggerName, native, static_cast<std::size_t>(maxFileSize),
                                             static_cast<std::size_t>(fileCount), false);
    spdlog::set_default_logger(logger);
    spdlog::set_level(LevelFromWord(levelWord));
    // This has to follow the level set from the word, which would otherwise switch the log on
    // again.
    if (monitoringLog == 0) spdlog::set_level(spdlog::level::off);
    return true;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return false;
  }
}

bool IsLogLevelEnabled(int level) {
  // The check comes before the cast because spdlog numbers "off" as 6, which is not a level to
  // write at.
  if (level < 0 || level > 5) return false;
  try {
    auto* logger = spdlog::default_logger_raw();
    return logger && logger->should_log(static_cast<spdlog::level::level_enum>(level));
  } catch (...) {
    return false;
  }
}

void WriteLogText(int level, const std::wstring& text) {
  if (level < 0 || level > 5) return;
  try {
    std::string line;
    // The length is measured before the change to UTF-8, so the cut does not depend on how many
    // bytes a character takes. A text of 300 units keeps 255 and gets three dots.
    if (plat::Utf16Length(text) > kMaxLogUnits) {
      line = plat::ToUtf8(plat::TruncateUtf16(text, kMaxLogUnits));
      line += "...";
    } else {
      line = plat::ToUtf8(text);
    }
    auto* logger = spdlog::default_logger_raw();
    if (logger) logger->log(static_cast<spdlog::level::level_enum>(level), "{}", line);
  } catch (...) {
    // The log never fails its caller.
  }
}
