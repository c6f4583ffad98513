// Closing the collector's main window with modified documents open, as a user does it:
// the real program under the window manager, driven by keys through the X server.
// Each modified document asks its question; 취소 keeps the collector running with the
// document as it was, 예 saves it, 아니요 drops it; the program ends normally.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <thread>

#include "collector/data/FileRST.h"
#include "collector/shell/app/core/CollectorStartup.h"
#include "collector/shell/rst/RstDoc.h"
#include "collector/shell/rst/tests/rst_test_baseinfo.h"
#include "collector/shell/testsupport/MainFrameTest.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/testsupport/testsupport.h"
#include "platform/text.h"

namespace fs = std::filesystem;

namespace {

bool WaitFor(const std::function<bool()>& done, int ms) {
  for (int waited = 0; waited < ms && !done(); waited += 100)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  return done();
}

void Xdotool(const std::vector<std::string>& args) {
  std::string out;
  plat::RunProgramAndWait("/usr/bin/xdotool", args, out);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

// The collector's visible windows (its frame, and its dialogs and message boxes).
std::size_t Windows() {
  std::string out;
  plat::RunProgramAndWait("/usr/bin/xdotool", {"search", "--onlyvisible", "--class", "^Kex2025$"}, out);
  std::size_t n = 0;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0]))) ++n;
  return n;
}

class CloseProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display";
    if (!fs::exists("/usr/bin/xdotool")) GTEST_SKIP() << "needs xdotool (scripts/deps.sh installs it)";
    prog = tmp / "prog";
    fs::create_directories(prog);
    fs::copy_file(KEX_COLLECTOR_EXE, prog / "Kex2025");
    const std::wstring folder = plat::ToWindowsPath(prog.string()) + L"\\";
    CreateCollectorWorkFolders(folder);
    CFileRST rst;
    rst.m_pHeader->AddRowText(kRstVersionText, L"\t");
    rst.m_pBaseInfo->AddRowText(ValidBaseInfoRow(L"1"), L"\t");
    rst.m_pUserInfo->AddRowText(L"1\t영업부\tPC-A\t김하나\tcpu\tos\t0\t10.0.0.1\t-", L"\t");
    ASSERT_TRUE(rst.Save(folder + L"CheckOut\\RST\\r.rst", true));
    ASSERT_TRUE(collectortest::SaveSmallPerPc(folder + L"CheckOut\\KVD\\PC-1.kvd"));
    ASSERT_TRUE(collectortest::SaveSmallAggregate(folder + L"CheckOut\\TLS\\agg.tls"));
    rstBytes = kextest::ReadFileBytes(Rst());
  }
  void TearDown() override {
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
  fs::path Rst() const { return prog / "CheckOut" / "RST" / "r.rst"; }

  // Starts the collector and waits for its frame alone on the screen.
  bool Start() {
    const std::string cfg = (tmp / "cfg").string(), run = (tmp / "run").string();
    fs::create_directories(cfg);
    fs::create_directories(run);
    fs::permissions(run, fs::perms::owner_all, fs::perm_options::replace);
    pid = ::fork();
    if (pid == 0) {
      ::setenv("XDG_CONFIG_HOME", cfg.c_str(), 1);
      ::setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
      ::setenv("KEX_UPDATE_SERVER_URL", "https://127.0.0.1:9", 1);
      ::setenv("KEX_DRIVES", "C=/", 1);
      const std::string exe = (prog / "Kex2025").string();
      ::execl(exe.c_str(), exe.c_str(), "skip-auto-update", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // Up once the main window is the active one (the version-check splash comes first);
    // then placed where the clicks below expect its controls.
    if (!WaitFor([&] { return ActiveWindowName().find("취합용") != std::string::npos; }, 40000)) return false;
    std::string id;
    plat::RunProgramAndWait("/usr/bin/xdotool", {"getactivewindow"}, id);
    while (!id.empty() && !std::isdigit(static_cast<unsigned char>(id.back()))) id.pop_back();
    Xdotool({"windowmove", id, "0", "0"});
    Xdotool({"windowsize", id, "1280", "1000"});
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    return Windows() == 1;
  }
  static std::string ActiveWindowName() {
    std::string out;
    plat::RunProgramAndWait("/usr/bin/xdotool", {"getactivewindow", "getwindowname"}, out);
    return out;
  }
  // Opens a file through 열기 (Ctrl+O) and the file dialog. On a loaded machine a key can
  // come before the window in front takes keys: each step is tried once more.
  bool OpenFile(const fs::path& path) {
    bool shown = false;
    for (int attempt = 0; attempt < 2 && !shown; ++attempt) {
      Xdotool({"key", "ctrl+o"});
      shown = WaitFor([] { return Windows() == 2; }, attempt ? 10000 : 5000);
    }
    if (!shown) {
      ADD_FAILURE() << "the file dialog did not open";
      return false;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      if (attempt) Xdotool({"key", "ctrl+a"});  // what the first try left in the name field
      Xdotool({"type", "--delay", "30", path.string()});
      Xdotool({"key", "Return"});
      if (WaitFor([] { return Windows() == 1; }, 10000)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        return true;
      }
    }
    ADD_FAILURE() << "the file dialog did not take " << path;
    return false;
  }
  // Types into the result view's 점검자 field (where it is with the main window at 0,0
  // sized 1280 x 1000 and the panes at their default width).
  void ModifyResult(const std::string& text) {
    Xdotool({"mousemove", "482", "273"});
    Xdotool({"click", "1"});
    Xdotool({"type", "--delay", "30", text});
  }
  // Closes the main window as the window manager's close does; true when a question
  // came up.
  bool CloseFrameAndExpectQuestion() {
    Xdotool({"key", "alt+F4"});
    return WaitFor([] { return Windows() == 2; }, 10000);
  }
  // Answers the message box in front by its keys: its default button 예 has the focus,
  // Shift+Tab moves it left (취소, then 아니요), space presses the focused button.
  void Answer(const char* button) {
    const std::string b = button;
    if (b == "no") Xdotool({"key", "shift+Tab", "shift+Tab"});
    else if (b == "cancel") Xdotool({"key", "shift+Tab"});
    Xdotool({"key", "space"});
  }
  bool Ended(int& status) {
    bool ended = false;
    WaitFor([&] { return ended = ended || ::waitpid(pid, &status, WNOHANG) == pid; }, 20000);
    if (ended) pid = -1;
    return ended;
  }
  std::wstring StoredRegulator() {
    CFileRST file;
    if (!file.Load(plat::ToWindowsPath(Rst().string()), true)) return L"(unreadable)";
    return file.m_pBaseInfo->GetCell(0, L"REGULATOR");
  }

  kextest::TempDir tmp;
  fs::path prog;
  std::vector<std::uint8_t> rstBytes;
  pid_t pid = -1;
};

// A per-PC, an aggregate and a modified result document open: 취소 keeps the collector
// and the document, a second close with 예 (and 예 to the licence question) saves the
// typed text and ends the program normally.
TEST_F(CloseProcess, CancelKeepsTheCollectorAndYesSavesOnTheNextClose) {
  ASSERT_TRUE(Start()) << "the collector did not come up";
  ASSERT_TRUE(OpenFile(prog / "CheckOut" / "KVD" / "PC-1.kvd"));
  ASSERT_TRUE(OpenFile(prog / "CheckOut" / "TLS" / "agg.tls"));
  ASSERT_TRUE(OpenFile(Rst()));
  ModifyResult("Q");
  ASSERT_TRUE(CloseFrameAndExpectQuestion());
  Answer("cancel");
  ASSERT_TRUE(WaitFor([] { return Windows() == 1; }, 5000));
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, WNOHANG), 0) << "the collector ended";
  EXPECT_EQ(kextest::ReadFileBytes(Rst()), rstBytes);

  ASSERT_TRUE(CloseFrameAndExpectQuestion());
  Answer("yes");  // the licence question follows
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  ASSERT_EQ(Windows(), 2u);
  Answer("yes");
  ASSERT_TRUE(Ended(status));
  EXPECT_TRUE(WIFEXITED(status)) << "signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(StoredRegulator(), L"Q");
}

// 아니요: nothing is written and the program ends.
TEST_F(CloseProcess, NoDropsTheChangesAndEnds) {
  ASSERT_TRUE(Start()) << "the collector did not come up";
  ASSERT_TRUE(OpenFile(Rst()));
  ModifyResult("Q");
  ASSERT_TRUE(CloseFrameAndExpectQuestion());
  Answer("no");
  int status = 0;
  ASSERT_TRUE(Ended(status));
  EXPECT_TRUE(WIFEXITED(status)) << "signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(kextest::ReadFileBytes(Rst()), rstBytes);
}

}  // namespace
