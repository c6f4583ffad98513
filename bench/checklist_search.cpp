// The check-list window's engine at scale, each operation on one core:
// - the auto-complete matcher over 100,000 company or product names (Hangul and Latin)
//   for a typed syllable with a final, an unfinished (open) syllable and a lone initial
//   consonant, and the one-off preparation of the word list;
// - the check-list search over 100,000 check-list rows (the first search, which also
//   indexes the rows, and a later one) with a company filter and with none.
// Peak memory is the process's maximum resident set (getrusage ru_maxrss).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "collector/data/KeyFileStore.h"
#include "collector/data/codec/DataCodec.h"
#include "collector/shell/checklist/core/ChecklistSearch.h"
#include "collector/shell/checklist/core/HangulMatch.h"
#include "platform/paths.h"

namespace {

// Times the word matcher and the check-list search on generated data that is the same in every
// run. The matcher cases share one sorted word list, built on first use. The search cases share
// two key files, which WriteKeyFiles writes and registers as the key-file folder before a search
// object is used. Each case does this preparation ahead of its timed loop and then reports its
// match count, where it has one, and the peak memory.
constexpr int kWords = 100000;
constexpr int kRows = 100000;

void ReportPeak(benchmark::State& state) {
  struct rusage ru {};
  getrusage(RUSAGE_SELF, &ru);
  // The maximum covers the process's whole life, so it includes the generated data and earlier
  // cases, and cannot drop from one case to the next.
  state.counters["peak_MB"] = static_cast<double>(ru.ru_maxrss) / 1024.0;
}

// Names of two to four random syllables, a third with a Latin word and a number.
std::vector<std::wstring> Names() {
  // The fixed seed gives every call the same names, so BM_MatcherPrepare and Words() work on the
  // same set.
  std::mt19937 rng(2025);
  // Offsets 0 to 11171 from 0xAC00 cover the 11,172 precomposed Hangul syllables, ending at
  // 0xD7A3.
  std::uniform_int_distribution<int> syllable(0, 11171), len(2, 4), kind(0, 2);
  std::vector<std::wstring> out;
  out.reserve(kWords);
  for (int i = 0; i < kWords; ++i) {
    std::wstring w;
    for (int k = len(rng); k > 0; --k) w += static_cast<wchar_t>(0xAC00 + syllable(rng));
    // The Latin third carries the full index and so has no duplicates among itself; the others end
    // in a number from 0 to 999.
    if (kind(rng) == 0) w += L" Software " + std::to_wstring(i);
    else w += L" " + std::to_wstring(i % 1000);
    out.push_back(std::move(w));
  }
  return out;
}

const autocomplete::WordList& Words() {
  static autocomplete::WordList list = [] {
    autocomplete::WordList l;
    auto names = Names();
    // Sorting happens here, outside any timing. BM_MatcherPrepare passes the names unsorted and
    // does not time this call.
    autocomplete::SortStringArray(names);
    l.Assign(std::move(names));
    return l;
  }();
  return list;
}

void BM_MatcherPrepare(benchmark::State& state) {
  // Being const, the names cannot be moved away by Assign, so each iteration starts from the full
  // input.
  const auto names = Names();
  for (auto _ : state) {
    autocomplete::WordList l;
    l.Assign(names);
    benchmark::DoNotOptimize(l.Words().data());
  }
  ReportPeak(state);
}
BENCHMARK(BM_MatcherPrepare)->Unit(benchmark::kMillisecond);

void BM_Matcher(benchmark::State& state, const wchar_t* typed) {
  // Fetched before the loop, since the first call builds the whole list.
  const auto& words = Words();
  std::size_t hits = 0;
  for (auto _ : state) {
    auto found = words.Find(typed);
    hits = found.size();
    benchmark::DoNotOptimize(found.data());
  }
  state.counters["matches"] = static_cast<double>(hits);
  ReportPeak(state);
}
BENCHMARK_CAPTURE(BM_Matcher, syllable_with_final, L"강")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Matcher, unfinished_syllable, L"가")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Matcher, lone_initial, L"ㅎ")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Matcher, two_syllables, L"가나")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Matcher, latin, L"software 123")->Unit(benchmark::kMillisecond);

// A check list and a package list in a temporary program folder.
void WriteKeyFiles() {
  static bool done = false;
  if (done) return;
  // Set before the work starts, so a failure is printed once and not retried by later cases.
  done = true;
  auto dir = std::filesystem::temp_directory_path() / "kex-checklist-search-bench";
  std::filesystem::create_directories(dir);
  ByteArray bytes;
  AppendCp949(bytes, L"#HEADER_START\r\n20250314093000\r\n#HEADER_END\r\n#CHECKLIST_START\r\n");
  for (int r = 0; r < kRows; ++r) {
    const std::wstring n = std::to_wstring(r);
    // Every 500th row is a Windows row, 200 in all, with dashes for its file names and its own
    // company and product text.
    const bool windows = r % 500 == 0;
    AppendCp949(bytes, std::to_wstring(100000 + r) + L"\tVendor\tProduct\t1.0\t" + (windows ? L"-\t-" : L"app" + n + L".exe\tapp" + n + L".exe") +
                           L"\t" + (windows ? L"Microsoft Corporation" : L"Vendor " + std::to_wstring(r % 997) + L" 주식회사") +
                           L"\t" + (windows ? L"Windows " + n : L"프로그램 " + n + L" Professional") + L"\t" +
                           std::to_wstring(10000 + (r % 50) * 1000) + L"\t0\t1\tG\t1\t-\tnull\tnull\tnull\r\n");
  }
  AppendCp949(bytes, L"#CHECKLIST_END\r\n");
  EncipherBytes(bytes);
  std::ofstream(dir / "windowchecklist.dat", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  bytes.clear();
  AppendCp949(bytes, L"#HEADER_START\r\n20250314093000\r\n#HEADER_END\r\n#PACKAGE_START\r\n");
  for (int p = 0; p < 100; ++p)
    AppendCp949(bytes, std::to_wstring(9000 + p) + L"\tVendor " + std::to_wstring(p) + L"\tSuite " + std::to_wstring(p) +
                           L"\t0\t1\tG\t0\t1\r\n");
  AppendCp949(bytes, L"#PACKAGE_END\r\n#SUB_START\r\n");
  // The first cell links an edition to its package: s = 250 belongs to package 9050. Each of the
  // 100 packages gets ten editions.
  for (int s = 0; s < 1000; ++s)
    AppendCp949(bytes, std::to_wstring(9000 + s % 100) + L"\tEdition " + std::to_wstring(s) + L"\t1000\t1;\r\n");
  AppendCp949(bytes, L"#SUB_END\r\n");
  EncipherBytes(bytes);
  std::ofstream(dir / "windowpcklist.dat", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // The folder is set only after both files are complete, and before the getters below ask for
  // them. Asking here brings a load failure to light before any timing.
  SetKeyFileFolder(plat::ToWindowsPath(dir.string()));
  if (!GetCheckListFile() || !GetPackageFile()) std::fprintf(stderr, "key files did not load\n");
}

void BM_FirstSearch(benchmark::State& state) {
  WriteKeyFiles();
  std::vector<ChecklistHit> hits;
  for (auto _ : state) {
    // A new object in each iteration keeps every measured search a first one.
    ChecklistSearch search;
    search.Search(kTypeAll, L"vendor 12", L"", hits);
  }
  state.counters["rows"] = static_cast<double>(hits.size());
  ReportPeak(state);
}
BENCHMARK(BM_FirstSearch)->Unit(benchmark::kMillisecond);

void BM_Search(benchmark::State& state, int type, const wchar_t* company, const wchar_t* product) {
  WriteKeyFiles();
  ChecklistSearch search;
  std::vector<ChecklistHit> hits;
  // This untimed search takes the first-use cost, so the loop measures later searches only.
  search.Search(type, L"", L"", hits);
  for (auto _ : state) search.Search(type, company, product, hits);
  state.counters["rows"] = static_cast<double>(hits.size());
  ReportPeak(state);
}
BENCHMARK_CAPTURE(BM_Search, all_company_filter, int(kTypeAll), L"vendor 12", L"")->Unit(benchmark::kMillisecond);
// The filter text begins the product name of 1,109 rows: the numbers 99, 990 to 999, 9900 to 9999
// and 99000 to 99999 make 1,111, less 99000 and 99500, which are Windows rows.
BENCHMARK_CAPTURE(BM_Search, single_program_filter, int(kTypeSingle), L"", L"프로그램 99")->Unit(benchmark::kMillisecond);
// Repeats exactly the query of the untimed search, type and empty filters alike.
BENCHMARK_CAPTURE(BM_Search, all_no_filter, int(kTypeAll), L"", L"")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, windows, int(kTypeWindows), L"", L"")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
