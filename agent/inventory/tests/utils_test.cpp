// Version texts, file names, dates, number texts and cells of the agent utilities.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "InventoryTestSupport.h"
#include "agent/inventory/AgentLog.h"
#include "agent/inventory/AgentUtils.h"
#include "platform/file.h"
#include "platform/net.h"
#include "platform/text.h"
#include "platform/timeutil.h"

namespace fs = std::filesystem;
using invtest::LogCapture;
using invtest::Win;

TEST(AgentUtils, DecimalConversionLogsOverflow) {
  LogCapture log;
  int v = 7;
  // Leading blanks are skipped and reading stops at the first character that is no digit. Text
  // without any number is therefore 0 with a true result; false is kept for overflow, which leaves
  // the output untouched and logs one error.
  EXPECT_TRUE(StrToInt32(L"  -12abc", v));
  EXPECT_EQ(v, -12);
  EXPECT_TRUE(StrToInt32(L"xyz", v));
  EXPECT_EQ(v, 0);
  v = 7;
  EXPECT_FALSE(StrToInt32(L"99999999999", v));
  EXPECT_EQ(v, 7);
  EXPECT_EQ(log.Messages(), std::vector<std::string>{"[Util] Out of range for converting to integer."});
  EXPECT_EQ(log.Levels(), std::vector<int>{kLogError});
}

TEST(AgentUtils, SplitVersionKeepsBlanksInsidePieces) {
  std::wstring a, b, c, d;
  // The text is trimmed as a whole before it is split, so the outer blanks go, while those after
  // the commas stay in " 6" and " 1". Pieces that are missing come back empty, and a fifth one is
  // dropped, as the next call shows.
  SplitVersion(L" 9, 6, 1 ", a, b, c, d);
  EXPECT_EQ(a, L"9");
  EXPECT_EQ(b, L" 6");
  EXPECT_EQ(c, L" 1");
  EXPECT_EQ(d, L"");
  SplitVersion(L"16.0.4266.1001.7", a, b, c, d);
  EXPECT_EQ(a + L"|" + b + L"|" + c + L"|" + d, L"16|0|4266|1001");
}

TEST(AgentUtils, Utf8ToAsciiRepairsMisreadUtf8) {
  std::wstring out;
  // ASCII characters have the same bytes in both encodings, so such a name passes through
  // unchanged.
  ASSERT_TRUE(Utf8ToAscii(L"Plain Co., Ltd.", out));
  EXPECT_EQ(out, L"Plain Co., Ltd.");
  // A UTF-8 "Café" read as code page 949 comes back as it was meant.
  std::wstring misread;
  // The two bytes of é, C3 A9, are read as one character of code page 949. The repair turns the
  // text back into those bytes and decodes them as UTF-8.
  ASSERT_TRUE(plat::TryFromCp949("Caf\xC3\xA9", misread));
  ASSERT_TRUE(Utf8ToAscii(misread, out));
  EXPECT_EQ(out, L"Caf\u00E9");
  // Correct Hangul turns into replacement characters (its CP949 bytes are no UTF-8).
  ASSERT_TRUE(Utf8ToAscii(L"한", out));
  EXPECT_EQ(out.find(L'한'), std::wstring::npos);
  EXPECT_NE(out.find(L'\xFFFD'), std::wstring::npos);
}

TEST(AgentUtils, FileKindTests) {
  EXPECT_TRUE(IsExeFile(L"C:\\a\\SETUP.EXE"));
  // The test looks at the ending, dot included, and ignores case. A bare ".exe" passes, "exe" does
  // not.
  EXPECT_TRUE(IsExeFile(L".exe"));
  EXPECT_FALSE(IsExeFile(L"exe"));
  EXPECT_FALSE(IsExeFile(L"C:\\a\\setup.exe.bak"));
  EXPECT_TRUE(IsDllFile(L"x.Dll"));
  EXPECT_FALSE(IsDllFile(L"x.exe"));
}

TEST(AgentUtils, FileNameCharsInListOrder) {
  std::wstring found = L"start";
  EXPECT_FALSE(CheckFileNameChars(L"a_b:c", found));
  // Characters are reported in the order of the checker's own list and not of the name: the
  // underscore comes first in "a_b:c" but last in the result. Each one is appended after a line
  // break.
  EXPECT_EQ(found, L"start\n:\n_(underscore)");
  // Needed because the check appends to what the text already holds.
  found.clear();
  EXPECT_FALSE(CheckFileNameChars(L"\\/:*?\"<>|_", found));
  EXPECT_EQ(found, L"\n\\\n/\n:\n*\n?\n\"(double quotation mark)\n<\n>\n|\n_(underscore)");
  found.clear();
  EXPECT_TRUE(CheckFileNameChars(L"회사 이름-2025", found));
  EXPECT_EQ(found, L"");
}

TEST(AgentUtils, ElapsedTexts) {
  EXPECT_EQ(FormatElapsed(0), L"0초");
  EXPECT_EQ(FormatElapsed(59), L"59초");
  EXPECT_EQ(FormatElapsed(61), L"1분 1초");
  EXPECT_EQ(FormatElapsed(3599), L"59분 59초");
  // Once there are hours, minutes and seconds are shown even when they are 0.
  EXPECT_EQ(FormatElapsed(3600), L"1시간 0분 0초");
  // 90061 = 25 * 3600 + 60 + 1. Hours are not carried over into days.
  EXPECT_EQ(FormatElapsed(90061), L"25시간 1분 1초");
}

TEST(AgentUtils, ThousandsTexts) {
  // The leading number is read and regrouped: commas already there are accepted, and trailing
  // letters are ignored. Text without a number gives "0", while a negative number or one beyond 64
  // bits gives an empty text.
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"1000", L"1,000"},       {L"1,000", L"1,000"},   {L"-5", L""},          {L"0", L"0"},
      {L"abc", L"0"},            {L"999", L"999"},       {L"1234567", L"1,234,567"},
      {L" 1000001x", L"1,000,001"}, {L"9223372036854775807", L"9,223,372,036,854,775,807"},
      {L"99999999999999999999", L""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(FormatThousands(in), out) << plat::ToUtf8(in);
}

TEST(AgentUtils, FileErrorTexts) {
  EXPECT_EQ(FileErrorText(0), L"성공");
  EXPECT_EQ(FileErrorText(2), L"파일 찾기 오류");
  EXPECT_EQ(FileErrorText(3), L"경로 찾기 오류");
  EXPECT_EQ(FileErrorText(5), L"액세스 거부");
  EXPECT_EQ(FileErrorText(32), L"공유 오류");
  // A code without a text of its own is shown as its number.
  EXPECT_EQ(FileErrorText(4), L"4");
}

TEST(AgentUtils, ListColumnsInArgumentOrder) {
  std::wstring c[11];
  // Fifteen cells, counted from 0. The outputs do not follow the cell order: the display names in
  // cells 8 and 9 come before the file name in cell 7.
  const std::wstring row = L"7\t1\t42\tco\tpr\tver\torig\tsetup.exe\tDisp Co\tDisp Pr\t100\tC:\\p\t2024-01-02\t-\t2";
  ParseListColumns(row, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9], c[10]);
  EXPECT_EQ(c[0], L"7");
  EXPECT_EQ(c[1], L"1");
  EXPECT_EQ(c[2], L"42");
  EXPECT_EQ(c[3], L"Disp Co");    // cell 8
  EXPECT_EQ(c[4], L"Disp Pr");    // cell 9
  EXPECT_EQ(c[5], L"setup.exe");  // cell 7
  EXPECT_EQ(c[6], L"C:\\p");      // cell 11
  EXPECT_EQ(c[7], L"2024-01-02"); // cell 12
  EXPECT_EQ(c[8], L"-");          // SW_TYPE 2 shows "-"
  // The row ends at cell 14. A cell that is not there must read as empty and not fail.
  EXPECT_EQ(c[9], L"");           // cell 18 missing
  EXPECT_EQ(c[10], L"");
  // The same call with 0 in cell 14, the software type, which is shown as a word and not as a
  // dash.
  ParseListColumns(L"1\t1\t1\t\t\t\t\t\t\t\t\t\t\t\t0", c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9],
                   c[10]);
  EXPECT_EQ(c[8], L"상용");
}

TEST(AgentUtils, DatesComeFromTheClockInLocalTime) {
  // tzset makes the C library take up the new zone. At 15:00 UTC it is midnight of the next day in
  // Seoul, so a date taken in UTC would give the wrong year, 2023.
  setenv("TZ", "Asia/Seoul", 1);
  tzset();
  plat::SetClockForTests([] { return plat::TimeT{1704034800}; });  // 2023-12-31 15:00 UTC
  EXPECT_EQ(FormatDateDash(), L"2024-01-01");
  EXPECT_EQ(FormatDateCompact(), L"20240101");
  // The clock is shared by the whole process and has to be handed back for the tests that follow.
  plat::SetClockForTests({});
}

TEST(AgentUtils, FileDates) {
  kextest::TempDir dir;
  invtest::WriteDataFile(dir / "f.txt", L"x");
  // Taken from the platform clock in local time, the same form the file dates are expected in.
  const std::wstring today = plat::FormatLocalTime(L"%Y-%m-%d", plat::Now());
  EXPECT_EQ(GetFileCreationDate(Win(dir / "f.txt")), today);
  EXPECT_EQ(GetFileLastAccessDate(Win(dir / "f.txt")), today);
  // An empty path or a missing file gives an empty text, which differs from the dash for a file
  // whose time is unknown.
  EXPECT_EQ(GetFileCreationDate(L""), L"");
  EXPECT_EQ(GetFileLastAccessDate(Win(dir / "missing")), L"");

  // A time the file system does not know reads as 0: a dash, not 1970-01-01.
  const struct timespec times[2] = {{0, 0}, {0, UTIME_OMIT}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "f.txt").c_str(), times, 0), 0);
  EXPECT_EQ(GetFileLastAccessDate(Win(dir / "f.txt")), L"-");
}

TEST(AgentUtils, ProfileFolders) {
  kextest::TempDir dir;
  fs::create_directories(dir / "Users" / "kim");
  fs::create_directories(dir / "Users" / "이영희");
  fs::create_directories(dir / "Users" / "Default");
  // The system attribute is what keeps this folder out of the list. The plain file next to it is
  // left out because it is no folder.
  ASSERT_TRUE(plat::SetFileAttributesW(Win(dir / "Users" / "Default"), plat::FILE_ATTRIBUTE_SYSTEM));
  invtest::WriteDataFile(dir / "Users" / "file.txt", L"x");
  plat::SetProfilesDirectoryOverride(Win(dir / "Users"));
  const std::wstring profiles = GetProfileDirectory();
  EXPECT_EQ(profiles, Win(dir / "Users"));
  // Full paths are collected in a set, so the order in which the file system returns the folders
  // does not matter.
  std::set<std::wstring> folders;
  EXPECT_TRUE(ListProfileFolders(profiles, folders));
  EXPECT_EQ(folders, (std::set<std::wstring>{profiles + L"\\kim", profiles + L"\\이영희"}));
  plat::SetProfilesDirectoryOverride(L"");
}
