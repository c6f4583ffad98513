// The row store of the shared list: comparators, sort directions, insertion, check
// states and what a display request gets while the owner fills.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <stdexcept>

#include "collector/shell/lists/KexListRows.h"

namespace {

CKexListItem Row(std::vector<std::wstring> cells) {
  CKexListItem r;
  r.m_cells = std::move(cells);
  return r;
}

// Fills rows with one text per row in column `column` (other cells "x").
void Fill(KexListRows& rows, const std::vector<std::wstring>& texts, int column) {
  rows.ClearRows();
  for (const auto& t : texts) {
    int i = rows.InsertRow(-1, column == 0 ? t : L"x");
    if (column != 0) rows.SetCellText(i, column, t);
  }
  rows.m_bDisplayReady = 1;
}

std::vector<std::wstring> Column(const KexListRows& rows, int column) {
  std::vector<std::wstring> out;
  for (int i = 0; i < rows.m_nRowCount; ++i) out.push_back(rows.m_rows[i].m_cells[column]);
  return out;
}

}  // namespace

TEST(KexListComparators, NumbersAndTexts) {
  struct Case {
    std::wstring a, b;
    int number;  // sign of CompareNumberAscending(a, b)
    int text;    // CompareTextAscending(a, b)
  };
  const Case cases[] = {
      {L"1,200", L"950", 1, -1},
      {L"-", L"950", -1, -1},
      {L"", L"0", 0, -1},
      {L"12abc", L"12", 0, 1},
      {L"  +7", L"7", 0, -1},
      {L"B", L"a", 0, -1},                  // capital before small, no locale
      {L"가", L"나", 0, -1},                // Hangul by code point
      {L"\U0001F600", L"\uFFFD", 0, -1},    // a surrogate pair sorts before U+E000..U+FFFF
      {L"ab", L"abc", 0, -1},               // a prefix first
      {L"-5", L"2147483647", -1, -1},       // the difference overflows 32 bits
      {L"2147483647", L"-2147483648", 1, 1},
      {L"99999999999", L"2147483647", 0, 1},  // clamped to the 32-bit range
      {L"-99999999999", L"-2147483648", 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "cells " << testing::PrintToString(c.a) << " / " << testing::PrintToString(c.b));
    g_nSortColumn = 1;
    CKexListItem a = Row({L"", c.a}), b = Row({L"", c.b});
    auto sign = [](int v) { return (v > 0) - (v < 0); };
    EXPECT_EQ(sign(CompareNumberAscending(a, b)), c.number);
    EXPECT_EQ(sign(CompareNumberDescending(a, b)), -c.number);
    EXPECT_EQ(CompareTextAscending(a, b), c.text);
    EXPECT_EQ(CompareTextDescending(a, b), -c.text);
  }
  // A row without the sort column's cell reads as empty text.
  g_nSortColumn = 3;
  EXPECT_EQ(CompareTextAscending(Row({L"a"}), Row({L"a", L"b", L"c", L""})), 0);
  EXPECT_EQ(ReadSortNumber(L"1,200"), 1200);
  EXPECT_EQ(ReadSortNumber(L"-"), 0);
  EXPECT_EQ(ReadSortNumber(L"99999999999"), INT_MAX);
}

TEST(KexListRows, SortsNumericAndTextColumnsEachWayInTurn) {
  KexListRows rows;
  rows.m_numericColumns[3] = 1;
  Fill(rows, {L"1,200", L"950", L"-"}, 3);
  rows.SortRows(3);
  EXPECT_EQ(g_nSortColumn, 3);
  EXPECT_EQ(Column(rows, 3), (std::vector<std::wstring>{L"-", L"950", L"1,200"}));

  // Each column keeps its own direction: 3 up, 5 (a text column) up, 3 down.
  Fill(rows, {L"1,200", L"950", L"-"}, 5);
  for (int i = 0; i < rows.m_nRowCount; ++i) rows.SetCellText(i, 3, std::to_wstring(i * 10));
  rows.SortRows(3);
  EXPECT_TRUE(rows.IsSortedAscending(3));
  rows.SortRows(5);
  EXPECT_TRUE(rows.IsSortedAscending(5));
  EXPECT_EQ(Column(rows, 5), (std::vector<std::wstring>{L"-", L"1,200", L"950"}));
  rows.SortRows(3);
  EXPECT_FALSE(rows.IsSortedAscending(3));
  EXPECT_EQ(Column(rows, 3), (std::vector<std::wstring>{L"20", L"10", L"0"}));
  rows.SortRows(5);
  EXPECT_EQ(Column(rows, 5), (std::vector<std::wstring>{L"950", L"1,200", L"-"}));

  // Column 0 is numeric without being entered.
  Fill(rows, {L"010", L"002", L"100"}, 0);
  rows.SortRows(0);
  EXPECT_EQ(Column(rows, 0), (std::vector<std::wstring>{L"002", L"010", L"100"}));

  // Clearing forgets the directions; an empty list ignores sorts and keeps its flags.
  rows.ClearRows();
  EXPECT_TRUE(rows.m_sortAscending.empty());
  rows.SortRows(2);
  EXPECT_TRUE(rows.m_sortAscending.empty());
}

// The key sort gives exactly the order std::stable_sort gives with the comparators:
// ties keep their order, missing cells read empty, the rows past n stay where they are.
TEST(KexListRows, StableSortMatchesTheComparators) {
  // Mixed texts (characters beyond U+FFFF among them), and texts that begin alike and
  // differ at the fourth character after the common part or later, or end early.
  const std::vector<std::vector<std::wstring>> sets = {
      {L"1,200", L"950", L"-", L"", L"12abc", L"12", L"  +7", L"7", L"B", L"a", L"가", L"나", L"\U0001F600",
       L"\uFFFD", L"\U0001F601", L"ab", L"abc", L"-5", L"2147483647", L"-2147483648", L"99999999999", L"950", L"a",
       L"12", L"-"},
      {L"사용자12", L"사용자1234", L"사용자12345", L"사용자12346", L"사용자1235", L"사용자", L"사용자9",
       L"사용자12345", L"사용자\uD7FF", L"사용자\uD7FF\uD7FF\uD7FF\uD7FF1", L"사용자\uD7FF\uD7FF\uD7FF\uD7FF0",
       L"사용자1234"},
  };
  for (const auto& cells : sets) {
    std::vector<CKexListItem> base;
    for (std::size_t i = 0; i < 200; ++i) {
      CKexListItem r = i % 13 == 5 && cells.size() > 20 ? Row({L"no second cell"})
                                                        : Row({L"x", cells[(i * 7) % cells.size()]});
      r.m_nRowData = static_cast<int>(i);
      base.push_back(std::move(r));
    }
    struct Case {
      bool numeric, descending;
      int (*compare)(const CKexListItem&, const CKexListItem&);
    };
    const Case cases[] = {{true, false, CompareNumberAscending},
                          {true, true, CompareNumberDescending},
                          {false, false, CompareTextAscending},
                          {false, true, CompareTextDescending}};
    for (const Case& c : cases) {
      for (std::size_t n : {std::size_t(0), std::size_t(1), std::size_t(150), std::size_t(200), std::size_t(999)}) {
        SCOPED_TRACE(testing::Message() << c.numeric << c.descending << " n=" << n);
        std::vector<CKexListItem> want = base, got = base;
        g_nSortColumn = 1;
        const std::size_t m = std::min(n, want.size());
        std::stable_sort(want.begin(), want.begin() + static_cast<std::ptrdiff_t>(m),
                         [&](const CKexListItem& a, const CKexListItem& b) { return c.compare(a, b) < 0; });
        g_nSortColumn = 0;
        StableSortRows(got, n, 1, c.numeric, c.descending);
        EXPECT_EQ(g_nSortColumn, 1);
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
          EXPECT_EQ(got[i].m_nRowData, want[i].m_nRowData) << i;
          EXPECT_EQ(got[i].m_cells, want[i].m_cells) << i;
        }
      }
    }
  }
}

TEST(KexListRows, InsertShiftsAndChecksFollowTheRows) {
  KexListRows rows;
  EXPECT_EQ(rows.InsertRow(-1, L"a"), 0);
  EXPECT_EQ(rows.InsertRow(7, L"c"), 1);  // beyond the rows: appended
  rows.SetCheck(1, 1);
  EXPECT_EQ(rows.m_bCheckBoxes, 1);
  EXPECT_EQ(rows.InsertRow(1, L"b"), 2);  // inside: the old row 1 moves to 2
  rows.m_bDisplayReady = 1;
  EXPECT_EQ(Column(rows, 0), (std::vector<std::wstring>{L"a", L"b", L"c"}));
  EXPECT_EQ(rows.GetCheck(1), 0);
  EXPECT_EQ(rows.GetCheck(2), 1);
  EXPECT_EQ(rows.m_rows[1].m_nRowData, -1);

  EXPECT_TRUE(rows.ToggleCheck(2));
  EXPECT_EQ(rows.GetCheck(2), 0);
  rows.SetCheck(0, 5);
  EXPECT_TRUE(rows.ToggleCheck(0));  // any nonzero state becomes 0
  EXPECT_EQ(rows.GetCheck(0), 0);
  EXPECT_FALSE(rows.ToggleCheck(3));
  rows.SetCheck(9, 1);  // beyond the rows: ignored
  EXPECT_EQ(rows.GetCheck(9), 0);
  EXPECT_THROW(rows.SetCheck(-1, 1), std::invalid_argument);
  EXPECT_THROW(rows.SetCellText(3, 0, L"x"), std::invalid_argument);
  EXPECT_THROW(rows.SetCellText(0, -1, L"x"), std::invalid_argument);

  // A cell beyond the row's cells grows the row; its image is -1.
  rows.SetCellText(0, 4, L"e");
  std::wstring text;
  ASSERT_TRUE(rows.CellText(0, 4, text));
  EXPECT_EQ(text, L"e");
  EXPECT_TRUE(rows.CellText(0, 2, text));
  EXPECT_EQ(text, L"");
  EXPECT_FALSE(rows.CellText(1, 4, text));  // a cell the row does not hold
  EXPECT_EQ(rows.CellImage(0, 4), -1);

  // While the owner fills, display requests get nothing.
  rows.InsertRow(-1, L"d");
  EXPECT_FALSE(rows.CellText(0, 0, text));
  rows.ClearRows();
  rows.InsertRow(-1, L"x");
  EXPECT_FALSE(rows.CellText(0, 0, text));
}

TEST(KexListColumnHit, WidthsScrollAndOrder) {
  const std::vector<int> widths = {40, 0, 120, 80};  // column 1 hidden
  struct Case {
    std::vector<int> order;
    int scrollX, x, column;
  } cases[] = {
      {{}, 0, 0, 0},           {{}, 0, 39, 0},          {{}, 0, 40, 2},   // the hidden column is never hit
      {{}, 0, 159, 2},         {{}, 0, 160, 3},         {{}, 0, 239, 3},
      {{}, 0, 240, -1},        {{}, 0, -1, -1},                           // right of the last, left of the first
      {{}, 100, 0, 2},         {{}, 100, 60, 3},        {{}, 200, 39, 3}, // scrolled sideways
      {{3, 0, 1, 2}, 0, 0, 3}, {{3, 0, 1, 2}, 0, 80, 0}, {{3, 0, 1, 2}, 0, 120, 2},  // reordered
      {{3, 0, 1, 2}, 40, 80, 2}, {{3, 7}, 0, 100, -1},                    // an order naming no column
  };
  for (const auto& c : cases)
    EXPECT_EQ(ColumnAtX(widths, c.order, c.scrollX, c.x), c.column)
        << "scroll " << c.scrollX << " x " << c.x << " order size " << c.order.size();
}
