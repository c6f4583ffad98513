/*
 * Checks the collector's small helpers for paths, time stamps, text and number formatting, sorting
 * and folder creation, largely as tables of inputs and expected results. Several helpers depend on
 * process-wide state in the platform layer: the program's path, the clock and the drive table. A
 * test that overrides one of these puts it back in its last lines. The checks here are the
 * non-fatal kind, so that restoring line runs even after a mismatch.
 */
#include <gtest/gtest.h>

#include "collector/data/CollectorUtil.h"
#include "data_test_support.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/timeutil.h"

namespace {

TEST(CollectorUtil, ProgramFolderAndNames) {
  EXPECT_EQ(ModuleDirectoryOf(L"C:\\Tools\\app.exe"), L"C:\\Tools\\");
  EXPECT_EQ(ModuleDirectoryOf(L"C:\\app.exe"), L"C:\\");
  // With no separator there is no folder part, so the result is empty rather than the name itself.
  EXPECT_EQ(ModuleDirectoryOf(L"app.exe"), L"");
  plat::SetModuleFileNameOverride(L"C:\\Audit\\Kex2025");
  EXPECT_EQ(GetModuleDirectory(), L"C:\\Audit\\");
  EXPECT_EQ(GetModuleFileTitle(), L"Kex2025");
  plat::SetModuleFileNameOverride(L"");
  EXPECT_EQ(LoadVersionResourceString(), L"2");
  EXPECT_EQ(GetFileNameWithExt(L"C:\\a\\b\\report.html"), L"report.html");
  // A drive colon ends the folder part just as a backslash or a slash does.
  EXPECT_EQ(GetFileNameWithExt(L"C:name.txt"), L"name.txt");
  EXPECT_EQ(GetFileNameWithExt(L"dir/x.kvd"), L"x.kvd");
  EXPECT_EQ(GetFileNameWithExt(L"C:\\a\\"), L"");
  EXPECT_EQ(GetFileNameWithExt(L""), L"");
}

TEST(CollectorUtil, TimeStampsUseTheLocalClock) {
  setenv("TZ", "UTC", 1);
  // The C library rereads TZ here. In another zone the hour, and near midnight the date, would be
  // shifted.
  tzset();
  plat::SetClockForTests([] { return plat::TimeT(1740819907); });  // 2025-03-01 09:05:07 UTC
  EXPECT_EQ(GetTimeStamp(true), L"20250301_090507");
  EXPECT_EQ(GetTimeStamp(false), L"20250301");
  plat::SetClockForTests(nullptr);
}

TEST(CollectorUtil, TextsAndNumbers) {
  EXPECT_TRUE(IsSameText(L"ABC", L"abc", true));
  EXPECT_FALSE(IsSameText(L"ABC", L"abc", false));
  EXPECT_FALSE(IsSameText(L"ÄB", L"äb", true));  // only A-Z fold
  // The width is a minimum, so 1234 keeps its four digits at width 3. Zeros go in front of the
  // finished text, sign included: -7 is two characters long and becomes 0-7.
  struct {
    int value, width;
    const wchar_t* text;
  } padded[] = {{7, 3, L"007"}, {1234, 3, L"1234"}, {7, 1, L"7"}, {7, 0, L"7"}, {-7, 3, L"0-7"}};
  for (const auto& c : padded) EXPECT_EQ(FormatZeroPadded(c.value, c.width), c.text) << c.value << "/" << c.width;
  EXPECT_EQ(FormatDouble(2.6), L"3");
  EXPECT_EQ(FormatDouble(1e6 + 0.4), L"1000000");
  struct {
    double value;
    const wchar_t* text;
  } thousands[] = {{1000000.4, L"1,000,000"}, {100, L"100"}, {999, L"999"}, {1234567, L"1,234,567"},
                   {1000, L"1,000"}, {0, L"0"}, {-123, L"-123"}, {-1234, L"-1,234"}};
  for (const auto& c : thousands) EXPECT_EQ(FormatThousands(c.value), c.text) << c.value;
  // An empty cell counts as zero. Otherwise only the digits 0 to 9 are taken, up to 2147483647; a
  // sign, a blank, a trailing letter or a digit of another script gives -1.
  struct {
    const wchar_t* cell;
    int value;
  } counts[] = {{L"", 0}, {L"0", 0}, {L"007", 7}, {L"2147483647", 2147483647}, {L"2147483648", -1},
                {L"-", -1}, {L"-3", -1}, {L" 4", -1}, {L"4x", -1}, {L"١", -1}};
  for (const auto& c : counts) EXPECT_EQ(ReadCountCell(c.cell), c.value) << plat::ToUtf8(c.cell);
}

TEST(CollectorUtil, Sorts) {
  std::vector<std::uint32_t> v = {3, 1, 2};
  BubbleSortDWords(v, false);
  EXPECT_EQ(v, (std::vector<std::uint32_t>{3, 2, 1}));
  // As a signed number 4294967295 would be -1 and sort first, so this pins the unsigned
  // comparison.
  v = {4294967295u, 1};
  BubbleSortDWords(v, true);
  EXPECT_EQ(v, (std::vector<std::uint32_t>{1, 4294967295u}));
  StringArray texts = {L"10", L"2", L"x", L"007"};
  SortNumericTexts(texts);
  // Each text passes through a number and back: 007 returns as 7 and x as -1. The -1 lands behind
  // 10, where an unsigned comparison puts it.
  EXPECT_EQ(texts, (StringArray{L"2", L"7", L"10", L"-1"}));
}

TEST(CollectorUtil, Folders) {
  kextest::TempDir dir;
  std::wstring base = datatest::Win(dir.path());
  EXPECT_TRUE(EnsureFolder(base));  // exists: nothing to do
  EXPECT_TRUE(EnsureFolder(base + L"\\one"));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "one"));
  EXPECT_TRUE(EnsureFolder(base + L"\\a\\b\\c"));  // missing parents are made
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "a" / "b" / "c"));
  kextest::WriteFileText(dir / "file", "x");
  EXPECT_TRUE(EnsureFolder(base + L"\\file"));  // any entry counts
  EXPECT_FALSE(EnsureFolder(base + L"\\file\\sub"));
  EXPECT_TRUE(CreateFolderPath(base + L"\\p\\q"));
  EXPECT_FALSE(CreateFolderPath(base + L"\\p\\q"));  // the last creation fails: it exists
  EXPECT_TRUE(CreateFolderPath(base + L"\\p\\q\\r"));
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "p" / "q" / "r"));
}

TEST(CollectorUtil, FoldersOnDrivesAndSharesThatDoNotExist) {
  kextest::TempDir dir;
  std::filesystem::create_directories(dir / "c");
  std::filesystem::create_directories(dir / "pub");
  // The second entry has no drive letter and is reached by its share name alone. Both roots lie in
  // the temporary folder.
  plat::SetDriveTable({plat::DriveEntry(L'C', (dir / "c").string()),
                       plat::DriveEntry(0, (dir / "pub").string(), plat::DRIVE_REMOTE, L"\\\\fs\\pub")});
  const struct {
    const wchar_t* path;
    bool ok;
  } cases[] = {
      {L"Q:\\CheckOut\\KVD", false},          // no such drive
      {L"Q:", false},
      {L"\\\\nas\\data\\KVD", false},      // no such share
      {L"\\\\fs\\other\\KVD", false},      // a share of a known server that is not in the table
      {L"C:\\CheckOut\\KVD", true},
      {L"\\\\fs\\pub\\CheckOut\\KVD", true},  // parents made on the share
  };
  for (const auto& c : cases) EXPECT_EQ(EnsureFolder(c.path), c.ok) << plat::ToUtf8(c.path);
  EXPECT_FALSE(CreateFolderPath(L"Q:\\a\\b"));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "c" / "CheckOut" / "KVD"));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "pub" / "CheckOut" / "KVD"));
  // The entries point into this test's temporary folder, so they must not outlive it.
  plat::SetDriveTable({});
}

}  // namespace
