// The result view's editing commands on a small result file: the enabling table, the
// deletions (the row shown is the row deleted, also with orphan installations), copy and
// paste, a new PC, changing installations, sorting, moves and the list order, the search,
// and adding per-PC files, merging and clearing personal information.
#include <gtest/gtest.h>

#include <map>

#include "collector/data/tests/data_test_support.h"
#include "collector/shell/rst/RstIds.h"
#include "collector/shell/rst/core/RstEdit.h"
#include "collector/shell/rst/core/RstRules.h"
#include "platform/prompt.h"
#include "platform/text.h"

using namespace rst;
using namespace rstid;

namespace {

std::vector<std::wstring> Column(const CTable* t, const wchar_t* col) {
  std::vector<std::wstring> out;
  for (int r = 0; r < t->GetRowCount(); ++r) out.push_back(t->GetCell(r, col));
  return out;
}

// PCs 1 to 3; programs Alpha (ID 1, 10 installed / 3 licensed), Beta (2), Delta (4).
// History: Alpha on PCs 1, 2, the vanished PC 9 and 3; PC 1 has an installation of the
// vanished program 77 before its Delta row.
class EditFile : public ::testing::Test {
 protected:
  void SetUp() override {
    f.m_pBaseInfo->AddRowText(L"서울\t-\t1\t점검자\t2026-12-01\t2\t-\t-\t-\t테스트\t-\t-\t-\t-\t-\t-\t-\t3\t-\t-\t-", L"\t");
    auto& u = *f.m_pUserInfo;
    u.AddRowText(L"1\t영업부\tPC-A\t김철수\tcpu\tos\t0\t10.0.0.1\t-", L"\t");
    u.AddRowText(L"2\t개발부\tPC-B\t이영희\tcpu\tos\t1\t10.0.0.2\t-", L"\t");
    u.AddRowText(L"3\t총무부\tPC-C\t박민수\tcpu\tos\t0\t10.0.0.3\t-", L"\t");
    auto& s = *f.m_pSwList;
    s.AddRowText(L"1\t1\t100\tAlpha\tEditor\t1234567\t10\t-\t0\t-\t-\t-\t3", L"\t");
    s.AddRowText(L"2\t0\t101\tBeta\tViewer\t0\t1\t-\t1\t-\t-\t-\t1", L"\t");
    s.AddRowText(L"4\t1\t103\tDelta\tOS Pro\t-\t1\tOS\t0\t-\t-\t-\t1", L"\t");
    auto& h = *f.m_pPcHistory;
    h.AddRowText(L"1\t1\ta.exe\tC:\\a\t-\t-\t2026-01-01", L"\t");       // 0
    h.AddRowText(L"2\t1\ta.exe\tC:\\b\t-\tSN\t2026-01-02", L"\t");      // 1
    h.AddRowText(L"9\t1\ta.exe\tC:\\orphan\t-\t-\t-", L"\t");           // 2 PC gone
    h.AddRowText(L"3\t1\ta.exe\tC:\\c\t-\t-\t-", L"\t");                // 3
    h.AddRowText(L"1\t77\tgone.exe\t-\t-\t-\t-", L"\t");                // 4 program gone
    h.AddRowText(L"1\t4\tos.exe\tC:\\w\t-\t-\t-", L"\t");               // 5
    h.AddRowText(L"2\t2\tv.exe\t-\t-\t-\t2026-02-02", L"\t");           // 6
  }
  CFileRST f;
};

}  // namespace

TEST(RstEnabling, CommandTable) {
  struct Case {
    int mode, sw, pc;
    bool buffer;
    int id;
    bool enabled;
  };
  const Case cases[] = {
      {0, 0, 0, false, ID_RST_DELETE_SW, false},   {0, 2, 0, false, ID_RST_DELETE_SW, true},
      {1, 1, 0, false, ID_RST_DELETE_SW, false},   {1, 1, 1, false, ID_RST_DELETE_SW, true},
      {1, 1, 2, false, ID_RST_DELETE_SW, false},   {0, 1, 0, false, ID_RST_COPY, false},
      {1, 0, 0, false, ID_RST_COPY, true},         {1, 0, 1, false, ID_RST_PASTE, false},
      {1, 0, 1, true, ID_RST_PASTE, true},         {0, 1, 0, true, ID_RST_PASTE, false},
      {0, 0, 0, false, ID_RST_SEARCH_CHECKLIST, true}, {1, 0, 0, false, ID_RST_SEARCH_CHECKLIST, false},
      {1, 0, 1, false, ID_RST_SEARCH_CHECKLIST, true}, {1, 0, 2, false, ID_RST_DIRECT_INPUT, false},
      {1, 0, 0, false, ID_RST_ADD_PC, true},       {0, 0, 0, false, ID_RST_ADD_PC, false},
      {0, 1, 0, false, ID_RST_ADD_PC, true},       {0, 2, 0, false, ID_RST_ADD_PC, false},
      {0, 1, 0, false, ID_RST_EDIT_INSTALL, false}, {0, 1, 3, false, ID_RST_EDIT_INSTALL, true},
      {1, 1, 3, false, ID_RST_EDIT_INSTALL, false}, {1, 0, 1, false, ID_RST_DELETE_PC, true},
      {1, 0, 0, false, ID_RST_DELETE_PC, false},   {0, 1, 1, false, ID_RST_DELETE_PC, true},
      {0, 2, 1, false, ID_RST_DELETE_PC, false},   {0, 1, 0, false, ID_RST_DELETE_PC, false},
      {0, 0, 0, false, IDC_SEARCH, true},          {1, 0, 0, false, IDC_ADD_RESULTS, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsCommandEnabled(c.id, {c.mode, c.sw, c.pc, c.buffer}), c.enabled)
        << c.id << " mode " << c.mode << " sw " << c.sw << " pc " << c.pc << " buffer " << c.buffer;
}

// The lower lists leave orphan installations out; the deletions go by the row each list
// row carries, so the row shown is the row deleted.
TEST_F(EditFile, TheShownRowIsTheRowDeleted) {
  // Per-PC view, PC 1: its rows 001 Alpha and 002 Delta (the orphan of program 77 before
  // Delta is not shown). Deleting 002 deletes Delta's installation.
  auto progs = BuildProgramRowsOfPc(f, 0);
  ASSERT_EQ(progs.size(), 2u);
  ASSERT_EQ(progs[1].m_cells[4], L"OS Pro");
  EXPECT_EQ(DeleteInstallationsOfPc(f, 0, {progs[1].m_nRowData}), 1);
  EXPECT_EQ(Column(f.m_pPcHistory.get(), L"EXE_FILE"),
            (std::vector<std::wstring>{L"a.exe", L"a.exe", L"a.exe", L"a.exe", L"gone.exe", L"v.exe"}));
  // Recounted: Delta stays with 0 until the list is rebuilt.
  EXPECT_EQ(f.m_pSwList->GetCell(2, L"INSTALL_CNT"), L"0");
  EXPECT_EQ(f.m_pSwList->GetCell(2, L"RIGHT_CNT"), L"0");
  EXPECT_EQ(f.m_pSwList->GetCell(0, L"INSTALL_CNT"), L"4");
  // Rows of another PC or out of range are not touched.
  EXPECT_EQ(DeleteInstallationsOfPc(f, 0, {5, 99, -1}), 0);
  EXPECT_EQ(DeleteInstallationsOfPc(f, 7, {0}), 0);
}

TEST_F(EditFile, TheShownInstallationOfAProgramIsTheOneDeleted) {
  // Per-program view, Alpha: 001 PC-A, 002 PC-B, 003 PC-C (the orphan of PC 9 not shown).
  auto inst = BuildInstallRowsOfProgram(f, 0);
  ASSERT_EQ(inst.size(), 3u);
  ASSERT_EQ(inst[2].m_cells[3], L"PC-C");
  EXPECT_TRUE(DeleteInstallationsOfProgram(f, 0, {inst[2].m_nRowData}));
  EXPECT_EQ(Column(f.m_pPcHistory.get(), L"PATH"),
            (std::vector<std::wstring>{L"C:\\a", L"C:\\b", L"C:\\orphan", L"-", L"C:\\w", L"-"}));
  EXPECT_EQ(f.m_pSwList->GetCell(0, L"INSTALL_CNT"), L"9");
  // A row of another program deletes nothing.
  EXPECT_FALSE(DeleteInstallationsOfProgram(f, 0, {5}));
  EXPECT_FALSE(DeleteInstallationsOfProgram(f, 9, {0}));
  // The last installation of Beta removes Beta at once.
  EXPECT_TRUE(DeleteInstallationsOfProgram(f, 1, {5}));
  EXPECT_EQ(Column(f.m_pSwList.get(), L"COMPANY"), (std::vector<std::wstring>{L"Alpha", L"Delta"}));
}

TEST_F(EditFile, CopyAndPasteBetweenPcs) {
  auto progs = BuildProgramRowsOfPc(f, 0);  // PC 1: Alpha, Delta
  std::vector<CopyRecord> buffer{CopyRecordOf(progs[0]), CopyRecordOf(progs[1])};
  EXPECT_EQ(buffer[0][3], L"Editor");
  buffer[1][2] = L"DELTA";  // any letter case names the program
  CopyRecord unknown = buffer[0];
  unknown[3] = L"Nothing";
  buffer.push_back(unknown);
  for (int pass = 0; pass < 2; ++pass) EXPECT_EQ(PasteInstallations(f, 2, buffer).added, 2);
  EXPECT_EQ(f.m_pSwList->GetCell(0, L"INSTALL_CNT"), L"12");
  EXPECT_EQ(f.m_pSwList->GetCell(2, L"INSTALL_CNT"), L"3");
  ASSERT_EQ(f.m_pPcHistory->GetRowCount(), 11);
  // The copied 설치일 is both CREATE_DATE and INSTALL_DATE.
  EXPECT_EQ(f.m_pPcHistory->GetRowText(7), L"3\t1\ta.exe\tC:\\a\t2026-01-01\t-\t2026-01-01");
  EXPECT_EQ(PasteInstallations(f, -1, buffer).added, 0);
}

TEST_F(EditFile, NewPcAndChangedInstallations) {
  const int row = AddPc(f, 1, L"", L"PC\tX", L"홍길동");
  ASSERT_EQ(row, 3);
  EXPECT_EQ(f.m_pUserInfo->GetRowText(3), L"4\t-\tPC X\t홍길동\t-\t-\t1\t-\t ");
  EXPECT_EQ(f.m_pBaseInfo->GetCell(0, L"PC_COUNT"), L"4");

  struct Case {
    int rows;
    std::array<int, 3> changed, apply;
    bool date, exe, path;
  };
  const Case cases[] = {
      {1, {1, 0, 1}, {0, 0, 0}, true, false, true},
      {2, {1, 1, 1}, {0, 1, 0}, false, true, false},
      {3, {0, 1, 1}, {1, 1, 1}, false, true, true},
  };
  for (const auto& c : cases) {
    InstallChange ch = ChooseInstallChange(c.rows, c.changed, c.apply, {L"d", L"e", L"p"});
    EXPECT_EQ(ch.installDate, c.date);
    EXPECT_EQ(ch.exeFile, c.exe);
    EXPECT_EQ(ch.path, c.path);
  }
  InstallChange ch = ChooseInstallChange(2, {1, 1, 0}, {1, 0, 1}, {L"2026-03-03", L"x.exe", L"C:\\new"});
  ch.installDateText = L"2026\t03\r\n03";
  ApplyInstallChange(f, {0, 1, 99}, ch);
  EXPECT_EQ(f.m_pPcHistory->GetRowText(0), L"1\t1\ta.exe\tC:\\a\t-\t-\t2026 03  03");
  EXPECT_EQ(f.m_pPcHistory->GetRowText(1), L"2\t1\ta.exe\tC:\\b\t-\tSN\t2026 03  03");

  // Counts of a program's row after PCs were added: an integer rate.
  f.m_pSwList->SetCell(0, L"INSTALL_CNT", L"7");
  CKexListItem item;
  UpdateProgramCountCells(f, 0, item);
  EXPECT_EQ(std::vector<std::wstring>(item.m_cells.begin() + 5, item.m_cells.begin() + 9),
            (std::vector<std::wstring>{L"7", L"3", L"4", L"57"}));
}

TEST_F(EditFile, SortsWriteTheOrderBackIntoTheTables) {
  // The program list: first click descending, second ascending; numeric columns as numbers.
  KexListRows list;
  list.m_rows = BuildProgramRows(f);
  list.m_nRowCount = 3;
  EXPECT_FALSE(SortResultList(list, 0, true, true));
  ASSERT_TRUE(SortResultList(list, kSwColInstalled, true, true));
  RewriteInListOrder(f, L"#SWLIST", list);
  EXPECT_EQ(Column(f.m_pSwList.get(), L"INSTALL_CNT"), (std::vector<std::wstring>{L"10", L"1", L"1"}));
  EXPECT_EQ(list.m_rows[2].m_nRowData, 2);
  list.m_rows = BuildProgramRows(f);
  SortResultList(list, kSwColInstalled, true, true);  // second click on 설치수량: ascending
  RewriteInListOrder(f, L"#SWLIST", list);
  EXPECT_EQ(Column(f.m_pSwList.get(), L"INSTALL_CNT"), (std::vector<std::wstring>{L"1", L"1", L"10"}));
  SortResultList(list, 3, true, false);  // another column starts descending
  EXPECT_EQ(list.m_rows[0].m_cells[3], L"Delta");
  list.m_rows = BuildProgramRows(f);

  // The PC list: first click ascending; the installations still point at the same PCs.
  KexListRows pcs;
  pcs.m_rows = BuildPcRows(f);
  pcs.m_nRowCount = 3;
  SortResultList(pcs, kPcColUserName, false, false);
  RewriteInListOrder(f, L"#USERINFO", pcs);
  EXPECT_EQ(Column(f.m_pUserInfo.get(), L"USER_NAME"), (std::vector<std::wstring>{L"김철수", L"박민수", L"이영희"}));
  EXPECT_EQ(Column(f.m_pUserInfo.get(), L"ID"), (std::vector<std::wstring>{L"1", L"3", L"2"}));

  // A lower list: its rows first, in its order, then the others in their old order.
  KexListRows inst;
  inst.m_rows = BuildInstallRowsOfProgram(f, 2);  // Alpha, now the last program
  inst.m_nRowCount = static_cast<int>(inst.m_rows.size());
  std::reverse(inst.m_rows.begin(), inst.m_rows.end());
  RewriteHistoryShownFirst(f, inst);
  EXPECT_EQ(Column(f.m_pPcHistory.get(), L"PATH"),
            (std::vector<std::wstring>{L"C:\\c", L"C:\\b", L"C:\\a", L"C:\\orphan", L"-", L"C:\\w", L"-"}));
  EXPECT_EQ(inst.m_rows[0].m_nRowData, 0);
}

// Row data out of range or named twice is skipped; every row of the table stays.
TEST(EditRewrite, KeepsEveryRowWhateverTheListCarries) {
  struct Case {
    std::vector<int> rowData;
    std::vector<int> order;  // old rows in their new places
  };
  const Case cases[] = {
      {{}, {0, 1, 2, 3, 4, 5, 6}},
      {{5, -1, 5, 99, 0}, {5, 0, 1, 2, 3, 4, 6}},
      {{6, 5, 4, 3, 2, 1, 0}, {6, 5, 4, 3, 2, 1, 0}},
      {{3}, {3, 0, 1, 2, 4, 5, 6}},
      {{6, 0}, {6, 0, 1, 2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    CFileRST g;
    for (int r = 0; r < 7; ++r)
      g.m_pPcHistory->AddRowText(L"1\t1\ta.exe\tp" + std::to_wstring(r) + L"\t-\t-\t-", L"\t");
    KexListRows list;
    for (int r : c.rowData) {
      CKexListItem item;
      item.m_nRowData = r;
      list.m_rows.push_back(item);
    }
    list.m_nRowCount = static_cast<int>(list.m_rows.size());
    RewriteHistoryShownFirst(g, list);
    std::vector<std::wstring> want;
    for (int r : c.order) want.push_back(L"p" + std::to_wstring(r));
    EXPECT_EQ(Column(g.m_pPcHistory.get(), L"PATH"), want) << testing::PrintToString(c.rowData);
  }
}

TEST_F(EditFile, MovesAndTheListOrder) {
  for (const wchar_t* name : {L"E", L"F", L"G"})
    f.m_pSwList->AddRowText(std::wstring(L"9\t1\t1\t") + name + L"\tP\t0\t1\t-\t0\t-\t-\t-\t0", L"\t");
  auto order = [&] {
    std::wstring s;
    for (const auto& c : Column(f.m_pSwList.get(), L"COMPANY")) s += c.substr(0, 1);
    return s;
  };
  ASSERT_EQ(order(), L"ABDEFG");
  struct Case {
    std::vector<int> selected;
    bool up;
    std::vector<int> positions;
    const wchar_t* after;
  };
  const Case cases[] = {
      {{0, 2}, true, {0, 1}, L"ADBEFG"},
      {{0, 1}, true, {0, 1}, L"ADBEFG"},
      {{5}, false, {5}, L"ADBEFG"},
      {{2, 3, 4}, true, {1, 2, 3}, L"ABEFDG"},
      {{1, 2, 3}, false, {4, 3, 2}, L"ADBEFG"},
      {{4, 5}, false, {5, 4}, L"ADBEFG"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MoveSwRows(f, c.selected, c.up), c.positions);
    EXPECT_EQ(order(), c.after);
  }
  // The list's order of (company, product), whatever the table's.
  ApplyListOrder(f, {{L"G", L"P"}, {L"Alpha", L"Editor"}, {L"E", L"P"}, {L"Beta", L"Viewer"}, {L"none", L"x"}});
  EXPECT_EQ(order(), L"GAEBDF");
}

TEST(RstSearch, FindTable) {
  KexListRows list;
  const wchar_t* companies[] = {L"Adobe", L"Acme", L"Zed", L"Beta", L"Corel", L"Delta", L"Echo", L"Foxit", L"Gimp",
                                L"Hancom"};
  for (int i = 0; i < 10; ++i) {
    CKexListItem item;
    item.m_cells = {L"00" + std::to_wstring(i), L"1", L"상용", companies[i], L"Program " + std::to_wstring(i)};
    list.m_rows.push_back(item);
  }
  list.m_rows[2].m_cells[4] = L"Pro";  // Zed;Pro;
  list.m_nRowCount = 10;
  const auto cols = SearchColumns(0);
  struct Case {
    int selected;
    bool down;
    const wchar_t* text;
    bool caseSensitive;
    int found;
  };
  const Case cases[] = {
      {5, true, L"d;pro;", false, -1},  // only row 2 matches: nothing below row 5, no wrap
      {5, false, L"d;pro;", false, 2},
      {-1, true, L"program", false, 0},
      {-1, false, L"program", false, 9},
      {-1, true, L"ZED", false, 2},
      {-1, true, L"ZED", true, -1},
      {-1, true, L"Zed", true, 2},
      {0, false, L"a", false, -1},
      {9, true, L"a", false, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FindRow(list, cols, c.selected, c.down, c.text, c.caseSensitive), c.found) << c.text;
  EXPECT_EQ(SearchColumns(1), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(LowerText(L"ÄBC가"), L"äbc가");
}

// ---- adding per-PC files and merging ----

namespace {

class WholeDocument : public datatest::ProgramFolder {
 protected:
  void SetUp() override {
    ProgramFolder::SetUp();
    std::filesystem::create_directories(Native("CheckOut/KVD"));
    std::filesystem::create_directories(Native("CheckOut/TMP_KVD"));
    std::filesystem::create_directories(Native("CheckOut/RST"));
    auto from = kextest::SourceDir() / "collector/data/tests/data/aggregate";
    for (const char* name : {"a.kvd", "b.kvd", "c.kvd", "d.kvd"})
      std::filesystem::copy_file(from / name, Native("CheckOut/TMP_KVD") / name);
    plat::SetPromptService(&prompts);
  }
  void TearDown() override {
    plat::SetPromptService(nullptr);
    ProgramFolder::TearDown();
  }
  std::map<std::wstring, int> CountsOf(CFileRST& f) {
    std::map<std::wstring, int> out;
    for (int r = 0; r < f.m_pSwList->GetRowCount(); ++r)
      out[f.m_pSwList->GetCell(r, L"GUBUN") + L"|" + f.m_pSwList->GetCell(r, L"COMPANY") + L"|" +
          f.m_pSwList->GetCell(r, L"PRODUCT")] += ReadCount(f.m_pSwList->GetCell(r, L"INSTALL_CNT"));
    return out;
  }
  plat::ScriptedPrompts prompts;
};

}  // namespace

TEST_F(WholeDocument, AddedFilesMoveIntoTheFolderAndMergesCountAsOneResult) {
  // b.kvd is in the folder already: skipped and its source kept.
  std::filesystem::copy_file(Native("CheckOut/TMP_KVD/b.kvd"), Native("CheckOut/KVD/b.kvd"));
  auto names = MoveKvdFilesIn({Path("CheckOut/TMP_KVD/a.kvd"), Path("CheckOut/TMP_KVD/b.kvd"),
                               Path("CheckOut/KVD/b.kvd")},
                              folder + L"CheckOut\\KVD\\");
  EXPECT_EQ(names, (std::vector<std::wstring>{L"a.kvd"}));
  EXPECT_FALSE(std::filesystem::exists(Native("CheckOut/TMP_KVD/a.kvd")));
  EXPECT_TRUE(std::filesystem::exists(Native("CheckOut/KVD/a.kvd")));
  EXPECT_TRUE(std::filesystem::exists(Native("CheckOut/TMP_KVD/b.kvd")));

  CFileRST first;
  first.m_pBaseInfo->AddRowText(L"서울\t-\t1\t점검자\t2026-12-01\t2\t-\t-\t-\t테스트\t-\t-\t-\t-\t-\t-\t-\t0\t-\t-\t-", L"\t");
  StringArray added(names.begin(), names.end());
  added.push_back(L"b.kvd");
  ASSERT_TRUE(first.AddKvdFiles(&added, nullptr));
  EXPECT_EQ(FinishWholeDocumentChange(first), L"2");
  EXPECT_EQ(first.m_pBaseInfo->GetCell(0, L"PC_COUNT"), L"2");
  auto companies = Column(first.m_pSwList.get(), L"COMPANY");
  EXPECT_TRUE(std::is_sorted(companies.begin(), companies.end(),
                             [](const std::wstring& a, const std::wstring& b) { return LowerText(a) < LowerText(b); }));
  ASSERT_TRUE(first.Save(Path("CheckOut/RST/first.rst"), true));

  CFileRST second;
  for (const char* name : {"c.kvd", "d.kvd"}) MoveKvdFilesIn({Path(std::string("CheckOut/TMP_KVD/") + name)}, folder + L"CheckOut\\KVD\\");
  StringArray rest{L"c.kvd", L"d.kvd"};
  ASSERT_TRUE(second.AddKvdFiles(&rest, nullptr));
  ASSERT_TRUE(second.Save(Path("CheckOut/RST/second.rst"), true));
  // Not a result file: refused with the question, the merge goes on after No.
  Write("CheckOut/RST/junk.rst", L"no result file");

  CFileRST merged;
  ASSERT_TRUE(merged.Load(Path("CheckOut/RST/first.rst"), true));
  prompts.answers = {plat::IDNO};
  StringArray paths{Path("CheckOut/RST/first.rst"), Path("CheckOut/RST/junk.rst"), Path("CheckOut/RST/second.rst")};
  EXPECT_TRUE(merged.MergeRstFiles(&paths));
  ASSERT_EQ(prompts.texts.size(), 1u);
  EXPECT_EQ(prompts.texts[0], plat::FromUtf8(Native("CheckOut/RST/junk.rst").string()) + L" 파일을 병합할 수 없습니다. 중지하시겠습니까?");
  EXPECT_EQ(FinishWholeDocumentChange(merged), L"4");

  // The same counts as a result made from all four per-PC files at once.
  CFileRST all;
  StringArray four{L"a.kvd", L"b.kvd", L"c.kvd", L"d.kvd"};
  ASSERT_TRUE(all.AddKvdFiles(&four, nullptr));
  EXPECT_EQ(CountsOf(merged), CountsOf(all));
  EXPECT_EQ(merged.m_pPcHistory->GetRowCount(), all.m_pPcHistory->GetRowCount());
}

TEST_F(WholeDocument, LinksAreNeitherFollowedNorMovedWhenFilesAreAdded) {
  namespace fs = std::filesystem;
  // A file outside the program's folders that a planted link names, and its bytes.
  fs::copy_file(Native("CheckOut/TMP_KVD/a.kvd"), Native("outside.kvd"));
  const auto outside = kextest::ReadFileBytes(Native("outside.kvd"));
  struct Case {
    const char* name;
    const char* plant;  // where the link goes: "source" replaces the file in TMP_KVD
    const char* target;
    bool tried;         // returned for the aggregation, which then reports the file
  };
  const Case cases[] = {
      {"a.kvd", "source", "outside.kvd", true},   // a link chosen as the file to add
      {"b.kvd", "dest", "outside.kvd", false},    // a link in KVD to a file elsewhere
      {"c.kvd", "dest", "nowhere.kvd", false},    // a dangling one: nothing made through it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path source = Native("CheckOut/TMP_KVD") / c.name;
    const fs::path dest = Native("CheckOut/KVD") / c.name;
    const fs::path link = std::string(c.plant) == "source" ? source : dest;
    fs::remove(link);
    fs::create_symlink(Native(c.target), link);
    const auto names = MoveKvdFilesIn({Path(std::string("CheckOut/TMP_KVD/") + c.name)}, folder + L"CheckOut\\KVD\\");
    EXPECT_EQ(names, c.tried ? std::vector<std::wstring>{plat::FromUtf8(c.name)} : std::vector<std::wstring>{});
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(fs::exists(fs::symlink_status(source)));
    if (link == source) EXPECT_FALSE(fs::exists(fs::symlink_status(dest)));
  }
  EXPECT_EQ(kextest::ReadFileBytes(Native("outside.kvd")), outside);
  EXPECT_FALSE(fs::exists(Native("nowhere.kvd")));

  // The link chosen as a file is reported when it cannot be aggregated, not lost silently.
  prompts.answers = {plat::IDNO};
  CFileRST result;
  StringArray tried{L"a.kvd"};
  result.AddKvdFiles(&tried, nullptr);
  ASSERT_EQ(prompts.texts.size(), 1u);
  EXPECT_NE(prompts.texts[0].find(L"a.kvd 파일을 취합할 수 없습니다."), std::wstring::npos) << prompts.texts[0];
  EXPECT_EQ(result.m_pUserInfo->GetRowCount(), 0);
}

TEST_F(EditFile, PersonalInformationClearsTheTickedColumns) {
  EXPECT_FALSE(ClearPrivacy(f, {}));
  EXPECT_EQ(f.m_pUserInfo->GetRowText(0), L"1\t영업부\tPC-A\t김철수\tcpu\tos\t0\t10.0.0.1\t-");
  PrivacyChoice ipOnly;
  ipOnly.ip = true;
  EXPECT_TRUE(ClearPrivacy(f, ipOnly));
  EXPECT_EQ(Column(f.m_pUserInfo.get(), L"PC_IP"), (std::vector<std::wstring>{L"-", L"-", L"-"}));
  EXPECT_EQ(f.m_pUserInfo->GetRowText(1), L"2\t개발부\tPC-B\t이영희\tcpu\tos\t1\t-\t-");
  PrivacyChoice rest;
  rest.groupName = rest.pcName = rest.userName = true;
  EXPECT_TRUE(ClearPrivacy(f, rest));
  EXPECT_EQ(f.m_pUserInfo->GetRowText(2), L"3\t-\t-\t-\tcpu\tos\t0\t-\t-");
}
