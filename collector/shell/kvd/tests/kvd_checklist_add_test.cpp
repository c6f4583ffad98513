// Rows the check-list window's add command writes into a per-PC document: programs and
// Windows entries under each product type, package editions, "null"/"NULL" cells, and
// lines that add nothing (unknown package, stale index, missing key files).
#include <gtest/gtest.h>

#include "collector/data/FileKVD.h"
#include "collector/data/KeyFileStore.h"
#include "collector/data/tests/data_test_support.h"
#include "collector/shell/kvd/core/KvdChecklistAdd.h"

using datatest::Section;

namespace {

// Loads a small check list and package list from files in a test folder, then checks the document
// rows that the add command builds from them. ChecklistAddRow turns one index, word and product
// type into a row text, empty when there is nothing to add, and AddChecklistRowsToKvd appends such
// rows to a document. The loaded key files are shared state outside the fixture, so they are
// unloaded before each test sets its folder and again before the folder is torn down.
class KvdChecklistAdd : public datatest::ProgramFolder {
 protected:
  void SetUp() override {
    ProgramFolder::SetUp();
    UnloadKeyFiles();
    SetKeyFileFolder(folder);
    Write("windowchecklist.dat",
          Section(L"#HEADER", {L"20250314093000"}) +
              Section(L"#CHECKLIST", {L"1001\tMF\tCOBOL\t1.0\tcob.exe\tcobol.exe\tMicroFocus\tVisual COBOL\t1000\t0\t1\tG\t1"
                                      L"\t-\tNULL\tnull\tNull",
                                      L"1002\tMS\tWin10\t10\t-\t-\tMicrosoft\tWindows 10 Pro\t289000\t0\t1\tG\t1\t-\t-\t"
                                      L"http://x\tL"}));
    // Package indexes count "#SUB" rows, not packages: row 0 is the Pro edition of 2001, and row 1
    // names 9999, which has no "#PACKAGE" row.
    Write("windowpcklist.dat",
          Section(L"#HEADER", {L"20250314093000"}) +
              Section(L"#PACKAGE", {L"2001\tMicrosoft\tOffice 2019\t0\t1\tG\t0\t1;2"}) +
              Section(L"#SUB", {L"2001\tPro\t599000\t1;", L"9999\tOrphan\t1\t1;"}));
  }
  void TearDown() override {
    UnloadKeyFiles();
    ProgramFolder::TearDown();
  }
};

TEST_F(KvdChecklistAdd, RowsByProductType) {
  // Raw pointers into the key files: nothing may unload them while the test still uses these.
  auto* cl = GetCheckListFile().get();
  auto* pk = GetPackageFile().get();
  ASSERT_TRUE(cl && pk);
  const std::wstring cobol =
      L"1\t1001\tMF\tCOBOL\t1.0\tcob.exe\tcobol.exe\tMicroFocus\tVisual COBOL\t1000\t-\t-\t-\t0\t-\t-\t-\t%ETC%\t-\t-\t-\t"
      L"Null";
  // 5 is the length of the "%ETC%" mark, the one cell that differs between the COBOL rows.
  auto with = [](std::wstring row, const std::wstring& etc) { return row.replace(row.find(L"%ETC%"), 5, etc); };
  struct Case {
    const char* what;
    unsigned row;
    const wchar_t* word;
    // 0 is 전체, 1 단품, 2 패키지 and 3 Windows. Under 0 the row's own word decides; the others override
    // it, so a "Windows" row under 1 gets 단품 in ETC.
    int type;
    std::wstring expected;
  };
  const std::vector<Case> cases = {
      // REG "NULL" and WEB "null" become "-"; "Null" stays.
      {"program under 전체", 0, L"단품", 0, with(cobol, L"단품")},
      {"program under Windows", 0, L"Windows", 3, with(cobol, L"OS")},
      {"Windows entry under 단품", 1, L"Windows", 1,
       L"1\t1002\tMS\tWin10\t10\t-\t-\tMicrosoft\tWindows 10 Pro\t289000\t-\t-\t-\t0\t-\t-\t-\t단품\t-\t-\thttp://x\tL"},
      {"package member under 전체", 0, L"패키지", 0,
       L"0\t2001\t-\t-\t-\t-\t-\tMicrosoft\tOffice 2019(Pro)\t599000\t-\t-\t-\t0\t-\t-\t-\t패키지\t-\t-\t-\t-"},
      {"any row under 패키지 is a member", 0, L"단품", 2,
       L"0\t2001\t-\t-\t-\t-\t-\tMicrosoft\tOffice 2019(Pro)\t599000\t-\t-\t-\t0\t-\t-\t-\t패키지\t-\t-\t-\t-"},
      {"unknown package", 1, L"패키지", 0, L""},
      {"index beyond the check list", 2, L"단품", 0, L""},
      {"index beyond the package list", 7, L"패키지", 2, L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ChecklistAddRow(c.row, c.word, c.type, cl, pk), c.expected);
  }
  // Missing key files add nothing.
  EXPECT_EQ(ChecklistAddRow(0, L"단품", 0, nullptr, pk), L"");
  EXPECT_EQ(ChecklistAddRow(0, L"패키지", 0, cl, nullptr), L"");
}

TEST_F(KvdChecklistAdd, RowsJoinTheDocumentInOrder) {
  CFileKVD kvd;
  const int before = kvd.m_pSwList->GetRowCount();
  // Index 5 lies beyond the two check-list rows and is dropped. The other three are appended in
  // the order given, without a gap, so four requests yield three consecutive indexes.
  const auto added = AddChecklistRowsToKvd(kvd, {1, 5, 0, 0}, {L"Windows", L"단품", L"패키지", L"단품"}, 0,
                                           GetCheckListFile().get(), GetPackageFile().get());
  ASSERT_EQ(added, (std::vector<int>{before, before + 1, before + 2}));
  EXPECT_EQ(kvd.m_pSwList->GetCell(before, L"DISP_PRODUCT"), L"Windows 10 Pro");
  EXPECT_EQ(kvd.m_pSwList->GetCell(before + 1, L"ETC"), L"패키지");
  EXPECT_EQ(kvd.m_pSwList->GetCell(before + 2, L"DISP_PRODUCT"), L"Visual COBOL");
}

}  // namespace
