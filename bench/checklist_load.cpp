// Loading a check list of 100,000 rows (17 cells, Hangul in several cells of every
// row) with CFileCheckList::Load, beside the codec alone (LoadDataFile into the same
// two tables) on the same file. Peak memory is the process's maximum resident set
// (getrusage ru_maxrss), reported after each benchmark; the file is written by
// streaming rows, so the loads set the peak.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "collector/data/FileCheckList.h"
#include "collector/data/codec/DataCodec.h"
#include "collector/data/codec/Table.h"
#include "platform/file.h"
#include "platform/paths.h"

namespace {

// Times three ways of reading one generated, enciphered check list: the class's load, the same
// load followed by one id lookup, and the bare codec. They share the file behind File(), which is
// built on the first call, and each asks for its path before its timed loop so that the building
// is not measured. Every iteration starts with new, empty tables, and their destruction falls
// inside the measured time.
constexpr int kRows = 100000;

const std::filesystem::path& File() {
  // The static initialiser runs once per process, so the file is written again in each run and
  // then stays the same for all benchmarks in it.
  static std::filesystem::path path = [] {
    auto dir = std::filesystem::temp_directory_path() / "kex-checklist-bench";
    std::filesystem::create_directories(dir);
    auto p = dir / "windowchecklist.dat";
    ByteArray bytes;
    bytes.reserve(32u << 20);
    AppendCp949(bytes, L"#HEADER_START\r\n20250314093000\r\n#HEADER_END\r\n#CHECKLIST_START\r\n");
    const wchar_t* groups[] = {L"오피스", L"그래픽", L"개발도구", L"유틸리티", L"멀티미디어", L"보안"};
    for (int r = 0; r < kRows; ++r) {
      std::wstring n = std::to_wstring(r);
      // The cells must stay in the order of the 17 columns that BM_CodecLoadSameFile declares. Row
      // 50000 gets id 150000, vendor 150, version 20.0, price 10000 and the third group name.
      std::wstring row = std::to_wstring(100000 + r) + L"\tVendor " + std::to_wstring(r % 997) + L" Corporation\tProduct " +
                         n + L" Professional\t" + std::to_wstring(r % 30) + L"." + std::to_wstring(r % 10) + L"\tapp" + n +
                         L".exe\tapp" + n + L".exe\t주식회사 벤더" + std::to_wstring(r % 997) + L"\t프로그램 " + n +
                         L" 기업용\t" + std::to_wstring(10000 + (r % 50) * 1000) + L"\t상용\t" +
                         std::to_wstring(r % 6) + L"\t" + groups[r % 6] + L"\t" + std::to_wstring(r % 40) +
                         L"\tHKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor\\App" + n + L"\tnull\thttps://example.com/" + n +
                         L"\tnull\r\n";
      AppendCp949(bytes, row);
    }
    AppendCp949(bytes, L"#CHECKLIST_END\r\n");
    // Enciphering comes last because it works in place on the complete text, section marks
    // included.
    EncipherBytes(bytes);
    std::ofstream(p, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    std::printf("check list: %d rows, %.1f MB\n", kRows, static_cast<double>(bytes.size()) / 1e6);
    return p;
  }();
  return path;
}

void ReportPeak(benchmark::State& state) {
  struct rusage ru {};
  getrusage(RUSAGE_SELF, &ru);
  // Linux gives ru_maxrss in kilobytes. It is a high-water mark for the whole process and never
  // falls, so a later benchmark reports at least the peak of the earlier ones.
  state.counters["peak_MB"] = static_cast<double>(ru.ru_maxrss) / 1024.0;
  state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(File())) / 1e6;
}

void BM_CheckListLoad(benchmark::State& state) {
  std::wstring path = plat::ToWindowsPath(File().string());
  for (auto _ : state) {
    CFileCheckList list;
    // The row count is compared as well, so a load that reports success but drops rows fails the
    // benchmark instead of looking fast.
    if (!list.Load(path, true) || list.GetTable(L"#CHECKLIST")->GetRowCount() != kRows)
      state.SkipWithError("load failed");
    benchmark::DoNotOptimize(list.m_pCheckList->m_arrRows.data());
  }
  ReportPeak(state);
}
BENCHMARK(BM_CheckListLoad)->Unit(benchmark::kMillisecond);

void BM_CheckListLoadAndFind(benchmark::State& state) {
  std::wstring path = plat::ToWindowsPath(File().string());
  for (auto _ : state) {
    CFileCheckList list;
    list.Load(path, true);
    // Ids start at 100000 and rise by one per row, so 150000 must be found at zero-based row
    // 50000. The list is new in each iteration, so the time covers a load and a first lookup.
    if (list.FindRowByDbId(L"150000") != 50000) state.SkipWithError("lookup failed");
  }
  ReportPeak(state);
}
BENCHMARK(BM_CheckListLoadAndFind)->Unit(benchmark::kMillisecond);

// The reference: the codec reading the same file into the same two tables.
void BM_CodecLoadSameFile(benchmark::State& state) {
  std::wstring path = plat::ToWindowsPath(File().string());
  for (auto _ : state) {
    plat::File f;
    f.Open(path, plat::kFileRead);
    CTableSingle header;
    // Both tables get their names and columns before LoadDataFile is called. The names are the
    // section marks of the file without _START and _END.
    header.m_strName = L"#HEADER";
    header.SetColumns(L"Version", L"\t");
    CTableMulti list;
    list.m_strName = L"#CHECKLIST";
    list.SetColumns(L"DB_ID\tCOMPANY\tPRODUCT\tVERSION\tORIGINAL_FILE\tEXE_FILE\tDISP_COMPANY\tDISP_PRODUCT\tPRICE\t"
                    L"SW_TYPE\tGRP_ID\tGRP_NAME\tGRP_SEQ\tREG_PATH\tREG\tWEB\tLIC",
                    L"\t");
    if (LoadDataFile(f, {&header, &list}) != DataFileLoad::Ok || list.GetRowCount() != kRows)
      state.SkipWithError("load failed");
    benchmark::DoNotOptimize(list.m_arrRows.data());
  }
  ReportPeak(state);
}
BENCHMARK(BM_CodecLoadSameFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
