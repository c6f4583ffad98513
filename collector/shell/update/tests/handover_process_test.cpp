// The collector as a process against the loopback update server: a newer listed
// version starts the updater of the program folder with "kex-lite <own file name>" and
// the collector ends before its work folders; the next start with the same list comes
// up normally.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "collector/shell/update/tests/HttpsTestServer.h"
#include "platform/net.h"
#include "platform/testsupport/testsupport.h"

namespace fs = std::filesystem;

namespace {

class CollectorStart {
 public:
  CollectorStart(const fs::path& tmp, const fs::path& prog, const std::string& serverUrl) {
    const std::string cfg = (tmp / "cfg").string(), run = (tmp / "run").string();
    fs::create_directories(cfg);
    fs::create_directories(run);
    fs::permissions(run, fs::perms::owner_all, fs::perm_options::replace);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setenv("XDG_CONFIG_HOME", cfg.c_str(), 1);
      ::setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
      ::setenv("KEX_DRIVES", "C=/", 1);
      ::setenv(plat::kUpdateServerEnv, serverUrl.c_str(), 1);
      ::setenv(plat::kCaFileEnv, updatetest::HttpsTestServer::CaFile().c_str(), 1);
      const std::string exe = (prog / "Kex2025").string();
      ::execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~CollectorStart() {
    if (pid_ > 0 && !ended_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  // True when the process ended within ms; status then holds its wait status.
  bool WaitEnd(int ms) {
    for (int i = 0; i < ms / 50 && !ended_; ++i) {
      ended_ = ::waitpid(pid_, &status, WNOHANG) == pid_;
      if (!ended_) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return ended_;
  }
  void Terminate() { ::kill(pid_, SIGTERM); }
  int status = 0;

 private:
  pid_t pid_ = -1;
  bool ended_ = false;
};

TEST(UpdateHandOver, TheCollectorStartsTheUpdaterAndEndsOncePerListedVersion) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display";
  kextest::TempDir tmp;
  const fs::path prog = tmp / "prog";
  fs::create_directories(prog);
  fs::copy_file(KEX_COLLECTOR_EXE, prog / "Kex2025");
  // The updater writes down what it was given.
  kextest::WriteFileText(prog / "Freshwick.exe",
                         "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/handover.txt\"\n");
  fs::permissions(prog / "Freshwick.exe", fs::perms::owner_all);
  updatetest::HttpsTestServer server;
  server.Set("/kestralux2020/version/module/all/",
             {200, "{\"apps\":[{\"type\":\"kex-lite\",\"ver\":\"99.0.0.0\",\"url\":\"\",\"md5\":\"\",\"size\":0}]}", 0});

  {
    CollectorStart first(tmp.path(), prog, server.BaseUrl());
    ASSERT_TRUE(first.WaitEnd(20000)) << "the collector did not end for the updater";
    for (int i = 0; i < 100 && !fs::exists(prog / "handover.txt"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(kextest::ReadFileBytes(prog / "handover.txt"),
              std::vector<std::uint8_t>({'k', 'e', 'x', '-', 'l', 'i', 't', 'e', '\n', 'K', 'e', 'x', '2', '0', '2', '5', '\n'}));
    EXPECT_FALSE(fs::exists(prog / "CheckOut" / "TMP_RST"));  // ended before its work folders
  }
  fs::remove(prog / "handover.txt");
  {
    // The same list again: no second hand-over, the collector comes up.
    CollectorStart second(tmp.path(), prog, server.BaseUrl());
    for (int i = 0; i < 200 && !fs::exists(prog / "CheckOut" / "TMP_RST"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(fs::exists(prog / "CheckOut" / "TMP_RST"));
    EXPECT_FALSE(second.WaitEnd(3000)) << "the collector ended by itself";  // past the splash
    second.Terminate();
    ASSERT_TRUE(second.WaitEnd(10000));
    EXPECT_TRUE(WIFEXITED(second.status) && WEXITSTATUS(second.status) == 0);
    EXPECT_FALSE(fs::exists(prog / "handover.txt"));
  }
}

}  // namespace
