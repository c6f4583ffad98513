// The collector's report list in owner-data mode: a virtual wxListCtrl over a
// KexListRows store. It shows check boxes driven by the rows' check states (toggled by
// a click on the box in column 0 or by Space on the focused row), sorts by a click on a
// column header (numbers or texts per column, each click of a column the other way),
// hands double clicks to a callback and repaints itself on focus changes.
//
// Fill protocol of every owner:
//   DeleteAllItems();
//   for each row: int i = InsertItem(col0Text); SetItemText(i, c, text) for the others;
//   FinishFill();   // item count, display-ready, redrawing back on
// Before the first sort enter the numeric columns in m_numericColumns; call
// SetCheckBoxes(true) for a list with check boxes and set m_pfnDblClk for one that
// reacts to double clicks.
#pragma once

#include <functional>
#include <string>

#include "collector/shell/lists/KexListRows.h"
#include "platform/wx/wxpch.h"

#include <wx/listctrl.h>

// The column under x of a report list, x in the coordinates HitTest takes (the rows'
// window), from the list's column widths, column order and sideways scroll position
// (the toolkit's own HitTest names no column on GTK); -1 when x is on no column.
int ListColumnAt(const wxListCtrl& list, int x);

// The width of a column that shows dates ("2026-12-31"): at least width, and wide
// enough for a whole date at the list's font.
int DateColumnWidth(const wxListCtrl& list, int width);

class CKexListCtrl : public wxListCtrl, public KexListRows {
 public:
  // Mouse-key flags handed to the double-click callback (MK_*).
  enum : unsigned { MK_LBUTTON = 0x1, MK_RBUTTON = 0x2, MK_SHIFT = 0x4, MK_CONTROL = 0x8, MK_MBUTTON = 0x10 };
  // Called with the control, the MK_* flags and the point in the coordinates HitTest takes.
  using DblClkCallback = std::function<void(CKexListCtrl& list, unsigned flags, int x, int y)>;

  // style: further wxLC_* / border bits; report and virtual mode are always on.
  CKexListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, long style = 0);
  ~CKexListCtrl() override;

  // Appends a row with cell 0 text; the new row's index (the row count before).
  long InsertItem(const std::wstring& text) { return InsertItem(-1, text); }
  // Inserts a row at index (-1 or beyond the rows appends; the rows from index on move
  // one place on). Turns redrawing off until FinishFill. Returns the row count before.
  long InsertItem(long index, const std::wstring& text);
  // Cell text of an existing row (std::invalid_argument otherwise).
  bool SetItemText(long row, int column, const std::wstring& text);
  // Switches check boxes on and sets the row's check state (ignored beyond the rows).
  bool SetItemData(long row, long value);
  // The row's check state; 0 beyond the rows.
  long GetItemData(long row) const;
  // Empties the rows and the direction flags, item count 0.
  bool DeleteAllItems();
  // Ends a fill: item count = m_nRowCount, display-ready, redrawing on.
  void FinishFill();
  // Check-box mode on or off (m_bCheckBoxes and the boxes shown).
  void SetCheckBoxes(bool on);
  // Sorts by a column as a header click does (nothing without rows) and redraws.
  void SortByColumn(int column);
  // Inverts a row's check state and redraws the row (check-box mode only).
  void ToggleRowCheck(long row);
  // The row Space acts on: the focused row, -1 when none.
  long SelectionMark() const { return GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED); }
  // The window that receives the rows' mouse and key events (below the header).
  wxWindow* RowsWindow() const { return rowsWindow_; }
  // The column under x of the rows' window (ListColumnAt); -1 when none.
  int ColumnAt(int x) const { return ListColumnAt(*this, x); }
  // Redrawing off (false) or on (true); not nested.
  void SetRedraw(bool on);

  DblClkCallback m_pfnDblClk;

 protected:
  // Focus changes repaint the whole control, except to and from its own children (an
  // in-place editor). Derived lists may replace them.
  virtual void OnKillFocus(wxWindow* newFocus);
  virtual void OnSetFocus(wxWindow* oldFocus);

  wxString OnGetItemText(long item, long column) const override;
  int OnGetItemImage(long item) const override;
  int OnGetItemColumnImage(long item, long column) const override;
  bool OnGetItemIsChecked(long item) const override;

 private:
  void OnColumnClick(wxListEvent& event);
  void OnItemChecked(wxListEvent& event);
  void OnListKeyDown(wxListEvent& event);
  void OnRowsChar(wxKeyEvent& event);
  void OnRowsDoubleClick(wxMouseEvent& event);
  bool IsOwnChild(wxWindow* w) const;

  wxWindow* rowsWindow_ = nullptr;
  bool redrawOff_ = false;
};
