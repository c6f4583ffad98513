// The file server on the window event loop under load: 200 loopback senders of 100 KB
// each at once, plus 50 connections that open and never send. Reports files per
// second, the process's peak memory and the longest stall of the event loop (the
// largest gap between ticks of a 5 ms timer beyond its period); checks that every
// file arrived intact.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/timer.h>

#include "collector/shell/net/FileServer.h"
#include "collector/shell/net/tests/NetTestClient.h"
#include "platform/paths.h"
#include "platform/testsupport/testsupport.h"

namespace fs = std::filesystem;

namespace {

class NullHost : public IFileServerHost {
 public:
  void RefreshKvdPane() override {}
  void ServerStateChanged(bool) override {}
};

void BM_FileServerBurst(benchmark::State& state) {
  const int senders = static_cast<int>(state.range(0));
  const int silent = static_cast<int>(state.range(1));
  constexpr std::size_t kSize = 100 * 1024;
  double maxStallMs = 0, seconds = 0;
  bool intact = true;
  for (auto _ : state) {
    kextest::TempDir tmp;
    fs::create_directories(tmp / "CheckOut" / "KVD");
    plat::SetModuleFileNameOverride(plat::ToWindowsPath((tmp / "Kex2025").string()));
    const int port = nettest::FreePort();
    kextest::WriteFileText(tmp / "KexSetting.ini", "[FileTransfer]\r\nPORT=" + std::to_string(port) + "\r\n");
    NullHost host;
    CFileServer server(host, plat::ToWindowsPath(tmp.path().string()) + L"\\");
    server.SetBindAddress("127.0.0.1");
    wxEventLoop loop;
    wxEventLoopActivator active(&loop);
    if (!server.Start()) {
      state.SkipWithError("cannot listen");
      return;
    }
    // The loop's pulse: the largest gap between ticks beyond the period.
    wxTimer pulse;
    auto last = std::chrono::steady_clock::now();
    pulse.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
      auto now = std::chrono::steady_clock::now();
      maxStallMs = std::max(maxStallMs, std::chrono::duration<double, std::milli>(now - last).count() - 5.0);
      last = now;
    });
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::unique_ptr<nettest::Client>> quiet(static_cast<std::size_t>(silent));
    std::vector<std::thread> threads;
    threads.emplace_back([&] {
      for (auto& c : quiet) c = std::make_unique<nettest::Client>(port);
    });
    for (int i = 0; i < senders; ++i)
      threads.emplace_back([&, i] {
        nettest::Client c(port);
        std::string n = "PC-" + std::to_string(i) + ".kvd";
        auto bytes = nettest::FileHeader(std::u16string(n.begin(), n.end()), kSize);
        auto body = nettest::Body(kSize, static_cast<std::uint8_t>(i));
        bytes.insert(bytes.end(), body.begin(), body.end());
        c.Send(bytes);
      });
    int arrived = 0;
    wxTimer check;
    check.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
      arrived = 0;
      for (const auto& e : fs::directory_iterator(tmp / "CheckOut" / "KVD")) arrived += e.path().extension() == ".kvd";
      if (arrived == senders ||
          std::chrono::steady_clock::now() - start > std::chrono::seconds(60))
        loop.Exit();
    });
    last = std::chrono::steady_clock::now();
    pulse.Start(5);
    check.Start(20);
    loop.Run();
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    pulse.Stop();
    check.Stop();
    for (auto& t : threads) t.join();
    for (int i = 0; i < senders; ++i)
      intact = intact && kextest::ReadFileBytes(tmp / "CheckOut" / "KVD" / ("PC-" + std::to_string(i) + ".kvd")) ==
                             nettest::Body(kSize, static_cast<std::uint8_t>(i));
    if (arrived != senders) intact = false;
    server.Stop(false);
    plat::SetModuleFileNameOverride(L"");
  }
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  state.counters["files_per_s"] = senders / seconds;
  state.counters["max_stall_ms"] = maxStallMs;
  state.counters["peak_rss_MB"] = static_cast<double>(ru.ru_maxrss) / 1024.0;
  state.counters["all_intact"] = intact ? 1 : 0;
  if (!intact) state.SkipWithError("a file was lost or damaged");
}
BENCHMARK(BM_FileServerBurst)->Args({200, 50})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// Runs on the toolkit's window event loop, as the collector does (needs a display:
// run under xvfb-run).
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  wxApp::SetInstance(new wxApp);
  if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  wxTheApp->OnExit();
  wxEntryCleanup();
  return 0;
}
