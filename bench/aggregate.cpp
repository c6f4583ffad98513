// The aggregation run (load each per-PC file, fold it into the aggregate, sort, save)
// over generated per-PC files of 300 rows each, for 1,000 and for 10,000 PCs, on the
// calling thread: the run's worker is one thread. The files are generated once into
// a temporary folder (kept for later runs) and are in the page cache when timed.
//
// Reported per case: the time of the whole run, of loading and folding alone, and of
// sorting and saving, as wall-clock and as processor time; the peak resident memory of the process during the case (the
// peak is reset before it); the size of the aggregate written. After both cases the
// ratio of their times.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "collector/data/FilePackage.h"
#include "collector/data/MakeTlsJob.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "tools/kvdgen/KvdGen.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRows = 300;
constexpr int kMaxPcs = 10000;

const fs::path& ProgramFolder() {
  static fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / "kex-aggregate-bench";
    fs::path kvd = d / "CheckOut" / "KVD";
    fs::path stamp = d / "generated";
    const std::string want = "pcs=" + std::to_string(kMaxPcs) + " rows=" + std::to_string(kRows) + " seed=1\n";
    std::string have;
    if (std::ifstream in{stamp}) std::getline(in, have);
    if (have + "\n" != want) {
      fs::remove_all(d);
      kvdgen::Catalogue catalogue;
      std::string error;
      kvdgen::Options options;
      options.pcs = kMaxPcs;
      options.rows = kRows;
      auto t0 = Clock::now();
      if (!kvdgen::LoadCatalogue(KEX_KEYFILE_TABLES, catalogue, error) ||
          !kvdgen::WriteKvdFiles(catalogue, options, kvd, error)) {
        std::fprintf(stderr, "generating the per-PC files failed: %s\n", error.c_str());
        std::exit(1);
      }
      std::ofstream(stamp) << want;
      std::printf("generated %d per-PC files in %.1f s\n", kMaxPcs,
                  std::chrono::duration<double>(Clock::now() - t0).count());
    }
    std::uintmax_t bytes = 0;
    for (const auto& e : fs::directory_iterator(kvd)) bytes += e.file_size();
    std::printf("per-PC files: %d of %d rows, %.1f MB in all\n", kMaxPcs, kRows, static_cast<double>(bytes) / 1e6);
    return d;
  }();
  return dir;
}

// Peak resident memory since the last reset, in MB (VmHWM).
double PeakMb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Marks the end of the folding (the last file started) and of the save.
class Marks : public MakeTlsReport {
 public:
  void Status(const std::wstring& text) override {
    if (text == L"취합 완료") {
      saved = Clock::now();
      savedCpu = std::clock();
    }
  }
  void Progress(int done, int total) override {
    if (done == total) {
      lastFile = Clock::now();
      lastFileCpu = std::clock();
    }
  }
  void Finished(MakeTlsEnd e) override { end = e; }
  Clock::time_point lastFile, saved;
  std::clock_t lastFileCpu = 0, savedCpu = 0;
  MakeTlsEnd end = MakeTlsEnd::Cancel;
};

std::map<int, double> g_seconds;

void BM_Aggregate(benchmark::State& state) {
  const int pcs = static_cast<int>(state.range(0));
  const fs::path& dir = ProgramFolder();
  plat::SetModuleFileNameOverride(plat::ToWindowsPath((dir / "Kex2025").string()));
  auto package = std::make_shared<CFilePackage>();
  if (!package->Load(plat::ToWindowsPath((fs::path(KEX_SAMPLE_DIR) / "windowpcklist.dat").string()), true)) {
    state.SkipWithError("no sample package list");
    return;
  }
  StringArray names;
  for (int i = 0; i < pcs; ++i) names.push_back(kvdgen::KvdName(i));
  const fs::path out = dir / ("aggregate-" + std::to_string(pcs) + ".tls");
  double peak = 0, fold = 0, save = 0, total = 0, foldCpu = 0, saveCpu = 0, cpu = 0;
  for (auto _ : state) {
    ResetPeak();
    auto marks = std::make_shared<Marks>();
    MakeTlsOptions options;
    options.pauseMs = 0;
    options.packageFile = [package] { return package; };
    MakeTlsJob job(names, plat::ToWindowsPath(out.string()), marks, options);
    auto t0 = Clock::now();
    const std::clock_t c0 = std::clock();
    job.Run();
    auto t1 = Clock::now();
    const std::clock_t c1 = std::clock();
    auto secs = [](std::clock_t a, std::clock_t b) { return static_cast<double>(b - a) / CLOCKS_PER_SEC; };
    foldCpu = secs(c0, marks->lastFileCpu);
    saveCpu = secs(marks->lastFileCpu, marks->savedCpu);
    cpu = secs(c0, c1);
    if (marks->end != MakeTlsEnd::Done) state.SkipWithError("the run did not save its aggregate");
    peak = PeakMb();
    fold = std::chrono::duration<double>(marks->lastFile - t0).count();
    save = std::chrono::duration<double>(marks->saved - marks->lastFile).count();
    total = std::chrono::duration<double>(t1 - t0).count();
    state.SetIterationTime(total);
  }
  g_seconds[pcs] = total;
  state.counters["peak_MB"] = peak;
  state.counters["fold_s"] = fold;
  state.counters["sort_save_s"] = save;
  // Processor time of this process: what the run costs on one core, also when the
  // machine is busy with other work.
  state.counters["cpu_s"] = cpu;
  state.counters["fold_cpu_s"] = foldCpu;
  state.counters["sort_save_cpu_s"] = saveCpu;
  state.counters["tls_MB"] = static_cast<double>(fs::file_size(out)) / 1e6;
}
BENCHMARK(BM_Aggregate)->Arg(1000)->Arg(10000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  ProgramFolder();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (g_seconds.count(1000) && g_seconds.count(10000) && g_seconds[1000] > 0)
    std::printf("10,000 PCs took %.2f times as long as 1,000 PCs\n", g_seconds[10000] / g_seconds[1000]);
  return 0;
}
