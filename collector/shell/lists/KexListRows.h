// The row store of the collector's owner-data lists, without a window: rows held by
// value, insertion with shifting, check states, per-column sort directions and the
// four row comparators that every list of the collector sorts with.
//
// CKexListCtrl (KexListCtrl.h) puts a virtual list view over it; the per-PC and result
// lists use the same rows and comparators.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// One row of a list.
class CKexListItem {
 public:
  CKexListItem() = default;
  virtual ~CKexListItem() = default;
  CKexListItem(const CKexListItem&) = default;
  CKexListItem& operator=(const CKexListItem&) = default;
  CKexListItem(CKexListItem&&) noexcept = default;
  CKexListItem& operator=(CKexListItem&&) noexcept = default;

  std::vector<std::wstring> m_cells;  // cell texts by column, column 0 first; may be fewer than the columns
  std::vector<int> m_images;          // image per cell, same indexing; -1 none
  std::wstring m_text;                // spare text of the owner; the list never reads it
  int m_nCheck = 0;                   // check state, 0 unchecked
  int m_nRowData = -1;                // row of the owner's document table; the list never reads it
};

// The column the sort in progress compares; every sort writes it first. One value for
// the whole process: sorts must never overlap (they all run on the UI thread).
extern int g_nSortColumn;

// Row comparators on cell g_nSortColumn of both rows (a missing cell reads as empty).
// Text: ordinal, UTF-16 unit by unit, case-sensitive, a prefix first; -1, 0 or 1.
int CompareTextAscending(const CKexListItem& a, const CKexListItem& b);
int CompareTextDescending(const CKexListItem& a, const CKexListItem& b);
// Number: "," removed, then read as the C library's strtol reads (leading blanks,
// sign, digits up to the first other character, 0 when none), clamped to the 32-bit
// range. Negative, 0 or positive as the first value is below, equal to or above the
// second (descending: the other way round).
int CompareNumberAscending(const CKexListItem& a, const CKexListItem& b);
int CompareNumberDescending(const CKexListItem& a, const CKexListItem& b);
// The value a number cell sorts by.
int ReadSortNumber(std::wstring_view cell);
// Sorts the first n rows by cell `column` (writing g_nSortColumn), as std::stable_sort
// with CompareNumberAscending / CompareTextAscending (or the descending ones) sorts
// them: rows with equal keys keep their order. Each key is read once and every row
// is moved at most once, so large lists sort without chasing rows for every comparison.
void StableSortRows(std::vector<CKexListItem>& rows, std::size_t n, int column, bool numeric, bool descending);

// The column under a point of a report list: x counts from the left edge of the rows'
// area, the columns stand side by side in display order (order[i] is the column shown
// i-th; an empty order shows them by index), column c is widths[c] pixels wide, and
// the whole is scrolled scrollX pixels to the left. -1 left of the first column, right
// of the last, and for an order entry that names no column; a column of width 0 is
// never hit.
int ColumnAtX(const std::vector<int>& widths, const std::vector<int>& order, int scrollX, int x);

class KexListRows {
 public:
  virtual ~KexListRows() = default;

  // Inserts a row whose cell 0 is text (image -1, check 0, row data -1) at index: -1
  // or an index at or beyond the row count appends; a row inside moves it and the rows
  // after one place on. Clears m_bDisplayReady. Returns the row count before.
  int InsertRow(int index, const std::wstring& text);
  // Stores text in cell column of row (cells added as needed, empty) and sets that
  // cell's image to -1. std::invalid_argument for a row that does not exist or a
  // negative column.
  void SetCellText(int row, int column, const std::wstring& text);
  // Switches check-box mode on; stores value as the row's check state when the row
  // exists (an index at or beyond the row count is ignored). std::invalid_argument for
  // a negative row.
  void SetCheck(int row, int value);
  // The row's check state; 0 for an index at or beyond the row count.
  int GetCheck(int row) const;
  // Inverts a row's check state (0 becomes 1, anything else 0); false for no such row.
  bool ToggleCheck(int row);
  // Empties the rows and the direction flags; clears m_bDisplayReady.
  void ClearRows();

  // The text and image a display request for a cell gets; false (nothing to show) while
  // the owner is still filling or for a cell the row does not hold.
  bool CellText(int row, int column, std::wstring& text) const;
  int CellImage(int row, int column) const;

  // Sorts the first m_nRowCount rows by column: the first sort of a column ascending,
  // each further one the other way. Column 0 and the columns of m_numericColumns compare
  // as numbers, the others as text. Does nothing without rows.
  void SortRows(int column);
  // True when the last sort of column was ascending (false when it was never sorted).
  bool IsSortedAscending(int column) const;

  std::vector<int> m_sortAscending;     // direction flag per clicked column, nonzero ascending
  std::vector<CKexListItem> m_rows;     // row i of the list is element i
  int m_nRowCount = 0;                  // rows since the last clear: the list's item count
  int m_bCheckBoxes = 0;                // check-box mode
  int m_bDisplayReady = 0;              // nonzero once the owner has finished filling
  std::unordered_map<int, int> m_numericColumns;  // column -> nonzero for numeric sorting
};
