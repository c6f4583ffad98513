/*
 * Starts real programs and checks that arguments arrive unsplit, that a missing program reports
 * its error, and that output and exit code are collected. StartProgram returns without waiting for
 * the program, so its effect is polled for, while RunProgramAndWait blocks until the end.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/file.h"
#include "platform/process.h"
#include "platform/testsupport/testsupport.h"
#include "platform/text.h"

using namespace plat;

namespace {

// Polls up to 200 times with 10 ms between, about two seconds, and then gives up with false, so
// that a failed start cannot hang the test.
bool WaitForFile(const std::filesystem::path& p) {
  for (int i = 0; i < 200; ++i) {
    if (std::filesystem::exists(p)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(StartProgram, ArgumentsReachTheProgramAsTheyAreWithoutAShell) {
  kextest::TempDir tmp;
  // A shell would split this at the blank and run the second command.
  std::string odd = (tmp / "a b; touch injected").string();
  ASSERT_TRUE(StartProgram(L"/usr/bin/touch", {FromUtf8(odd)}));
  EXPECT_TRUE(WaitForFile(odd));
  // Leaves time for a wrongly started second command before its files are checked to be absent.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(std::filesystem::exists(tmp / "a b"));
  EXPECT_FALSE(std::filesystem::exists("injected"));
}

TEST(StartProgram, MissingProgramFailsWithItsErrorAndHookSeesArgv) {
  kextest::TempDir tmp;
  std::uint32_t error = 0;
  EXPECT_FALSE(StartProgram(FromUtf8((tmp / "nothing-here").string()), {}, &error));
  EXPECT_EQ(error, kErrorFileNotFound);

  std::vector<std::string> seen;
  // The hook takes the place of the real start. It puts the path in front of argv, whose first
  // element is the path again, so the path is expected twice.
  SetStartProgramHook([&](const std::string& path, const std::vector<std::string>& argv) {
    seen = argv;
    seen.insert(seen.begin(), path);
    return true;
  });
  EXPECT_TRUE(StartProgram(L"/usr/bin/true", {L"x y", L"한글"}));
  SetStartProgramHook({});
  EXPECT_EQ(seen, (std::vector<std::string>{"/usr/bin/true", "/usr/bin/true", "x y", "한글"}));
}

TEST(RunProgramAndWait, CollectsBothOutputsAndTheExitCode) {
  std::string out;
  // Both streams land in one string, and the shell's exit status 3 is the result; -1 below means
  // that the program could not be started.
  EXPECT_EQ(RunProgramAndWait("/bin/sh", {"-c", "echo out; echo err >&2; exit 3"}, out), 3);
  EXPECT_EQ(out, "out\nerr\n");
  std::uint32_t error = 0;
  kextest::TempDir tmp;
  EXPECT_EQ(RunProgramAndWait((tmp / "nothing-here").string(), {}, out, &error), -1);
  EXPECT_EQ(error, kErrorFileNotFound);
}

}  // namespace
