// The programs as processes: the collector starts on a program folder and ends
// cleanly on its close command; the run-agent command starts only the real agent.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include "collector/shell/app/core/AppCommands.h"
#include "collector/data/CollectorUtil.h"
#include "collector/shell/app/core/Workspace.h"
#include "platform/process.h"
#include "platform/prompt.h"
#include "platform/registry.h"
#include "platform/testsupport/testsupport.h"
#include "platform/text.h"

namespace fs = std::filesystem;
using plat::FromUtf8;

namespace {

std::wstring Folder(const fs::path& p) { return FromUtf8(p.string() + "/"); }

TEST(RunAgent, OnlyTheAgentUnderItsOwnNameIsStarted) {
  kextest::TempDir tmp;
  // The agent's record under another name, and the collector under the agent's name.
  fs::copy_file(KEX_AGENT_EXE, tmp / "Tool.exe");
  fs::copy_file(KEX_COLLECTOR_EXE, tmp / "Kex2025A");
  EXPECT_EQ(FindAgentProgram(Folder(tmp.path())), L"");
  fs::remove(tmp / "Kex2025A");
  fs::copy_file(KEX_AGENT_EXE, tmp / "Kex2025A");
  std::wstring agent = FindAgentProgram(Folder(tmp.path()));
  EXPECT_EQ(agent, FromUtf8((tmp / "Kex2025A").string()));

  std::vector<std::vector<std::string>> started;
  plat::SetStartProgramHook([&](const std::string&, const std::vector<std::string>& a) {
    started.push_back(a);
    return true;
  });
  plat::ScriptedPrompts prompts;
  plat::SetPromptService(&prompts);
  EXPECT_TRUE(RunAgentProgram(Folder(tmp.path())));
  EXPECT_TRUE(prompts.texts.empty());
  // No agent at all: the message, nothing started.
  kextest::TempDir empty;
  EXPECT_FALSE(RunAgentProgram(Folder(empty.path())));
  plat::SetStartProgramHook({});
  plat::SetPromptService(nullptr);
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0], std::vector<std::string>{(tmp / "Kex2025A").string()});
  EXPECT_EQ(prompts.texts, std::vector<std::wstring>{kNoAgentText});
}

TEST(CollectorProcess, StartsOnItsFolderAndEndsCleanlyOnClose) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display";
  kextest::TempDir tmp;
  fs::path prog = tmp / "prog";
  fs::create_directories(prog / "CheckOut" / "KVD");
  fs::copy_file(KEX_COLLECTOR_EXE, prog / "Kex2025");
  kextest::WriteFileText(prog / "property.ini", "[Print]\r\nmargin_top=25\r\n");
  std::string cfg = (tmp / "cfg").string();
  fs::create_directories(fs::path(cfg) / "kex");
  // A private runtime folder for the single-instance lock: a collector running
  // elsewhere on the machine does not turn this one away.
  std::string run = (tmp / "run").string();
  fs::create_directories(run);
  fs::permissions(run, fs::perms::owner_all, fs::perm_options::replace);
  kextest::WriteFileText(fs::path(cfg) / "kex" / "user.reg",
                         "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Microsoft\\"
                         "Internet Explorer\\PageSetup]\r\n\"margin_top\"=\"0.3\"\r\n");
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::setenv("XDG_CONFIG_HOME", cfg.c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
    ::setenv("KEX_DRIVES", "C=/", 1);  // a temporary folder on tmpfs is on no drive otherwise
    std::string exe = (prog / "Kex2025").string();
    ::execl(exe.c_str(), exe.c_str(), "ignored.kvd", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // Up: the page set-up came from property.ini, which happens after the frame shows.
  bool up = false;
  for (int i = 0; i < 300 && !up; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    plat::Registry::SetUserStoreFolder(FromUtf8((fs::path(cfg) / "kex").string()));
    std::wstring v;
    up = RegGetUserString(L"Software\\Microsoft\\Internet Explorer\\PageSetup", L"margin_top", v) &&
         v == L"0.98425";
  }
  plat::Registry::SetUserStoreFolder(L"");
  EXPECT_TRUE(fs::is_directory(prog / "CheckOut" / "TMP_RST"));
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, WNOHANG), 0) << "the collector ended by itself";
  if (!up) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    FAIL() << "the collector did not come up";
  }
  ::kill(pid, SIGTERM);
  bool ended = false;
  for (int i = 0; i < 100 && !ended; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ended = ::waitpid(pid, &status, WNOHANG) == pid;
  }
  if (!ended) ::kill(pid, SIGKILL), ::waitpid(pid, &status, 0);
  ASSERT_TRUE(ended);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The exit put the page set-up back and kept the pane layout; the file named on
  // the command line opened nothing.
  plat::Registry::SetUserStoreFolder(FromUtf8((fs::path(cfg) / "kex").string()));
  std::wstring v;
  EXPECT_TRUE(RegGetUserString(L"Software\\Microsoft\\Internet Explorer\\PageSetup", L"margin_top", v));
  EXPECT_EQ(v, L"0.3");
  EXPECT_NE(ReadWorkspaceString(L"PaneLayout", L"").find(L"pane1000"), std::wstring::npos);
  plat::Registry::SetUserStoreFolder(L"");
  EXPECT_FALSE(fs::exists(prog / "ignored.kvd"));
}

// The number of visible windows of the collector (by its window class).
std::size_t CollectorWindows() {
  std::string out;
  plat::RunProgramAndWait("/usr/bin/xdotool", {"search", "--onlyvisible", "--class", "^Kex2025$"}, out);
  std::size_t n = 0;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0]))) ++n;
  return n;
}

// A terminate request while modal windows are open: the about box, the key-file
// update dialog with its failure message on top (the update server is a closed port),
// and the native folder picker of the share command (공유폴더, a toolbar button only:
// clicked at its place in the frame, then found by its title). The collector ends them
// and exits normally, its pane layout saved as on a close.
TEST(CollectorProcess, EndsNormallyOnTerminateWhileModalWindowsAreOpen) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display";
  if (!fs::exists("/usr/bin/xdotool")) GTEST_SKIP() << "needs xdotool (scripts/deps.sh installs it)";
  struct Case {
    std::vector<std::string> keys;  // or, when empty, a click at (x, y) in the frame
    std::size_t windows;            // the frame and the modal windows open
    int x = 0, y = 0;
    const char* title = nullptr;  // a window that must be open
  };
  const Case cases[] = {{{"alt+h", "a"}, 2}, {{"alt+t", "u"}, 3}, {{}, 2, 479, 56, "공유할 폴더를 선택하세요"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys.empty() ? std::string("share picker") : c.keys.front());
    kextest::TempDir tmp;
    fs::path prog = tmp / "prog";
    fs::create_directories(prog / "CheckOut" / "KVD");
    fs::copy_file(KEX_COLLECTOR_EXE, prog / "Kex2025");
    kextest::WriteFileText(prog / "property.ini", "[Print]\r\nmargin_top=25\r\n");
    std::string cfg = (tmp / "cfg").string();
    fs::create_directories(cfg);
    std::string run = (tmp / "run").string();
    fs::create_directories(run);
    fs::permissions(run, fs::perms::owner_all, fs::perm_options::replace);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::setenv("XDG_CONFIG_HOME", cfg.c_str(), 1);
      ::setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
      ::setenv("KEX_UPDATE_SERVER_URL", "https://127.0.0.1:9", 1);
      ::setenv("KEX_DRIVES", "C=/", 1);
      std::string exe = (prog / "Kex2025").string();
      ::execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    auto waitFor = [](auto done, int ms) {
      for (int waited = 0; waited < ms && !done(); waited += 100)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      return done();
    };
    // Up once the page set-up came from property.ini (after the frame shows) and the
    // frame alone is on the screen.
    bool up = waitFor(
        [&] {
          plat::Registry::SetUserStoreFolder(FromUtf8((fs::path(cfg) / "kex").string()));
          std::wstring v;
          bool done = RegGetUserString(L"Software\\Microsoft\\Internet Explorer\\PageSetup", L"margin_top", v) &&
                      v == L"0.98425";
          plat::Registry::SetUserStoreFolder(L"");
          return done;
        },
        30000);
    up = up && waitFor([] { return CollectorWindows() == 1; }, 5000);
    bool opened = false;
    for (int attempt = 0; up && attempt < 5 && !opened; ++attempt) {
      for (const auto& key : c.keys) {
        std::string out;
        plat::RunProgramAndWait("/usr/bin/xdotool", {"key", key}, out);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
      }
      if (c.keys.empty()) {
        std::string frame, out;
        plat::RunProgramAndWait("/usr/bin/xdotool", {"search", "--onlyvisible", "--class", "^Kex2025$"}, frame);
        frame = frame.substr(0, frame.find('\n'));
        plat::RunProgramAndWait("/usr/bin/xdotool",
                                {"mousemove", "--window", frame, std::to_string(c.x), std::to_string(c.y), "click", "1"},
                                out);
      }
      opened = waitFor([&] { return CollectorWindows() >= c.windows; }, 10000);
    }
    if (opened && c.title) {
      // By the names of the collector's windows (xdotool's name search takes no Hangul).
      std::string ids;
      plat::RunProgramAndWait("/usr/bin/xdotool", {"search", "--onlyvisible", "--class", "^Kex2025$"}, ids);
      bool found = false;
      std::istringstream lines(ids);
      for (std::string id; !found && std::getline(lines, id);) {
        std::string name;
        plat::RunProgramAndWait("/usr/bin/xdotool", {"getwindowname", id}, name);
        found = name.rfind(c.title, 0) == 0;
      }
      EXPECT_TRUE(found) << "no window titled " << c.title;
    }
    int status = 0;
    if (!opened) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      ADD_FAILURE() << "the modal windows did not open";
      continue;
    }
    ::kill(pid, SIGTERM);
    bool ended = false;
    waitFor([&] { return ended = ended || ::waitpid(pid, &status, WNOHANG) == pid; }, 5000);
    if (!ended) ::kill(pid, SIGKILL), ::waitpid(pid, &status, 0);
    ASSERT_TRUE(ended);
    EXPECT_TRUE(WIFEXITED(status)) << "signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    plat::Registry::SetUserStoreFolder(FromUtf8((fs::path(cfg) / "kex").string()));
    EXPECT_NE(ReadWorkspaceString(L"PaneLayout", L"").find(L"pane1000"), std::wstring::npos);
    plat::Registry::SetUserStoreFolder(L"");
  }
}

}  // namespace
