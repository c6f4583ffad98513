// Loading a 20 MB data file (100,000 rows of 22 cells, Hangul in every row) into
// section tables and serialising + enciphering it back, beside `iconv -f CP949 -t
// WCHAR_T` converting the same deciphered bytes.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "collector/data/codec/DataCodec.h"
#include "collector/data/codec/Table.h"
#include "platform/file.h"
#include "platform/paths.h"

namespace {

const std::filesystem::path& Folder() {
  static std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / "kex-codec-bench";
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

std::wstring Columns() {
  std::wstring c;
  for (int i = 0; i < 22; ++i) c += (i ? L"\t" : L"") + std::wstring(L"COL") + std::to_wstring(i);
  return c;
}

// Writes the enciphered file and the plain (deciphered) bytes once.
void MakeFiles() {
  static bool done = false;
  if (done) return;
  done = true;
  if (std::filesystem::exists(Folder() / "plain.txt")) return;
  CTableSingle header;
  header.m_strName = L"#HEADER";
  header.SetColumns(L"V\tT\tK", L"\t");
  header.AddRowText(L"1.0\t20250301_090507\t2", L"\t");
  CTableMulti list;
  list.m_strName = L"#SWLIST";
  list.SetColumns(Columns(), L"\t");
  for (int r = 0; r < 100000; ++r) {
    StringArray cells;
    for (int c = 0; c < 22; ++c) {
      if (c == 3) cells.push_back(L"한글 오피스 프로그램 " + std::to_wstring(r));
      else if (c == 7) cells.push_back(L"C:\\Program Files\\Vendor\\app" + std::to_wstring(r) + L".exe");
      else cells.push_back(L"v" + std::to_wstring(r % 1000) + L"." + std::to_wstring(c));
    }
    list.AddRow(cells);
  }
  ByteArray bytes = SerializeTables({&header, &list});
  std::ofstream(Folder() / "data.dat", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  DecipherBytes(bytes);
  std::ofstream(Folder() / "plain.txt", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  std::printf("data file: %zu bytes\n", bytes.size());
}

void BM_LoadIntoTables(benchmark::State& state) {
  MakeFiles();
  std::wstring path = plat::ToWindowsPath((Folder() / "data.dat").string());
  for (auto _ : state) {
    plat::File f;
    f.Open(path, plat::kFileRead);
    CTableSingle header;
    header.m_strName = L"#HEADER";
    header.SetColumns(L"V\tT\tK", L"\t");
    CTableMulti list;
    list.m_strName = L"#SWLIST";
    list.SetColumns(Columns(), L"\t");
    bool ok = LoadDataFile(f, {&header, &list}) == DataFileLoad::Ok;
    if (!ok || list.GetRowCount() != 100000) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(list.m_arrRows.data());
  }
}
BENCHMARK(BM_LoadIntoTables)->Unit(benchmark::kMillisecond);

void BM_SerializeAndEncipher(benchmark::State& state) {
  MakeFiles();
  plat::File f;
  f.Open(plat::ToWindowsPath((Folder() / "data.dat").string()), plat::kFileRead);
  StringArray lines;
  DecipherOpenFileToLines(lines, f);
  CTableSingle header;
  header.m_strName = L"#HEADER";
  header.SetColumns(L"V\tT\tK", L"\t");
  CTableMulti list;
  list.m_strName = L"#SWLIST";
  list.SetColumns(Columns(), L"\t");
  LoadSections(lines, {&header, &list});
  std::string out = (Folder() / "out.dat").string();
  for (auto _ : state) {
    ByteArray bytes = SerializeTables({&header, &list});
    std::ofstream(out, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
}
BENCHMARK(BM_SerializeAndEncipher)->Unit(benchmark::kMillisecond);

// The reference: iconv alone converting the same deciphered bytes.
void BM_IconvReference(benchmark::State& state) {
  MakeFiles();
  std::string cmd = "iconv -f CP949 -t WCHAR_T '" + (Folder() / "plain.txt").string() + "' > /dev/null";
  for (auto _ : state) {
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("iconv failed");
  }
}
BENCHMARK(BM_IconvReference)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  rusage ru {};
  getrusage(RUSAGE_SELF, &ru);
  std::printf("peak memory (max RSS): %ld MB\n", ru.ru_maxrss / 1024);
  return 0;
}
