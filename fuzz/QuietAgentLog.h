// The agent's log for fuzz targets: every line is formatted as in a run (so that the
// formatting is fuzzed too) and then dropped. Called at the start of each input.
#pragma once

#include <spdlog/sinks/null_sink.h>
#include <spdlog/spdlog.h>

#include <memory>

inline void QuietAgentLog() {
  static const bool once = [] {
    auto logger = std::make_shared<spdlog::logger>("fuzz", std::make_shared<spdlog::sinks::null_sink_mt>());
    logger->set_level(spdlog::level::trace);
    spdlog::set_default_logger(logger);
    return true;
  }();
  (void)once;
}
