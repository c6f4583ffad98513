/*
 * The tests run CollectorStartup against a temporary program folder and check what it leaves
 * behind: settings, work folders, message boxes, reported problems and the page set-up in the
 * registry. A start has three steps in fixed order: StartBeforeWindows, which may refuse with a
 * message box and return false, then StartAfterWindows, then Exit, which puts the saved page
 * set-up back. The fixture redirects process-wide state (the module path, the registry store, the
 * prompt service and an environment variable) before each test and undoes it afterwards. One test
 * forks a child to hold the instance lock from a second process.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "collector/data/CollectorUtil.h"
#include "collector/shell/app/core/CollectorStartup.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "platform/prompt.h"
#include "platform/registry.h"
#include "platform/testsupport/testsupport.h"
#include "platform/text.h"

namespace fs = std::filesystem;
using plat::FromUtf8;

namespace {

// A temporary program folder that the collector takes as its own, a private user
// registry, and scripted message boxes.
class CollectorStart : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(tmp.path() / "prog");
    fs::create_directories(tmp.path() / "cfg");
    // The single-instance lock lives in the runtime folder: a private one per test, so
    // tests running side by side (and collectors running on the machine) do not meet.
    fs::create_directories(tmp.path() / "run");
    // Replacing the mode leaves exactly the owner's rights whatever the umask was; a runtime
    // folder is expected to be closed to other users.
    fs::permissions(tmp.path() / "run", fs::perms::owner_all, fs::perm_options::replace);
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // An unset variable is kept apart from one set to an empty text, so that TearDown can unset it
    // again instead of leaving it empty.
    savedRuntime_ = runtime ? std::optional<std::string>(runtime) : std::nullopt;
    ::setenv("XDG_RUNTIME_DIR", (tmp.path() / "run").c_str(), 1);
    // Just the path counts here: no program file is put at prog/Kex2025.
    plat::SetModuleFileNameOverride(plat::ToWindowsPath((tmp.path() / "prog" / "Kex2025").string()));
    plat::Registry::SetUserStoreFolder(FromUtf8((tmp.path() / "cfg").string()));
    plat::SetPromptService(&prompts);
  }
  void TearDown() override {
    if (savedRuntime_)
      ::setenv("XDG_RUNTIME_DIR", savedRuntime_->c_str(), 1);
    else
      ::unsetenv("XDG_RUNTIME_DIR");
    // The service is a bare pointer to a member of the fixture, so it is cleared while that member
    // still exists.
    plat::SetPromptService(nullptr);
    plat::SetModuleFileNameOverride(L"");
    plat::Registry::SetUserStoreFolder(L"");
  }
  fs::path Prog() const { return tmp.path() / "prog"; }
  std::wstring Ini() const { return FromUtf8((Prog() / "KexSetting.ini").string()); }

  kextest::TempDir tmp;
  plat::ScriptedPrompts prompts;
  std::optional<std::string> savedRuntime_;
};

TEST_F(CollectorStart, FirstRunDefaultsOnlyWhenIsCloseIsAbsentOrF) {
  const std::string expected =
      "[Setting]\r\nIsDetail=0\r\nIsClose=0\r\nIsExist=1\r\nIsFont=0\r\nIsFontOnly=0\r\nStraight=0\r\n"
      "Packaging=0\r\nMonitoringLog=0\r\nHashCompare=0\r\nAlertMsg=Y";
  EXPECT_TRUE(WriteFirstRunSettings(Ini()));
  auto bytes = kextest::ReadFileBytes(Prog() / "KexSetting.ini");
  std::string written(bytes.begin(), bytes.end());
  // Compares the beginning alone; whatever follows AlertMsg=Y is left open.
  EXPECT_EQ(written.substr(0, expected.size()), expected);
  // Literally "F" is a first run again; any other value leaves the file byte for byte.
  kextest::WriteFileText(Prog() / "KexSetting.ini", "[Setting]\r\nIsClose=F\r\nIsFont=1\r\n");
  EXPECT_TRUE(WriteFirstRunSettings(Ini()));
  // IsFont was 1 in the file, so reading 0 shows that the defaults replace values already there.
  EXPECT_EQ(plat::GetProfileText(L"Setting", L"IsFont", L"", Ini()), L"0");
  // Lower-case "f" shows that the comparison minds case, and the empty value that a key present
  // without text does not count as absent.
  for (const char* v : {"0", "f", "1", ""}) {
    std::string text = std::string("[Setting]\r\nIsClose=") + v + "\r\nIsFont=1\r\n";
    kextest::WriteFileText(Prog() / "KexSetting.ini", text);
    EXPECT_FALSE(WriteFirstRunSettings(Ini())) << v;
    auto bytes = kextest::ReadFileBytes(Prog() / "KexSetting.ini");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), text) << v;
  }
}

TEST_F(CollectorStart, MakesTheWorkFoldersAndTheKeyFileFolder) {
  CollectorStartup start;
  ASSERT_TRUE(start.StartBeforeWindows());
  EXPECT_TRUE(prompts.texts.empty());
  for (const char* d : {"KVD", "TLS", "RST", "TMP_KVD", "TMP_TLS", "TMP_RST"})
    EXPECT_TRUE(fs::is_directory(Prog() / "CheckOut" / d)) << d;
  EXPECT_FALSE(fs::exists(Prog() / "CheckOut" / "LOGS"));
  EXPECT_FALSE(fs::exists(Prog() / "CheckOut" / "TEMP"));
  EXPECT_TRUE(start.HoldsInstanceLock());
  EXPECT_TRUE(start.Problems().empty());
  start.Exit();
}

TEST_F(CollectorStart, NetworkStartIsRefused) {
  // A UNC path replaces the one from SetUp; the refusal must come before any work folder is made.
  plat::SetModuleFileNameOverride(L"\\\\server\\share\\Kex2025.exe");
  CollectorStartup start;
  EXPECT_FALSE(start.StartBeforeWindows());
  ASSERT_EQ(prompts.texts.size(), 1u);
  EXPECT_EQ(prompts.texts[0], L"원격 호스트에서 실행할 수 없습니다.");
  EXPECT_FALSE(fs::exists(Prog() / "CheckOut"));
}

TEST_F(CollectorStart, SecondProcessIsRefusedAfterTheUpdateCheck) {
  // The child reports over ready whether it owns the lock, then keeps it until a byte arrives on
  // release.
  int ready[2], release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(release), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Only the ends the child uses stay open, so that it sees the end of the release
    // pipe when the test process goes away.
    ::close(ready[0]);
    ::close(release[1]);
    plat::SingleInstanceLock lock(kCollectorMutexName);
    char c = lock.Owns() ? '1' : '0';
    (void)!::write(ready[1], &c, 1);
    (void)!::read(release[0], &c, 1);
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(release[0]);
  char c = 0;
  // Blocks until the child has tried the lock, so the start below cannot get there first. Should
  // the child die early, the read returns 0 and the test fails instead of hanging, since this
  // process closed its own write end.
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, '1');
  struct Updates : IUpdateCheck {
    int asked = 0;
    // Counts the question and answers false, so the start goes on to the lock; the count of 1
    // below shows the check came before the refusal.
    bool IsFreshwickEnabled() override { return ++asked, false; }
  } updates;
  CollectorStartup start(&updates);
  EXPECT_FALSE(start.StartBeforeWindows());
  EXPECT_EQ(updates.asked, 1);
  ASSERT_EQ(prompts.texts.size(), 1u);
  EXPECT_EQ(prompts.texts[0], L"이미 실행되고 있습니다.");
  (void)!::write(release[1], "x", 1);
  int status = 0;
  ::waitpid(child, &status, 0);
  for (int fd : {ready[0], release[1]}) ::close(fd);
}

TEST_F(CollectorStart, PageSetupSavedAtStartAndPutBackAtExit) {
  // Millimetres are divided by 25.4 and written with five decimals: 19 / 25.4 = 0.748031 gives
  // 0.74803. The way back must round, not cut off: 0.74803 * 25.4 = 18.99996 has to give 19.
  EXPECT_EQ(MillimetresToInchesText(19), L"0.74803");
  EXPECT_EQ(MillimetresToInchesText(25), L"0.98425");
  EXPECT_EQ(MillimetresToInchesText(0), L"0.00000");
  EXPECT_EQ(InchesTextToMillimetresText(L"0.75"), L"19");
  EXPECT_EQ(InchesTextToMillimetresText(L"1"), L"25");
  EXPECT_EQ(InchesTextToMillimetresText(L"0.74803"), L"19");

  // Seeds margin_top and header but no margin_bottom, so that both a saved and a missing value can
  // be followed through to the exit.
  plat::Registry::ImportText(
      L"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Microsoft\\Internet "
      L"Explorer\\PageSetup]\r\n\"margin_top\"=\"0.5\"\r\n\"header\"=\"&w&b\"\r\n");
  kextest::WriteFileText(Prog() / "property.ini",
                         "[Print]\r\nmargin_top=19\r\nmargin_left=30\r\nfooter=bottom\r\n");
  {
    CollectorStartup start;
    ASSERT_TRUE(start.StartBeforeWindows());
    start.StartAfterWindows();
    std::wstring v;
    ASSERT_TRUE(RegGetUserString(kPageSetupKey, L"margin_top", v));
    EXPECT_EQ(v, L"0.74803");
    ASSERT_TRUE(RegGetUserString(kPageSetupKey, L"margin_left", v));
    EXPECT_EQ(v, L"1.18110");
    ASSERT_TRUE(RegGetUserString(kPageSetupKey, L"footer", v));
    EXPECT_EQ(v, L"bottom");
    // property.ini names no header, so the user's "&w&b" is blanked while the collector runs.
    ASSERT_TRUE(RegGetUserString(kPageSetupKey, L"header", v));
    EXPECT_EQ(v, L"");
    start.Exit();
  }
  // The saved texts are back; values that were missing now exist, empty.
  std::wstring v;
  ASSERT_TRUE(RegGetUserString(kPageSetupKey, L"margin_top", v));
  EXPECT_EQ(v, L"0.5");
  ASSERT_TRUE(RegGetUserString(kPageSetupKey, L"header", v));
  EXPECT_EQ(v, L"&w&b");
  ASSERT_TRUE(RegGetUserString(kPageSetupKey, L"margin_bottom", v));
  EXPECT_EQ(v, L"");

  // Without property.ini the registry is left as it was at start.
  fs::remove(Prog() / "property.ini");
  CollectorStartup again;
  ASSERT_TRUE(again.StartBeforeWindows());
  again.StartAfterWindows();
  ASSERT_TRUE(RegGetUserString(kPageSetupKey, L"margin_top", v));
  EXPECT_EQ(v, L"0.5");
  again.Exit();
}

TEST_F(CollectorStart, GarbageSettingsAndUnreadableRegistryStillStartAndAreReported) {
  // Holds a zero byte, bytes that are not valid UTF-8 and no section at all.
  kextest::WriteFileBytes(Prog() / "KexSetting.ini", {0x00, 0xFF, 0x13, '\n', 'x', 'y', '\n', 0x80, 0x01});
  kextest::WriteFileText(tmp.path() / "cfg" / "user.reg", "this is no registry file\n");
  // SetUp chose this folder before user.reg existed; it is chosen again now that the damaged file
  // is in place.
  plat::Registry::SetUserStoreFolder(FromUtf8((tmp.path() / "cfg").string()));
  CollectorStartup start;
  ASSERT_TRUE(start.StartBeforeWindows());
  start.StartAfterWindows();
  // The order matters to the checks by index: the settings file is reported first, the registry
  // store second.
  ASSERT_EQ(start.Problems().size(), 2u);
  EXPECT_NE(start.Problems()[0].find(L"KexSetting.ini"), std::wstring::npos);
  EXPECT_NE(start.Problems()[1].find(L"user.reg.unreadable"), std::wstring::npos);
  // The unreadable store is kept aside, not overwritten by the exit's writes.
  start.Exit();
  auto kept = kextest::ReadFileBytes(tmp.path() / "cfg" / "user.reg.unreadable");
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "this is no registry file\n");
  EXPECT_TRUE(fs::is_directory(Prog() / "CheckOut" / "KVD"));
}

}  // namespace
