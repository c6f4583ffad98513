/*
 * Gives inventory tests a readable log, enciphered data files and a temporary program location.
 * LogCapture replaces spdlog's default logger for its lifetime and collects what is logged through
 * it. WriteDataFile encodes and then enciphers; ReadDataFile undoes these steps in reverse order.
 */
#include "InventoryTestSupport.h"

#include <mutex>

#include <spdlog/sinks/base_sink.h>

#include "agent/inventory/AgentPaths.h"
#include "collector/data/codec/DataCodec.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace invtest {

// base_sink calls sink_it_ with mutex_ already held, so that method must not lock again. The
// readers lock for themselves and return copies, which lets other threads go on logging.
struct LogCapture::Sink : public spdlog::sinks::base_sink<std::mutex> {
  std::vector<std::string> Messages() {
    std::lock_guard<std::mutex> lock(mutex_);
    return messages;
  }
  std::vector<int> Levels() {
    std::lock_guard<std::mutex> lock(mutex_);
    return levels;
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    messages.clear();
    levels.clear();
  }

 protected:
  std::vector<std::string> messages;
  // Grows together with messages, so the same index in both is the same log entry.
  std::vector<int> levels;

  void sink_it_(const spdlog::details::log_msg& msg) override {
    messages.emplace_back(msg.payload.data(), msg.payload.size());
    levels.push_back(static_cast<int>(msg.level));
  }
  void flush_() override {}
};

LogCapture::LogCapture() : sink_(std::make_shared<Sink>()) {
  previous_ = spdlog::default_logger();
  // get_level asks the default logger, so it has to be read before the swap.
  previousLevel_ = spdlog::get_level();
  auto logger = std::make_shared<spdlog::logger>("capture", sink_);
  logger->set_level(spdlog::level::trace);
  spdlog::set_default_logger(logger);
}

LogCapture::~LogCapture() {
  spdlog::set_default_logger(previous_);
  spdlog::set_level(previousLevel_);
}

std::vector<std::string> LogCapture::Messages() const { return sink_->Messages(); }

std::vector<int> LogCapture::Levels() const { return sink_->Levels(); }

bool LogCapture::Contains(const std::wstring& message) const { return Count(message) > 0; }

// Compares the whole message, not a part of it; the payload carries no time or level.
int LogCapture::Count(const std::wstring& message) const {
  const std::string utf8 = plat::ToUtf8(message);
  int n = 0;
  for (const auto& m : Messages())
    if (m == utf8) ++n;
  return n;
}

void LogCapture::Clear() { sink_->Clear(); }

std::wstring Win(const std::filesystem::path& native) { return plat::ToWindowsPath(native.string()); }

void WriteDataFile(const std::filesystem::path& file, const std::wstring& text) {
  ByteArray bytes;
  AppendCp949(bytes, text);
  EncipherBytes(bytes);
  kextest::WriteFileBytes(file, bytes);
}

std::wstring ReadDataFile(const std::filesystem::path& file) {
  ByteArray bytes = kextest::ReadFileBytes(file);
  DecipherBytes(bytes);
  return plat::FromCp949(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

ProgramFolder::ProgramFolder() {
  // The override must be in place before InitProgramPaths runs, so that the paths are set up with
  // it.
  plat::SetModuleFileNameOverride(Win(dir_.path() / "Kex2025A"));
  InitProgramPaths();
}

ProgramFolder::~ProgramFolder() { plat::SetModuleFileNameOverride(L""); }

}  // namespace invtest
