// The result list's duplicate test while rows are added (an inspection with IsExist
// set tests every new row against all earlier ones) at 5,000 and 50,000 rows, and
// loading a check list of 100,000 rows: time and the memory the loaded list holds.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "agent/inventory/CheckList.h"
#include "agent/inventory/ResultList.h"
#include "collector/data/codec/DataCodec.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace {

std::wstring RowCells(int i) {
  // Cells GUBUN .. LIC of a program row; every tenth row repeats an earlier program.
  const int id = (i % 10 == 9) ? i - 9 : i;
  return plat::Format(
      L"1\t%d\tVendor %d Co., Ltd.\t프로그램 %d\t%d.0.%d\tprog%d.exe\tprog%d.exe\t제조사 %d\t제품 %d\t%d\tC:\\Program "
      L"Files\\Vendor\\App %d\t2025-01-02\t-\t0\t-\t-\t-\t-\t2024-12-31\t-\t-\t-",
      id, id % 97, id, id % 13, id % 7, id, id, id % 97, id, id * 10, id);
}

// Adds n rows the way the inspection does: test, then add when new.
void BM_AddRowsWithDuplicateTest(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<std::wstring> cells;
  cells.reserve(n);
  for (int i = 0; i < n; ++i) cells.push_back(RowCells(i));
  for (auto _ : state) {
    ResultList list;
    for (int i = 0; i < n; ++i) {
      const int id = (i % 10 == 9) ? i - 9 : i;
      if (!list.ContainsRow(L"1", std::to_wstring(id), L"제품 " + std::to_wstring(id), std::to_wstring(id * 10)))
        list.AddNumbered(cells[static_cast<std::size_t>(i)]);
    }
    benchmark::DoNotOptimize(list.GetCount());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AddRowsWithDuplicateTest)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

// The same rows appended without the test: what the memory of the rows costs alone.
void BM_AddRowsWithoutTest(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<std::wstring> cells;
  cells.reserve(n);
  for (int i = 0; i < n; ++i) cells.push_back(RowCells(i));
  for (auto _ : state) {
    ResultList list;
    for (int i = 0; i < n; ++i) list.AddNumbered(cells[static_cast<std::size_t>(i)]);
    benchmark::DoNotOptimize(list.GetCount());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AddRowsWithoutTest)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

const std::filesystem::path& CheckListFile() {
  static const std::filesystem::path file = [] {
    const auto dir = std::filesystem::temp_directory_path() / "kex-result-list-bench";
    std::filesystem::create_directories(dir);
    const auto path = dir / "windowchecklist.dat";
    std::wstring text = L"#HEADER_START\r\n20250101120000\r\n#HEADER_END\r\n#CHECKLIST_START\r\n";
    for (int i = 1; i <= 100000; ++i)
      text += plat::Format(L"%d\tVendor %d Co., Ltd.\t프로그램 %d\t%d.%d.%d\tprog%d.exe\tprog%d.exe\t제조사 "
                           L"%d\t제품 %d\t%d\t상용\t%d\t그룹 %d\t1\tHKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor\\App%d\tnull\t"
                           L"null\tnull\r\n",
                           i, i % 997, i, i % 30, i % 10, i % 100, i, i, i % 997, i, i * 100, i % 50, i % 50, i);
    text += L"#CHECKLIST_END\r\n";
    ByteArray bytes;
    AppendCp949(bytes, text);
    EncipherBytes(bytes);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }();
  return file;
}

void BM_LoadCheckList100k(benchmark::State& state) {
  const std::wstring path = plat::ToWindowsPath(CheckListFile().string());
  double heldMb = 0;
  for (auto _ : state) {
    const std::size_t before = mallinfo2().uordblks;
    auto* list = new CheckList;
    std::wstring title;
    if (!list->Load(title, path)) state.SkipWithError("load failed");
    heldMb = static_cast<double>(mallinfo2().uordblks - before) / (1024.0 * 1024.0);
    benchmark::DoNotOptimize(list->rowById.size());
    delete list;
  }
  state.counters["held_MB"] = heldMb;
  state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(CheckListFile())) / (1024.0 * 1024.0);
}
BENCHMARK(BM_LoadCheckList100k)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
