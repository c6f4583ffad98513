// Version information of many small PE files in the page cache, the way a scan reads
// every candidate program: files per second on one core, beside the bare open, read and
// close of the same files. Also the cost of refusing a file that is not a PE file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/text.h"
#include "platform/version.h"
#include "tools/pewriter/PeWriter.h"

namespace {

constexpr int kFiles = 10000;

// Generated once per run, removed at exit.
class Fixture {
 public:
  Fixture() {
    char tmpl[] = "/tmp/kex-pebench-XXXXXX";
    if (!::mkdtemp(tmpl)) std::abort();
    dir_ = tmpl;
    for (int i = 0; i < kFiles; ++i) {
      std::wstring n = std::to_wstring(i);
      pewriter::PeVersionSpec spec = pewriter::MakeSpec(L"회사 " + n, L"제품 " + n, L"1.0." + n, L"prog" + n + L".exe");
      spec.pe32plus = i % 2 == 0;
      spec.fileVersion[3] = static_cast<std::uint16_t>(i);
      std::string path = dir_ + "/prog" + std::to_string(i) + ".exe";
      if (!pewriter::WritePeFile(path, spec)) std::abort();
      pe_.push_back(plat::FromUtf8(path));
      std::string text = dir_ + "/doc" + std::to_string(i) + ".txt";
      if (FILE* f = std::fopen(text.c_str(), "wb")) {
        std::fputs("plain text, not a program\n", f);
        std::fclose(f);
      }
      other_.push_back(plat::FromUtf8(text));
    }
  }
  ~Fixture() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  const std::vector<std::wstring>& pe() const { return pe_; }
  const std::vector<std::wstring>& other() const { return other_; }

 private:
  std::string dir_;
  std::vector<std::wstring> pe_, other_;
};

Fixture& Files() {
  static Fixture f;
  return f;
}

void BM_ReadVersionInfo(benchmark::State& state) {
  const auto& files = Files().pe();
  for (const auto& p : files) {  // warm the page cache
    plat::VersionInfo v;
    v.Load(p);
  }
  std::size_t found = 0;
  for (auto _ : state) {
    for (const auto& p : files) {
      plat::VersionInfo v;
      if (v.Load(p)) {
        std::wstring name;
        found += v.QueryString(L"041204b0", L"ProductName", name);
      }
    }
  }
  if (found != files.size() * state.iterations()) state.SkipWithError("a file was not read");
  state.counters["files/s"] = benchmark::Counter(static_cast<double>(files.size() * state.iterations()),
                                                 benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadVersionInfo)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor under BM_ReadVersionInfo: open, one 4 KB read and close of the same files
// by native path, with no parsing.
void BM_OpenReadClose(benchmark::State& state) {
  std::vector<std::string> paths;
  for (const auto& p : Files().pe()) paths.push_back(plat::ToUtf8(p));
  char buf[4096];
  for (auto _ : state) {
    for (const auto& p : paths) {
      const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0 || ::pread(fd, buf, sizeof buf, 0) <= 0) state.SkipWithError("a file was not read");
      if (fd >= 0) ::close(fd);
    }
  }
  state.counters["files/s"] = benchmark::Counter(static_cast<double>(paths.size() * state.iterations()),
                                                 benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OpenReadClose)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RefuseNonPe(benchmark::State& state) {
  const auto& files = Files().other();
  for (auto _ : state) {
    for (const auto& p : files) {
      plat::VersionInfo v;
      benchmark::DoNotOptimize(v.Load(p));
    }
  }
  state.counters["files/s"] = benchmark::Counter(static_cast<double>(files.size() * state.iterations()),
                                                 benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RefuseNonPe)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
