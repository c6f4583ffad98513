// A per-PC file of 20,000 program rows opened into the per-PC view and saved back,
// beside the data layer's own load and in-place rewrite of the same file:
//   DataLoad    CFileKVD::Load of the file
//   ViewOpen    the document opened in the collector's frame (load, list filled and
//               painted) and closed again
//   ViewFill    the list of an open document refilled and painted (part of ViewOpen)
//   DataUpdate  CFileKVD::Update of a loaded file
//   ViewSave    the open document's Save (the same rewrite, with the replaced-file
//               check)
// Memory: the resident high-water mark during ViewOpen beside the resident size
// before it. Needs a display (xvfb-run -a build/release/bench/kvd_view_bench).
#include "platform/wx/wxpch.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "collector/data/FileKVD.h"
#include "collector/shell/app/Documents.h"
#include "collector/shell/app/MainFrame.h"
#include "collector/shell/app/core/CollectorStartup.h"
#include "collector/shell/kvd/view/KvdDoc.h"
#include "collector/shell/kvd/view/KvdView.h"
#include "platform/paths.h"
#include "platform/registry.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRows = 20000;

struct Setup {
  fs::path folder;
  std::wstring kvdPath;
  CDocManager* manager = nullptr;
  CMainFrame* frame = nullptr;
  Setup() {
    folder = fs::temp_directory_path() / ("kex_kvd_view_" + std::to_string(::getpid()));
    fs::create_directories(folder / "cfg");
    plat::SetModuleFileNameOverride(plat::ToWindowsPath((folder / "Kex2025").string()));
    plat::Registry::SetUserStoreFolder(plat::ToWindowsPath((folder / "cfg").string()));
    const std::wstring windowsFolder = plat::ToWindowsPath(folder.string()) + L"\\";
    CreateCollectorWorkFolders(windowsFolder);
    kvdPath = windowsFolder + L"CheckOut\\KVD\\bench.kvd";
    CFileKVD kvd;
    kvd.m_pHeader->AddRowText(L"3.1.0\t20261201_090000\t2", L"\t");
    kvd.m_pUserInfo->AddRowText(L"영업팀\tPC-001\t홍길동\tIntel x64\tWindows 11\t1\t10.0.0.7\tCore i7", L"\t");
    for (int i = 0; i < kRows; ++i) {
      const std::wstring n = std::to_wstring(i);
      kvd.m_pSwList->AddRowText(L"1\t" + n + L"\t제조사" + n + L"\t프로그램 " + n + L"\t1.0." + n + L"\tprog" + n +
                                    L".exe\tprog" + n + L".exe\t제조사" + n + L"\t프로그램 " + n +
                                    L"\t10000\tC:\\Program Files\\Prog" + n + L"\\prog" + n +
                                    L".exe\t2024-01-02\t-\t0\t-\t-\t-\t-\t2024-01-02\t" +
                                    (i % 7 == 0 ? L"HKLM\\Software\\P" + n : std::wstring(L"-")) +
                                    L"\thttp://p" + n + L".example\t-",
                                L"\t");
    }
    if (!kvd.Save(kvdPath, true)) std::exit(1);
    manager = new CDocManager;
    AddCollectorTemplates(manager);
    frame = new CMainFrame(manager, windowsFolder);
    frame->SetSize(1200, 800);
    frame->Show();
    wxYield();
  }
  ~Setup() {
    frame->CloseAllFiles();
    frame->Destroy();
    wxYield();
    delete manager;
    fs::remove_all(folder);
  }
};

Setup* g_setup = nullptr;
Setup& Fixture() {
  if (!g_setup) g_setup = new Setup;
  return *g_setup;
}

double StatusMiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return std::stod(line.substr(key.size())) / 1024.0;
  return 0;
}

void BM_DataLoad(benchmark::State& state) {
  Setup& s = Fixture();
  for (auto _ : state) {
    CFileKVD kvd;
    if (!kvd.Load(s.kvdPath, true) || kvd.m_pSwList->GetRowCount() != kRows) state.SkipWithError("load failed");
  }
}

void BM_ViewOpen(benchmark::State& state) {
  Setup& s = Fixture();
  const double before = StatusMiB("VmRSS");
  std::ofstream("/proc/self/clear_refs") << "5";
  for (auto _ : state) {
    auto* doc = dynamic_cast<CKvdDoc*>(s.frame->OpenDocument(s.kvdPath));
    if (!doc) {
      state.SkipWithError("open failed");
      break;
    }
    auto* view = static_cast<CKvdView*>(doc->GetFirstView());
    view->List()->Update();
    if (view->List()->GetItemCount() != kRows) state.SkipWithError("rows missing");
    state.PauseTiming();
    s.frame->CloseAllFiles();
    wxYield();
    state.ResumeTiming();
  }
  state.counters["rss_before_MiB"] = before;
  state.counters["peak_MiB"] = StatusMiB("VmHWM");
}

// The list refilled from the open document's tables (part of ViewOpen).
void BM_ViewFill(benchmark::State& state) {
  Setup& s = Fixture();
  auto* doc = dynamic_cast<CKvdDoc*>(s.frame->OpenDocument(s.kvdPath));
  if (!doc) {
    state.SkipWithError("open failed");
    return;
  }
  auto* view = static_cast<CKvdView*>(doc->GetFirstView());
  for (auto _ : state) {
    view->FillList();
    view->List()->Update();
  }
  s.frame->CloseAllFiles();
  wxYield();
}

void BM_DataUpdate(benchmark::State& state) {
  Setup& s = Fixture();
  CFileKVD kvd;
  if (!kvd.Load(s.kvdPath, true)) state.SkipWithError("load failed");
  for (auto _ : state)
    if (!kvd.Update()) state.SkipWithError("update failed");
}

void BM_ViewSave(benchmark::State& state) {
  Setup& s = Fixture();
  auto* doc = dynamic_cast<CKvdDoc*>(s.frame->OpenDocument(s.kvdPath));
  if (!doc) {
    state.SkipWithError("open failed");
    return;
  }
  for (auto _ : state) {
    doc->m_bDirty = true;
    if (!doc->Save()) state.SkipWithError("save failed");
  }
  s.frame->CloseAllFiles();
  wxYield();
}

BENCHMARK(BM_DataLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewFill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataUpdate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewSave)->Unit(benchmark::kMillisecond);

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
  delete g_setup;  // the frame goes before the toolkit does
  wxTheApp->OnExit();
  wxEntryCleanup();
  return 0;
}
