// The two programs as processes: the collector (Kex2025) runs with its file server
// started from its toolbar, the agent (Kex2025A) runs an inspection on a fake drive
// by itself and sends its result file automatically; the file arrives byte-identical
// in the collector's CheckOut/KVD. The toolbar button and the agent's user-information
// dialog are worked with xdotool, as a person would (the server button is found by its
// place on the toolbar of a frame at the screen's origin, as under Xvfb without a window
// manager).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "collector/shell/net/tests/NetTestClient.h"
#include "platform/process.h"
#include "platform/testsupport/testsupport.h"
#include "platform/text.h"

namespace fs = std::filesystem;

namespace {

constexpr char kXdotool[] = "/usr/bin/xdotool";
// The 파일서버 button of the collector's toolbar, in the frame's client area (a window
// manager places the frame anywhere).
constexpr int kServerButtonX = 545, kServerButtonY = 56;

pid_t Spawn(const fs::path& exe, const std::vector<std::pair<std::string, std::string>>& env) {
  pid_t pid = ::fork();
  if (pid == 0) {
    for (const auto& [k, v] : env) ::setenv(k.c_str(), v.c_str(), 1);
    std::string p = exe.string();
    ::execl(p.c_str(), p.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return pid;
}

void Kill(pid_t pid) {
  if (pid <= 0) return;
  int status = 0;
  if (::waitpid(pid, &status, WNOHANG) == pid) return;
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
}

std::string Xdo(const std::vector<std::string>& args) {
  std::string out;
  plat::RunProgramAndWait(kXdotool, args, out);
  return out;
}

// The newest visible window of a program (by its window class, as the program's file
// name) once it shows at least count of them, waiting up to ms; empty when they did not
// come. (Window names are not searched: the tool does not match non-ASCII titles.)
std::string FindWindow(const std::string& program, std::size_t count, int ms) {
  for (int waited = 0; waited < ms; waited += 100) {
    std::string out = Xdo({"search", "--onlyvisible", "--class", "^" + program + "$"});
    std::vector<std::string> ids;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
      if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0]))) ids.push_back(line);
    if (ids.size() >= count) return ids.back();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return "";
}

// The collector's main frame among its visible windows (by its title), or empty.
std::string CollectorFrame() {
  std::istringstream lines(Xdo({"search", "--onlyvisible", "--class", "^Kex2025$"}));
  for (std::string id; std::getline(lines, id);) {
    if (id.empty() || !std::isdigit(static_cast<unsigned char>(id[0]))) continue;
    if (Xdo({"getwindowname", id}).rfind("케스트랄럭스2025", 0) == 0) return id;
  }
  return "";
}

template <class F>
bool WaitFor(F done, int ms) {
  for (int waited = 0; waited < ms; waited += 100) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return done();
}

std::string ReadUtf16Log(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return plat::ToUtf8(plat::FromUtf16LE(s.str()));
}

TEST(TransferProcesses, AgentInspectionArrivesInTheCollectorsFolder) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display";
  if (!fs::exists(kXdotool)) GTEST_SKIP() << "needs xdotool (scripts/deps.sh installs it)";
  kextest::TempDir tmp;
  const int port = nettest::FreePort();
  // The collector's program folder; only loopback peers are served.
  const fs::path prog = tmp / "collector";
  fs::create_directories(prog / "CheckOut" / "KVD");
  fs::copy_file(KEX_COLLECTOR_EXE, prog / "Kex2025");
  kextest::WriteFileText(prog / "KexSetting.ini", "[FileTransfer]\r\nPORT=" + std::to_string(port) +
                                                      "\r\nAllowedNetworks=127.0.0.0/8\r\n");
  // The agent on a fake drive C: with the sample key files; it starts inspecting at
  // once, sends when done and closes.
  const fs::path drive = tmp / "c";
  const fs::path agentDir = drive / "agent";
  for (const char* d : {"Windows/Fonts", "Windows/System32", "Users"}) fs::create_directories(drive / d);
  fs::create_directories(agentDir);
  fs::copy_file(KEX_AGENT_EXE, agentDir / "Kex2025A");
  for (const char* f : {"windowchecklist.dat", "windowpcklist.dat", "windowfilterlist.dat", "fontchecklist.dat"})
    fs::copy_file(fs::path(KEX_SAMPLE_DIR) / f, agentDir / f);
  kextest::WriteFileText(agentDir / "KexSetting.ini",
                         "[Setting]\r\nStraight=1\r\nIsClose=1\r\n[FileTransfer]\r\nEnable=1\r\nIP=127.0.0.1\r\n"
                         "PORT=" + std::to_string(port) + "\r\n");
  const fs::path run = tmp / "run";
  fs::create_directories(run);
  fs::permissions(run, fs::perms::owner_all, fs::perm_options::replace);
  for (const char* d : {"cfg1/kex", "cfg2/kex"}) fs::create_directories(tmp / d);

  pid_t collector = Spawn(prog / "Kex2025", {{"XDG_CONFIG_HOME", (tmp / "cfg1").string()},
                                             {"XDG_RUNTIME_DIR", run.string()},
                                             {"KEX_DRIVES", "C=/"}});
  pid_t agent = -1;
  struct Cleanup {
    pid_t& a;
    pid_t& b;
    ~Cleanup() {
      Kill(a);
      Kill(b);
    }
  } cleanup{collector, agent};

  ASSERT_FALSE(FindWindow("Kex2025", 1, 30000).empty()) << "the collector did not come up";
  // The version-check splash may still cover the frame (a click closes it): click the
  // button until the server listens. Once it runs, its start message stays open and
  // keeps further clicks from reaching the toolbar.
  bool listening = false;
  for (int attempt = 0; attempt < 15 && !listening; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    const std::string frame = CollectorFrame();
    if (frame.empty()) continue;
    Xdo({"mousemove", "--window", frame, std::to_string(kServerButtonX), std::to_string(kServerButtonY), "click",
         "1"});
    listening = WaitFor([&] { return nettest::Client(port).Connected(); }, 2000);
  }
  ASSERT_TRUE(listening) << "the collector's server did not start from its toolbar button";

  agent = Spawn(agentDir / "Kex2025A", {{"XDG_CONFIG_HOME", (tmp / "cfg2").string()},
                                        {"XDG_RUNTIME_DIR", run.string()},
                                        {"KEX_DRIVES", "C=" + drive.string()}});
  // The main dialog, then the user-information dialog over it.
  const std::string dialog = FindWindow("Kex2025A", 2, 30000);
  ASSERT_FALSE(dialog.empty()) << "the agent's user-information dialog did not show";
  Xdo({"mousemove", "--window", dialog, "5", "5"});
  Xdo({"windowfocus", "--sync", dialog});
  // A dialog just shown may drop the first keys before its field takes them (seen under
  // load: "nance" for "Finance"). The first field is typed again, selected whole, once
  // the dialog has had time to take keys.
  Xdo({"type", "--delay", "20", "Finance"});
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  Xdo({"key", "ctrl+a"});
  Xdo({"type", "--delay", "20", "Finance"});
  Xdo({"key", "Tab"});
  Xdo({"type", "--delay", "20", "Hong"});
  Xdo({"key", "Return"});

  // The agent's own copy, then the one the collector received.
  fs::path own;
  ASSERT_TRUE(WaitFor(
      [&] {
        // Not the temporary file of a save in progress.
        for (const auto& e : fs::directory_iterator(agentDir / "CheckOut" / "KVD"))
          if (e.path().extension() == ".kvd" && e.path().filename().string()[0] != '.') own = e.path();
        return !own.empty();
      },
      60000))
      << "the agent wrote no result file";
  const fs::path received = prog / "CheckOut" / "KVD" / own.filename();
  ASSERT_TRUE(WaitFor([&] { return fs::exists(received) && fs::file_size(received) == fs::file_size(own); }, 30000))
      << "nothing arrived at the collector\ncollector: " << ReadUtf16Log(prog / "CheckOut" / "LOGS" / "history.log")
      << "\nagent: " << [&] {
           std::ifstream in(agentDir / "CheckOut" / "LOGS" / "kestralux.log", std::ios::binary);
           std::stringstream s;
           s << in.rdbuf();
           std::string t = s.str();
           return t.substr(t.size() > 3000 ? t.size() - 3000 : 0);
         }();
  EXPECT_EQ(own.filename().string().rfind("Finance_Hong_", 0), 0u) << own.filename();
  EXPECT_EQ(kextest::ReadFileBytes(received), kextest::ReadFileBytes(own));
  EXPECT_TRUE(WaitFor(
      [&] {
        return ReadUtf16Log(prog / "CheckOut" / "LOGS" / "history.log").find("[File Server] received " +
                                                                               own.filename().string()) !=
               std::string::npos;
      },
      5000));
}

}  // namespace
