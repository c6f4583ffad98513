// The file search's walk on a tree of 100,000 files in about 10,000 folders (the
// shape of the inspection benchmark's tree; 2,000 ".exe" files), beside `find` on the
// same warm tree:
//   FindExe / SearchExe   find <tree> -iname '*.exe'   against the pattern *.exe
//   FindAll / SearchAll   find <tree> -iname '*'       against a pattern matching
//                         every file (the dialog refuses a lone *; the engine takes it)
// A second thread takes the found files in batches every 10 ms, as the dialog does.
// Peak memory is the process's resident high-water mark during one run.
// KEX_BENCH_TREE=<folder> keeps the tree there between runs.
#include <benchmark/benchmark.h>

#include <spdlog/spdlog.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "agent/app/core/FileSearch.h"
#include "agent/inventory/InspectFs.h"
#include "platform/paths.h"

namespace fs = std::filesystem;

namespace {

constexpr int kTop = 10, kMiddle = 10, kLeaves = 99;
constexpr int kFiles = 100000, kPrograms = 2000;

const fs::path& Tree() {
  static fs::path root = [] {
    const char* keep = std::getenv("KEX_BENCH_TREE");
    fs::path p = keep ? fs::path(keep) : fs::temp_directory_path() / ("kex_file_search_" + std::to_string(::getpid()));
    if (fs::exists(p / ".complete")) return p;
    fs::remove_all(p);
    std::vector<fs::path> leaves;
    for (int a = 0; a < kTop; ++a)
      for (int b = 0; b < kMiddle; ++b)
        for (int c = 0; c < kLeaves; ++c)
          leaves.push_back(p / ("top" + std::to_string(a)) / ("mid" + std::to_string(b)) / ("leaf" + std::to_string(c)));
    for (const auto& leaf : leaves) fs::create_directories(leaf);
    for (int i = 0; i < kFiles; ++i) {
      const fs::path& folder = leaves[static_cast<std::size_t>(i) % leaves.size()];
      const bool program = i % (kFiles / kPrograms) == 0;
      std::ofstream((folder / ("file" + std::to_string(i) + (program ? ".EXE" : (i % 3 ? ".txt" : ".dll")))).string())
          << "x";
    }
    std::ofstream((p / ".complete").string()) << "1";
    if (!keep) std::atexit([] { fs::remove_all(Tree()); });
    return p;
  }();
  return root;
}

void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }
double PeakMemoryMiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

class Sink : public plat::MessageTarget {
 public:
  bool Post(std::uint32_t, plat::WPARAM, plat::LPARAM) override { return true; }
};

std::size_t RunSearch(const std::wstring& pattern) {
  auto sink = std::make_shared<Sink>();
  SearchFileJob job(plat::WindowHandle(sink), pattern, {L'C'});
  std::atomic<bool> done{false};
  std::size_t found = 0;
  std::thread ui([&] {
    while (!done) {
      found += job.TakeFound().size();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    found += job.TakeFound().size();
  });
  job.Run();
  done = true;
  ui.join();
  return found;
}

void Prepare() {
  spdlog::set_level(spdlog::level::off);
  plat::SetDriveTable({plat::DriveEntry(L'C', Tree().string())});
}

void Find(benchmark::State& state, const char* pattern) {
  Prepare();
  const std::string command = "find '" + Tree().string() + "' -iname '" + pattern + "' > /dev/null";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("find failed");
}

void Search(benchmark::State& state, const wchar_t* pattern, std::size_t expected) {
  Prepare();
  std::size_t found = 0;
  double peak = 0;
  for (auto _ : state) {
    ResetPeakMemory();
    found = RunSearch(pattern);
    peak = PeakMemoryMiB();
  }
  if (found != expected) state.SkipWithError("wrong number of files found");
  state.counters["found"] = static_cast<double>(found);
  state.counters["peak_MiB"] = peak;
}

void BM_FindExe(benchmark::State& state) { Find(state, "*.exe"); }
void BM_SearchExe(benchmark::State& state) { Search(state, L"*.exe", kPrograms); }
void BM_FindAll(benchmark::State& state) { Find(state, "*"); }
void BM_SearchAll(benchmark::State& state) { Search(state, L"*", kFiles + 1); }  // + the ".complete" marker

}  // namespace

BENCHMARK(BM_FindExe)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_SearchExe)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_FindAll)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_SearchAll)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK_MAIN();
