// The inspection's walk and scan on a tree of 100,000 files in about 10,000 folders,
// 2,000 of them small programs with version information, beside `find` on the same
// warm tree:
//   Find          find <tree> -iname '*.exe'
//   Walk          counting + queueing + listing (no file opened)
//   WholeScan     the same with version reads and check-list matches (2,000 rows)
// The per-folder pauses of the status display are left out. Peak memory is the
// process's resident high-water mark during one run (reset before it).
// KEX_BENCH_TREE=<folder> keeps the tree there between runs.
#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "agent/inventory/AgentMessages.h"
#include "agent/inventory/AgentSettings.h"
#include "agent/inventory/CheckList.h"
#include "agent/inventory/InspectRun.h"
#include "agent/inventory/ResultList.h"
#include "agent/inventory/RunConfig.h"
#include "agent/inventory/WorkQueue.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "tools/pewriter/PeWriter.h"

namespace fs = std::filesystem;

namespace {

constexpr int kTop = 10, kMiddle = 10, kLeaves = 99;  // 10 + 100 + 9,900 folders
constexpr int kFiles = 100000, kPrograms = 2000;

std::wstring ProductOf(int i) { return plat::Format(L"Product %d", i); }
std::wstring FileOf(int i) { return plat::Format(L"prog%04d.exe", i); }

// The tree, made once per process (or kept in KEX_BENCH_TREE).
const fs::path& Tree() {
  static fs::path root = [] {
    const char* keep = std::getenv("KEX_BENCH_TREE");
    fs::path p = keep ? fs::path(keep) : fs::temp_directory_path() / ("kex_inspect_walk_" + std::to_string(::getpid()));
    if (fs::exists(p / ".complete")) return p;
    fs::remove_all(p);
    std::vector<fs::path> leaves;
    for (int a = 0; a < kTop; ++a)
      for (int b = 0; b < kMiddle; ++b)
        for (int c = 0; c < kLeaves; ++c) leaves.push_back(p / ("top" + std::to_string(a)) / ("mid" + std::to_string(b)) /
                                                           ("leaf" + std::to_string(c)));
    for (const auto& leaf : leaves) fs::create_directories(leaf);
    int program = 0;
    for (int i = 0; i < kFiles; ++i) {
      const fs::path& folder = leaves[static_cast<std::size_t>(i) % leaves.size()];
      // Every 50th file is a program: 2,000 in all, spread over the tree.
      if (i % (kFiles / kPrograms) == 0 && program < kPrograms) {
        const int id = program++;
        pewriter::WritePeFile((folder / plat::ToUtf8(FileOf(id))).string(),
                              pewriter::MakeSpec(L"Bench Co", ProductOf(id), L"1.0.0.1", FileOf(id)));
      } else {
        std::ofstream((folder / ("file" + std::to_string(i) + (i % 3 ? ".txt" : ".dll"))).string()) << "x";
      }
    }
    std::ofstream((p / ".complete").string()) << "1";
    if (!keep) std::atexit([] { fs::remove_all(Tree()); });
    return p;
  }();
  return root;
}

// A window that takes every post and notes when each phase began and ended.
class PhaseClock : public plat::MessageTarget {
 public:
  bool Post(std::uint32_t msg, plat::WPARAM, plat::LPARAM) override {
    const auto now = std::chrono::steady_clock::now();
    if (msg == WM_COUNT_FOLDERS_BEGIN) countBegin = now;
    if (msg == WM_SCAN_BEGIN) scanBegin = now;
    if (msg == WM_SCAN_END) scanEnd = now;
    return true;
  }
  static double Ms(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
  }
  std::chrono::steady_clock::time_point countBegin, scanBegin, scanEnd;
};

const CheckList& BenchCheckList() {
  static CheckList list = [] {
    CheckList l;
    for (int i = 0; i < kPrograms; ++i) {
      const int id = 1000 + i;
      l.rowById[id] = plat::Format(L"%d\tBench Co\t%s\t1.0\t%s\t%s\t벤치\t%s\t100\t상용\t1\tg\t1\t-\tnull\tnull\tnull", id,
                                   ProductOf(i), FileOf(i), FileOf(i), ProductOf(i));
      l.idsByKey[CheckList::MakeProductKey(L"Bench Co", ProductOf(i), L"1.0", FileOf(i))].insert(id);
    }
    l.loaded = 1;
    return l;
  }();
  return list;
}

void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

double StatusMiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return std::stod(line.substr(key.size())) / 1024.0;
  return 0;
}
double PeakMemoryMiB() { return StatusMiB("VmHWM"); }

struct RunResult {
  int rows = 0, folders = 0, examined = 0;
  double preparingMs = 0, scanMs = 0;  // counting + queueing; the scan phase
};

RunResult RunEngine(bool inspectFiles) {
  AgentSettings settings(0);
  settings.CountDirDepth = 6;
  settings.IsExist = 1;
  RunConfig runConfig;
  runConfig.m_drives['C'] = DriveInfo{'C', L"C:\\", L"", L"", 1};
  ResultList results;
  LockedStringList queue;
  InspectRun run;
  run.m_pFolderQueue = &queue;
  run.m_pResults = &results;
  run.m_pSettings = &settings;
  run.m_pRunConfig = &runConfig;
  run.m_pCheckList = &BenchCheckList();
  auto window = std::make_shared<PhaseClock>();
  run.m_dialogWindow = plat::WindowHandle(window);
  run.m_ownerWindow = plat::WindowHandle(window);
  run.timing = InspectTiming{0, 0, inspectFiles};
  run.Run();
  return RunResult{results.GetCount(), runConfig.m_nFolderCount, runConfig.m_nFilesExamined,
                   PhaseClock::Ms(window->countBegin, window->scanBegin),
                   PhaseClock::Ms(window->scanBegin, window->scanEnd)};
}

void Prepare() {
  spdlog::set_level(spdlog::level::off);
  plat::SetDriveTable({plat::DriveEntry(L'C', Tree().string())});
}

void BM_Find(benchmark::State& state) {
  Prepare();
  const std::string command = "find '" + Tree().string() + "' -iname '*.exe' > /dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("find failed");
  }
}

void BM_Walk(benchmark::State& state) {
  Prepare();
  RunResult r;
  double peak = 0;
  double before = 0;
  for (auto _ : state) {
    ResetPeakMemory();
    before = StatusMiB("VmRSS");
    r = RunEngine(false);
    peak = PeakMemoryMiB();
  }
  state.counters["rss_before_MiB"] = before;
  state.counters["folders"] = r.folders;
  state.counters["exe_files"] = r.examined;
  state.counters["preparing_ms"] = r.preparingMs;
  state.counters["listing_ms"] = r.scanMs;
  state.counters["peak_MiB"] = peak;
}

void BM_WholeScan(benchmark::State& state) {
  Prepare();
  RunResult r;
  double peak = 0;
  double before = 0;
  for (auto _ : state) {
    ResetPeakMemory();
    before = StatusMiB("VmRSS");
    r = RunEngine(true);
    peak = PeakMemoryMiB();
  }
  state.counters["rss_before_MiB"] = before;
  if (r.rows != kPrograms) state.SkipWithError("not every program was found");
  state.counters["rows"] = r.rows;
  state.counters["scan_ms"] = r.scanMs;
  // The scan phase: listing the queued folders, reading every program's version
  // information and matching it.
  state.counters["scan_exe_per_s"] = r.scanMs > 0 ? kPrograms * 1000.0 / r.scanMs : 0;
  state.counters["exe_per_s"] = benchmark::Counter(static_cast<double>(kPrograms) * state.iterations(),
                                                   benchmark::Counter::kIsRate);
  state.counters["peak_MiB"] = peak;
}

}  // namespace

// find first: it also warms the tree for the engine's runs.
BENCHMARK(BM_Find)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Walk)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_WholeScan)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Find)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

BENCHMARK_MAIN();
