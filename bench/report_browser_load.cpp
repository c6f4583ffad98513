// How long the report browser takes to show the per-PC usage report of a large audit:
// writes the page for 10,000 PCs (100 installations each) into a temporary program
// folder, shows it in the print dialog's browser and measures from navigation to the
// load-complete event. Run under a display: xvfb-run -a build/release/bench/report_browser_load [pcs]
#include <wx/app.h>
#include <wx/frame.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "bench/UsageReportData.h"
#include "collector/shell/reports/core/UsageReports.h"
#include "collector/shell/reports/dialogs/WebBrowser2.h"
#include "platform/paths.h"

int main(int argc, char** argv) {
  const int pcs = argc > 1 ? std::atoi(argv[1]) : 10000;
  wxApp::SetInstance(new wxApp);
  int wxArgc = 1;  // the toolkit is given no arguments of ours
  if (!wxEntryStart(wxArgc, argv) || !wxTheApp->CallOnInit()) return 1;
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / "kex-report-browser-load";
  fs::create_directories(dir);
  CFileRST rst;
  FillReportBenchDocument(rst, pcs, pcs * 100);
  auto t0 = std::chrono::steady_clock::now();
  const std::wstring page = WritePcUsageReport(rst, DefaultPcLayout(), plat::ToWindowsPath(dir.string()) + L"\\");
  auto t1 = std::chrono::steady_clock::now();
  std::printf("per-PC report of %d PCs, %d installations: %.1f MB written in %.2f s\n", pcs, pcs * 100,
              static_cast<double>(fs::file_size(plat::ToNativePath(page))) / 1e6,
              std::chrono::duration<double>(t1 - t0).count());

  auto* frame = new wxFrame(nullptr, wxID_ANY, L"load", wxDefaultPosition, wxSize(1000, 800));
  CWebBrowser2 browser(frame, wxID_ANY, wxPoint(0, 0), wxSize(1000, 800));
  frame->Show();
  bool done = false;
  std::chrono::steady_clock::time_point start, end;
  browser.onPageLoaded = [&] {
    end = std::chrono::steady_clock::now();
    done = true;
    wxTheApp->ExitMainLoop();
  };
  wxTheApp->CallAfter([&] {
    start = std::chrono::steady_clock::now();
    browser.Navigate(page);
  });
  wxTheApp->OnRun();
  if (done) std::printf("the browser finished loading it in %.2f s\n", std::chrono::duration<double>(end - start).count());
  frame->Destroy();
  wxEntryCleanup();
  fs::remove_all(dir);
  return done ? 0 : 1;
}
