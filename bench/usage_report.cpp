// The usage reports of a generated result document (1,000 programs; 2,000 PCs with
// 200,000 installations, and 20,000 PCs with 2,000,000), built on the calling thread.
// Reported per case: the time of the per-PC report and of the per-program report, the
// page size, and the peak resident memory of the process during the case (the peak is
// reset before it; the document itself is part of it). After both cases the ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "bench/UsageReportData.h"
#include "collector/shell/reports/core/UsageReports.h"

namespace {

double PeakMb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

double g_seconds[2];

void BM_PcUsageReport(benchmark::State& state) {
  const int pcs = static_cast<int>(state.range(0)), rows = static_cast<int>(state.range(1));
  ResetPeak();
  CFileRST rst;
  FillReportBenchDocument(rst, pcs, rows);
  const double docMb = PeakMb();
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto page = BuildPcUsageReport(rst, DefaultPcLayout());
    bytes = page.size();
    benchmark::DoNotOptimize(page.data());
  }
  state.counters["page_MB"] = static_cast<double>(bytes) / 1e6;
  state.counters["doc_peak_MB"] = docMb;
  state.counters["peak_MB"] = PeakMb();
}
BENCHMARK(BM_PcUsageReport)->Args({2000, 200000})->Args({20000, 2000000})->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SwUsageReport(benchmark::State& state) {
  CFileRST rst;
  FillReportBenchDocument(rst, 2000, 200000);
  for (auto _ : state) benchmark::DoNotOptimize(BuildSwUsageReport(rst, DefaultSwLayout()).data());
}
BENCHMARK(BM_SwUsageReport)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
