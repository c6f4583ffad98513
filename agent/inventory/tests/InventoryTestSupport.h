// Shared fixtures of the inventory engine tests: a captured log, scrambled key files
// and result files written from plain text, and a program folder in a temporary tree.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <spdlog/spdlog.h>

#include "platform/testsupport/testsupport.h"

namespace invtest {

// Installs a default logger that keeps every line in memory (level trace) and puts
// the previous default logger back when it goes away.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  // The messages written so far (UTF-8), without time stamp and level.
  std::vector<std::string> Messages() const;
  // Levels of those messages.
  std::vector<int> Levels() const;
  bool Contains(const std::wstring& message) const;
  int Count(const std::wstring& message) const;
  void Clear();

 private:
  struct Sink;
  std::shared_ptr<Sink> sink_;
  std::shared_ptr<spdlog::logger> previous_;
  spdlog::level::level_enum previousLevel_;
};

// Windows-form path of a native one.
std::wstring Win(const std::filesystem::path& native);

// Writes text as a data file: code page 949, scrambled with the data-file key.
void WriteDataFile(const std::filesystem::path& file, const std::wstring& text);
// Reads a data file back into its plain text.
std::wstring ReadDataFile(const std::filesystem::path& file);

// A program folder in a temporary tree: the running program seems to be
// <temp>/Kex2025A, and the agent's paths are computed from it.
class ProgramFolder {
 public:
  ProgramFolder();
  ~ProgramFolder();
  const std::filesystem::path& path() const { return dir_.path(); }
  std::filesystem::path operator/(const std::string& name) const { return dir_.path() / name; }

 private:
  kextest::TempDir dir_;
};

}  // namespace invtest
