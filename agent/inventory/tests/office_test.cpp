// The Click-to-Run Office inventory over the registry fixture: the entries read from
// both views, the matching of executables, the naming of suites and the rows.
#include <gtest/gtest.h>

#include <ctime>

#include "InspectTestSupport.h"
#include "InventoryTestSupport.h"
#include "agent/inventory/InspectFs.h"
#include "agent/inventory/KeyLists.h"
#include "agent/inventory/OfficeInventory.h"
#include "platform/registry.h"
#include "platform/text.h"

using inspecttest::FakeDrive;
using inspecttest::Program;

namespace {

// The display names are also the keys of the entries map, language tag included. The map sorts
// them, which fixes the order in which the tests below expect names and rows.
constexpr wchar_t kProPlus[] = L"Microsoft Office Professional Plus 2019 - ko-kr";
constexpr wchar_t kHomeStudent[] = L"Microsoft Office Home and Student 2016 - ko-kr";
constexpr wchar_t kStandard[] = L"Microsoft Office Standard 2016 - en-us";
constexpr wchar_t kVisio[] = L"Microsoft Visio Professional 2019 - ko-kr";
// Carries 2019 in its name although its entry is expected to have no year and no package id.
constexpr wchar_t kSubscription[] = L"Office Suite Subscription 2019 - ko-kr";
constexpr wchar_t kVersion[] = L"16.0.10417.20012";

// Each test gets its own registry content, package list, drive and inventory. The tests follow the
// order of a scan: GetPackages fills the entries, Offer hands in executables, MatchEdition settles
// the names and BuildResultRows writes the rows.
class OfficeTest : public ::testing::Test {
 protected:
  // The second package name is in capitals, yet the 2016 entries are expected to receive its id
  // 9002, so the lookup must not depend on letter case.
  void SetUp() override {
    inspecttest::LoadRegistryFixture("office.reg");
    inspecttest::LoadPackageList(packages, keys.path(),
                                 {L"9001\tMicrosoft Corporation\tMicrosoft Office 2019\t상용\t1\tg\t1\t1;2;",
                                  L"9002\tMicrosoft Corporation\tMICROSOFT OFFICE 2016\t상용\t1\tg\t1\t1;2;"},
                                 {});
  }
  // The registry content is shared by the whole process and would otherwise reach the next test.
  void TearDown() override { inspecttest::ResetRegistry(); }

  // The file of an Office program on the drive, offered to the inventory as the scan does.
  int Offer(const std::wstring& fileName, const std::wstring& original, const std::wstring& version,
            const std::wstring& folder = L"Program Files\\Microsoft Office\\root\\Office16",
            const std::wstring& company = L"Microsoft Corporation") {
    // The file is really written to the drive, with company, version and original name in it,
    // before it is offered, because the inventory also reports a creation date. The result is 0
    // when an entry takes the file and 1 when it is passed on; -1 would mean the call never set
    // it.
    const std::wstring relative = folder + L"\\" + fileName;
    c.Pe(relative, Program(company, L"Office", version, original));
    int passOn = -1;
    // The file name goes in as lower case ("WINWORD.EXE" as "winword.exe"), while the original
    // name keeps its letters, and that is the spelling the entries list.
    office.MatchApplication(company, original, plat::LowerAZ(fileName), c.Path(relative), version, passOn);
    return passOn;
  }

  // Fixes the time zone for the local dates that the tests compare.
  inspecttest::ScopedTimeZone tz{"Asia/Seoul"};
  kextest::TempDir keys;
  FakeDrive c{L'C'};
  PackageList packages;
  // Takes the address of packages before SetUp has filled the list. This works because only the
  // pointer is kept at this point, and packages must stay declared above it.
  OfficeInventory office{&packages};
};

}  // namespace

TEST_F(OfficeTest, ClickToRunEntriesOfBothViews) {
  invtest::LogCapture log;
  EXPECT_EQ(office.GetPackages(), 1);
  // Collected in map order, so the comparison checks the set of names without any sorting here.
  std::vector<std::wstring> names;
  for (const auto& [name, entry] : office.entries) names.push_back(name);
  // Capitals or a longer word as language tag, system components, entries without
  // ClickToRunComponent 1 (or of another size), other publishers and values of the
  // wrong type are not taken.
  EXPECT_EQ(names, (std::vector<std::wstring>{kHomeStudent, kProPlus, kStandard, kVisio, kSubscription}));

  const OfficeEntry& proPlus = office.entries.at(kProPlus);
  // The publisher keeps the capitals found in the registry; the comparison that accepted it
  // ignores case.
  EXPECT_EQ(proPlus.publisher, L"MICROSOFT CORPORATION");
  // The key keeps " - ko-kr", the name loses it.
  EXPECT_EQ(proPlus.name, L"Microsoft Office Professional Plus 2019");
  EXPECT_EQ(proPlus.displayVersion, kVersion);  // the 64-bit view's, not the 32-bit duplicate's
  EXPECT_EQ(proPlus.subKeyName, L"ProPlus2019Volume - ko-kr");
  EXPECT_EQ(proPlus.year, L"2019");
  EXPECT_EQ(proPlus.packageId, L"9001");
  EXPECT_EQ(office.entries.at(kHomeStudent).packageId, L"9002");
  EXPECT_EQ(office.entries.at(kStandard).year, L"2016");
  // An o365 sub-key gets no year, whatever its name says.
  EXPECT_EQ(office.entries.at(kSubscription).year, L"");
  EXPECT_EQ(office.entries.at(kSubscription).packageId, L"");
  // Names refused for their language tag are logged in full; the two lines cover a tag in capitals
  // and one with a longer ending.
  EXPECT_TRUE(log.Contains(L"[MSOffice] Failed check display name validation(Microsoft Office Professional Plus 2021 - KO-KR)."));
  EXPECT_TRUE(log.Contains(L"[MSOffice] Failed check display name validation(Microsoft Office Standard 2021 - ko-kr-x)."));
}

TEST_F(OfficeTest, AKeyThatCannotBeOpenedLeavesTheMapEmpty) {
  // Replaces the fixture by a single entry with a valid name, publisher and component value, and
  // with no 32-bit branch beside it. The entry would pass by itself, so an empty map shows that
  // the failed open discards what the other view offers.
  inspecttest::ResetRegistry();
  ASSERT_TRUE(plat::Registry::ImportText(
      L"Windows Registry Editor Version 5.00\r\n"
      L"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ProPlus2019Volume - ko-kr]\r\n"
      L"\"DisplayName\"=\"Microsoft Office Professional Plus 2019 - ko-kr\"\r\n"
      L"\"Publisher\"=\"Microsoft Corporation\"\r\n\"ClickToRunComponent\"=dword:00000001\r\n"));
  invtest::LogCapture log;
  // The same value as after a successful read: the return value does not tell whether entries were
  // found.
  EXPECT_EQ(office.GetPackages(), 1);
  EXPECT_TRUE(office.entries.empty());
  // The 2 is the Windows error code for a key that was not found.
  EXPECT_TRUE(log.Contains(L"[RegUtils] Failed to get sub key(0): 2."));
}

TEST(OfficeNames, DisplayNameValidation) {
  // Together the cases ask for a space, two lower-case letters, a hyphen and two lower-case
  // letters at the very end. The dash before the tag is not required, as "x en-us" shows, but some
  // text before it is.
  for (const wchar_t* good : {L"A - ko-kr", L"x en-us"}) EXPECT_TRUE(OfficeInventory::IsValidDisplayName(good));
  for (const wchar_t* bad : {L"ko-kr", L"A - KO-KR", L"A - ko-kr-x", L"A - ko_kr", L"A - k1-kr", L"A - ko-kr ", L""})
    EXPECT_FALSE(OfficeInventory::IsValidDisplayName(bad)) << plat::ToUtf8(bad);
}

TEST_F(OfficeTest, ExecutablesOfTheScan) {
  office.GetPackages();
  // Not Office: another company, another version, another file.
  EXPECT_EQ(Offer(L"WINWORD.EXE", L"WinWord.exe", kVersion, L"Other", L"Someone Else"), 1);
  // No entry of the fixture carries version 16.0.1.1.
  EXPECT_EQ(Offer(L"WINWORD.EXE", L"WinWord.exe", L"16.0.1.1", L"Old"), 1);
  EXPECT_EQ(Offer(L"TEAMS.EXE", L"Teams.exe", kVersion), 1);
  // Checked before the first accepted file: a file that is passed on must leave no folder behind
  // in an entry.
  for (const auto& [name, entry] : office.entries) EXPECT_EQ(entry.folders, L"") << plat::ToUtf8(name);

  // Visio is taken only by the Visio entry; the others still note where it was.
  EXPECT_EQ(Offer(L"VISIO.EXE", L"Visio.exe", kVersion), 0);
  // A noted folder ends in a backslash, and each note is closed by a semicolon.
  const std::wstring folder = c.Path(L"Program Files\\Microsoft Office\\root\\Office16\\");
  for (const auto& [name, entry] : office.entries) {
    // This includes the entries whose own version is 16.0.4266.1003 or 16.0.17928.20156, so a
    // file's version need not equal that of the entry that notes it.
    EXPECT_EQ(entry.folders, folder + L";") << plat::ToUtf8(name);
    // Offer has just written the file, so its creation date is today.
    EXPECT_EQ(entry.creationDate, invfs::LocalDateText(std::time(nullptr)));
    EXPECT_EQ(entry.executables, name == kVisio ? L"Visio.exe;" : L"") << plat::ToUtf8(name);
  }
  // Visio alone does not make an entry a package. The flag later decides whether MatchEdition may
  // rename the entry, and the Visio row differs from the suites in its first cell and its remark.
  EXPECT_FALSE(office.entries.at(kVisio).package);

  // The same program found twice is taken once per entry.
  EXPECT_EQ(Offer(L"EXCEL.EXE", L"Excel.exe", kVersion), 0);
  // The suites already have Excel, but the second copy still gives 0 and is not passed on.
  EXPECT_EQ(Offer(L"EXCEL.EXE", L"Excel.exe", kVersion, L"Second"), 0);
  EXPECT_EQ(office.entries.at(kProPlus).executables, L"Excel.exe;");
  // Counts different programs and not files, which matters because MatchEdition chooses the name
  // by this number.
  EXPECT_EQ(office.entries.at(kProPlus).count, 1);
  EXPECT_TRUE(office.entries.at(kProPlus).package);
  // The Visio entry did not take Excel, so it notes the second folder too.
  EXPECT_EQ(office.entries.at(kVisio).folders, folder + L";" + folder + L";" + c.Path(L"Second\\") + L";");
  // The flag is set although Excel.exe is not in this entry's executables: the flags tell what was
  // seen, the list what was taken.
  EXPECT_TRUE(office.entries.at(kVisio).apps[kOfficeExcel]);
}

TEST_F(OfficeTest, RowsAfterAScan) {
  // The entries must exist before files are offered, and the files must be in before MatchEdition,
  // which works from the programs counted so far.
  office.GetPackages();
  for (const auto& [file, original] : std::vector<std::pair<std::wstring, std::wstring>>{
           {L"EXCEL.EXE", L"Excel.exe"}, {L"POWERPNT.EXE", L"Powerpnt.exe"}, {L"VISIO.EXE", L"Visio.exe"},
           {L"WINWORD.EXE", L"WinWord.exe"}})
    Offer(file, original, kVersion);
  // Each suite now holds three programs, Excel, PowerPoint and Word. Three give "Home and Student"
  // plus the year of the entry, so even the Professional Plus entry is renamed. Visio keeps its
  // name because it is no package, the subscription because of its o365 sub-key.
  office.MatchEdition();
  EXPECT_EQ(office.entries.at(kProPlus).name, L"Microsoft Office Home and Student 2019");
  EXPECT_EQ(office.entries.at(kHomeStudent).name, L"Microsoft Office Home and Student 2016");
  EXPECT_EQ(office.entries.at(kVisio).name, L"Microsoft Visio Professional 2019");
  EXPECT_EQ(office.entries.at(kSubscription).name, L"Office Suite Subscription 2019");

  std::vector<std::wstring> rows;
  EXPECT_EQ(office.BuildResultRows(rows), 1);
  const std::wstring folder = c.Path(L"Program Files\\Microsoft Office\\root\\Office16\\") + L";";
  // Four files were offered from one folder and each adds a note, so the folder appears four times
  // in every entry, the Visio one included.
  const std::wstring folders = folder + folder + folder + folder;
  const std::wstring today = invfs::LocalDateText(std::time(nullptr));
  // The original names in the order offered; Visio.exe is absent because only the Visio entry
  // takes it.
  const std::wstring suite = L"Excel.exe;Powerpnt.exe;WinWord.exe;";
  // Builds the 22 cells of a row. Executables and publisher each appear twice, today stands for
  // both dates, and cells 10 and 13 stay empty.
  auto row = [&](const wchar_t* gubun, const wchar_t* id, const wchar_t* publisher, const wchar_t* displayName,
                 const wchar_t* version, const std::wstring& executables, const wchar_t* name, const wchar_t* etc) {
    return plat::Format(L"%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t\t%s\t%s\t\t0\t-\t-\t-\t%s\t%s\t-\t-\t-", gubun, id,
                        publisher, displayName, version, executables, executables, publisher, name, folders, today,
                        etc, today);
  };
  // Rows come in the order of the map keys. The fourth cell keeps the full display name while the
  // ninth has the name set by MatchEdition, so the Standard entry reads "Home and Student 2016"
  // there. The subscription found no package and leaves its id cell empty.
  EXPECT_EQ(rows, (std::vector<std::wstring>{
                      row(L"0", L"9002", L"Microsoft Corporation", kHomeStudent, L"16.0.4266.1003", suite,
                          L"Microsoft Office Home and Student 2016", L"패키지"),
                      row(L"0", L"9001", L"MICROSOFT CORPORATION", kProPlus, kVersion, suite,
                          L"Microsoft Office Home and Student 2019", L"패키지"),
                      row(L"0", L"9002", L"Microsoft Corporation", kStandard, L"16.0.4266.1003", suite,
                          L"Microsoft Office Home and Student 2016", L"패키지"),
                      row(L"1", L"9001", L"Microsoft Corporation", kVisio, kVersion, L"Visio.exe;",
                          L"Microsoft Visio Professional 2019", L"-"),
                      row(L"0", L"", L"Microsoft Corporation", kSubscription, L"16.0.17928.20156", suite,
                          L"Office Suite Subscription 2019", L"패키지"),
                  }));
}

TEST_F(OfficeTest, NoAcceptedExecutableNoRow) {
  office.GetPackages();
  // Company and version fit here, so the program itself is the reason it is passed on.
  EXPECT_EQ(Offer(L"WINPROJ.EXE", L"WinProj.exe", kVersion), 1);
  std::vector<std::wstring> rows;
  office.BuildResultRows(rows);
  // The entries are still in the map; without an accepted executable they give no row.
  EXPECT_TRUE(rows.empty());
}

TEST(OfficeEdition, NamesBySubKeyCountAndApplications) {
  using A = OfficeApp;
  // One entry state and the name expected from it. Count and apps are set independently, so a case
  // may pair a count with fewer flags than a scan would give, which shows which of the two
  // decides.
  struct Case {
    std::wstring subKey;
    int count;
    std::vector<A> apps;
    std::wstring year;
    bool package;
    // "Registry" means that MatchEdition left the name alone.
    std::wstring expected;
  };
  const std::vector<A> all9 = {kOfficeWord,     kOfficeExcel,     kOfficePowerPoint,        kOfficeOutlook,
                               kOfficeOneNote,  kOfficePublisher, kOfficeAccess,            kOfficeSkypeForBusiness,
                               kOfficeOneDriveForBusiness};
  // With one program, that program names the entry: Excel and Outlook flagged together give
  // Outlook, and Skype for Business gets no year. With two, Outlook beside OneNote or PowerPoint
  // gives Home and Business, either of those without Outlook gives Home and Student, and no flag
  // or Outlook alone gives Personal. An empty year leaves a trailing space. Counts of 0, 6, 7 and
  // 9, an o365 sub-key and a cleared package flag keep the registry name.
  const Case cases[] = {
      {L"ProPlus2019Volume - ko-kr", 9, all9, L"2019", true, L"Registry"},
      {L"ProPlus2019Volume - ko-kr", 3, {kOfficeWord, kOfficeExcel, kOfficePowerPoint}, L"2019", true,
       L"Microsoft Office Home and Student 2019"},
      {L"HomeBusiness2019Retail", 1, {kOfficeExcel, kOfficeOutlook}, L"2019", true, L"Microsoft Outlook 2019"},
      {L"HomeBusiness2019Retail", 1, {kOfficeWord}, L"2021", true, L"Microsoft Word 2021"},
      {L"ProPlus2019Volume", 1, {kOfficeWord, kOfficeSkypeForBusiness}, L"2019", true, L"Microsoft Skype for Business"},
      {L"ProPlus2019Volume", 1, {}, L"2019", true, L"Registry"},
      {L"Standard2016Volume", 6, {kOfficeWord}, L"2016", true, L"Registry"},
      {L"Standard2019Volume", 7, {kOfficeWord}, L"2019", true, L"Registry"},
      {L"Standard2019Volume", 6, {kOfficeWord}, L"2019", true, L"Registry"},
      {L"Standard2016Volume", 4, {kOfficeWord, kOfficeSkypeForBusiness}, L"2016", true, L"Registry"},
      {L"Professional2016", 4, {kOfficeAccess, kOfficeOneDriveForBusiness}, L"2016", true, L"Registry"},
      {L"Professional2016", 4, {kOfficeAccess}, L"2016", true, L"Microsoft Office Professional 2016"},
      {L"Standard2016Volume", 4, {kOfficeOneDriveForBusiness}, L"2016", true, L"Microsoft Office Standard 2019"},
      {L"Standard2021Volume", 4, {kOfficePublisher}, L"2021", true, L"Microsoft Office Standard 2021"},
      {L"X", 2, {}, L"2019", true, L"Microsoft Office Personal 2019"},
      {L"X", 2, {kOfficeOneNote}, L"2019", true, L"Microsoft Office Home and Student 2019"},
      {L"X", 2, {kOfficeOutlook}, L"2019", true, L"Microsoft Office Personal 2019"},
      {L"X", 2, {kOfficeOutlook, kOfficeOneNote}, L"2019", true, L"Microsoft Office Home and Business 2019"},
      {L"X", 2, {kOfficePowerPoint, kOfficeOneNote}, L"2019", true, L"Microsoft Office Home and Student 2019"},
      {L"X", 2, {kOfficePowerPoint, kOfficeOutlook}, L"2019", true, L"Microsoft Office Home and Business 2019"},
      {L"X", 2, {}, L"", true, L"Microsoft Office Personal "},
      {L"O365ProPlusRetail", 2, {}, L"", true, L"Registry"},
      {L"X", 2, {}, L"2019", false, L"Registry"},
      {L"X", 0, {}, L"2019", true, L"Registry"},
  };
  for (const Case& k : cases) {
    // Built without a package list; the entry is put straight into the map, and MatchEdition needs
    // no more than that.
    OfficeInventory inventory;
    OfficeEntry entry;
    entry.subKeyName = k.subKey;
    entry.count = k.count;
    entry.year = k.year;
    entry.package = k.package;
    entry.name = L"Registry";
    // The value of the enumerator is the index into the flags.
    for (A a : k.apps) entry.apps[static_cast<std::size_t>(a)] = true;
    inventory.entries[L"e"] = entry;
    inventory.MatchEdition();
    // Read from the map again, because the map holds a copy and the local entry does not change.
    EXPECT_EQ(inventory.entries[L"e"].name, k.expected) << plat::ToUtf8(k.subKey) << " " << k.count;
  }
}
