// The file server on the window event loop under load. Reports files per second, the
// process's peak memory and the longest stall of the event loop (the largest gap
// between ticks of a 5 ms timer beyond its period); checks that every file arrived
// intact. The hostile runs also report max_busy_ms, the window thread's own processor
// time between two ticks at most: the server's share of a stall, which a machine
// loaded by other work does not inflate.
//
// BM_FileServerBurst: 200 loopback senders of 100 KB each at once, each from an address
// of its own, plus 50 connections that open and never send.
// BM_FileServerHostile: 500 such senders while 1,000 connections stay silent and 1,100
// send a header byte every 2 s, all opened first, from a few hostile addresses or from
// many; the process starts with a soft limit of 1,024 descriptors, as a desktop session
// gives (the server raises it as the collector does). A sender that is refused (reset)
// tries again, at most 100 times. Run once more with a slow disk:
//   LD_PRELOAD=<build>/bench/libkex_fsync_delay.so KEX_FSYNC_DELAY_MS=10 file_server_bench
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>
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

// One run's server: a program folder of its own in a temporary folder (the running
// program is pretended to live there, its settings name a free port), the server on
// loopback, and the window event loop it runs on. Stops the server and forgets the
// program folder when it goes.
class ServerRun {
 public:
  ServerRun() {
    fs::create_directories(KvdFolder());
    plat::SetModuleFileNameOverride(plat::ToWindowsPath((tmp_ / "Kex2025").string()));
    kextest::WriteFileText(tmp_ / "KexSetting.ini", "[FileTransfer]\r\nPORT=" + std::to_string(port_) + "\r\n");
    server_.SetBindAddress("127.0.0.1");
  }
  ~ServerRun() {
    server_.Stop(false);
    plat::SetModuleFileNameOverride(L"");
  }
  // Starts the server; one that cannot listen ends the benchmark with that error.
  bool Start(benchmark::State& state) {
    if (server_.Start()) return true;
    state.SkipWithError("cannot listen");
    return false;
  }
  fs::path KvdFolder() const { return tmp_ / "CheckOut" / "KVD"; }
  // The per-PC files stored so far.
  int Arrived() const {
    int n = 0;
    for (const auto& e : fs::directory_iterator(KvdFolder())) n += e.path().extension() == ".kvd";
    return n;
  }
  // Whether the files of senders 0 to senders - 1 are stored with their bodies whole.
  bool AllIntact(int senders, std::size_t size) const {
    for (int i = 0; i < senders; ++i)
      if (kextest::ReadFileBytes(KvdFolder() / ("PC-" + std::to_string(i) + ".kvd")) !=
          nettest::Body(size, static_cast<std::uint8_t>(i)))
        return false;
    return true;
  }

  // Runs the window event loop, with the pulse every 5 ms and the arrival check every
  // 20 ms, until the check ends it; returns the seconds since start.
  double RunLoop(wxTimer& pulse, wxTimer& check, std::chrono::steady_clock::time_point start) {
    pulse.Start(5);
    check.Start(20);
    loop_.Run();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    pulse.Stop();
    check.Stop();
    return seconds;
  }
  int Port() const { return port_; }
  wxEventLoop& Loop() { return loop_; }

 private:
  kextest::TempDir tmp_;
  const int port_ = nettest::FreePort();
  NullHost host_;
  CFileServer server_{host_, plat::ToWindowsPath(tmp_.path().string()) + L"\\"};
  wxEventLoop loop_;
  wxEventLoopActivator active_{&loop_};
};

// What sender i sends: the transfer header of "PC-<i>.kvd" and a body of its own.
std::vector<std::uint8_t> SenderBytes(int i, std::size_t size) {
  std::string n = "PC-" + std::to_string(i) + ".kvd";
  auto bytes = nettest::FileHeader(std::u16string(n.begin(), n.end()), size);
  auto body = nettest::Body(size, static_cast<std::uint8_t>(i));
  bytes.insert(bytes.end(), body.begin(), body.end());
  return bytes;
}

void BM_FileServerBurst(benchmark::State& state) {
  const int senders = static_cast<int>(state.range(0));
  const int silent = static_cast<int>(state.range(1));
  constexpr std::size_t kSize = 100 * 1024;
  double maxStallMs = 0, seconds = 0;
  bool intact = true;
  for (auto _ : state) {
    ServerRun run;
    const int port = run.Port();
    if (!run.Start(state)) return;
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
      for (std::size_t i = 0; i < quiet.size(); ++i)
        quiet[i] = std::make_unique<nettest::Client>(port, 0x7F020001u + static_cast<std::uint32_t>(i));
    });
    for (int i = 0; i < senders; ++i)
      threads.emplace_back([&, i] {
        nettest::Client c(port, 0x7F010001u + static_cast<std::uint32_t>(i));
        c.Send(SenderBytes(i, kSize));
      });
    int arrived = 0;
    wxTimer check;
    check.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
      arrived = run.Arrived();
      if (arrived == senders ||
          std::chrono::steady_clock::now() - start > std::chrono::seconds(60))
        run.Loop().Exit();
    });
    last = std::chrono::steady_clock::now();
    seconds = run.RunLoop(pulse, check, start);
    for (auto& t : threads) t.join();
    intact = intact && run.AllIntact(senders, kSize);
    if (arrived != senders) intact = false;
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

// The clients stand for other machines: their threads run at the lowest priority, so
// that they do not take the processor from the window's thread they are measured on.
void LowerThisThread() { setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 19); }

// A sender that learns whether the server took its file: the whole file, then the
// write side shut, then the server's orderly close (taken) or a reset (refused).
// Returns the number of tries, 0 when it never got through.
int SendUntilTaken(int port, std::uint32_t from, const std::vector<std::uint8_t>& bytes, int maxTries) {
  for (int attempt = 1; attempt <= maxTries; ++attempt) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(from);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    bool ok = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
              ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    for (std::size_t done = 0; ok && done < bytes.size();) {
      ssize_t k = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      ok = k > 0;
      if (ok) done += static_cast<std::size_t>(k);
    }
    if (ok) {
      ::shutdown(fd, SHUT_WR);
      char b;
      ok = ::recv(fd, &b, 1, 0) == 0;
    }
    if (fd >= 0) ::close(fd);
    if (ok) return attempt;
    std::this_thread::sleep_for(std::chrono::milliseconds(50 + 10 * attempt));
  }
  return 0;
}

void BM_FileServerHostile(benchmark::State& state) {
  const int senders = static_cast<int>(state.range(0));
  const int silent = static_cast<int>(state.range(1));
  const int trickling = static_cast<int>(state.range(2));
  const int hostileAddresses = static_cast<int>(state.range(3));
  constexpr std::size_t kSize = 100 * 1024;
  double maxStallMs = 0, seconds = 0;
  bool intact = true;
  std::atomic<int> tries{0}, failed{0};
  int arrivedLast = 0;
  double stallCpuMs = 0, stallAtS = 0, maxBusyMs = 0;
  // The desktop session's usual soft limit; the server raises it when it starts.
  rlimit lim{};
  getrlimit(RLIMIT_NOFILE, &lim);
  rlimit desktop = lim;
  desktop.rlim_cur = std::min<rlim_t>(1024, lim.rlim_max);
  setrlimit(RLIMIT_NOFILE, &desktop);
  for (auto _ : state) {
    ServerRun run;
    const int port = run.Port();
    if (!run.Start(state)) return;
    wxTimer pulse;
    const auto start = std::chrono::steady_clock::now();
    auto last = start;
    // Also the window thread's own processor time in the worst gap: close to the gap when
    // the thread was busy, far below it when it waited for a processor.
    auto threadCpuMs = [] {
      timespec t{};
      clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
      return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
    };
    double lastCpu = threadCpuMs();
    pulse.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
      auto now = std::chrono::steady_clock::now();
      const double cpu = threadCpuMs();
      const double stall = std::chrono::duration<double, std::milli>(now - last).count() - 5.0;
      if (stall > maxStallMs) {
        maxStallMs = stall;
        stallCpuMs = cpu - lastCpu;
        stallAtS = std::chrono::duration<double>(now - start).count();
      }
      maxBusyMs = std::max(maxBusyMs, cpu - lastCpu);
      last = now;
      lastCpu = cpu;
    });
    std::atomic<bool> over{false};
    std::vector<std::thread> threads;
    // The hostile connections first: hostileAddresses addresses in 127.2.x.x.
    auto hostileFrom = [&](int i) { return 0x7F020001u + static_cast<std::uint32_t>(i % hostileAddresses); };
    std::vector<std::unique_ptr<nettest::Client>> quiet(static_cast<std::size_t>(silent));
    std::vector<std::unique_ptr<nettest::Client>> slow(static_cast<std::size_t>(trickling));
    std::atomic<bool> hostileOpen{false};
    threads.emplace_back([&] {
      LowerThisThread();
      for (std::size_t i = 0; i < quiet.size(); ++i) {
        quiet[i] = std::make_unique<nettest::Client>(port, hostileFrom(static_cast<int>(i)));
        if (std::getenv("KEX_BENCH_TRACE") && i % 100 == 0) std::fprintf(stderr, "silent %zu\n", i);
      }
      for (std::size_t i = 0; i < slow.size(); ++i)
        slow[i] = std::make_unique<nettest::Client>(port, hostileFrom(silent + static_cast<int>(i)));
      hostileOpen = true;
      // A header byte every 2 s from each trickling peer, for as long as it is served.
      const std::uint8_t byte = 2;
      std::vector<bool> alive(slow.size(), true);
      while (!over) {
        for (std::size_t i = 0; i < slow.size(); ++i)
          if (alive[i]) alive[i] = slow[i]->Send(&byte, 1);
        for (int w = 0; w < 20 && !over; ++w) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    });
    for (int i = 0; i < senders; ++i)
      threads.emplace_back([&, i] {
        LowerThisThread();
        while (!hostileOpen && !over) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        int t = SendUntilTaken(port, 0x7F100001u + static_cast<std::uint32_t>(i), SenderBytes(i, kSize), 100);
        if (t == 0) ++failed;
        tries += t;
      });
    // The folder is counted on a thread of its own: reading it is no work of the server's.
    std::atomic<int> counted{0};
    std::thread counter([&] {
      LowerThisThread();
      while (!over && counted < senders) {
        counted = run.Arrived();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    });
    int arrived = 0;
    wxTimer check;
    check.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
      arrived = counted;
      if (arrived == senders || std::chrono::steady_clock::now() - start > std::chrono::seconds(120)) run.Loop().Exit();
    });
    last = std::chrono::steady_clock::now();
    lastCpu = threadCpuMs();
    seconds = run.RunLoop(pulse, check, start);
    over = true;
    for (auto& t : threads) t.join();
    counter.join();
    intact = intact && run.AllIntact(senders, kSize);
    if (arrived != senders) intact = false;
    arrivedLast = arrived;
  }
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  setrlimit(RLIMIT_NOFILE, &lim);
  state.counters["files_per_s"] = senders / seconds;
  state.counters["seconds"] = seconds;
  state.counters["max_stall_ms"] = maxStallMs;
  state.counters["peak_rss_MB"] = static_cast<double>(ru.ru_maxrss) / 1024.0;
  state.counters["tries_per_file"] = static_cast<double>(tries.load()) / senders;
  state.counters["stall_cpu_ms"] = stallCpuMs;
  state.counters["stall_at_s"] = stallAtS;
  state.counters["max_busy_ms"] = maxBusyMs;
  state.counters["all_intact"] = intact ? 1 : 0;
  if (!intact) {
    std::fprintf(stderr, "%d of %d files arrived; %d senders gave up after 100 tries; %.1f s\n", arrivedLast, senders,
                 failed.load(), seconds);
    state.SkipWithError("a file was lost or damaged");
  }
}
// Hostile peers from 16 addresses (the per-address limit holds them), and from 300
// (they fill the server: good senders are refused until the header time drops them).
BENCHMARK(BM_FileServerHostile)
    ->Args({500, 1000, 1100, 16})
    ->Args({500, 1000, 1100, 300})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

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
