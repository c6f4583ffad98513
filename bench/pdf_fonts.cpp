// Lists the fonts of a generated 50 MB PDF with the document reader and with poppler's
// pdffonts (Debian poppler-utils), side by side, and reports the peak memory of each.
//
//   pdf_fonts [--pdf=<file>] [benchmark options]   (the file is made when missing)
// Internal modes, each in a fresh process so that its peak memory is its own:
//   pdf_fonts --read-once=<file>        one read; prints the peak resident KB before and after
//   pdf_fonts --peak-of <program> ...   runs the program; prints its peak resident KB
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "agent/docfonts/PdfFontReader.h"

extern char** environ;

namespace {

constexpr int kFonts = 300;         // font dictionaries, each with a descriptor and a font file
constexpr int kPages = 60;          // each page uses 5 fonts
constexpr int kImages = 24;
constexpr std::size_t kTargetBytes = 50u << 20;

std::string g_pdf;

std::string Self() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

// Peak resident size of this process since its exec, in KB.
long PeakKb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

std::uint64_t g_rng = 0x9E3779B97F4A7C15ull;
std::uint64_t Next() {
  g_rng ^= g_rng << 13;
  g_rng ^= g_rng >> 7;
  g_rng ^= g_rng << 17;
  return g_rng;
}

// Compressed stream data looks random: fill with random bytes.
void AppendRandom(std::string& out, std::size_t n) {
  const std::size_t at = out.size();
  out.resize(at + n);
  for (std::size_t i = 0; i < n; i += 8) {
    const std::uint64_t v = Next();
    std::memcpy(&out[at + i], &v, std::min<std::size_t>(8, n - i));
  }
}

std::string FontName(int i) {
  char prefix[7];
  for (int k = 0; k < 6; ++k) prefix[k] = static_cast<char>('A' + (i * 7 + k * 3) % 26);
  prefix[6] = 0;
  return std::string(prefix) + "+KexSans" + std::to_string(i) + (i % 3 == 0 ? "#20Bold" : "");
}

// Catalog 1, pages 2, then per font: dictionary, descriptor, font file; images; per
// page: page object and content stream. Classic cross-reference table.
void MakePdf(const std::string& path) {
  const int fontBase = 3, imageBase = fontBase + 3 * kFonts, pageBase = imageBase + kImages;
  const int objects = pageBase + 2 * kPages;
  // Stream sizes that bring the file to about the target size.
  const std::size_t fontFileBytes = kTargetBytes * 6 / 10 / kFonts;
  const std::size_t imageBytes = kTargetBytes * 3 / 10 / kImages;
  const std::size_t contentBytes = kTargetBytes / 10 / kPages;

  std::string out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
  std::vector<std::size_t> offsets(objects, 0);
  auto begin = [&](int n) {
    offsets[n] = out.size();
    out += std::to_string(n) + " 0 obj\n";
  };
  auto stream = [&](const std::string& dict, std::size_t n) {
    out += "<< " + dict + " /Length " + std::to_string(n) + " /Filter /FlateDecode >>\nstream\n";
    AppendRandom(out, n);
    out += "\nendstream\nendobj\n";
  };
  begin(1);
  out += "<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
  begin(2);
  out += "<< /Type /Pages /Count " + std::to_string(kPages) + " /Kids [";
  for (int p = 0; p < kPages; ++p) {
    out += ' ';
    out += std::to_string(pageBase + 2 * p);
    out += " 0 R";
  }
  out += " ] >>\nendobj\n";
  for (int f = 0; f < kFonts; ++f) {
    const int dict = fontBase + 3 * f;
    begin(dict);
    out += "<< /Type /Font /Subtype /TrueType /BaseFont /" + FontName(f) +
           " /FirstChar 32 /LastChar 126 /Encoding /WinAnsiEncoding /FontDescriptor " + std::to_string(dict + 1) +
           " 0 R /Widths [";
    for (int w = 32; w <= 126; ++w) {
      out += ' ';
      out += std::to_string(500 + (w * 13) % 300);
    }
    out += " ] >>\nendobj\n";
    begin(dict + 1);
    out += "<< /Type /FontDescriptor /FontName /" + FontName(f) +
           " /Flags 32 /FontBBox [-200 -300 1200 900] /ItalicAngle 0 /Ascent 900 /Descent -300"
           " /CapHeight 700 /StemV 80 /FontFile2 " +
           std::to_string(dict + 2) + " 0 R >>\nendobj\n";
    begin(dict + 2);
    stream("/Length1 " + std::to_string(fontFileBytes), fontFileBytes);
  }
  for (int i = 0; i < kImages; ++i) {
    begin(imageBase + i);
    stream("/Type /XObject /Subtype /Image /Width 1024 /Height 768 /ColorSpace /DeviceRGB /BitsPerComponent 8",
           imageBytes);
  }
  for (int p = 0; p < kPages; ++p) {
    const int page = pageBase + 2 * p;
    begin(page);
    out += "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents " + std::to_string(page + 1) +
           " 0 R /Resources << /Font <<";
    for (int k = 0; k < 5; ++k) {
      const int f = p * 5 + k;
      out += " /F" + std::to_string(k) + " " + std::to_string(fontBase + 3 * f) + " 0 R";
    }
    out += " >> /XObject << /Im0 " + std::to_string(imageBase + p % kImages) + " 0 R >> >> >>\nendobj\n";
    begin(page + 1);
    stream("", contentBytes);
  }
  const std::size_t xref = out.size();
  out += "xref\n0 " + std::to_string(objects) + "\n0000000000 65535 f \n";
  char line[32];
  for (int n = 1; n < objects; ++n) {
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offsets[n]);
    out += line;
  }
  out += "trailer\n<< /Size " + std::to_string(objects) + " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) +
         "\n%%EOF\n";
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(out.data(), static_cast<std::streamsize>(out.size()));
}

double FileMB() { return static_cast<double>(std::filesystem::file_size(g_pdf)) / (1 << 20); }

// Runs argv with stdout to a file; wall time is measured by the caller. Returns the
// child's ru_maxrss in KB (which, after exec, also counts the spawning process's own
// peak: see --peak-of), -1 on failure.
long Spawn(const std::vector<std::string>& args, const std::string& out) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  struct rusage usage {};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return usage.ru_maxrss;
}

int CountLines(const std::string& path) {
  std::ifstream f(path);
  int n = 0;
  for (std::string line; std::getline(f, line);) ++n;
  return n;
}

void BM_ReaderListsFonts(benchmark::State& state) {
  std::atomic<int> cancel{0};
  std::size_t fonts = 0;
  for (auto _ : state) {
    FontResultMap names;
    if (!PdfFontReader().Read(std::filesystem::path(g_pdf).wstring(), names, cancel)) {
      state.SkipWithError("the reader could not read the file");
      return;
    }
    fonts = names.GetCount();
    benchmark::DoNotOptimize(fonts);
  }
  state.counters["fonts"] = static_cast<double>(fonts);
  state.counters["file_MB"] = FileMB();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(std::filesystem::file_size(g_pdf)));
  // Peak memory of one read, in a fresh process.
  const std::string report = std::filesystem::temp_directory_path() / "kex_pdf_fonts_peak.txt";
  if (Spawn({Self(), "--read-once=" + g_pdf}, report) >= 0) {
    std::ifstream f(report);
    long idleKb = 0, peakKb = 0;
    f >> idleKb >> peakKb;
    state.counters["peak_MB"] = static_cast<double>(peakKb) / 1024;
    state.counters["peak_over_idle_MB"] = static_cast<double>(peakKb - idleKb) / 1024;
  }
}

void BM_PdffontsListsFonts(benchmark::State& state) {
  const std::string listing = std::filesystem::temp_directory_path() / "kex_pdffonts.txt";
  long peakKb = 0;
  for (auto _ : state) {
    peakKb = Spawn({"pdffonts", g_pdf}, listing);
    if (peakKb < 0) {
      state.SkipWithError("pdffonts failed or is not installed (Debian package poppler-utils)");
      return;
    }
  }
  state.counters["fonts"] = CountLines(listing) - 2;  // two heading lines
  state.counters["file_MB"] = FileMB();
  const std::string report = std::filesystem::temp_directory_path() / "kex_pdffonts_peak.txt";
  if (Spawn({Self(), "--peak-of", "pdffonts", g_pdf}, report) >= 0) {
    std::ifstream f(report);
    f >> peakKb;
    state.counters["peak_MB"] = static_cast<double>(peakKb) / 1024;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(std::filesystem::file_size(g_pdf)));
}

BENCHMARK(BM_ReaderListsFonts)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_PdffontsListsFonts)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--read-once=", 12) == 0) {
      const long idle = PeakKb();
      std::atomic<int> cancel{0};
      FontResultMap names;
      const bool ok = PdfFontReader().Read(std::filesystem::path(argv[i] + 12).wstring(), names, cancel);
      std::printf("%ld %ld\n", idle, PeakKb());
      return ok ? 0 : 1;
    }
    if (std::strcmp(argv[i], "--peak-of") == 0 && i + 1 < argc) {
      // fork, not spawn: the child's exec then starts from this small process's peak.
      const pid_t pid = fork();
      if (pid == 0) {
        const int devnull = open("/dev/null", O_WRONLY);
        if (devnull >= 0) dup2(devnull, 1);
        execvp(argv[i + 1], argv + i + 1);
        _exit(127);
      }
      int status = 0;
      struct rusage usage {};
      if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return 1;
      std::printf("%ld\n", usage.ru_maxrss);
      return 0;
    }
    if (std::strncmp(argv[i], "--pdf=", 6) == 0) {
      g_pdf = argv[i] + 6;
      continue;
    }
    rest.push_back(argv[i]);
  }
  if (g_pdf.empty()) g_pdf = (std::filesystem::temp_directory_path() / "kex_bench_fonts.pdf").string();
  if (!std::filesystem::exists(g_pdf)) MakePdf(g_pdf);
  int n = static_cast<int>(rest.size());
  benchmark::Initialize(&n, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
