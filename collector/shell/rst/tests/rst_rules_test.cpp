// The result view's rules on an in-memory result file: the list rows of both views
// with their counts and rates, the in-place edits, the layout and the colours.
#include <gtest/gtest.h>

#include "collector/shell/rst/core/RstRules.h"
#include "platform/text.h"

using namespace rst;

namespace {

// PCs: 1 brand ("0"), 2 assembled ("1"), 3 other ("x"), 4 upper-case... kinds "X".
// Programs: a commercial one 10/3, a shareware 3/2, a freeware 3/1, an OS row with
// RIGHT_CNT "-", one counted "1,000", one never installed.
class ResultFile : public ::testing::Test {
 protected:
  // Rows are joined by ID, not by position: the second field of an installation row names a
  // program and its first a PC. Expected values further down use zero-based table positions, so
  // adding or reordering a row here shifts them. The installation with PC 9 sits between two good
  // ones on purpose, which makes list number and table position drift apart.
  void SetUp() override {
    auto& u = *f.m_pUserInfo;
    u.AddRowText(L"1\t영업부\tPC-A\t김철수\tcpu\tos\t0\t10.0.0.1\t-", L"\t");
    u.AddRowText(L"2\t개발부\tPC-B\t이영희\tcpu\tos\t1\t10.0.0.2\t-", L"\t");
    u.AddRowText(L"3\t총무부\tPC-C\t박민수\tcpu\tos\tx\t10.0.0.3\t-", L"\t");
    auto& s = *f.m_pSwList;
    s.AddRowText(L"1\t1\t100\tAlpha\tEditor\t1234567\t10\t-\t0\t-\t-\t-\t3", L"\t");
    s.AddRowText(L"2\t0\t101\tBeta\tViewer\t0\t3\t-\t1\t-\t-\t-\t2", L"\t");
    s.AddRowText(L"3\t9\t102\tGamma\tTool\t-\t3\t-\t2\t-\t-\t-\t1", L"\t");
    s.AddRowText(L"4\t1\t103\tDelta\tOS Pro\t-\t5\tOS\t상용\t-\t-\t-\t-", L"\t");
    s.AddRowText(L"5\t3\t104\tEps\tBig\t-\t1,000\t-\t7\t-\t-\t-\t4", L"\t");
    s.AddRowText(L"6\t2\t105\tZeta\tFont\t-\t0\t-\t3\t-\t-\t-\t0", L"\t");
    auto& h = *f.m_pPcHistory;
    h.AddRowText(L"1\t1\ta.exe\tC:\\a\t-\t-\t2026-01-01", L"\t");
    h.AddRowText(L"2\t1\ta.exe\tC:\\b\t-\tSN\t2026-01-02", L"\t");
    h.AddRowText(L"9\t1\ta.exe\tC:\\orphan\t-\t-\t-", L"\t");  // PC gone
    h.AddRowText(L"3\t1\ta.exe\tC:\\c\t-\t-\t-", L"\t");
    h.AddRowText(L"1\t4\tos.exe\tC:\\w\t-\t-\t-", L"\t");
    h.AddRowText(L"1\t77\tgone.exe\t-\t-\t-\t-", L"\t");  // program gone
  }
  CFileRST f;
};

TEST(RstCells, CountsRowNumbersAndTexts) {
  // Only plain digits count as a number. An empty cell is 0, while anything else, even a thousands
  // comma, a sign or a leading space, gives -1, so "-" and "1,000" look alike to every later
  // calculation.
  const std::pair<const wchar_t*, int> counts[] = {{L"12", 12}, {L"", 0}, {L"-", -1}, {L"1,000", -1},
                                                    {L" 5", -1}, {L"+5", -1}, {L"007", 7}};
  for (const auto& [text, value] : counts) EXPECT_EQ(ReadCount(text), value) << plat::ToUtf8(text);
  // The displayed number is one-based, so the result is the read count less one: "001" gives 0, an
  // empty text 0 - 1 = -1, and "0a1", unreadable as -1, gives -2. Callers have to treat any
  // negative result as no row.
  EXPECT_EQ(TableRowOf(L"001"), 0);
  EXPECT_EQ(TableRowOf(L""), -1);
  EXPECT_EQ(TableRowOf(L"0a1"), -2);
  EXPECT_EQ(RowNumberWidth(999), 3);
  EXPECT_EQ(RowNumberWidth(1234), 4);
  EXPECT_EQ(FormatRowNumber(0, 4), L"0001");
  EXPECT_EQ(FormatRowNumber(998, 3), L"999");

  struct Rate { int installed, licensed; const wchar_t *copies, *rate; };
  // Copies are installed minus licensed, and the rate is copies * 100 / installed with at most one
  // decimal: 10 and 3 give 7 and 70, 3 and 2 give 1 and 33.3. Zero installed gives rate 0 instead
  // of dividing. The -1 of an unreadable count goes through the same sums, so 5 and -1 give 6 and
  // 120, and -1 and 4 give -5 and 500.
  const Rate rates[] = {{10, 3, L"7", L"70"}, {3, 2, L"1", L"33.3"}, {3, 1, L"2", L"66.7"},
                        {5, -1, L"6", L"120"}, {0, 4, L"-4", L"0"},  {-1, 4, L"-5", L"500"},
                        {4, 6, L"-2", L"-50"}, {3, 3, L"0", L"0"},   {-1, -1, L"0", L"0"}};
  for (const auto& r : rates) {
    EXPECT_EQ(CopiesText(r.installed, r.licensed), r.copies) << r.installed << "/" << r.licensed;
    EXPECT_EQ(CopyRateText(r.installed, r.licensed), r.rate) << r.installed << "/" << r.licensed;
  }
  // Each tab, CR and LF becomes one space of its own, so a CR LF pair leaves two.
  EXPECT_EQ(SanitizeCell(L"a\tb\r\nc"), L"a b  c");
  EXPECT_EQ(ProposedRstName(L"-", L"20261217"), L"-_20261217.rst");
  EXPECT_EQ(ProposedRstName(L"A/S 센터", L"20261217_101010"), L"A_S 센터_20261217_101010.rst");
  // The explicit length 3 keeps the NUL inside the string; built from the bare literal it would
  // end after "a".
  EXPECT_EQ(ProposedRstName(std::wstring(L"a\0b", 3), L"1"), L"a_b_1.rst");
}

TEST_F(ResultFile, ProgramListCellByCell) {
  f.RemoveUninstalledRows();  // as the view does before every fill
  auto rows = BuildProgramRows(f);
  // Six programs less the one with 0 installed. "1,000" reads as -1, not 0, so that row stays.
  ASSERT_EQ(rows.size(), 5u);
  const std::vector<std::vector<std::wstring>> want = {
      {L"001", L"1", L"상용", L"Alpha", L"Editor", L"10", L"3", L"7", L"70", L"1단계", L"100", L"1,234,567"},
      {L"002", L"0", L"쉐어", L"Beta", L"Viewer", L"3", L"2", L"1", L"33.3", L"1단계", L"101", L""},
      {L"003", L"9", L"프리", L"Gamma", L"Tool", L"3", L"1", L"2", L"66.7", L"1단계", L"102", L""},
      {L"004", L"1", L"상용", L"Delta", L"OS Pro", L"5", L"-", L"6", L"120", L"1단계", L"103", L""},
      {L"005", L"3", L"-", L"Eps", L"Big", L"1,000", L"4", L"-5", L"500", L"-", L"104", L""},
  };
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(rows[i].m_cells, want[i]) << i;
    // The row data is the program's table position. It equals the list index here because the
    // removed row was the last one.
    EXPECT_EQ(rows[i].m_nRowData, static_cast<int>(i));
  }
}

TEST_F(ResultFile, PcListAndBothInstallationLists) {
  auto pcs = BuildPcRows(f);
  ASSERT_EQ(pcs.size(), 3u);
  EXPECT_EQ(pcs[0].m_cells,
            (std::vector<std::wstring>{L"001", L"영업부", L"김철수", L"PC-A", L"10.0.0.1", L"브랜드"}));
  EXPECT_EQ(pcs[1].m_cells[5], L"조립");
  EXPECT_EQ(pcs[2].m_cells[5], L"조립");  // "x": assembled here, "-" below

  // Program 1: the orphan installation (PC 9) is left out and the numbers stay dense.
  auto inst = BuildInstallRowsOfProgram(f, 0);
  // Installation rows 0, 1 and 3 remain for this program.
  ASSERT_EQ(inst.size(), 3u);
  EXPECT_EQ(inst[0].m_cells, (std::vector<std::wstring>{L"001", L"영업부", L"김철수", L"PC-A", L"10.0.0.1", L"a.exe",
                                                        L"C:\\a", L"2026-01-01", L"-", L"브랜드", L"0"}));
  EXPECT_EQ(inst[1].m_cells[9], L"조립");
  EXPECT_EQ(inst[1].m_cells[8], L"SN");
  EXPECT_EQ(inst[2].m_cells[0], L"003");
  EXPECT_EQ(inst[2].m_cells[9], L"-");
  EXPECT_EQ(inst[2].m_cells[10], L"3");
  // The list number is 003 but the row data is 3, the position in the installation table, where
  // the skipped orphan still occupies 2. The last cell carries the same position as text.
  EXPECT_EQ(inst[2].m_nRowData, 3);
  EXPECT_TRUE(BuildInstallRowsOfProgram(f, 99).empty());
  EXPECT_TRUE(BuildInstallRowsOfProgram(f, -1).empty());

  // PC 1: its two programs; the installation of a program that is gone is left out.
  auto progs = BuildProgramRowsOfPc(f, 0);
  ASSERT_EQ(progs.size(), 2u);
  EXPECT_EQ(progs[0].m_cells, (std::vector<std::wstring>{L"001", L"1", L"상용", L"Alpha", L"Editor", L"a.exe",
                                                         L"C:\\a", L"2026-01-01", L"-", L""}));
  EXPECT_EQ(progs[1].m_cells[9], L"OS");
  EXPECT_EQ(progs[1].m_nRowData, 4);
  // Three PCs occupy positions 0 to 2, so 3 is the first one past the end.
  EXPECT_TRUE(BuildProgramRowsOfPc(f, 3).empty());
}

TEST_F(ResultFile, IdsMatchIgnoringCaseOnTheSearchedSide) {
  f.m_pSwList->SetCell(0, L"ID", L"ab");
  f.m_pPcHistory->SetCell(0, L"SW_ID", L"AB");
  f.m_pPcHistory->SetCell(1, L"SW_ID", L"ab");
  // Both spellings find the program "ab". The installation on PC 3 still carries the ID "1" and
  // drops out, which leaves two rows.
  EXPECT_EQ(BuildInstallRowsOfProgram(f, 0).size(), 2u);
}

TEST_F(ResultFile, LicenceCountCommitTable) {
  auto rows = BuildProgramRows(f);
  struct Case { const wchar_t* text; bool ok, changed, cut; const wchar_t *error, *right, *copies, *rate; };
  // The cases run in order on one row with 10 installed, each starting from what the previous one
  // stored. "10" counts as unchanged only because "12" was cut to 10 just before, and the two
  // refused inputs must leave that 10 in place. The last case reports a change although -1 is
  // already stored.
  const Case cases[] = {
      {L"12", true, true, true, L"", L"10", L"0", L"0"},          // cut to the installed count
      {L"10", true, false, false, L"", L"10", L"0", L"0"},        // unchanged
      {L"  10 ", true, false, false, L"", L"10", L"0", L"0"},     // unchanged after trimming
      {L"", false, false, false, kEnterCountText, L"10", L"0", L"0"},
      {L"   ", false, false, false, kEnterCountText, L"10", L"0", L"0"},
      {L"4", true, true, false, L"", L"4", L"6", L"60"},
      {L"1a", true, true, false, L"", L"-1", L"11", L"110"},      // pasted non-digit reads -1
      {L"1\t2", true, true, false, L"", L"-1", L"11", L"110"},    // a pasted TAB never reaches the file
  };
  CKexListItem& item = rows[0];
  for (const auto& c : cases) {
    CommitResult r = CommitCellEdit(f, &item, 0, c.text);
    EXPECT_EQ(r.ok, c.ok) << plat::ToUtf8(c.text);
    EXPECT_EQ(r.changed, c.changed) << plat::ToUtf8(c.text);
    EXPECT_EQ(r.cut, c.cut) << plat::ToUtf8(c.text);
    EXPECT_EQ(r.error, c.error) << plat::ToUtf8(c.text);
    EXPECT_EQ(f.m_pSwList->GetCell(0, L"RIGHT_CNT"), c.right) << plat::ToUtf8(c.text);
    // The list item is updated together with the table, including the derived copies and rate, so
    // the row is right without a refill.
    EXPECT_EQ(item.m_cells[6], c.right);
    EXPECT_EQ(item.m_cells[7], c.copies);
    EXPECT_EQ(item.m_cells[8], c.rate);
  }
  // A row number that names no table row: refused with an empty message.
  CKexListItem lost = rows[1];
  // The table row is taken from the item's first cell, not from the list index passed in: "099"
  // means position 98, beyond the six programs.
  lost.m_cells[0] = L"099";
  CommitResult r = CommitCellEdit(f, &lost, 1, L"1");
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.error.empty());
  EXPECT_TRUE(CommitCellEdit(f, &lost, -1, L"").ok);  // no row: nothing to do
  // "1,000" installed: any count above -1 is cut to -1.
  r = CommitCellEdit(f, &rows[4], 4, L"2");
  // With installed reading as -1, 2 is above it and is cut to -1; copies become -1 - (-1) = 0 and
  // the rate follows as 0.
  EXPECT_TRUE(r.cut);
  EXPECT_EQ(rows[4].m_cells[6], L"-1");
  EXPECT_EQ(rows[4].m_cells[8], L"0");
}

TEST_F(ResultFile, UserNameCommitTable) {
  auto rows = BuildPcRows(f);
  CKexListItem& item = rows[1];
  struct Case { int column; const wchar_t* text; bool ok, changed; const wchar_t *error, *stored; };
  // Order matters here too: the second case matches the name trimmed by the first. Only the ends
  // are trimmed, the inner space stays. An edit in a column other than 2 is accepted without
  // storing anything, and tabs and line breaks turn into spaces because a tab would split the
  // stored row.
  const Case cases[] = {
      {2, L"  홍 길동  ", true, true, L"", L"홍 길동"},
      {2, L"홍 길동", true, false, L"", L"홍 길동"},
      {2, L"", false, false, kEnterUserNameText, L"홍 길동"},
      {3, L"other column", true, false, L"", L"홍 길동"},
      {2, L"a\tb\nc", true, true, L"", L"a b c"},
  };
  for (const auto& c : cases) {
    CommitResult r = CommitUserNameEdit(f, &item, 1, c.column, c.text);
    EXPECT_EQ(r.ok, c.ok) << plat::ToUtf8(c.text);
    EXPECT_EQ(r.changed, c.changed) << plat::ToUtf8(c.text);
    EXPECT_EQ(r.error, c.error) << plat::ToUtf8(c.text);
    EXPECT_EQ(f.m_pUserInfo->GetCell(1, L"USER_NAME"), c.stored);
    EXPECT_EQ(item.m_cells[2], c.stored);
  }
  // The stored row still has its nine cells once written and read back.
  EXPECT_EQ(plat::SplitW(f.m_pUserInfo->GetRowText(1), L"\t").size(), 9u);
  // "x" is no row number, so the edit is refused even though list index 1 is valid.
  item.m_cells[0] = L"x";
  EXPECT_FALSE(CommitUserNameEdit(f, &item, 1, 2, L"new").ok);
}

TEST(RstLayout, ListsBelowThePanel) {
  const Box panel{5, 30, 865, 300};
  struct Case { int h; bool corp, detail; Box upper, lower; };
  // Boxes read left, top, right, bottom. The upper list starts 18 below the panel's bottom with
  // corp set (300 + 18 = 318), otherwise 18 below its top (30 + 18 = 48). With detail, the height
  // less a gap of 10 is halved: 790 - 318 - 10 = 462, so the upper list ends at 318 + 231 = 549
  // and the lower starts at 559. At height 500 the bottom stops shrinking with the window, staying
  // at 593 or 590 instead of 490.
  const Case cases[] = {
      {800, true, false, {5, 318, 1270, 790}, {5, 800, 1270, 790}},
      {800, true, true, {5, 318, 1270, 549}, {5, 559, 1270, 790}},
      {800, false, true, {5, 48, 1270, 414}, {5, 424, 1270, 790}},
      {500, true, false, {5, 318, 1270, 593}, {5, 603, 1270, 593}},
      {500, true, true, {5, 318, 1270, 450}, {5, 460, 1270, 593}},
      {500, false, true, {5, 48, 1270, 314}, {5, 324, 1270, 590}},
      {600, false, false, {5, 48, 1270, 590}, {5, 600, 1270, 590}},
  };
  for (const auto& c : cases) {
    ListLayout l = ComputeListLayout(1280, c.h, panel, c.corp, c.detail);
    EXPECT_EQ(l.upper, c.upper) << c.h << c.corp << c.detail;
    // Without detail the lower box starts past its own bottom, so its values are not compared.
    if (c.detail) {
      EXPECT_EQ(l.lower, c.lower) << c.h << c.corp;
    }
  }
}

TEST(RstPainting, SelectionAndEditColumnColours) {
  const Rgb hl{10, 20, 200}, hlText{255, 255, 255};
  EXPECT_EQ(ChooseSelectionColours(true, hl, hlText).background, hl);
  EXPECT_EQ(ChooseSelectionColours(true, hl, hlText).text, hlText);
  EXPECT_EQ(ChooseSelectionColours(false, hl, hlText).background, (Rgb{255, 222, 173}));
  EXPECT_EQ(ChooseSelectionColours(false, hl, hlText).text, (Rgb{0, 0, 0}));
  // The grey needs both conditions: the cell's column equals the edit column and the flag is set.
  // Either one failing gives white.
  EXPECT_EQ(CellBackground(6, 6, true), (Rgb{230, 230, 230}));
  EXPECT_EQ(CellBackground(6, 6, false), (Rgb{255, 255, 255}));
  EXPECT_EQ(CellBackground(5, 6, true), (Rgb{255, 255, 255}));
}

}  // namespace
