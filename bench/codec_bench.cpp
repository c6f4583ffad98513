// Loading a 21 MB data file (100,000 rows of 22 cells, Hangul in every row) into
// section tables and serialising + enciphering it back, beside iconv (CP949 <->
// WCHAR_T) converting the same deciphered bytes. Both sides run in this process:
// iconv through iconv(3) as the iconv program drives it, each side reading its input
// file from the page cache.
//
// First, each operation once in a process of its own: its peak resident memory above
// the process's start and, for the load, the heap the loaded tables hold against the
// file size. Then the timed cases, and their ratios against iconv.
#include <benchmark/benchmark.h>
#include <iconv.h>
#include <malloc.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "collector/data/codec/DataCodec.h"
#include "collector/data/codec/Table.h"
#include "platform/file.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace {

using Clock = std::chrono::steady_clock;

// Changing how the file is made changes this stamp, so the files are made again.
constexpr const char kGenerator[] = "codec-bench rows=100000 cols=22 hangul-col=3 v2";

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

// Writes the enciphered file and the plain (deciphered) bytes once per generator.
void MakeFiles() {
  static bool done = false;
  if (done) return;
  done = true;
  const auto stamp = Folder() / "generated";
  std::string have;
  if (std::ifstream in{stamp}) std::getline(in, have);
  if (have == kGenerator && std::filesystem::exists(Folder() / "plain.txt") &&
      std::filesystem::exists(Folder() / "data.dat"))
    return;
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
  std::ofstream(stamp) << kGenerator << "\n";
  std::printf("data file: %zu bytes\n", bytes.size());
}

double FileMb() { return static_cast<double>(std::filesystem::file_size(Folder() / "data.dat")) / 1e6; }

// Peak resident memory since the last reset, in MB (VmHWM), and the current one.
double StatusMb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0) return std::stod(line.substr(std::strlen(field))) / 1024.0;
  return 0;
}
}  // namespace

// tcmalloc's statistics when it is the allocator (linked into the Release programs).
extern "C" int MallocExtension_GetNumericProperty(const char* property, std::size_t* value) __attribute__((weak));
extern "C" void MallocExtension_ReleaseFreeMemory() __attribute__((weak));

namespace {

void ResetPeak() {
  if (MallocExtension_ReleaseFreeMemory) MallocExtension_ReleaseFreeMemory();
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
}
// Heap bytes handed out and not yet freed.
double HeapBytes() {
  std::size_t v = 0;
  if (MallocExtension_GetNumericProperty &&
      MallocExtension_GetNumericProperty("generic.current_allocated_bytes", &v))
    return static_cast<double>(v);
  return static_cast<double>(mallinfo2().uordblks);
}

// Mean seconds per iteration of each case, for the ratios.
std::map<std::string, double> g_seconds;

struct Timing {
  explicit Timing(benchmark::State& s, std::string n) : state(s), name(std::move(n)) {}
  ~Timing() {
    if (state.iterations() > 0) g_seconds[name] = total / static_cast<double>(state.iterations());
  }
  benchmark::State& state;
  std::string name;
  double total = 0;
};

std::string ReadAll(const std::filesystem::path& p) {
  std::string s(std::filesystem::file_size(p), '\0');
  if (FILE* f = std::fopen(p.string().c_str(), "rb")) {
    s.resize(std::fread(s.data(), 1, s.size(), f));
    std::fclose(f);
  }
  return s;
}

void MakeTables(CTableSingle& header, CTableMulti& list) {
  header.m_strName = L"#HEADER";
  header.SetColumns(L"V\tT\tK", L"\t");
  list.m_strName = L"#SWLIST";
  list.SetColumns(Columns(), L"\t");
}

void BM_LoadIntoTables(benchmark::State& state) {
  MakeFiles();
  std::wstring path = plat::ToWindowsPath((Folder() / "data.dat").string());
  Timing t(state, "load");
  bool warm = false;
  for (auto _ : state) {
    if (!warm) {
      // One untimed load first: the first touches fresh memory (page faults), which
      // the cold figures of the separate processes show.
      state.PauseTiming();
      plat::File f;
      f.Open(path, plat::kFileRead);
      CTableSingle header;
      CTableMulti list;
      MakeTables(header, list);
      LoadDataFile(f, {&header, &list});
      warm = true;
      state.ResumeTiming();
    }
    auto t0 = Clock::now();
    {
      plat::File f;
      f.Open(path, plat::kFileRead);
      CTableSingle header;
      CTableMulti list;
      MakeTables(header, list);
      bool ok = LoadDataFile(f, {&header, &list}) == DataFileLoad::Ok;
      if (!ok || list.GetRowCount() != 100000) state.SkipWithError("load failed");
      benchmark::DoNotOptimize(list.m_arrRows.data());
      t.total += std::chrono::duration<double>(Clock::now() - t0).count();
    }
  }
}
BENCHMARK(BM_LoadIntoTables)->Unit(benchmark::kMillisecond);

void BM_SerializeAndEncipher(benchmark::State& state) {
  MakeFiles();
  plat::File f;
  f.Open(plat::ToWindowsPath((Folder() / "data.dat").string()), plat::kFileRead);
  CTableSingle header;
  CTableMulti list;
  MakeTables(header, list);
  LoadDataFile(f, {&header, &list});
  Timing t(state, "write");
  SerializeTables({&header, &list});  // warm-up
  for (auto _ : state) {
    auto t0 = Clock::now();
    ByteArray bytes = SerializeTables({&header, &list});
    benchmark::DoNotOptimize(bytes.data());
    t.total += std::chrono::duration<double>(Clock::now() - t0).count();
  }
}
BENCHMARK(BM_SerializeAndEncipher)->Unit(benchmark::kMillisecond);

// The same, with the bytes written to a file as a save does.
void BM_SerializeEncipherAndWrite(benchmark::State& state) {
  MakeFiles();
  plat::File f;
  f.Open(plat::ToWindowsPath((Folder() / "data.dat").string()), plat::kFileRead);
  CTableSingle header;
  CTableMulti list;
  MakeTables(header, list);
  LoadDataFile(f, {&header, &list});
  std::string out = (Folder() / "out.dat").string();
  Timing t(state, "write+file");
  SerializeTables({&header, &list});  // warm-up
  for (auto _ : state) {
    auto t0 = Clock::now();
    ByteArray bytes = SerializeTables({&header, &list});
    std::ofstream(out, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    t.total += std::chrono::duration<double>(Clock::now() - t0).count();
  }
}
BENCHMARK(BM_SerializeEncipherAndWrite)->Unit(benchmark::kMillisecond);

// Converts as the iconv program does: the whole input, through one 32 KB output
// buffer that is handed on after every call (cache-friendly; one call over the whole
// text is many times slower in glibc). The output goes to sink; false on failure.
template <class Sink>
bool Iconv(const char* to, const char* from, const char* in, std::size_t inLen, Sink sink) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  static char buf[32768];
  char* ip = const_cast<char*>(in);
  std::size_t il = inLen;
  bool ok = true;
  while (il > 0) {
    char* op = buf;
    std::size_t ol = sizeof buf;
    std::size_t r = iconv(cd, &ip, &il, &op, &ol);
    sink(buf, sizeof buf - ol);
    if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
      ok = false;
      break;
    }
  }
  iconv_close(cd);
  return ok;
}

// The reference: iconv reading the deciphered bytes and converting them to wchar_t.
void BM_IconvToWide(benchmark::State& state) {
  MakeFiles();
  Timing t(state, "iconv");
  {
    std::string plain = ReadAll(Folder() / "plain.txt");  // warm-up, as for the load
    Iconv("WCHAR_T", "CP949", plain.data(), plain.size(), [](const char*, std::size_t) {});
  }
  for (auto _ : state) {
    auto t0 = Clock::now();
    std::string plain = ReadAll(Folder() / "plain.txt");
    std::size_t out = 0;
    if (!Iconv("WCHAR_T", "CP949", plain.data(), plain.size(), [&](const char*, std::size_t n) { out += n; }))
      state.SkipWithError("iconv failed");
    benchmark::DoNotOptimize(out);
    t.total += std::chrono::duration<double>(Clock::now() - t0).count();
  }
}
BENCHMARK(BM_IconvToWide)->Unit(benchmark::kMillisecond);

// The reverse direction: the same text, held as wchar_t, converted back to CP949.
void BM_IconvFromWide(benchmark::State& state) {
  MakeFiles();
  std::string plain = ReadAll(Folder() / "plain.txt"), wide;
  Iconv("WCHAR_T", "CP949", plain.data(), plain.size(), [&](const char* p, std::size_t n) { wide.append(p, n); });
  Timing t(state, "iconv-back");
  for (auto _ : state) {
    auto t0 = Clock::now();
    std::size_t out = 0;
    if (!Iconv("CP949", "WCHAR_T", wide.data(), wide.size(), [&](const char*, std::size_t n) { out += n; }))
      state.SkipWithError("iconv failed");
    benchmark::DoNotOptimize(out);
    t.total += std::chrono::duration<double>(Clock::now() - t0).count();
  }
}
BENCHMARK(BM_IconvFromWide)->Unit(benchmark::kMillisecond);

// Runs op in a child process and prints the peak resident memory the child reached
// above its resident memory at the start (the parent holds no freed heap for the
// child to reuse unseen), plus what op reports.
template <class Op>
void MeasureInChild(const char* name, Op op) {
  int fds[2];
  if (pipe(fds) != 0) return;
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    plat::FromCp949("\xB0\xA1");
    ResetPeak();
    const double start = StatusMb("VmRSS:");
    auto t0 = Clock::now();
    std::string extra = op();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    char line[512];
    int n = std::snprintf(line, sizeof line, "%-28s %8.1f ms, peak %7.1f MB above start%s\n", name, ms,
                          StatusMb("VmHWM:") - start, extra.c_str());
    if (write(fds[1], line, static_cast<std::size_t>(n)) < 0) _exit(1);
    _exit(0);
  }
  close(fds[1]);
  char buf[512];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) std::fwrite(buf, 1, static_cast<std::size_t>(n), stdout);
  close(fds[0]);
  waitpid(pid, nullptr, 0);
}

void MeasureMemory() {
  std::printf("each operation once in a fresh process (cold memory; code-page tables built first):\n");
  const std::wstring path = plat::ToWindowsPath((Folder() / "data.dat").string());
  MeasureInChild("load into tables", [&] {
    const double before = HeapBytes();
    plat::File f;
    f.Open(path, plat::kFileRead);
    static CTableSingle header;
    static CTableMulti list;
    MakeTables(header, list);
    LoadDataFile(f, {&header, &list});
    f.Close();
    const double held = HeapBytes() - before;
    char text[160];
    std::snprintf(text, sizeof text, "; tables hold %.1f MB = %.2f x the %.1f MB file", held / 1e6, held / 1e6 / FileMb(),
                  FileMb());
    return std::string(text);
  });
  MeasureInChild("serialise + encipher", [&] {
    plat::File f;
    f.Open(path, plat::kFileRead);
    static CTableSingle header;
    static CTableMulti list;
    MakeTables(header, list);
    LoadDataFile(f, {&header, &list});
    f.Close();
    ResetPeak();
    const double start = StatusMb("VmRSS:");
    ByteArray bytes = SerializeTables({&header, &list});
    char text[160];
    std::snprintf(text, sizeof text, " (tables loaded first; the write alone %.1f MB above the loaded tables)",
                  StatusMb("VmHWM:") - start);
    return std::string(text);
  });
  MeasureInChild("iconv CP949 -> WCHAR_T", [&] {
    std::string plain = ReadAll(Folder() / "plain.txt");
    std::size_t out = 0;
    Iconv("WCHAR_T", "CP949", plain.data(), plain.size(), [&](const char*, std::size_t n) { out += n; });
    return std::string();
  });
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // The files are made in a child too, so that this process starts the measurements
  // without a large free heap.
  MeasureInChild("making the input files", [] {
    MakeFiles();
    return std::string();
  });
  MeasureMemory();
  // The code-page tables are built once per process, on first use; not part of a case.
  plat::FromCp949("\xB0\xA1");
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  auto ratio = [](const char* a, const char* b) {
    if (g_seconds.count(a) && g_seconds.count(b) && g_seconds[b] > 0)
      std::printf("%-11s / %-10s = %.2f\n", a, b, g_seconds[a] / g_seconds[b]);
  };
  ratio("load", "iconv");
  ratio("write", "iconv");
  ratio("write+file", "iconv");
  ratio("write", "iconv-back");
  return 0;
}
