// The result view's fills on a large result file: a file of U PCs, P programs and H
// installations (10,000 / 2,000 / 500,000 at scale 10, a tenth of that at scale 1),
// put into the lists of both views as a document open does (drop the uninstalled
// programs, sort by company and product, build the upper list of each view and the
// lower list of one program and of one PC). Peak memory: run under /usr/bin/time -v.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "collector/shell/rst/core/RstRules.h"
#include "platform/paths.h"

namespace {

std::unique_ptr<CFileRST> MakeFile(int scale) {
  const int pcs = 1000 * scale, programs = 200 * scale, installs = 50000 * scale;
  auto f = std::make_unique<CFileRST>();
  for (int u = 1; u <= pcs; ++u)
    f->m_pUserInfo->AddRowText(std::to_wstring(u) + L"\t영업부\tPC-" + std::to_wstring(u) + L"\t사용자" +
                                   std::to_wstring(u) + L"\tcpu\tos\t" + std::to_wstring(u % 3) + L"\t10.0.0.1\t-",
                               L"\t");
  const int perProgram = installs / programs;
  for (int p = 1; p <= programs; ++p)
    f->m_pSwList->AddRowText(std::to_wstring(p) + L"\t1\t" + std::to_wstring(p) + L"\tVendor " +
                                 std::to_wstring(p % 97) + L"\tProduct " + std::to_wstring(p) + L"\t10000\t" +
                                 std::to_wstring(perProgram) + L"\t-\t0\t-\t-\t-\t" + std::to_wstring(p % 7),
                             L"\t");
  f->m_pPcHistory->ReserveRows(static_cast<std::size_t>(installs));
  for (int h = 0; h < installs; ++h)
    f->m_pPcHistory->AddRowText(std::to_wstring(h % pcs + 1) + L"\t" + std::to_wstring(h % programs + 1) +
                                    L"\tapp.exe\tC:\\Program Files\\App\\app.exe\t-\t-\t2026-01-01",
                                L"\t");
  return f;
}

void Fill(CFileRST* file) {
  file->RemoveUninstalledRows();
  file->SortSwList(L"COMPANY", true, L"PRODUCT");
  auto programs = rst::BuildProgramRows(*file);
  auto pcs = rst::BuildPcRows(*file);
  auto installs = rst::BuildInstallRowsOfProgram(*file, 0);
  auto ofPc = rst::BuildProgramRowsOfPc(*file, 0);
  benchmark::DoNotOptimize(programs.size() + pcs.size() + installs.size() + ofPc.size());
}

// Loading the written file, then the fills: what opening a result document costs.
void BM_OpenAndFill(benchmark::State& state) {
  const int scale = static_cast<int>(state.range(0));
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("rst_view_bench_" + std::to_string(scale) + ".rst");
  const std::wstring winPath = plat::ToWindowsPath(path.string());
  if (!MakeFile(scale)->Save(winPath, true)) {
    state.SkipWithError("cannot write the result file");
    return;
  }
  for (auto _ : state) {
    CFileRST file;
    if (!file.Load(winPath, true)) {
      state.SkipWithError("cannot load the result file");
      break;
    }
    Fill(&file);
  }
  std::filesystem::remove(path);
  state.SetItemsProcessed(state.iterations() * 50000 * scale);
}
BENCHMARK(BM_OpenAndFill)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_FillBothViews(benchmark::State& state) {
  const int scale = static_cast<int>(state.range(0));
  auto file = MakeFile(scale);
  for (auto _ : state) {
    file->RemoveUninstalledRows();
    file->SortSwList(L"COMPANY", true, L"PRODUCT");
    auto programs = rst::BuildProgramRows(*file);
    auto pcs = rst::BuildPcRows(*file);
    auto installs = rst::BuildInstallRowsOfProgram(*file, 0);
    auto ofPc = rst::BuildProgramRowsOfPc(*file, 0);
    benchmark::DoNotOptimize(programs.size() + pcs.size() + installs.size() + ofPc.size());
  }
  state.SetItemsProcessed(state.iterations() * (file->m_pPcHistory->GetRowCount()));
}
BENCHMARK(BM_FillBothViews)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
