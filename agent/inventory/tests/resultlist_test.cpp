// The result list, its regrouping, and the per-PC result file writer and reader.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>

#include <set>

#include "InventoryTestSupport.h"
#include "agent/inventory/AgentPaths.h"
#include "agent/inventory/ResultList.h"
#include "agent/inventory/RunConfig.h"
#include "collector/data/codec/DataCodec.h"
#include "platform/file.h"
#include "platform/text.h"
#include "platform/timeutil.h"

namespace fs = std::filesystem;
using invtest::LogCapture;
using invtest::ProgramFolder;
using invtest::ReadDataFile;
using invtest::Win;
using invtest::WriteDataFile;

namespace {
// The 22 cells GUBUN .. LIC of a result row.
std::wstring Cells(const std::wstring& gubun, const std::wstring& dbId, const std::wstring& dispProduct,
                   const std::wstring& price, const std::wstring& etc = L"-", const std::wstring& path = L"C:\\p") {
  // The row number is not included. Once it stands in front as cell 0, GUBUN is cell 1, the
  // database id 2, the product shown 9, the price 10, the path 11 and ETC 18. The path comes
  // before ETC in the row, although the parameters are in the opposite order.
  return plat::Format(L"%s\t%s\tCo\tProd\t1.0\tp.exe\tp.exe\tDisp Co\t%s\t%s\t%s\t2025-01-02\t-\t0\t-\t-\t-\t%s\t2024-"
                      L"12-31\t-\t-\t-",
                      gubun, dbId, dispProduct, price, path, etc);
}

// Text that ends in CR LF yields one more, empty, element at the end; line counts have to include
// it.
std::vector<std::wstring> Lines(const std::wstring& text) { return plat::SplitW(text, L"\r\n"); }

// Fixes the time zone and the clock for as long as it lives, so the timestamp in a saved header is
// predictable.
class TzSeoul {
 public:
  TzSeoul() {
    setenv("TZ", "Asia/Seoul", 1);
    // The C library picks up a changed TZ variable reliably only after tzset.
    tzset();
    plat::SetClockForTests([] { return plat::TimeT{1735776245}; });  // 2025-01-02 09:04:05 KST
  }
  // The empty function removes the hook, so later tests don't run with a frozen clock.
  ~TzSeoul() { plat::SetClockForTests({}); }
};
}  // namespace

// AddNumbered puts the row number in front itself, while Add expects a row that already has one.
// Both feed the lookups that are tested here together with removal.
TEST(ResultListRows, NumberingAndDuplicateTests) {
  ResultList list;
  list.AddNumbered(Cells(L"1", L"42", L"Hangul Office", L"1000"));
  // The first 9 is the row number, the second is GUBUN. The next numbered row still gets 3, not
  // 10, so numbering doesn't continue from a number that was passed in.
  list.Add(L"9\t" + Cells(L"9", L"7", L"NanumGothic", L"0"));
  list.AddNumbered(Cells(L"0", L"5", L"Suite", L"-"));
  EXPECT_EQ(list.GetCount(), 3);
  // The stale entry shows that CopyTo replaces the target's contents instead of appending.
  ResultRowArray rows{L"stale"};
  list.CopyTo(rows);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].substr(0, 4), L"1\t1\t");
  EXPECT_EQ(rows[2].substr(0, 4), L"3\t0\t");

  // Letter case is ignored, but a trailing space makes a different product.
  EXPECT_TRUE(list.ContainsRow(L"1", L"42", L"HANGUL office", L"1000"));
  EXPECT_FALSE(list.ContainsRow(L"1", L"42", L"Hangul Office ", L"1000"));
  // A tab inside an argument must not let one argument pass for two neighbouring cells.
  EXPECT_FALSE(list.ContainsRow(L"1", L"42\tHangul Office", L"", L"1000"));
  EXPECT_TRUE(list.ContainsRow(L"9", L"7", L"nanumgothic", L"0"));
  // This second lookup goes by company, product, version and file name, again without regard to
  // case.
  EXPECT_TRUE(list.ContainsRowByKey(L"CO", L"prod", L"1.0", L"P.EXE"));
  EXPECT_FALSE(list.ContainsRowByKey(L"Co", L"Prod", L"1.1", L"p.exe"));

  // The arguments are id, then number. Row 2 has id 7, so nothing is removed; row 1 has id 42 and
  // goes with the next call.
  list.RemoveRow(42, 2);  // number and id must both match
  EXPECT_EQ(list.GetCount(), 3);
  list.RemoveRow(42, 1);
  EXPECT_EQ(list.GetCount(), 2);
  // The lookup has to forget a removed row, and after Clear all of them.
  EXPECT_FALSE(list.ContainsRow(L"1", L"42", L"Hangul Office", L"1000"));
  list.Clear();
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_FALSE(list.ContainsRow(L"9", L"7", L"NanumGothic", L"0"));
}

// ContainsRow answers from an index, and each operation that changes the rows has to keep it in
// step. The test compares it with a set rebuilt from the rows after every kind of change.
TEST(ResultListRows, IndexAgreesWithAScanThroughChanges) {
  ResultList list;
  for (int i = 0; i < 3000; ++i) {
    // For i below 3000, the remainders by 3 and by 1000 together identify i, so no two rows share
    // a key and removing a row really removes its key.
    const std::wstring cells = Cells(std::to_wstring(i % 3), std::to_wstring(i % 1000), L"Prod " + std::to_wstring(i % 700),
                                     std::to_wstring(i % 11));
    list.AddNumbered(cells);
  }
  // The plain scan of the rows that the index stands in for.
  auto check = [&] {
    // The rows come from CopyTo, so the expected answer doesn't depend on the index under test.
    ResultRowArray rows;
    list.CopyTo(rows);
    std::set<std::wstring> present;
    for (const auto& r : rows) {
      const auto c = plat::SplitW(r, L"\t");
      // Cells 1, 2, 9 and 10 are the four that ContainsRow compares. They are lowered because the
      // lookup ignores case, and the bar separates them because it occurs in none of them.
      present.insert(plat::LowerAZ(c[1] + L"|" + c[2] + L"|" + c[9] + L"|" + c[10]));
    }
    for (int i = 0; i < 3000; i += 7) {
      // The upper-case PROD makes each lookup depend on case being ignored.
      const std::wstring g = std::to_wstring(i % 3), id = std::to_wstring(i % 1000), p = L"PROD " + std::to_wstring(i % 700);
      // The first price is the stored one; the second usually differs, which tests misses too. For
      // i = 14 they are 3 and 1.
      for (const std::wstring& price : {std::to_wstring(i % 11), std::to_wstring(i % 13)})
        ASSERT_EQ(list.ContainsRow(g, id, p, price), present.count(plat::LowerAZ(g + L"|" + id + L"|" + p + L"|" + price)) == 1)
            << i;
    }
  };
  check();
  // Row i was added with id i and number i + 1, so these pairs name existing rows.
  for (int i = 0; i < 150; ++i) list.RemoveRow(i, i + 1);
  check();
  // Rearranging reorders, renumbers and may drop rows, so the index has to follow.
  list.Rearrange();
  check();
  ProgramFolder program;
  const int local = 1;
  ASSERT_TRUE(CreateProgramFolders(local));
  ASSERT_TRUE(list.SaveResultFile(g_strKvdFolder + L"\\many.kvd"));
  // Saving must not disturb the lookups either.
  check();
}

TEST(ResultListRows, ShortRowsCountMissingCellsAsEmpty) {
  ResultList list;
  // Number 1, GUBUN 9 and id 3; the product and price cells don't exist and compare equal to empty
  // arguments.
  list.Add(L"1\t9\t3");
  EXPECT_TRUE(list.ContainsRow(L"9", L"3", L"", L""));
  // As a consequence, an entirely empty key matches such a row.
  EXPECT_TRUE(list.ContainsRowByKey(L"", L"", L"", L""));
  list.RemoveRow(3, 1);
  EXPECT_EQ(list.GetCount(), 0);
  list.Add(L"1");
  list.RemoveRow(0, 1);  // a row without cell 2 stays
  EXPECT_EQ(list.GetCount(), 1);
}

// Rearrange puts GUBUN 0 first, then one operating system row, then the rest by ascending GUBUN,
// and numbers the result from 1. Of the nine rows added, five remain: an earlier OS row is
// superseded, and three rows that can't be classified are dropped.
TEST(ResultListRows, RearrangeGroupsPackagesThenOsThenTheRest) {
  ResultList list;
  list.AddNumbered(Cells(L"1", L"10", L"Program", L"1"));
  list.AddNumbered(Cells(L"0", L"20", L"Package", L"2"));
  list.AddNumbered(Cells(L"1", L"30", L"Windows", L"3", L"OS"));
  list.AddNumbered(Cells(L"9", L"40", L"Font", L"4", L"폰트"));
  list.AddNumbered(Cells(L"2", L"50", L"AppPath", L"5"));
  // ETC is matched without regard to case, so this is a second OS row, and the later one is kept.
  list.AddNumbered(Cells(L"1", L"31", L"Windows again", L"3", L"os"));
  list.Add(L"77\t1\t2\t3");  // no ETC cell
  list.Add(L"78");           // no GUBUN cell
  // This GUBUN doesn't fit in an int, so the row can't be placed in a group.
  list.AddNumbered(Cells(L"99999999999", L"60", L"Huge", L"6"));
  LogCapture log;
  list.Rearrange();
  ResultRowArray rows;
  list.CopyTo(rows);
  ASSERT_EQ(rows.size(), 5u);
  // AppPath has GUBUN 2 and Font 9, so AppPath comes first although it was added later.
  const wchar_t* const expected[] = {L"Package", L"Windows again", L"Program", L"AppPath", L"Font"};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(rows[i].substr(0, rows[i].find(L'\t')), std::to_wstring(i + 1));
    // The tabs on both sides demand a whole cell; otherwise "Windows" would also be found in
    // "Windows again".
    EXPECT_NE(rows[i].find(plat::Format(L"\t%s\t", expected[i])), std::wstring::npos) << i;
  }
  // Each reason for dropping a row has its own message, so a lost row can be traced in the log.
  EXPECT_TRUE(log.Contains(L"[Save KVD] Failed to get etc from record in result re-arrange."));
  EXPECT_TRUE(log.Contains(L"[Save KVD] Failed to get gubun from record in result re-arrange."));
  EXPECT_TRUE(log.Contains(L"[Save KVD] Failed to convert gubun from string to int in result re-arrange."));
  EXPECT_TRUE(list.ContainsRow(L"0", L"20", L"Package", L"2"));
  // The superseded OS row has to vanish from the lookup as well as from the list.
  EXPECT_FALSE(list.ContainsRow(L"1", L"30", L"Windows", L"3"));
}

TEST(ResultListRows, Comparators) {
  // The rows differ only in number and path. The drive letters differ in case, so a case-sensitive
  // comparison would put C:\c before c:\b and reverse the expected sign.
  const std::wstring a = L"1\t" + Cells(L"1", L"1", L"x", L"1", L"-", L"c:\\b");
  const std::wstring b = L"2\t" + Cells(L"1", L"1", L"x", L"1", L"-", L"C:\\c");
  // The pair holds the column and the direction: 1 is ascending, and 0 reverses the sign.
  EXPECT_LT(CompareResultRows({6, 1}, a, b), 0);
  EXPECT_GT(CompareResultRows({6, 0}, a, b), 0);
  EXPECT_LT(CompareResultRows({0, 1}, a, b), 0);
  // Numbers are compared by value; as text, "10" would come before "9".
  EXPECT_LT(CompareRowNumbers(L"9\tx", L"10\tx"), 0);
  LogCapture log;
  // A number that doesn't fit in an int makes the rows count as equal, and the failure is logged
  // once.
  EXPECT_EQ(CompareResultRows({0, 1}, L"99999999999\tx", a), 0);
  EXPECT_EQ(log.Messages(), std::vector<std::string>{"[Util] Out of range for converting to integer."});
  // An unknown column such as 42 behaves like column 0.
  EXPECT_EQ(CompareResultRows({42, 1}, a, b), CompareResultRows({0, 1}, a, b));
}

// Fixture for saving and loading: a temporary program folder, a fixed clock and a list tied to a
// description of this PC. Members are destroyed in reverse order, so rc_ outlives the list that
// points to it.
class AgentResultFile : public ::testing::Test {
 protected:
  void SetUp() override {
    rc_.m_strCompany = L"케스트 상사";
    rc_.m_strComputerName = L"PC-01";
    rc_.m_strUserName = L"홍길동";
    rc_.m_strOs = L"Windows 10(Professional)";
    rc_.m_nPcKind = 1;
    rc_.m_strInternalIp = L"192.168.0.7";
    rc_.m_strAdapterText = L"00:11:22:33:44:55(사용중)";
    rc_.m_strCpu = L"Intel(R) Core(TM) i5";
    list_.SetRunConfig(&rc_);
  }
  // Kvd gives the path in the form the agent's functions take, and Native gives the same file for
  // direct access by the test. Both have to lead to the same folder.
  std::wstring Kvd(const std::string& name) { return g_strKvdFolder + L"\\" + plat::FromUtf8(name); }
  fs::path Native(const std::string& name) { return program_ / "CheckOut" / "KVD" / name; }

  ProgramFolder program_;
  TzSeoul tz_;
  RunConfig rc_;
  ResultList list_;
};

// Pins the file format line by line: three marked sections for header, user information and
// software, each line ended by CR LF.
TEST_F(AgentResultFile, LayoutOfASavedFile) {
  const int local = 1;
  ASSERT_TRUE(CreateProgramFolders(local));
  list_.AddNumbered(Cells(L"1", L"42", L"Hangul Office", L"1000"));
  // This number repeats the one of the first row. It does no harm, because row numbers are left
  // out of the file.
  list_.Add(L"1\t" + Cells(L"0", L"5", L"Suite", L"-"));
  ASSERT_TRUE(list_.SaveResultFile(Kvd("a.kvd")));
  const std::vector<std::wstring> lines = Lines(ReadDataFile(Native("a.kvd")));
  // Three lines each for header and user information, four for the software list, and the empty
  // piece after the last CR LF.
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[0], L"#HEADER_START");
  // The writer's own product version, the local time and "2".
  const std::vector<std::wstring> header = plat::SplitW(lines[1], L"\t");
  ASSERT_EQ(header.size(), 3u);
  EXPECT_EQ(header[1], L"20250102_090405");
  EXPECT_EQ(header[2], L"2");
  EXPECT_EQ(lines[2], L"#HEADER_END");
  EXPECT_EQ(lines[3], L"#USERINFO_START");
  // The external address isn't known yet, but its label is written all the same, so the cell keeps
  // its shape.
  EXPECT_EQ(lines[4],
            L"케스트 상사\tPC-01\t홍길동\t-\tWindows 10(Professional)\t1\t내부 IP : 192.168.0.7<BR>외부 IP : "
            L"<BR>00:11:22:33:44:55(사용중)\tIntel(R) Core(TM) i5");
  EXPECT_EQ(lines[5], L"#USERINFO_END");
  EXPECT_EQ(lines[6], L"#SWLIST_START");
  EXPECT_EQ(lines[7], Cells(L"1", L"42", L"Hangul Office", L"1000"));
  EXPECT_EQ(lines[8], Cells(L"0", L"5", L"Suite", L"-"));
  EXPECT_EQ(lines[9], L"#SWLIST_END");
  EXPECT_EQ(lines[10], L"");
  // No temporary file may remain beside the result after a successful save.
  EXPECT_FALSE(fs::exists(Native("a.kvd.tmp")));

  // An empty list writes an empty software list; the external address appears once known.
  ResultList empty(&rc_);
  // The address is set after the list was created and still reaches the file, so the list reads
  // the configuration when it saves, not when it is constructed.
  rc_.SetExternalIp(L"203.0.113.5");
  ASSERT_TRUE(empty.SaveResultFile(Kvd("b.kvd")));
  const std::wstring text = ReadDataFile(Native("b.kvd"));
  EXPECT_NE(text.find(L"외부 IP : 203.0.113.5<BR>"), std::wstring::npos);
  // 28 units are 13 + 2 for the start marker and 11 + 2 for the end marker, with nothing between
  // them.
  EXPECT_EQ(text.substr(text.size() - 28), L"#SWLIST_START\r\n#SWLIST_END\r\n");
}

// A loaded file may describe another PC. Its header and user line have to stay with its rows when
// they are saved again, or the rows would be attributed to this machine.
TEST_F(AgentResultFile, RoundTripKeepsRowsAndTheLoadedFilesIdentity) {
  const int local = 1;
  ASSERT_TRUE(CreateProgramFolders(local));
  // The second row has a carriage return inside a cell, which is not a line end because no line
  // feed follows it.
  WriteDataFile(Native("other.kvd"), L"#HEADER_START\r\n9.9.9\t20200101_010101\t2\r\n#HEADER_END\r\n"
                                     L"#USERINFO_START\r\n다른 회사\tOTHER-PC\t김철수\t-\tWindows 7\t0\t내부 IP : "
                                     L"10.0.0.1<BR>외부 IP : <BR>\tCPU\r\n#USERINFO_END\r\n#SWLIST_START\r\n" +
                                         Cells(L"1", L"1", L"First", L"1") + L"\r\n" + Cells(L"8", L"2", L"Font\r", L"0") +
                                         L"\r\n#SWLIST_END\r\n");
  std::wstring error;
  ASSERT_TRUE(list_.LoadResultFile(Kvd("other.kvd"), error));
  ResultRowArray rows;
  list_.CopyTo(rows);
  ASSERT_EQ(rows.size(), 2u);
  // Loading numbers the rows from 1, since the file holds none.
  EXPECT_EQ(rows[0], L"1\t" + Cells(L"1", L"1", L"First", L"1"));
  EXPECT_EQ(rows[1], L"2\t" + Cells(L"8", L"2", L"Font", L"0"));  // CR removed
  // Loaded rows have to be found by the lookup too, in their cleaned form.
  EXPECT_TRUE(list_.ContainsRow(L"8", L"2", L"font", L"0"));

  ASSERT_TRUE(list_.SaveResultFile(Kvd("again.kvd")));
  const std::vector<std::wstring> lines = Lines(ReadDataFile(Native("again.kvd")));
  // The file keeps its own header and user information, not this PC's.
  EXPECT_EQ(lines[1], L"9.9.9\t20200101_010101\t2");
  EXPECT_EQ(lines[4].substr(0, 14), L"다른 회사\tOTHER-PC");
  EXPECT_EQ(lines[7], Cells(L"1", L"1", L"First", L"1"));
  EXPECT_EQ(lines[8], Cells(L"8", L"2", L"Font", L"0"));

  // After a new run starts, the rows describe this PC again.
  list_.Clear();
  list_.AddNumbered(Cells(L"1", L"3", L"New", L"1"));
  ASSERT_TRUE(list_.SaveResultFile(Kvd("new.kvd")));
  // Clear discards the loaded identity along with the rows, so the user line comes from the
  // configuration again.
  EXPECT_EQ(Lines(ReadDataFile(Native("new.kvd")))[4].substr(0, 12), L"케스트 상사\tPC-01");
}

// Each case breaks a valid file in one way. A refusal has to give the user a message, write one
// log line, and leave both the file and the rows in the list unchanged.
TEST_F(AgentResultFile, BrokenFilesAreRefusedAndTheListStays) {
  const int local = 1;
  ASSERT_TRUE(CreateProgramFolders(local));
  list_.AddNumbered(Cells(L"1", L"42", L"Kept", L"1"));
  const std::wstring good = L"#HEADER_START\r\nv\tt\t2\r\n#HEADER_END\r\n#USERINFO_START\r\nu\r\n#USERINFO_END\r\n"
                            L"#SWLIST_START\r\nrow\r\n#SWLIST_END\r\n";
  // make writes the broken file, error is the message for the user and line is the one expected
  // log entry.
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
    std::wstring error;
    std::string line;
  } cases[] = {
      {"empty", [](const fs::path& p) { kextest::WriteFileBytes(p, {}); }, L"KVD 파일이 잘못되었습니다.(빈 파일)",
       "[Save KVD] Failed to decrypt kvd file."},
      {"list end first",
       [&](const fs::path& p) {
         // All markers are still present, so only the check of their order can refuse this file.
         std::wstring t = good;
         plat::ReplaceAll(t, L"#SWLIST_START\r\nrow\r\n#SWLIST_END", L"#SWLIST_END\r\nrow\r\n#SWLIST_START");
         WriteDataFile(p, t);
       },
       L"KVD 파일이 잘못되었습니다.(태그 순서 오류.)", "[Save KVD] Invalid kvd file(invalid-order)."},
      {"user info missing",
       [&](const fs::path& p) {
         std::wstring t = good;
         plat::ReplaceAll(t, L"#USERINFO_END\r\n", L"");
         WriteDataFile(p, t);
       },
       L"KVD 파일이 잘못되었습니다.(태그 오류)", "[Save KVD] Invalid kvd file(not-found)."},
      {"other key",
       [&](const fs::path& p) {
         // The key is shared by the whole process, so it is changed again before the load. Writing
         // and reading thus use different keys, and the garbled text shows up as missing markers,
         // not as a separate kind of error.
         SetDataFileKey("AnotherKey_12345");
         WriteDataFile(p, good);
         SetDataFileKey("");
       },
       L"KVD 파일이 잘못되었습니다.(태그 오류)", "[Save KVD] Invalid kvd file(not-found)."},
      {"not scrambled", [&](const fs::path& p) { kextest::WriteFileText(p, plat::ToCp949(good)); },
       L"KVD 파일이 잘못되었습니다.(태그 오류)", "[Save KVD] Invalid kvd file(not-found)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.make(Native("bad.kvd"));
    const auto before = kextest::ReadFileBytes(Native("bad.kvd"));
    // The old text has to be replaced, not kept or extended.
    std::wstring error = L"stale";
    LogCapture log;
    EXPECT_FALSE(list_.LoadResultFile(Kvd("bad.kvd"), error));
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(log.Messages(), std::vector<std::string>{c.line});
    // Refusing a file must not alter it on disk.
    EXPECT_EQ(kextest::ReadFileBytes(Native("bad.kvd")), before);
    ResultRowArray rows;
    list_.CopyTo(rows);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NE(rows[0].find(L"Kept"), std::wstring::npos);
  }

  std::wstring error;
  LogCapture log;
  EXPECT_FALSE(list_.LoadResultFile(Kvd("missing.kvd"), error));
  // The text comes from the system's open error, so the test asks only that there is one, then
  // expects the same text in the log.
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(log.Messages(), std::vector<std::string>{plat::ToUtf8(plat::Format(
                                L"[Save KVD] Failed to open kvd file(%s: %s).", error, Kvd("missing.kvd")))});

  // The last copy of a marker counts.
  WriteDataFile(Native("twice.kvd"), L"#SWLIST_START\r\nold\r\n" + good + L"#SWLIST_START\r\nnew\r\n#SWLIST_END\r\n");
  ASSERT_TRUE(list_.LoadResultFile(Kvd("twice.kvd"), error));
  ResultRowArray rows;
  list_.CopyTo(rows);
  // The file has three list start markers, followed by "old", "row" and "new". Only the section
  // after the last one is read, and it replaces the row kept so far.
  EXPECT_EQ(rows, ResultRowArray{L"1\tnew"});
}

TEST_F(AgentResultFile, ReadingNeedsNoWriteAccessAndSavingKeepsWhatOthersHold) {
  const int local = 1;
  ASSERT_TRUE(CreateProgramFolders(local));
  list_.AddNumbered(Cells(L"1", L"1", L"Row", L"1"));
  ASSERT_TRUE(list_.SaveResultFile(Kvd("held.kvd")));
  const auto before = kextest::ReadFileBytes(Native("held.kvd"));
  std::wstring error;
  {
    // Another holder lets others read but not write.
    plat::File holder;
    ASSERT_TRUE(holder.Open(Kvd("held.kvd"), plat::kFileRead | plat::kShareDenyWrite));
    // The holder forbids writing, so this load succeeds only if the file is opened for reading
    // alone.
    EXPECT_TRUE(list_.LoadResultFile(Kvd("held.kvd"), error)) << plat::ToUtf8(error);
    LogCapture log;
    // Saving has to respect the other holder and report that the file couldn't be opened.
    EXPECT_FALSE(list_.SaveResultFile(Kvd("held.kvd")));
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"[Save KVD] Failed to open kvd file to save."});
  }
  // A read-only file is read, and never replaced.
  ASSERT_TRUE(plat::SetFileAttributesW(Kvd("held.kvd"), plat::FILE_ATTRIBUTE_READONLY));
  EXPECT_TRUE(list_.LoadResultFile(Kvd("held.kvd"), error)) << plat::ToUtf8(error);
  // The holder was closed at the end of its block, so the read-only attribute alone makes this
  // save fail.
  EXPECT_FALSE(list_.SaveResultFile(Kvd("held.kvd")));
  // One comparison covers both refused saves.
  EXPECT_EQ(kextest::ReadFileBytes(Native("held.kvd")), before);
}

// A save that fails at any stage has to leave the previous file complete, report the cause and
// clean up after itself.
TEST_F(AgentResultFile, FailedWriteKeepsThePreviousFile) {
  const int local = 1;
  ASSERT_TRUE(CreateProgramFolders(local));
  list_.AddNumbered(Cells(L"1", L"1", L"Small", L"1"));
  ASSERT_TRUE(list_.SaveResultFile(Kvd("keep.kvd")));
  const auto before = kextest::ReadFileBytes(Native("keep.kvd"));
  // The added rows make the new content differ from the saved file, so unchanged bytes really mean
  // that nothing was replaced.
  for (int i = 0; i < 50; ++i) list_.AddNumbered(Cells(L"1", std::to_wstring(i + 2), L"More rows", L"1"));

  for (const char* step : {"write", "fsync", "rename"}) {
    SCOPED_TRACE(step);
    // The disk fills up while the file is written.
    plat::testhooks::SetFaultInjection([step](std::string_view s) { return s == step ? ENOSPC : 0; });
    LogCapture log;
    const bool saved = list_.SaveResultFile(Kvd("keep.kvd"));
    // The hook is removed before the checks, so they and the next step run without injected
    // faults.
    plat::testhooks::SetFaultInjection({});
    EXPECT_FALSE(saved);
    // The injected ENOSPC is translated into the Windows error for a full disk, the 112 in the log
    // line.
    EXPECT_EQ(list_.LastSaveError(), plat::kErrorDiskFull);
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"[Save KVD] Failed to write kvd file(112)."});
    EXPECT_EQ(kextest::ReadFileBytes(Native("keep.kvd")), before);
    // A single entry in the folder means that the unfinished temporary file was removed.
    EXPECT_EQ(std::distance(fs::directory_iterator(program_ / "CheckOut" / "KVD"), fs::directory_iterator()), 1);
  }

  // A folder in the way of the file cannot be replaced.
  fs::create_directories(Native("dir.kvd"));
  LogCapture log;
  EXPECT_FALSE(list_.SaveResultFile(Kvd("dir.kvd")));
  // A folder with the file's name is reported as access denied with the message about opening, not
  // as a failed write.
  EXPECT_EQ(list_.LastSaveError(), plat::kErrorAccessDenied);
  EXPECT_EQ(log.Messages(), std::vector<std::string>{"[Save KVD] Failed to open kvd file to save."});
  EXPECT_TRUE(list_.SaveResultFile(Kvd("keep.kvd")));
  // A successful save resets the error, so a caller never sees the code of an earlier failure.
  EXPECT_EQ(list_.LastSaveError(), 0u);
}
