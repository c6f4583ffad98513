// The App Paths inventory over the registry fixture and a fake drive.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <ctime>

#include "InspectTestSupport.h"
#include "InventoryTestSupport.h"
#include "agent/inventory/AppPathsScan.h"
#include "agent/inventory/InspectFs.h"
#include "agent/inventory/KeyLists.h"
#include "agent/inventory/ResultList.h"
#include "platform/text.h"

using inspecttest::FakeDrive;
using inspecttest::Program;

namespace {

// Builds what a scan reads (registry fixture, programs on a fake C:, filter list, skip folders,
// drives) and puts one row into results beforehand. A scan adds behind that row, so new lines are
// numbered from 2.
class AppPathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    inspecttest::LoadRegistryFixture("apppaths.reg");
    ::setenv("ProgramFiles", "C:\\Program Files", 1);
    drives['C'] = DriveInfo{'C', L"C:\\", L"", L"", 1};
    // D: is known but not selected, so a program registered there gives no row; the map has to
    // name a drive and mark it with 1 for its programs to count.
    drives['D'] = DriveInfo{'D', L"D:\\", L"", L"", 0};
    // Given in lower case, while the fake drive writes the folder as Windows. No test here expects
    // a row for win.exe below it.
    skip = {L"c:\\windows"};
    c.Pe(L"Program Files\\Tool\\tool.exe", Program(L"Tool Co", L"Tool", L"1.0", L"tool.exe"));
    c.Pe(L"Program Files\\Tool2\\tool2.exe", Program(L"Tool Co", L"Tool Two", L"2.0", L"tool2.exe"));
    c.Pe(L"Program Files\\Quoted\\quoted.exe", Program(L"Quote Co", L"Quoted", L"3.0", L"quoted.exe"));
    c.Pe(L"Program Files\\EnvTool\\envtool.exe", Program(L"Env Co", L"EnvTool", L"4.0", L"envtool.exe"));
    c.Pe(L"Program Files\\EnvTool\\prefixed.exe", Program(L"Env Co", L"Prefixed", L"4.1", L"prefixed.exe"));
    c.Pe(L"Program Files\\Dup\\dup.exe", Program(L"Dup Co", L"Dup", L"5.0", L"dup.exe"));
    c.Pe(L"Program Files\\Filtered\\filtered.exe", Program(L"Filter Co", L"Filtered", L"6.0.1", L"filtered.exe"));
    c.Pe(L"Program Files\\Office\\WINWORD.EXE", Program(L"Microsoft Corporation", L"Word", L"16.0", L"WinWord.exe"));
    c.Pe(L"Windows\\win.exe", Program(L"Win Co", L"Win", L"1.0", L"win.exe"));
    pewriter::PeVersionSpec thin = Program(L"-", L"-", L"-", L"noversion.exe");
    // The first string table is replaced as a whole, which leaves the original file name as its
    // one value: no company, product or version. No row is expected for such a program.
    thin.tables[0].values = {{L"OriginalFilename", L"noversion.exe"}};
    c.Pe(L"Program Files\\NoVersion\\noversion.exe", thin);
    // A fixed day in the past tells the stored access date apart from today, which the other
    // programs' rows show.
    c.SetAccessDate(L"Program Files\\Tool\\tool.exe", 2022, 2, 3);
    inspecttest::LoadFilterList(filter, keys.path(), {L"Filter Co\tFiltered\t6\tfiltered.exe"});
    // The same program as found by the file scan, in other letter case.
    results.Add(L"1\t1\t77\tDUP CO\tdup\t5.0\tDUP.EXE\tdup.exe\tDup\tDup\t0\tC:\\x\t-\t-\t0\t-\t-\t-\t-\t-\t-\t-\t-");
  }
  void TearDown() override {
    ::unsetenv("ProgramFiles");
    inspecttest::ResetRegistry();
  }

  // Leaves out the row that SetUp added. results must still hold that row, because begin() + 1
  // needs at least one element.
  std::vector<std::wstring> Rows() const {
    ResultRowArray rows;
    results.CopyTo(rows);
    return std::vector<std::wstring>(rows.begin() + 1, rows.end());
  }

  // Members are built in this order, so the time zone is set before the drive and the lists exist
  // and is put back after they are gone.
  inspecttest::ScopedTimeZone tz{"Asia/Seoul"};
  kextest::TempDir keys;
  FakeDrive c{L'C'};
  FilterList filter;
  PackageList packages;
  ResultList results;
  SkipFolderSet skip;
  DriveMap drives;
};

std::wstring Line(int number, const std::wstring& company, const std::wstring& product, const std::wstring& version,
                  const std::wstring& original, const std::wstring& exe, const std::wstring& folder,
                  const std::wstring& access) {
  // An empty access argument stands for today. The last date column is today in either case; for
  // tool.exe the row therefore holds 2022-02-03 first and today after it.
  const std::wstring today = invfs::LocalDateText(std::time(nullptr));
  return plat::Format(L"%d\t2\t0\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t0\t%s\t%s\t-\t-\t0\t-\t0\t-\t%s\t-\t-\t-", number, company,
                      product, version, original, exe, company, product, folder, access.empty() ? today : access,
                      today);
}

}  // namespace

TEST_F(AppPathsTest, LinesOfTheRegisteredPrograms) {
  invtest::LogCapture log;
  // The first argument 1 switches the duplicate check on. The row added by SetUp names Dup in
  // other letter case, so dup.exe is taken as present already and gives no line.
  EXPECT_EQ(AppPathsScan::Scan(1, filter, packages, results, skip, drives), 1);
  EXPECT_EQ(Rows(), (std::vector<std::wstring>{
                        Line(2, L"Env Co", L"EnvTool", L"4.0", L"envtool.exe", L"envtool.exe",
                             L"C:\\Program Files\\EnvTool", L""),
                        Line(3, L"Env Co", L"Prefixed", L"4.1", L"prefixed.exe", L"prefixed.exe",
                             L"C:\\Program Files\\EnvTool", L""),
                        Line(4, L"Quote Co", L"Quoted", L"3.0", L"quoted.exe", L"quoted.exe",
                             L"C:\\Program Files\\Quoted", L""),
                        Line(5, L"Tool Co", L"Tool", L"1.0", L"tool.exe", L"tool.exe", L"C:\\Program Files\\Tool",
                             L"2022-02-03"),
                        // Found as Windows finds it: the name on disk, the folder as registered.
                        Line(6, L"Tool Co", L"Tool Two", L"2.0", L"tool2.exe", L"tool2.exe",
                             L"C:\\Program Files\\Tool2", L""),
                    }));
  // Each unusable entry is logged with its name and passed over; the scan still returns 1 and
  // writes the five good rows.
  EXPECT_TRUE(log.Contains(L"[Reg Search] Failed to get value(dword.exe)(Invalid type: 4)."));
  EXPECT_TRUE(log.Contains(L"[Reg Search] Failed to get value(long.exe)(234)."));
  EXPECT_TRUE(log.Contains(L"[Reg Search] Path is not found. Try get it again from unnamed or default(nodefault.exe)."));
  EXPECT_TRUE(log.Contains(L"[Reg Search] Failed to get value(nodefault.exe)(2)."));
  EXPECT_TRUE(log.Contains(L"[Reg Search] Failed to get env-value(KEX_NO_SUCH_VARIABLE)(unknownvar.exe)(203)."));
  // Reading the program left its last-access time, the date the next run records.
  struct stat st {};
  ASSERT_EQ(::stat(c.Native(L"Program Files\\Tool\\tool.exe").c_str(), &st), 0);
  EXPECT_EQ(invfs::LocalDateText(st.st_atim.tv_sec), L"2022-02-03");
}

TEST_F(AppPathsTest, WithoutTheDuplicateCheckAProgramIsAddedAgain) {
  // With 0 the same registry gives six rows instead of five. Dup comes first and takes number 2,
  // which moves the others up by one.
  EXPECT_EQ(AppPathsScan::Scan(0, filter, packages, results, skip, drives), 1);
  const auto rows = Rows();
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[0], Line(2, L"Dup Co", L"Dup", L"5.0", L"dup.exe", L"dup.exe", L"C:\\Program Files\\Dup", L""));
}

TEST_F(AppPathsTest, NoKeyNoLines) {
  // Takes the key away after SetUp loaded it. The scan then returns 0, logs the failed open and
  // leaves the row already in results alone.
  inspecttest::ResetRegistry();
  invtest::LogCapture log;
  EXPECT_EQ(AppPathsScan::Scan(1, filter, packages, results, skip, drives), 0);
  EXPECT_TRUE(Rows().empty());
  EXPECT_TRUE(log.Contains(L"[Reg Search] Failed to open registry key(2)."));
}

TEST(AppPathsRules, SelectedDriveAndEnvironment) {
  DriveMap drives;
  drives['C'] = DriveInfo{'C', L"C:\\", L"", L"", 1};
  drives['D'] = DriveInfo{'D', L"D:\\", L"", L"", 0};
  EXPECT_TRUE(AppPathsScan::IsOnSelectedDrive(L"c:\\x.exe", drives));
  EXPECT_FALSE(AppPathsScan::IsOnSelectedDrive(L"D:\\x.exe", drives));
  EXPECT_FALSE(AppPathsScan::IsOnSelectedDrive(L"C:x.exe", drives));
  EXPECT_FALSE(AppPathsScan::IsOnSelectedDrive(L"\\\\server\\C:\\x.exe", drives));
  EXPECT_FALSE(AppPathsScan::IsOnSelectedDrive(L"", drives));
  ::setenv("KexMixedCase", "value", 1);
  std::wstring value;
  // Names are compared without regard to letter case but over their full length: KEXMIXEDCASE
  // finds KexMixedCase, while KexMixedCas, one letter shorter, finds nothing.
  EXPECT_TRUE(AppPathsScan::GetEnvironmentValue(L"KEXMIXEDCASE", value));
  EXPECT_EQ(value, L"value");
  EXPECT_FALSE(AppPathsScan::GetEnvironmentValue(L"KexMixedCas", value));
  ::unsetenv("KexMixedCase");
}
