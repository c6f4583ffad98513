// The per-PC file pane refilled from a folder of 1,000 and 10,000 generated per-PC
// files, beside `ls -l` of the same warm folder:
//   Ls/<n>        ls -l <folder> > /dev/null (a process start included)
//   Refresh/<n>   FillFileList and the first paint of the filled list
// Peak memory is the process's resident high-water mark during the runs (reset
// before them), beside the resident size before the first refill; run one size per
// process for it (--benchmark_filter='Refresh/10000$'). Needs a display
// (xvfb-run -a build/release/bench/pane_listing_bench).
#include "platform/wx/wxpch.h"

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "collector/shell/panes/FileViews.h"
#include "platform/paths.h"
#include "tools/kvdgen/KvdGen.h"

namespace fs = std::filesystem;

namespace {

class NoHost : public IFilePaneHost {
 public:
  void OpenDocumentFile(const std::wstring&) override {}
  bool AskSaveModifiedKvd(const StringArray&, bool) override { return true; }
  void RefreshFilePanes() override {}
  void SetStatusMessage(const std::wstring&) override {}
};

// A program folder with n per-PC files in CheckOut/KVD, made once per size.
const fs::path& ProgramFolder(int n) {
  static std::map<int, fs::path> folders;
  auto it = folders.find(n);
  if (it != folders.end()) return it->second;
  fs::path p = fs::temp_directory_path() / ("kex_pane_listing_" + std::to_string(::getpid()) + "_" + std::to_string(n));
  fs::remove_all(p);
  // Made by a child process, so that the generator's memory never counts here.
  const pid_t child = ::fork();
  if (child == 0) {
    kvdgen::Catalogue catalogue;
    std::string error;
    kvdgen::Options o;
    o.pcs = n;
    o.rows = 5;  // listing reads no file: small files keep the folder quick to make
    if (!kvdgen::LoadCatalogue(KEX_KEYFILE_TABLES, catalogue, error) ||
        !kvdgen::WriteKvdFiles(catalogue, o, p / "CheckOut" / "KVD", error)) {
      std::fprintf(stderr, "cannot make the folder: %s\n", error.c_str());
      ::_exit(1);
    }
    ::_exit(0);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) std::exit(1);
  static bool cleanup = [] {
    std::atexit([] {
      for (auto& [size, folder] : folders) fs::remove_all(folder);
    });
    return true;
  }();
  (void)cleanup;
  return folders[n] = p;
}

void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

double StatusMiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return std::stod(line.substr(key.size())) / 1024.0;
  return 0;
}

void BM_Ls(benchmark::State& state) {
  const fs::path& folder = ProgramFolder(static_cast<int>(state.range(0)));
  const std::string command = "ls -l '" + (folder / "CheckOut" / "KVD").string() + "' > /dev/null";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("ls failed");
}

void BM_Refresh(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const fs::path& folder = ProgramFolder(n);
  plat::SetModuleFileNameOverride(plat::ToWindowsPath((folder / "Kex2025").string()));
  NoHost host;
  auto* frame = new wxFrame(nullptr, wxID_ANY, wxString(L"bench"), wxPoint(0, 0), wxSize(300, 700));
  frame->Show();
  wxYield();
  // Before the pane, which lists its folder as it is made.
  const double before = StatusMiB("VmRSS");
  ResetPeakMemory();
  auto* pane = new CKvdFileView(frame, host);
  frame->Layout();
  wxYield();
  for (auto _ : state) {
    pane->FillFileList();
    pane->List().Update();  // the visible rows painted
    if (pane->List().GetItemCount() != n) state.SkipWithError("not every file listed");
  }
  // Memory as the first call of this size found it: later calls reuse what the
  // allocator kept from the earlier ones.
  static std::map<int, std::pair<double, double>> firstCall;
  auto memory = firstCall.emplace(n, std::make_pair(before, StatusMiB("VmHWM"))).first->second;
  state.counters["rss_before_MiB"] = memory.first;
  state.counters["peak_MiB"] = memory.second;
  state.counters["growth_MiB"] = memory.second - memory.first;
  state.counters["rows"] = pane->List().GetItemCount();
  frame->Destroy();
  wxYield();
  plat::SetModuleFileNameOverride(L"");
}

BENCHMARK(BM_Ls)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Refresh)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  wxApp::SetInstance(new wxApp);
  if (!wxEntryStart(argc, argv)) {
    std::fprintf(stderr, "wxWidgets could not start (no display?)\n");
    return 1;
  }
  wxTheApp->CallOnInit();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  wxTheApp->OnExit();
  wxEntryCleanup();
  return 0;
}
