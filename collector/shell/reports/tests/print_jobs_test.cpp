/*
 * Checks how print settings are stored and how print jobs are sequenced. The settings tests go
 * from ini text or registry values through the reading and saving functions and look at the
 * returned list or the ini file. The job tests drive BatchPrint and PrintWindowJob by hand, with
 * fake hosts that log each call as text, so no real timer, window or printer takes part and the
 * order of steps can be compared exactly. The fixture's temporary folder serves as both the
 * registry store and the program folder.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "collector/data/CollectorUtil.h"
#include "collector/shell/app/core/PageSetup.h"
#include "collector/shell/reports/core/PrintJobs.h"
#include "platform/file.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/testsupport/testsupport.h"
#include "platform/text.h"

namespace {

class PrintJobs : public ::testing::Test {
 protected:
  void SetUp() override {
    // The store is redirected before the import, so the page setup values belong to this test's
    // folder. All four margins start at 0.75.
    plat::Registry::SetUserStoreFolder(plat::FromUtf8(tmp.path().string()));
    plat::Registry::ImportText(
        L"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Microsoft\\Internet "
        L"Explorer\\PageSetup]\r\n\"margin_top\"=\"0.75\"\r\n\"margin_bottom\"=\"0.75\"\r\n\"margin_left\"=\"0.75\"\r\n"
        L"\"margin_right\"=\"0.75\"\r\n\"header\"=\"&w&b페이지 &p / &P\"\r\n\"footer\"=\"&u&b&d\"\r\n");
  }
  // TearDown runs before the fixture's members are destroyed, so the redirection ends while the
  // temporary folder still exists.
  void TearDown() override { plat::Registry::SetUserStoreFolder(L""); }
  // Ends in a backslash because file names are appended to it directly.
  std::wstring Prog() const { return plat::ToWindowsPath(tmp.path().string()) + L"\\"; }
  std::wstring Ini(const wchar_t* name) const { return Prog() + name; }
  kextest::TempDir tmp;
};

TEST_F(PrintJobs, CertFileListDefaultsCapAndWriteBack) {
  const std::vector<std::wstring> defaults = {L"SW 점검결과 확인표 1부", L"사업자 등록증 사본 1부", L"기타 증빙자료 각1부"};
  const std::wstring ini = Ini(L"KexSetting.ini");
  // The count decides the result. A missing, zero or non-numeric count gives the defaults, while a
  // negative one gives an empty list. With count=2 and only Name0 present, the list keeps two
  // entries and the second is empty text. "1e9" is read up to the "e", so it means 1.
  struct Case {
    const char* file;
    std::vector<std::wstring> list;
  } cases[] = {
      {"", defaults},
      {"[CertFileList]\r\ncount=0\r\nName0=x\r\n", defaults},
      {"[CertFileList]\r\ncount=many\r\n", defaults},
      {"[CertFileList]\r\ncount=2\r\nName0=\xc1\xa4\xb0\xfc\r\n", {L"정관", L""}},
      {"[CertFileList]\r\ncount=1e9\r\nName0=a\r\n", {L"a"}},
      {"[CertFileList]\r\ncount=-4\r\n", {}},
  };
  for (const auto& c : cases) {
    kextest::WriteFileText(tmp.path() / "KexSetting.ini", c.file);
    EXPECT_EQ(ReadCertFileList(ini), c.list) << c.file;
  }
  // A count too large for a 32-bit integer must end at the cap, neither wrapping to a negative
  // number nor asking for billions of entries.
  kextest::WriteFileText(tmp.path() / "KexSetting.ini", "[CertFileList]\r\ncount=99999999999\r\n");
  EXPECT_EQ(ReadCertFileList(ini).size(), static_cast<std::size_t>(kMaxCertFiles));

  // Saving has to work in a file that starts with unreadable bytes, and must leave the unrelated
  // [Setting] section alone.
  kextest::WriteFileText(tmp.path() / "KexSetting.ini", "garbage\x01\xff\r\n[Setting]\r\nA=1\r\n");
  SaveCertFileList(ini, defaults);
  EXPECT_EQ(ReadCertFileList(ini), defaults);
  EXPECT_EQ(plat::GetProfileText(L"CertFileList", L"count", L"", ini), L"3");
  EXPECT_EQ(plat::GetProfileText(L"Setting", L"A", L"", ini), L"1");
}

TEST_F(PrintJobs, PageSetupWritesPropertyIniOnlyWhenSomethingChanged) {
  const std::wstring ini = Prog() + kPropertyIni;
  // The callback stands in for the page setup dialog. The ini file does not exist yet and the
  // result is still false, so a change is judged by the registry values and not by what the file
  // lacks.
  EXPECT_FALSE(RunPageSetup([] {}, Prog()));
  EXPECT_FALSE(plat::FileExists(ini));

  // Only the header changes: all six keys are written.
  EXPECT_TRUE(RunPageSetup([] { RegSetUserString(kPageSetupKey, L"header", L"머리글", plat::REG_SZ); }, Prog()));
  // Registry margins are inches and the ini holds whole millimetres: 0.75 * 25.4 = 19.05, stored
  // as 19.
  EXPECT_EQ(plat::GetProfileText(L"Print", L"margin_top", L"", ini), L"19");
  EXPECT_EQ(plat::GetProfileText(L"Print", L"margin_right", L"", ini), L"19");
  EXPECT_EQ(plat::GetProfileText(L"Print", L"header", L"", ini), L"머리글");
  EXPECT_EQ(plat::GetProfileText(L"Print", L"footer", L"", ini), L"&u&b&d");

  // One inch is 25.4 mm, stored as 25.
  EXPECT_TRUE(RunPageSetup([] { RegSetUserString(kPageSetupKey, L"margin_left", L"1", plat::REG_SZ); }, Prog()));
  EXPECT_EQ(plat::GetProfileText(L"Print", L"margin_left", L"", ini), L"25");
  // A margin text that is no number is stored as 0 mm.
  EXPECT_TRUE(RunPageSetup([] { RegSetUserString(kPageSetupKey, L"margin_left", L"wide", plat::REG_SZ); }, Prog()));
  EXPECT_EQ(plat::GetProfileText(L"Print", L"margin_left", L"", ini), L"0");
}

TEST_F(PrintJobs, PageSetupKeyIsSeededOnceAndGarbageInPropertyIniIsReplaced) {
  plat::Registry::Clear();
  kextest::TempDir fresh;
  // An empty store folder gives a user without the page setup key, unlike the state SetUp
  // prepared.
  plat::Registry::SetUserStoreFolder(plat::FromUtf8(fresh.path().string()));
  std::wstring v;
  EXPECT_FALSE(RegGetUserString(kPageSetupKey, L"margin_top", v));
  EXPECT_TRUE(SeedPageSetupKey());
  ASSERT_TRUE(RegGetUserString(kPageSetupKey, L"margin_top", v));
  EXPECT_EQ(v, L"0.75");
  ASSERT_TRUE(RegGetUserString(kPageSetupKey, L"header", v));
  EXPECT_EQ(v, L"&w&b페이지 &p / &P");
  // A value changed after seeding must survive the second call, which returns false because the
  // key is already there.
  RegSetUserString(kPageSetupKey, L"margin_top", L"0.5", plat::REG_SZ);
  EXPECT_FALSE(SeedPageSetupKey());
  ASSERT_TRUE(RegGetUserString(kPageSetupKey, L"margin_top", v));
  EXPECT_EQ(v, L"0.5");

  // Stray bytes stand before and inside the [Print] section, and the header value is damaged and
  // has no line end.
  kextest::WriteFileBytes(tmp.path() / "property.ini", {0x00, 0xFF, 0x13, '\n', '[', 'P', 'r', 'i', 'n', 't', '\n', 0x80,
                                                         '=', '\n', 'h', 'e', 'a', 'd', 'e', 'r', '=', 0xC0, 0x01});
  EXPECT_TRUE(RunPageSetup([] { RegSetUserString(kPageSetupKey, L"footer", L"끝", plat::REG_SZ); }, Prog()));
  EXPECT_EQ(plat::GetProfileText(L"Print", L"footer", L"", Prog() + kPropertyIni), L"끝");
  // The margin was set to 0.5 above: 0.5 * 25.4 = 12.7, stored as 13, so the conversion rounds to
  // the nearest millimetre and does not cut off.
  EXPECT_EQ(plat::GetProfileText(L"Print", L"margin_top", L"", Prog() + kPropertyIni), L"13");
}

// Logs the calls of BatchPrint. Only kind 0 yields a path; the empty one for kind 1 plays a report
// that could not be written.
struct FakeDialog : BatchPrint::Host {
  std::vector<std::wstring> log;
  void SelectKind(int kind) override { log.push_back(plat::Format(L"kind %d", kind)); }
  std::wstring WriteReport(int kind) override {
    log.push_back(plat::Format(L"write %d", kind));
    return kind == 0 ? L"sw.html" : L"";
  }
  void OpenPrintWindow(const std::wstring& path) override { log.push_back(L"window " + path); }
  void StartTimer(int ms) override { log.push_back(plat::Format(L"timer %d", ms)); }
  void StopTimer() override { log.push_back(L"stop"); }
};

TEST_F(PrintJobs, BatchPrintWritesTheProgramReportFirstAndThePcReportASecondLater) {
  FakeDialog d;
  BatchPrint batch(d);
  batch.Start();
  batch.Start();  // pressed twice: one more window, the timer started again
  batch.OnTimer();
  // Each Start handles kind 0 at once and leaves kind 1 to the timer. OnTimer stops the timer
  // first, so kind 1 runs once even after two starts. Its empty path is still passed on to a
  // window.
  std::vector<std::wstring> want = {L"kind 0", L"write 0", L"window sw.html", L"timer 1000",
                                    L"kind 0", L"write 0", L"window sw.html", L"timer 1000",
                                    L"stop",   L"kind 1",  L"write 1",        L"window "};
  EXPECT_EQ(d.log, want);
}

// Logs the calls of PrintWindowJob; timers appear as their enum number, 0 for the print limit and
// 1 for closing.
struct FakeWindow : PrintWindowJob::Host {
  std::vector<std::wstring> log;
  void Navigate(const std::wstring& p) override { log.push_back(L"go " + p); }
  void Print() override { log.push_back(L"print"); }
  void StartTimer(PrintWindowJob::Timer t, int ms) override { log.push_back(plat::Format(L"start %d %d", int(t), ms)); }
  void StopTimer(PrintWindowJob::Timer t) override { log.push_back(plat::Format(L"stop %d", int(t))); }
  void CloseWindow() override { log.push_back(L"close"); }
};

TEST_F(PrintJobs, APrintWindowPrintsOnceWhenLoadedOrAtTheLimitThenCloses) {
  FakeWindow w;
  PrintWindowJob job(w, L"a.html");
  job.Open();
  job.OnLoaded();
  job.OnLoaded();                               // a second load event prints nothing more
  job.OnTimer(PrintWindowJob::kPrintTimer);     // nor does a late limit
  job.OnTimer(PrintWindowJob::kCloseTimer);
  job.OnTimer(PrintWindowJob::kCloseTimer);
  // Loading ends the 30 second limit, prints and starts the 10 second close timer. The repeated
  // load, the late limit and the second close event leave no entry.
  std::vector<std::wstring> want = {L"go a.html", L"start 0 30000", L"stop 0", L"print", L"start 1 10000", L"stop 1",
                                    L"close"};
  EXPECT_EQ(w.log, want);

  // A page that never loads is printed at the limit; without a page nothing is printed.
  FakeWindow slow;
  PrintWindowJob late(slow, L"b.html");
  late.Open();
  late.OnTimer(PrintWindowJob::kPrintTimer);
  // Entry 3 follows "go", "start 0 30000" and "stop 0".
  EXPECT_EQ(slow.log[3], L"print");
  FakeWindow none;
  PrintWindowJob empty(none, L"");
  empty.Open();
  empty.OnTimer(PrintWindowJob::kPrintTimer);
  empty.OnTimer(PrintWindowJob::kCloseTimer);
  // With an empty path there is neither "go" nor "print", but both timers still run their course,
  // so the window closes by itself.
  std::vector<std::wstring> wantEmpty = {L"start 0 30000", L"stop 0", L"start 1 10000", L"stop 1", L"close"};
  EXPECT_EQ(none.log, wantEmpty);
}

}  // namespace
