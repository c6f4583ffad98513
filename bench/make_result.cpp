// The aggregate view's work on a large aggregate: filling the program list, indexing
// the installations, and making the result (every program ticked) with its file
// bytes. Sizes: 1,000 PCs / 200 programs / 50,000 installations and ten times that
// (10,000 / 2,000 / 500,000). Peak memory is printed as the process's high-water mark.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <memory>

#include "collector/data/FileRST.h"
#include "collector/data/FileTLS.h"
#include "collector/shell/tls/core/TlsRows.h"
#include "platform/text.h"

namespace {

// pcs PCs (every third an assembled PC), programs programs (one operating system),
// pcs * 50 installations spread over the programs.
std::unique_ptr<CFileTLS> MakeAggregate(int pcs, int programs) {
  auto tls = std::make_unique<CFileTLS>();
  tls->m_pHeader->AddRowText(L"2", L"\t");
  for (int u = 1; u <= pcs; ++u)
    tls->m_pUserInfo->AddRowText(plat::Format(L"%d\t부서 %d\tPC-%05d\t사용자 %d\tIntel\tWindows 10\t%d\t10.0.%d.%d\t-", u,
                                              u % 40, u, u, u % 3 == 0 ? 1 : 0, u / 250, u % 250),
                                 L"\t");
  for (int p = 1; p <= programs; ++p)
    tls->m_pSwList->AddRowText(plat::Format(L"%d\t%d\tDB%d\t제조사 %d\t프로그램 %d\t%d\t%d\t%s\t%d\t-\t-\t-", p, p % 5 == 0 ? 0 : 1,
                                            p, p % 97, p, p * 10, pcs * 50 / programs, p == 1 ? L"OS" : L"-", p % 4),
                               L"\t");
  for (int u = 1; u <= pcs; ++u)
    for (int k = 0; k < 50; ++k) {
      const int p = 1 + (u * 7 + k * 13) % programs;
      tls->m_pPcHistory->AddRowText(plat::Format(L"%d\t%d\tprog%d.exe\tC:\\Program Files\\Vendor %d\t2024-01-01\t-\t2024-01-02",
                                                 u, p, p, p % 97),
                                    L"\t");
    }
  return tls;
}

void ReportPeak(benchmark::State& state) {
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  state.counters["peak_MB"] = static_cast<double>(r.ru_maxrss) / 1024.0;
}

void BM_ProgramListAndInstallIndex(benchmark::State& state) {
  auto tls = MakeAggregate(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    auto rows = TlsProgramRows(*tls->m_pSwList);
    TlsInstallIndex index(*tls);
    benchmark::DoNotOptimize(index.Rows(0).size() + rows.size());
  }
  ReportPeak(state);
}
BENCHMARK(BM_ProgramListAndInstallIndex)->Args({1000, 200})->Args({10000, 2000})->Unit(benchmark::kMillisecond);

void BM_MakeResult(benchmark::State& state) {
  const int programs = static_cast<int>(state.range(1));
  auto tls = MakeAggregate(static_cast<int>(state.range(0)), programs);
  std::vector<int> all;
  for (int i = 0; i < programs; ++i) all.push_back(i);
  for (auto _ : state) {
    CFileRST rst;
    rst.m_pHeader->AddRowText(kNewResultVersion, L"\t");
    MakeResultTables(*tls, all, rst);
    ByteArray bytes;
    rst.Serialize(bytes);
    benchmark::DoNotOptimize(bytes.size());
  }
  ReportPeak(state);
}
BENCHMARK(BM_MakeResult)->Args({1000, 200})->Args({10000, 2000})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
