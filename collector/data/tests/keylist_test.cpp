/*
 * Tests how check lists, the filter list and the package list are loaded, searched, updated and
 * saved. A list is read from an enciphered file in the program folder: its sections are found by
 * their start and end markers, rows with the wrong number of cells are dropped, and a missing
 * marker refuses the whole file. Load and Save take a name inside the program folder when their
 * second argument is false, and a full path when it is true. The lists differ in what they do with
 * the file afterwards: the user check list keeps it open for writing, while the filter and package
 * lists let go of it once loaded.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "collector/data/FileCheckList.h"
#include "collector/data/FilePackage.h"
#include "data_test_support.h"

using datatest::Section;

namespace {

// A check-list row of 17 cells (or of n cells) with the given DB_ID and product.
std::wstring CheckRow(const std::wstring& id, const std::wstring& product, int n = 17) {
  std::wstring row = id + L"\tVendor Inc.\t" + product;
  // Each filler cell carries its own index, so an expected value names its column: c16 is the last
  // of 17 cells.
  for (int i = 3; i < n; ++i) row += L"\tc" + std::to_wstring(i);
  return row;
}

class KeyList : public datatest::ProgramFolder {
 protected:
  // Check lists and user check lists share their section tags, so one builder serves both; the
  // rows passed in decide which kind it is.
  std::wstring CheckList(const std::vector<std::wstring>& rows) {
    return Section(L"#HEADER", {L"20250314093000"}) + Section(L"#CHECKLIST", rows);
  }
};

TEST_F(KeyList, CheckListLoadsFromTheProgramFolderAndFindsRows) {
  // Rows 11 and 13 have the wrong number of cells. The kept rows are 10, 12 and 10 again at
  // indexes 0 to 2, and FindRowByDbId counts these, not the lines of the file.
  Write("windowchecklist.dat", CheckList({CheckRow(L"10", L"Alpha"), CheckRow(L"11", L"Beta", 16),
                                          CheckRow(L"12", L"Gamma"), CheckRow(L"10", L"Alpha 2"),
                                          CheckRow(L"13", L"Delta", 18)}));
  CFileCheckList list;
  ASSERT_TRUE(list.Load(L"windowchecklist.dat", false));
  EXPECT_EQ(list.m_strFileName, folder + L"windowchecklist.dat");
  EXPECT_EQ(list.GetTable(L"#HEADER")->GetCell(0, L"Version"), L"20250314093000");
  CTable* rows = list.GetTable(L"#CHECKLIST");
  ASSERT_EQ(rows->GetRowCount(), 3);  // the 16- and 18-cell rows are skipped
  EXPECT_EQ(rows->GetCell(1, L"LIC"), L"c16");
  EXPECT_EQ(list.FindRowByDbId(L"10"), 2);  // the later of two rows
  EXPECT_EQ(list.FindRowByDbId(L"12"), 1);
  EXPECT_EQ(list.FindRowByDbId(L"11"), -1);
  // The id is compared as it stands; a leading blank is not trimmed away.
  EXPECT_EQ(list.FindRowByDbId(L" 12"), -1);
  // Section tags are matched with their case.
  EXPECT_EQ(list.GetTable(L"#checklist"), nullptr);

  CFileCheckList empty;
  Write("empty.dat", CheckList({}));
  // A list with both markers and no rows is valid, unlike one that lacks a marker.
  ASSERT_TRUE(empty.Load(Path("empty.dat"), true));
  EXPECT_EQ(empty.FindRowByDbId(L"10"), -1);
}

TEST_F(KeyList, CheckListMarkersDecide) {
  const std::wstring header = Section(L"#HEADER", {L"20250314093000"});
  // In the last case the first list has one row and the second has two, so a count of 2 tells the
  // last pair of markers from the first pair (1) and from both together (3).
  struct Case {
    const char* what;
    std::wstring text;
    int rows;  // -1: refused
  } cases[] = {
      {"no #HEADER_END", L"#HEADER_START\r\n1\r\n" + Section(L"#CHECKLIST", {CheckRow(L"1", L"A")}), -1},
      {"no #CHECKLIST_START", header + CheckRow(L"1", L"A") + L"\r\n#CHECKLIST_END\r\n", -1},
      {"last end before last start", header + L"#CHECKLIST_END\r\n#CHECKLIST_START\r\n", -1},
      {"list before header", Section(L"#CHECKLIST", {CheckRow(L"1", L"A")}) + header, 1},
      {"two lists: the last markers count",
       Section(L"#CHECKLIST", {CheckRow(L"1", L"A")}) + header + Section(L"#CHECKLIST", {CheckRow(L"2", L"B"), CheckRow(L"3", L"C")}),
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Write("list.dat", c.text);
    CFileCheckList list;
    EXPECT_EQ(list.Load(L"list.dat", false), c.rows >= 0);
    // The table exists even after a refusal and is then empty, so it can be asked for its row
    // count without a null check.
    EXPECT_EQ(list.GetTable(L"#CHECKLIST")->GetRowCount(), c.rows < 0 ? 0 : c.rows);
    if (c.rows < 0) {
      EXPECT_TRUE(datatest::NotHeld(Path("list.dat")));
    }
  }
  kextest::WriteFileBytes(Native("zero.dat"), {});
  CFileCheckList zero;
  EXPECT_FALSE(zero.Load(L"zero.dat", false));
  EXPECT_TRUE(datatest::NotHeld(Path("zero.dat")));
}

#ifndef __SANITIZE_ADDRESS__
// Left out under AddressSanitizer, whose allocator by default ends the process on an oversized
// request instead of letting the allocation fail.
TEST_F(KeyList, AFileTooLargeForMemoryIsRefused) {
  // With overcommit always on, the allocation could succeed and the test would touch
  // terabytes instead.
  std::ifstream overcommit("/proc/sys/vm/overcommit_memory");
  int mode = 0;
  // Mode 1 is the kernel setting that grants every request. An unreadable setting skips the test
  // too, since the allocation might then succeed.
  if (!(overcommit >> mode) || mode == 1) GTEST_SKIP() << "memory overcommit is always on";
  {
    // The stream is closed at the end of this block, before the file is resized by name.
    std::ofstream f(Native("huge.dat"), std::ios::binary);
  }
  std::filesystem::resize_file(Native("huge.dat"), std::uintmax_t(1) << 42);  // sparse: no disk used
  CFileCheckList list;
  // The size is 4 TiB. The failed allocation has to come back as a plain false, with the file
  // released.
  EXPECT_FALSE(list.Load(L"huge.dat", false));
  EXPECT_TRUE(datatest::NotHeld(Path("huge.dat")));
}
#endif

TEST_F(KeyList, LoadedListsHoldTheirFiles) {
  Write("windowchecklist.dat", CheckList({CheckRow(L"1", L"A")}));
  Write("userchecklist.dat", CheckList({CheckRow(L"1", L"A", 16)}));
  CFileCheckList a, b;
  ASSERT_TRUE(a.Load(L"windowchecklist.dat", false));
  EXPECT_TRUE(b.Load(L"windowchecklist.dat", false));  // readers share reading
  CFileUserCheckList u1, u2;
  ASSERT_TRUE(u1.Load(L"userchecklist.dat", false));
  // The user list ends one column earlier, so its last cell is c15.
  EXPECT_EQ(u1.GetTable(L"#CHECKLIST")->GetCell(0, L"SHA1"), L"c15");
  EXPECT_FALSE(u2.Load(L"userchecklist.dat", false));  // opened for writing, writers denied
  CFileCheckList reader;
  EXPECT_FALSE(reader.Load(L"userchecklist.dat", false));  // u1 writes; the reader denies writers
}

TEST_F(KeyList, CheckListsUpdateAndSaveTheirLayout) {
  Write("windowchecklist.dat", CheckList({CheckRow(L"1", L"A"), CheckRow(L"2", L"B")}));
  CFileCheckList list;
  ASSERT_TRUE(list.Load(L"windowchecklist.dat", false));
  list.GetTable(L"#CHECKLIST")->SetCell(0, L"PRICE", L"15000");
  ASSERT_TRUE(list.Update());
  std::wstring edited = CheckRow(L"1", L"A");
  // PRICE is the cell with index 8. The search text includes both tabs, four characters in all,
  // and the replacement puts both tabs back.
  edited.replace(edited.find(L"\tc8\t"), 4, L"\t15000\t");
  EXPECT_EQ(datatest::Decode(Native("windowchecklist.dat")), CheckList({edited, CheckRow(L"2", L"B")}));
  ASSERT_TRUE(list.Save(L"copy.dat", false));
  // After a save under another name the object refers to the new file.
  EXPECT_EQ(list.m_strFileName, folder + L"copy.dat");
  EXPECT_EQ(datatest::Decode(Native("copy.dat")), datatest::Decode(Native("windowchecklist.dat")));

  Write("userchecklist.dat", CheckList({CheckRow(L"5", L"E", 16)}));
  CFileUserCheckList user;
  ASSERT_TRUE(user.Load(L"userchecklist.dat", false));
  user.GetTable(L"#CHECKLIST")->DeleteRow(0);
  ASSERT_TRUE(user.Update());
  // The second call shows that an update leaves the object able to write the same file again.
  ASSERT_TRUE(user.Update());
  // The text has become shorter by a row. Comparing the whole file also shows that no tail of the
  // longer text is left behind.
  EXPECT_EQ(datatest::Decode(Native("userchecklist.dat")), CheckList({}));
  // An object that was never loaded has no file to write back to.
  EXPECT_FALSE(CFileUserCheckList().Update());
  EXPECT_FALSE(user.Save(L"userchecklist.dat", false));  // held by user itself
}

TEST_F(KeyList, FilterListLoadsAndIsNeverWritten) {
  // The second row has two cells where four are needed, so it is dropped and the count below is 1.
  Write("windowfilterlist.dat", Section(L"#HEADER", {L"20250314093000"}) +
                                    Section(L"#SWLIST", {L"Vendor\tTool\t1.0\ttool.exe", L"bad\trow"}));
  auto before = kextest::ReadFileBytes(Native("windowfilterlist.dat"));
  CFileFilter filter;
  ASSERT_TRUE(filter.Load(L"windowfilterlist.dat", false));
  EXPECT_TRUE(datatest::NotHeld(Path("windowfilterlist.dat")));  // open only while loading
  EXPECT_EQ(filter.GetTable(L"#SWLIST")->GetRowCount(), 1);
  EXPECT_EQ(filter.GetTable(L"#SWLIST")->GetCell(0, L"ORIGINAL_FILE"), L"tool.exe");
  // The table is changed first, so that a write slipping through would alter the bytes compared
  // below.
  filter.GetTable(L"#SWLIST")->DeleteRow(0);
  EXPECT_FALSE(filter.Update());
  EXPECT_FALSE(filter.Save(L"windowfilterlist.dat", false));
  EXPECT_FALSE(filter.Save(L"other.dat", false));
  EXPECT_EQ(filter.ResetTable(L"#SWLIST", true), nullptr);
  EXPECT_EQ(kextest::ReadFileBytes(Native("windowfilterlist.dat")), before);
  EXPECT_FALSE(std::filesystem::exists(Native("other.dat")));

  Write("nolist.dat", Section(L"#HEADER", {L"20250314093000"}));
  // A header alone is not enough: without the #SWLIST markers the file is refused and released.
  CFileFilter refused;
  EXPECT_FALSE(refused.Load(L"nolist.dat", false));
  EXPECT_TRUE(datatest::NotHeld(Path("nolist.dat")));
}

class PackageList : public KeyList {
 protected:
  std::wstring Packages(const std::vector<std::wstring>& packages, const std::vector<std::wstring>& subs) {
    return Section(L"#HEADER", {L"20250314093000"}) + Section(L"#PACKAGE", packages) + Section(L"#SUB", subs);
  }
};

TEST_F(PackageList, EditionsOfEachPackageAreCollectedInRowOrder) {
  // The expected text lists the #SUB row indexes of a package, joined by semicolons. For the ids
  // 7, 7, 9, 7 package 7 has rows 0, 1 and 3, so rows need not be adjacent to be collected
  // together.
  struct Case {
    const char* what;
    std::vector<std::wstring> subIds;
    std::map<std::wstring, std::wstring> expected;
  } cases[] = {
      {"split runs", {L"7", L"7", L"9", L"7"}, {{L"7", L"0;1;3"}, {L"9", L"2"}}},
      {"one row", {L"5"}, {{L"5", L"0"}}},
      {"no rows", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::wstring> subs;
    for (const auto& id : c.subIds) subs.push_back(id + L"\tEd\t1000\t1;2;");
    // The #PACKAGE section holds just package 7, yet 9 and 5 are expected in the map too: it is
    // built from the #SUB rows alone.
    Write("windowpcklist.dat", Packages({L"7\tV\tSuite\t상용\t1\tG\t1\t1;2"}, subs));
    CFilePackage pkg;
    ASSERT_TRUE(pkg.Load(L"windowpcklist.dat", false));
    EXPECT_TRUE(datatest::NotHeld(Path("windowpcklist.dat")));
    // Copied into an ordered map so that the comparison does not depend on the member's own
    // container.
    std::map<std::wstring, std::wstring> got(pkg.m_mapPackageSubRows.begin(), pkg.m_mapPackageSubRows.end());
    EXPECT_EQ(got, c.expected);
  }
}

TEST_F(PackageList, NamesRowsAndRefusals) {
  Write("windowpcklist.dat",
        Packages({L"7\tV\t  Office Suite \t상용\t1\tG\t1\t1;2", L"8\tV\tOther\t상용\t1\tG\t1\t3", L"7\tV\tDup\t상용\t1\tG\t1\t4"},
                 {L"7\t 0 \t1000\t1;2;", L"7\tPro Plus\t2000\t1;", L"7\t-\t3000\t2;", L"7\t\t4000\t2;",
                  L"8\t Home\t5000\t3;"}));
  CFilePackage pkg;
  ASSERT_TRUE(pkg.Load(L"windowpcklist.dat", false));
  // The arguments are a #PACKAGE row and a #SUB row. Both names are trimmed, and an edition that
  // is then 0 or a dash adds no parentheses.
  EXPECT_EQ(pkg.GetPackageName(0, 0), L"Office Suite");
  EXPECT_EQ(pkg.GetPackageName(0, 1), L"Office Suite(Pro Plus)");
  EXPECT_EQ(pkg.GetPackageName(0, 2), L"Office Suite");
  EXPECT_EQ(pkg.GetPackageName(0, 3), L"Office Suite");  // an empty cell reads as "-"
  EXPECT_EQ(pkg.GetPackageName(1, 4), L"Other(Home)");
  // There is no package row 9, so the table's text for a missing cell stands in for the name and
  // the edition is still appended.
  EXPECT_EQ(pkg.GetPackageName(9, 4), L"ERROR : NULL(Home)");
  // Id 7 is in rows 0 and 2; as in the check lists, the later row is found.
  EXPECT_EQ(pkg.FindRowByDbId(L"7"), 2);
  EXPECT_EQ(pkg.FindRowByDbId(L"8"), 1);
  EXPECT_EQ(pkg.FindRowByDbId(L"9"), -1);
  EXPECT_NE(pkg.GetTable(L"#SUB"), nullptr);
  EXPECT_EQ(pkg.GetTable(L"#sub"), nullptr);
  EXPECT_FALSE(pkg.Save(L"copy.dat", false));
  EXPECT_FALSE(std::filesystem::exists(Native("copy.dat")));

  // Header and packages are complete here, so the missing #SUB section alone causes the refusal.
  Write("nosub.dat", Section(L"#HEADER", {L"20250314093000"}) + Section(L"#PACKAGE", {}));
  CFilePackage refused;
  EXPECT_FALSE(refused.Load(L"nosub.dat", false));
  EXPECT_TRUE(refused.m_mapPackageSubRows.empty());
}

}  // namespace
