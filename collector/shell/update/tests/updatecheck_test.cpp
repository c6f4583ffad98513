// The update check against a real HTTPS server on 127.0.0.1 (test certificate trusted
// through the environment, as the programs' HTTP client reads it): the version
// comparison, the module list's reading, the updater's exact start, the settings it
// reads and writes, and the servers that must not hold the start.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "collector/data/CollectorUtil.h"
#include "collector/shell/update/core/UpdateCheck.h"
#include "collector/shell/update/tests/HttpsTestServer.h"
#include "platform/ini.h"
#include "platform/net.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/prompt.h"
#include "platform/testsupport/testsupport.h"
#include "platform/text.h"
#include "tools/pewriter/PeWriter.h"

namespace fs = std::filesystem;

namespace {

// Tests serve the list under this target and ListRequests() counts exact matches of it, so a
// changed path in the checker shows up as a missing list.
constexpr char kListPath[] = "/kestralux2020/version/module/all/";

// Entries are joined by the caller with commas; List("") gives a valid answer with an empty array.
std::string List(const std::string& apps) { return "{\"result\":\"ok\",\"apps\":[" + apps + "]}"; }
std::string App(const std::string& type, const std::string& ver) {
  return "{\"type\":\"" + type + "\",\"ver\":\"" + ver + "\",\"url\":\"https://x/y.zip\",\"md5\":\"abc\",\"size\":12}";
}

TEST(UpdateVersions, NormalizedTextsCompareAsNumbers) {
  // Each text becomes four parts of five characters. In "7x.abc..9.5" the parts read as 7, 0 (no
  // digits), 0 (empty) and 9, and the fifth part is dropped. A minus sign takes one of the five
  // places, so -2 gives "-0002".
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"25.0.0.3", L"00025.00000.00000.00003"}, {L"25.0.0.10", L"00025.00000.00000.00010"},
      {L"1.2", L"00001.00002.00000.00000"},      {L"", L"00000.00000.00000.00000"},
      {L"7x.abc..9.5", L"00007.00000.00000.00009"}, {L" 3.-2", L"00003.-0002.00000.00000"}};
  for (const auto& [in, out] : cases) EXPECT_EQ(NormalizeVersion(in), out) << plat::ToUtf8(in);
  EXPECT_GT(NormalizeVersion(L"25.0.0.10"), NormalizeVersion(L"25.0.0.3"));
  EXPECT_EQ(LeadingNumber(L"3000"), 3000);
  EXPECT_EQ(LeadingNumber(L"abc"), 0);
  EXPECT_EQ(LeadingNumber(L" 12ab"), 12);
  // A number too large for an int stops at the largest int instead of wrapping.
  EXPECT_EQ(LeadingNumber(L"99999999999"), 2147483647);
}

TEST(UpdateModuleList, TheFirstEntryOfTheProductCounts) {
  // The kex-pro entry is passed over and the first kex-lite entry wins, even though a later one
  // lists the higher version 26.0.0.0.
  ModuleVersionInfo e = ParseModuleList(List(App("kex-pro", "9.0.0.0") + "," + App("kex-lite", "25.0.0.10") + "," +
                                             App("kex-lite", "26.0.0.0")),
                                        L"kex-lite");
  EXPECT_EQ(e.type, L"kex-lite");
  EXPECT_EQ(e.ver, L"25.0.0.10");
  EXPECT_EQ(e.url, L"https://x/y.zip");
  EXPECT_EQ(e.md5, L"abc");
  EXPECT_EQ(e.size, 12);
  // Nothing usable: no entry, and never an exception.
  for (const char* text : {"", "not json", "[1,2]", "{\"apps\":{}}", "{\"apps\":[1,\"x\",null]}",
                           "{\"apps\":[{\"type\":7}]}", "{\"apps\":[{\"type\":\"KEX-LITE\",\"ver\":\"99\"}]}",
                           "{\"apps\":[{\"type\":\"kex-lite\",\"ver\":\"1.0\"", "{\"apps\":[[[[[[[[[[[[]]]]]]]]]]]]}"}) {
    // The type must match in exact case, so "KEX-LITE" finds nothing. The text cut off after its
    // version also gives nothing: a partly read entry is not returned.
    e = ParseModuleList(text, L"kex-lite");
    EXPECT_EQ(e.type, L"") << text;
    EXPECT_EQ(e.ver, L"0.0.0.0") << text;
  }
  // Members of the wrong kind are left empty; a missing version stays "0.0.0.0".
  e = ParseModuleList("{\"apps\":[{\"type\":\"kex-lite\",\"ver\":5,\"url\":[],\"size\":18446744073709551615}]}",
                      L"kex-lite");
  EXPECT_EQ(e.type, L"kex-lite");
  EXPECT_EQ(e.ver, L"0.0.0.0");
  EXPECT_EQ(e.url, L"");
  // 18446744073709551615 is the largest unsigned 64-bit value; it is read as 0, not wrapped to a
  // negative size.
  EXPECT_EQ(e.size, 0);
}

class UpdateCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    // Comes first because the program's own version, the updater and the settings file are all
    // looked up in the folder this path names.
    plat::SetModuleFileNameOverride(plat::ToWindowsPath((tmp / "Kex2025").string()));
    WriteOwnVersion(25, 0, 0, 3);
    setenv(plat::kCaFileEnv, updatetest::HttpsTestServer::CaFile().c_str(), 1);
    plat::SetPromptService(&prompts);
    // No process is started: the hook keeps the arguments and answers with startSucceeds. It
    // captures this, so it must be removed before the fixture goes.
    plat::SetStartProgramHook([this](const std::string&, const std::vector<std::string>& argv) {
      started.push_back(argv);
      return startSucceeds;
    });
    // The file only has to exist, since a missing updater is reported without a start; its
    // contents are not run.
    kextest::WriteFileText(tmp / "Freshwick.exe", "#!/bin/sh\n");
  }
  void TearDown() override {
    // Probes that outlived their wait end by their own time-out.
    for (int i = 0; i < 500 && RunningUpdateProbes() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The loop above waits at most 500 times 10 ms, about five seconds. A probe still running then
    // fails the test, as it could carry on into the next one.
    EXPECT_EQ(RunningUpdateProbes(), 0);
    plat::SetStartProgramHook({});
    plat::SetPromptService(nullptr);
    unsetenv(plat::kCaFileEnv);
    plat::SetModuleFileNameOverride(L"");
  }
  void WriteOwnVersion(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d) {
    pewriter::PeVersionSpec spec = pewriter::MakeSpec(L"Kestralux", L"Kex2025", L"25.0.0.3", L"Kex2025.exe");
    spec.fileVersion[0] = a, spec.fileVersion[1] = b, spec.fileVersion[2] = c, spec.fileVersion[3] = d;
    ASSERT_TRUE(pewriter::WritePeFile((tmp / "Kex2025").string(), spec));
  }
  std::wstring Ini() const { return plat::ToWindowsPath((tmp / "KexSetting.ini").string()); }
  std::wstring Setting(const wchar_t* key) const { return plat::GetProfileText(L"Setting", key, L"<none>", Ini()); }
  void SetSetting(const wchar_t* key, const wchar_t* value) { plat::WriteProfileText(L"Setting", key, value, Ini()); }
  // Every call makes a new checker, as a new program start would, so what one run remembers for
  // the next has to come from the settings file. The first argument is the program path.
  UpdateChecker Checker(std::vector<std::wstring> args = {L"/prog/Kex2025"}) {
    UpdateChecker checker(std::move(args));
    checker.baseUrl = server.BaseUrl();
    return checker;
  }
  std::size_t ListRequests() {
    std::size_t n = 0;
    for (const auto& t : server.Targets()) n += t == kListPath;
    return n;
  }

  kextest::TempDir tmp;
  updatetest::HttpsTestServer server;
  plat::ScriptedPrompts prompts;
  // One entry per attempted start, with the program path as its first element; attempts that the
  // hook refuses are recorded too.
  std::vector<std::vector<std::string>> started;
  bool startSucceeds = true;
};

TEST_F(UpdateCheck, ANewerListedVersionStartsTheUpdaterOncePerVersion) {
  server.Set(kListPath, {200, List(App("kex-lite", "25.0.0.10")), 0});
  UpdateChecker checker = Checker();
  EXPECT_TRUE(checker.RunFreshwick(L"kex-lite", L"Kex2025"));
  ASSERT_EQ(started.size(), 1u);
  // The updater gets its full path, then the product type and the program name in the order
  // RunFreshwick takes them.
  EXPECT_EQ(started[0], (std::vector<std::string>{(tmp / "Freshwick.exe").string(), "kex-lite", "Kex2025"}));
  EXPECT_TRUE(prompts.texts.empty());
  // No settings file existed before this run, so 3000 is the default, stored by the run itself.
  EXPECT_EQ(Setting(L"Timeout"), L"3000");  // written back as read
  EXPECT_EQ(Setting(kHandOverKey), L"25.0.0.10");

  // The updater left the collector as it was: the same list does not hand over again.
  EXPECT_FALSE(Checker().RunFreshwick(L"kex-lite", L"Kex2025"));
  EXPECT_EQ(started.size(), 1u);
  // A still newer version does.
  server.Set(kListPath, {200, List(App("kex-lite", "25.0.0.11")), 0});
  EXPECT_TRUE(Checker().RunFreshwick(L"kex-lite", L"Kex2025"));
  EXPECT_EQ(started.size(), 2u);
  EXPECT_TRUE(prompts.texts.empty());
}

TEST_F(UpdateCheck, EqualOlderOrOtherProductsNeedNoUpdate) {
  const std::string lists[] = {List(App("kex-lite", "25.0.0.3")), List(App("kex-lite", "25.0.0.2")),
                               List(App("kex-pro", "99.0.0.0")), List(""), "{}", "<html>oops</html>"};
  for (const auto& list : lists) {
    server.Set(kListPath, {200, list, 0});
    ModuleVersionInfo entry;
    EXPECT_FALSE(Checker().IsUpdateNeeded(L"kex-lite", L"Kex2025", entry)) << list;
    EXPECT_FALSE(Checker().RunFreshwick(L"kex-lite", L"Kex2025")) << list;
  }
  EXPECT_TRUE(started.empty());
  EXPECT_TRUE(prompts.texts.empty());  // an unreadable list is silent
}

TEST_F(UpdateCheck, TheDebugTracesNameTheFileAndBothVersions) {
  server.Set(kListPath, {200, List(App("kex-lite", "25.0.0.10")), 0});
  setenv("KEX_DEBUG_OUTPUT", "1", 1);
  testing::internal::CaptureStderr();
  ModuleVersionInfo entry;
  EXPECT_TRUE(Checker().IsUpdateNeeded(L"kex-lite", L"Kex2025", entry));
  const std::string traces = testing::internal::GetCapturedStderr();
  unsetenv("KEX_DEBUG_OUTPUT");
  // The name is appended directly, so GetModuleDirectory() has to end with a separator.
  const std::string file = "file : " + plat::ToUtf8(GetModuleDirectory()) + "Kex2025\n";
  const std::size_t at = traces.find(file);
  ASSERT_NE(at, std::string::npos) << traces;
  // Searching from the file line on means both versions must be traced after it; their order
  // between themselves is not checked.
  EXPECT_NE(traces.find("now = 25.0.0.3\n", at), std::string::npos) << traces;
  EXPECT_NE(traces.find("new = 25.0.0.10\n", at), std::string::npos) << traces;
}

TEST_F(UpdateCheck, AnOwnFileWithoutVersionCountsAsZero) {
  // The literal is split because "E" is a hex digit and would otherwise be taken into the \x7f
  // escape.
  kextest::WriteFileText(tmp / "Kex2025", "\x7f" "ELF without a record");
  EXPECT_EQ(GetExeVersionString(L"Kex2025"), L"0.0.0.0");
  server.Set(kListPath, {200, List(App("kex-lite", "0.0.0.1")), 0});
  ModuleVersionInfo entry;
  EXPECT_TRUE(Checker().IsUpdateNeeded(L"kex-lite", L"Kex2025", entry));
  EXPECT_EQ(entry.ver, L"0.0.0.1");
}

TEST_F(UpdateCheck, SkipAutoUpdateAsksNothing) {
  server.Set(kListPath, {200, List(App("kex-lite", "99.0.0.0")), 0});
  EXPECT_FALSE(Checker({L"/prog/Kex2025", L"x.kvd", L"skip-auto-update"}).RunFreshwick(L"kex-lite", L"Kex2025"));
  EXPECT_FALSE(Checker({L"skip-auto-update"}).RunFreshwick(L"kex-lite", L"Kex2025"));  // the path itself counts
  // This covers requests to every target, not just the list, so the skip word has to be looked at
  // before the server is contacted.
  EXPECT_TRUE(server.Targets().empty());
  EXPECT_EQ(Setting(L"Timeout"), L"<none>");  // not even probed
  // Only the exact word skips.
  EXPECT_TRUE(Checker({L"/prog/Kex2025", L"Skip-Auto-Update"}).RunFreshwick(L"kex-lite", L"Kex2025"));
}

TEST_F(UpdateCheck, TheUpdaterMissingOrNotStartingIsReported) {
  server.Set(kListPath, {200, List(App("kex-lite", "25.0.0.10")), 0});
  startSucceeds = false;
  EXPECT_FALSE(Checker().RunFreshwick(L"kex-lite", L"Kex2025"));
  // The start was attempted and refused by the hook, unlike the missing updater below, which never
  // reaches the hook.
  EXPECT_EQ(started.size(), 1u);
  // A version not listed before, so nothing the first run may have stored can explain the result
  // of the second.
  server.Set(kListPath, {200, List(App("kex-lite", "25.0.0.12")), 0});
  fs::remove(tmp / "Freshwick.exe");
  // With starts succeeding again, only the missing file can make the next run fail.
  startSucceeds = true;
  EXPECT_FALSE(Checker().RunFreshwick(L"kex-lite", L"Kex2025"));
  EXPECT_EQ(started.size(), 1u);  // a missing updater is not started at all
  EXPECT_EQ(prompts.texts, (std::vector<std::wstring>{kUpdaterStartFailedText, kUpdaterStartFailedText}));
  // Neither failed start counts as a hand-over: once the updater is in place, the
  // same listed version is handed over.
  EXPECT_NE(Setting(kHandOverKey), L"25.0.0.12");
  kextest::WriteFileText(tmp / "Freshwick.exe", "#!/bin/sh\n");
  EXPECT_TRUE(Checker().RunFreshwick(L"kex-lite", L"Kex2025"));
  EXPECT_EQ(started.size(), 2u);
  EXPECT_EQ(Setting(kHandOverKey), L"25.0.0.12");
}

TEST_F(UpdateCheck, FreshwickAndTimeoutSettingsKeepTheirText) {
  // Without a setting the updater is enabled, and asking writes the default "Y" to the file. After
  // that only exactly "Y" enables it: "y" and "YES" both turn it off.
  EXPECT_TRUE(Checker().IsFreshwickEnabled());
  EXPECT_EQ(Setting(L"Freshwick"), L"Y");
  for (const wchar_t* value : {L"y", L"0", L"N", L"YES"}) {
    SetSetting(L"Freshwick", value);
    EXPECT_FALSE(Checker().IsFreshwickEnabled()) << plat::ToUtf8(value);
  }
  // A time-out of nothing ends the wait at once: no update, the text kept.
  server.Set(kListPath, {200, List(App("kex-lite", "99.0.0.0")), 0});
  for (const wchar_t* value : {L"0", L"abc"}) {
    SetSetting(L"Timeout", value);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(Checker().WaitForServer());
    // The bound is far below the default of 3000 ms, so falling back to the default for "0" or
    // "abc" would fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    // "abc" counts as 0 for the wait but is kept as typed, not replaced by the number.
    EXPECT_EQ(Setting(L"Timeout"), value);
  }
  EXPECT_EQ(ListRequests(), 0u);
}

TEST_F(UpdateCheck, UnreachableUntrustedOrSilentServersDoNotHoldTheStart) {
  SetSetting(L"Timeout", L"1000");
  server.Set(kListPath, {200, List(App("kex-lite", "99.0.0.0")), 0});
  // Nobody listens: no update, no message.
  UpdateChecker down = Checker();
  down.baseUrl = "https://127.0.0.1:9";
  EXPECT_FALSE(down.RunFreshwick(L"kex-lite", L"Kex2025"));
  // A server whose certificate does not verify is not asked.
  unsetenv(plat::kCaFileEnv);
  EXPECT_FALSE(Checker().RunFreshwick(L"kex-lite", L"Kex2025"));
  // Restored before the silent-server part, which needs the certificate to verify so that the run
  // gets as far as the download.
  setenv(plat::kCaFileEnv, updatetest::HttpsTestServer::CaFile().c_str(), 1);
  EXPECT_TRUE(prompts.texts.empty());
  EXPECT_EQ(ListRequests(), 0u);

  // Takes the connection and never answers: the download ends with the time-out.
  server.Set(kListPath, {200, List(App("kex-lite", "99.0.0.0")), 2500});
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(Checker().RunFreshwick(L"kex-lite", L"Kex2025"));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2400));
  // A failure at the download is reported, whereas the unreachable and unverified servers above
  // were passed over silently.
  EXPECT_EQ(prompts.texts, std::vector<std::wstring>{kServerConnectFailedText});
  EXPECT_TRUE(started.empty());
}

TEST_F(UpdateCheck, ErrorAnswersAndOverlongListsAreRefused) {
  // The body is a usable list with a newer version, so it must be the status 500 that gets it
  // refused.
  server.Set(kListPath, {500, List(App("kex-lite", "99.0.0.0")), 0});
  EXPECT_FALSE(Checker().RunFreshwick(L"kex-lite", L"Kex2025"));
  // Ten megabytes of list: the download stops at the limit.
  std::string huge = List(App("kex-lite", "99.0.0.0") + "," + std::string(10 << 20, ' ') + App("x", "1"));
  server.Set(kListPath, {200, huge, 0});
  EXPECT_FALSE(Checker().RunFreshwick(L"kex-lite", L"Kex2025"));
  // The two failures have different messages: the error status counts as a failed connection, the
  // overlong list as a failed download.
  EXPECT_EQ(prompts.texts, (std::vector<std::wstring>{kServerConnectFailedText, kListDownloadFailedText}));
  EXPECT_TRUE(started.empty());
}

}  // namespace
