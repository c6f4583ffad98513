// The result view's editing commands on a large result file of U PCs, P programs and H
// installations (10,000 / 2,000 / 500,000 at scale 10, a tenth at scale 1): deleting
// installations (4 programs' worth: 1,000 at scale 10, 100 at scale 1), one column sort of
// each list with its table rewrite (programs by 설치수량, PCs by 사용자명, the
// installations of one program, which rewrites the whole installation table), and a
// merge of two such files (both loaded from disk).
//
// Only the operation is timed: the document and the lists are made while the timer is
// paused, and they are also destroyed then (the user keeps the document open after an
// edit, so freeing it is not part of the edit's wait; timed, it grew with the heap's
// state rather than with the operation).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "collector/shell/rst/core/RstEdit.h"
#include "collector/shell/rst/core/RstRules.h"
#include "platform/paths.h"

namespace {

std::unique_ptr<CFileRST> MakeFile(int scale) {
  const int pcs = 1000 * scale, programs = 200 * scale, installs = 50000 * scale;
  auto f = std::make_unique<CFileRST>();
  f->m_pBaseInfo->AddRowText(L"서울\t-\t1\t점검자\t2026-12-01\t2\t-\t-\t-\t테스트\t-\t-\t-\t-\t-\t-\t-\t0\t-\t-\t-", L"\t");
  for (int u = 1; u <= pcs; ++u)
    f->m_pUserInfo->AddRowText(std::to_wstring(u) + L"\t영업부\tPC-" + std::to_wstring(u) + L"\t사용자" +
                                   std::to_wstring((u * 7919) % pcs) + L"\tcpu\tos\t" + std::to_wstring(u % 2) +
                                   L"\t10.0.0.1\t-",
                               L"\t");
  const int perProgram = installs / programs;
  for (int p = 1; p <= programs; ++p)
    f->m_pSwList->AddRowText(std::to_wstring(p) + L"\t1\t" + std::to_wstring(p) + L"\tVendor " +
                                 std::to_wstring(p % 97) + L"\tProduct " + std::to_wstring(p) + L"\t10000\t" +
                                 std::to_wstring(perProgram + p % 5) + L"\t-\t0\t-\t-\t-\t" + std::to_wstring(p % 7),
                             L"\t");
  f->m_pPcHistory->ReserveRows(static_cast<std::size_t>(installs));
  for (int h = 0; h < installs; ++h)
    f->m_pPcHistory->AddRowText(std::to_wstring(h % pcs + 1) + L"\t" + std::to_wstring(h % programs + 1) +
                                    L"\tapp.exe\tC:\\Program Files\\App\\app.exe\t-\t-\t2026-01-01",
                                L"\t");
  return f;
}

void BM_DeleteInstallations(benchmark::State& state) {
  const int scale = static_cast<int>(state.range(0));
  std::unique_ptr<CFileRST> file;
  for (auto _ : state) {
    state.PauseTiming();
    file.reset();
    file = MakeFile(scale);
    std::vector<std::vector<int>> rows;
    for (int p = 0; p < 4; ++p) {
      std::vector<int> r;
      for (const auto& item : rst::BuildInstallRowsOfProgram(*file, p)) r.push_back(item.m_nRowData);
      rows.push_back(std::move(r));
    }
    state.ResumeTiming();
    // Highest program first, so the rows collected stay valid.
    for (int p = 3; p >= 0; --p) benchmark::DoNotOptimize(rst::DeleteInstallationsOfProgram(*file, p, rows[p]));
  }
}
BENCHMARK(BM_DeleteInstallations)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_SortEachList(benchmark::State& state) {
  const int scale = static_cast<int>(state.range(0));
  auto file = MakeFile(scale);
  KexListRows programs, pcs, installs;
  for (auto _ : state) {
    state.PauseTiming();
    programs = KexListRows();
    pcs = KexListRows();
    installs = KexListRows();
    programs.m_rows = rst::BuildProgramRows(*file);
    programs.m_nRowCount = static_cast<int>(programs.m_rows.size());
    pcs.m_rows = rst::BuildPcRows(*file);
    pcs.m_nRowCount = static_cast<int>(pcs.m_rows.size());
    installs.m_rows = rst::BuildInstallRowsOfProgram(*file, 0);
    installs.m_nRowCount = static_cast<int>(installs.m_rows.size());
    state.ResumeTiming();
    rst::SortResultList(programs, rst::kSwColInstalled, true, true);
    rst::RewriteInListOrder(*file, L"#SWLIST", programs);
    rst::SortResultList(pcs, rst::kPcColUserName, false, false);
    rst::RewriteInListOrder(*file, L"#USERINFO", pcs);
    rst::SortResultList(installs, 3, false, false);
    rst::RewriteHistoryShownFirst(*file, installs);
  }
}
BENCHMARK(BM_SortEachList)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_MergeTwoFiles(benchmark::State& state) {
  const int scale = static_cast<int>(state.range(0));
  const auto dir = std::filesystem::temp_directory_path();
  const std::wstring a = plat::ToWindowsPath((dir / ("rst_edit_a_" + std::to_string(scale) + ".rst")).string());
  const std::wstring b = plat::ToWindowsPath((dir / ("rst_edit_b_" + std::to_string(scale) + ".rst")).string());
  if (!MakeFile(scale)->Save(a, true) || !MakeFile(scale)->Save(b, true)) {
    state.SkipWithError("cannot write the result files");
    return;
  }
  std::unique_ptr<CFileRST> file;
  for (auto _ : state) {
    state.PauseTiming();
    file.reset();
    file = std::make_unique<CFileRST>();
    StringArray paths{a, b};
    state.ResumeTiming();
    benchmark::DoNotOptimize(file->MergeRstFiles(&paths));
    benchmark::DoNotOptimize(rst::FinishWholeDocumentChange(*file));
  }
  file.reset();
  std::filesystem::remove(plat::ToNativePath(a));
  std::filesystem::remove(plat::ToNativePath(b));
}
// Both sizes are timed in the same state: after a warm-up, so that the larger one is
// not timed on its first run alone. The first merge of a process also pays for memory
// the system hands out fresh (zeroed pages), about 0.3 s more at scale 10 on the
// development machine.
BENCHMARK(BM_MergeTwoFiles)->Arg(1)->Arg(10)->MinWarmUpTime(1.0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
