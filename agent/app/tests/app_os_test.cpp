// The operating-system record: caption normalisation, the name table of the version
// functions, the order of the sources and the check-list lookup.
#include <gtest/gtest.h>

#include <fstream>

#include "agent/app/core/OsInfo.h"
#include "agent/app/core/PcIdentityCollect.h"
#include "agent/app/tests/AppTestSupport.h"
#include "agent/inventory/CheckList.h"
#include "agent/inventory/RunConfig.h"
#include "platform/registry.h"
#include "platform/text.h"

namespace {

using apptest::FakeMachine;

// NormalizeOsName returns the short name and reports through its second argument whether it knew
// the caption. The rows show that the vendor word, the ® and ™ signs and outer blanks are dropped,
// that "Enterprise" becomes "(Ent)" for 8.1 but stays whole for 11, and that Home and Education of
// 10 and 11 get no brackets. A caption it does not know comes back unchanged with false.
TEST(OsName, NormalisesCaptions) {
  const struct {
    const wchar_t* caption;
    const wchar_t* name;
    bool recognised;
  } cases[] = {
      {L"Microsoft Windows 10 Pro", L"Windows 10(Professional)", true},
      {L"Microsoft Windows 10 Education", L"Windows 10 Education", true},
      {L"Microsoft Windows 8.1 Enterprise", L"Windows 8.1(Ent)", true},
      {L"Windows 8 Pro", L"Windows 8(Professional)", true},
      {L"Microsoft Windows 11 Home", L"Windows 11 Home", true},
      {L"  Microsoft Windows 11 Enterprise ", L"Windows 11(Enterprise)", true},
      {L"Microsoft Windows 7 Home Premium K", L"Windows 7(Home-Pre)", true},
      {L"Microsoft® Windows Vista™ Business", L"Windows-Vista(Business)", true},
      {L"Microsoft Windows XP Professional", L"WindowsXP(Pro)", true},
      {L"Debian GNU/Linux 12 (bookworm)", L"Debian GNU/Linux 12 (bookworm)", false},
  };
  for (const auto& c : cases) {
    // Starts at the opposite of the expected value, so a call that never sets the flag fails the
    // check below.
    bool recognised = !c.recognised;
    EXPECT_EQ(NormalizeOsName(c.caption, recognised), c.name) << plat::ToUtf8(c.caption);
    EXPECT_EQ(recognised, c.recognised) << plat::ToUtf8(c.caption);
  }
}

TEST(OsName, FromVersionFacts) {
  // Gives a fresh structure, so a case built with it inherits no field from the one before; cases
  // that only assign single fields build on the previous f.
  auto facts = [](std::uint32_t major, std::uint32_t minor) {
    OsVersionFacts f;
    f.major = major;
    f.minor = minor;
    return f;
  };
  struct Case {
    const char* what;
    OsVersionFacts f;
    const wchar_t* name;
  };
  std::vector<Case> cases;
  auto f = facts(10, 0);
  // Major 10 covers both Windows 10 and 11 here; build 22000 gives 11, while 19045 in the next
  // case gives 10.
  f.rtlMajor = 10, f.rtlBuild = 22000, f.productInfo = 0x30;
  cases.push_back({"11 pro", f, L"Windows 11(Professional)"});
  f.rtlBuild = 19045, f.productInfo = 0x65;
  cases.push_back({"10 home", f, L"Windows 10 Home"});
  f = facts(6, 1), f.productInfo = 0x04;
  cases.push_back({"7 ent", f, L"Windows 7(Ent)"});
  // Version 5.2 yields an XP name here and a 2003 name further down; the inputs differ in product
  // type, architecture and suite mask.
  f = facts(5, 2), f.architecture = 9;
  cases.push_back({"xp x64", f, L"WindowsXP(Pro)(Pro)"});
  f = facts(5, 1), f.suiteMask = 0x200;
  cases.push_back({"xp home", f, L"WindowsXP(Home)"});
  f = facts(5, 2), f.productType = 3, f.architecture = 0, f.suiteMask = 0x400;
  cases.push_back({"2003 web", f, L"Windows2003 Server(Web)"});
  // The product type and suite mask stay from the web case, so the changed architecture alone
  // makes "(Web)" disappear.
  f.architecture = 6;
  cases.push_back({"2003 itanium", f, L"Windows2003 Server"});
  f = facts(5, 0), f.productType = 3, f.suiteMask = 0x2;
  cases.push_back({"2000 adv", f, L"Windows2000 Server(Adv)"});
  f = facts(4, 0), f.productType = 1;
  cases.push_back({"nt4 ws", f, L"Windows NT 4.0(Workstation)"});
  f = facts(6, 3), f.productType = 3;
  cases.push_back({"2012 r2", f, L"Windows Server 2012 R2"});
  // With extended off, the edition comes from the product type text instead: "winnt" gives
  // "(Workstation)".
  f = facts(6, 0), f.extended = false, f.productTypeValueRead = true, f.productTypeValue = L"winnt";
  cases.push_back({"plain vista", f, L"Windows-Vista(Workstation)"});
  // The service pack text keeps its leading blank; together with 4.10 and platform 1 it selects
  // "(SE)".
  f = facts(4, 10), f.platformId = 1, f.servicePackText = L" A";
  cases.push_back({"98 se", f, L"Windows98(SE)"});
  for (const auto& c : cases) {
    // New strings for each case, so a message left by one case cannot show up in the next.
    std::wstring name, message;
    EXPECT_TRUE(GetOsNameFromVersion(c.f, name, message)) << c.what;
    EXPECT_EQ(name, c.name) << c.what;
    EXPECT_TRUE(message.empty()) << c.what;
  }
  // Unknown NT version: the message and no name; plain structure without ProductType fails.
  std::wstring name, message;
  EXPECT_FALSE(GetOsNameFromVersion(facts(7, 2), name, message));
  // The message starts with the major and minor number that matched no name, 7 and 2 here.
  EXPECT_EQ(message, L"7-2-1");
  auto plain = facts(6, 1);
  plain.extended = false;
  EXPECT_FALSE(GetOsNameFromVersion(plain, name, message));
}

// Sources that answer as a test says.
class FakeSources : public OsInfoSources {
 public:
  // Counts the call before deciding, so failed queries count too. An empty caption plays a source
  // that does not answer, and both output strings are then left alone.
  bool QueryManagement(std::wstring& caption, std::wstring& date) override {
    ++managementCalls;
    if (wmiCaption.empty()) return false;
    caption = wmiCaption;
    date = wmiDate;
    return true;
  }
  // Fails until a test sets haveVersion, which lets the later sources have their turn.
  bool QueryVersion(OsVersionFacts& f) override {
    if (!haveVersion) return false;
    f = version;
    return true;
  }
  // A fixed date that no other source in these tests gives, so seeing it in a record proves that
  // the release file answered.
  std::wstring ReleaseInstallDate() override { return L"2020-01-02"; }
  void ShowMessage(const std::wstring& text) override { messages.push_back(text); }
  std::wstring wmiCaption, wmiDate;
  bool haveVersion = false;
  OsVersionFacts version;
  int managementCalls = 0;
  std::vector<std::wstring> messages;
};

// Loads the sample check list and points the release file into the fake machine's drive, so the
// os-release of the computer running the tests has no influence. With the defaults of FakeSources,
// neither management nor version facts answer, and a test switches on just the sources it needs.
class OsInfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::wstring error;
    ASSERT_TRUE(checkList_.Load(error, (apptest::SampleDir() / "windowchecklist.dat").wstring()));
    sources_.releaseFilePath = (machine_.drive() / "os-release").string();
  }
  FakeMachine machine_{false};
  CheckList checkList_;
  FakeSources sources_;
};

TEST_F(OsInfoTest, ManagementCaptionCountsOnlyWhenRecognised) {
  sources_.wmiCaption = L"Microsoft Windows 10 Home";
  // Only the first eight digits reach the record: 20210506 becomes 2021-05-06, and the time and
  // the offset are dropped.
  sources_.wmiDate = L"20210506101112.000000+540";
  OsRecord r;
  ASSERT_TRUE(GetOsInfo(r, checkList_, sources_));
  EXPECT_EQ(r.name, L"Windows 10 Home");
  EXPECT_EQ(r.name2, L"Windows 10 Home");
  EXPECT_EQ(r.installDate, L"2021-05-06");
  // The sample check list has "Windows 10 Home" of Microsoft Corporation.
  EXPECT_EQ(r.dbId, L"1802");
  EXPECT_EQ(r.price, L"208000");
  EXPECT_EQ(r.swType, L"0");

  // An unknown caption falls through to the version source.
  sources_.wmiCaption = L"Some Other System";
  sources_.haveVersion = true;
  // 6.1 with product 0x30 must give "Windows 7(Professional)", a name without a row in the sample
  // list.
  sources_.version.major = 6, sources_.version.minor = 1, sources_.version.productInfo = 0x30;
  // A second record, so that id and price still at their initial values show that the lookup
  // changed neither.
  OsRecord v;
  ASSERT_TRUE(GetOsInfo(v, checkList_, sources_));
  EXPECT_EQ(v.name, L"Windows 7(Professional)");
  EXPECT_EQ(v.dbId, L"0");   // no check-list row: id and price as they were
  EXPECT_EQ(v.price, L"");
  // The missing row is marked by "-"; the row found above gave "0".
  EXPECT_EQ(v.swType, L"-");
}

// Management and version facts stay silent here, which leaves the registry and the release file to
// compete. Both can answer at first, and the registry must win.
TEST_F(OsInfoTest, RegistryBeforeTheReleaseFile) {
  ASSERT_TRUE(plat::Registry::ImportText(
      L"Windows Registry Editor Version 5.00\r\n\r\n"
      L"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion]\r\n"
      L"\"ProductName\"=\"Windows 10 Pro\"\r\n\"InstallDate\"=dword:60000000\r\n"));
  std::ofstream(machine_.drive() / "os-release") << "NAME=\"Debian\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n";
  OsRecord r;
  ASSERT_TRUE(GetOsInfo(r, checkList_, sources_));
  EXPECT_EQ(r.name, L"Windows 10(Professional)");
  // 0x60000000 is 1610612736 seconds after the start of 1970, in the middle of January 2021. Only
  // the length and the year are compared, so the local time zone cannot change the outcome.
  EXPECT_EQ(r.installDate.size(), 10u);
  EXPECT_EQ(r.installDate.substr(0, 4), L"2021");

  // InstallDate 0 fails the registry source; the release file answers.
  plat::Registry::Clear();
  // The product name is as good as before; the zero date alone makes this source fail.
  ASSERT_TRUE(plat::Registry::ImportText(
      L"Windows Registry Editor Version 5.00\r\n\r\n"
      L"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion]\r\n"
      L"\"ProductName\"=\"Windows 10 Pro\"\r\n\"InstallDate\"=dword:00000000\r\n"));
  OsRecord d;
  ASSERT_TRUE(GetOsInfo(d, checkList_, sources_));
  // The text is that of PRETTY_NAME, not of NAME. Unlike a management caption, it is accepted
  // although NormalizeOsName does not recognise it.
  EXPECT_EQ(d.name, L"Debian GNU/Linux 12 (bookworm)");
  EXPECT_EQ(d.installDate, L"2020-01-02");
}

// When no source answers, GetOsInfo returns false and keeps the name that the caller had put in
// the record.
TEST_F(OsInfoTest, NoSourceLeavesTheRecord) {
  OsRecord r;
  r.name = L"before";
  EXPECT_FALSE(GetOsInfo(r, checkList_, sources_));
  EXPECT_EQ(r.name, L"before");
  EXPECT_EQ(r.dbId, L"0");
  // Still "0" and not "-", so the check-list lookup did not mark the record as having no row.
  EXPECT_EQ(r.swType, L"0");
  // The management source is asked once and not tried again after it fails.
  EXPECT_EQ(sources_.managementCalls, 1);
}

// The processor name is taken from the registry when present and otherwise from the "model name"
// line of the given file; a part in brackets ending in " core)" follows it.
TEST(PcIdentity, ProcessorTextFromRegistryElseCpuInfo) {
  FakeMachine machine(false);
  const auto cpuinfo = machine.drive() / "cpuinfo";
  std::ofstream(cpuinfo) << "processor\t: 0\nmodel name\t: Test CPU 3000\nflags\t: x\n";
  const std::wstring fromFile = GetProcessorText(cpuinfo.string());
  // rfind with position 0 is a starts-with test. The text between the bracket and " core)" is not
  // compared.
  EXPECT_EQ(fromFile.rfind(L"Test CPU 3000 (", 0), 0u);
  EXPECT_EQ(fromFile.substr(fromFile.size() - 6), L" core)");
  ASSERT_TRUE(plat::Registry::ImportText(
      L"Windows Registry Editor Version 5.00\r\n\r\n"
      L"[HKEY_LOCAL_MACHINE\\HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0]\r\n"
      L"\"ProcessorNameString\"=\"Registry CPU\"\r\n"));
  EXPECT_EQ(GetProcessorText(cpuinfo.string()).rfind(L"Registry CPU (", 0), 0u);
  // With the registry value present, a path to a file that does not exist does no harm.
  EXPECT_EQ(GetProcessorText((machine.drive() / "none").string()).rfind(L"Registry CPU", 0), 0u);

  RunConfig rc;
  // A value set beforehand shows that collecting overwrites the company, even with an empty text.
  rc.SetCompany(L"before");
  CollectPcIdentity(rc);
  EXPECT_EQ(rc.m_strCompany, L"");
  EXPECT_EQ(rc.m_strOs, L"-");
  EXPECT_FALSE(rc.m_strComputerName.empty());
}

}  // namespace
