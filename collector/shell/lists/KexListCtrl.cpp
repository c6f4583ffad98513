#include "collector/shell/lists/KexListCtrl.h"

#include <algorithm>

#include "collector/data/CollectorUtil.h"

int ListColumnAt(const wxListCtrl& list, int x) {
  std::vector<int> widths, order;
  for (int c = 0, n = list.GetColumnCount(); c < n; ++c) widths.push_back(list.GetColumnWidth(c));
  // The generic list keeps its columns in index order and reports no order at all.
  const wxArrayInt shown = list.GetColumnsOrder();
  if (shown.size() == widths.size()) order.assign(shown.begin(), shown.end());
  return ColumnAtX(widths, order, list.CalcUnscrolledPosition(wxPoint(0, 0)).x, x);
}

int DateColumnWidth(const wxListCtrl& list, int width) {
  // The list leaves a few pixels of room on either side of a cell's text.
  constexpr int kCellMargins = 16;
  return std::max(width, list.GetTextExtent(wxString(L"0000-00-00")).x + kCellMargins);
}

CKexListCtrl::CKexListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : wxListCtrl(parent, id, pos, size, (style & ~(wxLC_ICON | wxLC_SMALL_ICON | wxLC_LIST)) | wxLC_REPORT | wxLC_VIRTUAL) {
  SetItemCount(0);
  // The generic list draws its rows in a child window below the header; mouse and key
  // events of the rows arrive there.
  for (wxWindow* child : GetChildren())
    if (static_cast<void*>(child) == static_cast<void*>(m_mainWin)) rowsWindow_ = child;
  if (!rowsWindow_) rowsWindow_ = this;

  Bind(wxEVT_LIST_COL_CLICK, &CKexListCtrl::OnColumnClick, this);
  Bind(wxEVT_LIST_ITEM_CHECKED, &CKexListCtrl::OnItemChecked, this);
  Bind(wxEVT_LIST_ITEM_UNCHECKED, &CKexListCtrl::OnItemChecked, this);
  Bind(wxEVT_LIST_KEY_DOWN, &CKexListCtrl::OnListKeyDown, this);
  rowsWindow_->Bind(wxEVT_CHAR, &CKexListCtrl::OnRowsChar, this);
  rowsWindow_->Bind(wxEVT_LEFT_DCLICK, &CKexListCtrl::OnRowsDoubleClick, this);
  rowsWindow_->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) {
    e.Skip();
    OnSetFocus(e.GetWindow());
  });
  rowsWindow_->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
    e.Skip();
    OnKillFocus(e.GetWindow());
  });
}

CKexListCtrl::~CKexListCtrl() {
  if (redrawOff_ && IsFrozen()) Thaw();
}

void CKexListCtrl::SetRedraw(bool on) {
  // Turning redrawing off is a switch, not a count: every insertion turns it off and one
  // FinishFill turns it back on.
  if (!on && !redrawOff_) {
    redrawOff_ = true;
    Freeze();
  } else if (on && redrawOff_) {
    redrawOff_ = false;
    Thaw();
  }
}

long CKexListCtrl::InsertItem(long index, const std::wstring& text) {
  SetRedraw(false);
  const int i = index < 0 || index > INT_MAX ? -1 : static_cast<int>(index);
  return InsertRow(i, text);
}

bool CKexListCtrl::SetItemText(long row, int column, const std::wstring& text) {
  SetCellText(static_cast<int>(std::clamp<long>(row, -1, INT_MAX)), column, text);
  return true;
}

bool CKexListCtrl::SetItemData(long row, long value) {
  SetCheck(static_cast<int>(std::clamp<long>(row, -1, INT_MAX)), static_cast<int>(value));
  SetCheckBoxes(true);
  if (row < m_nRowCount && m_bDisplayReady) RefreshItem(row);
  return true;
}

long CKexListCtrl::GetItemData(long row) const { return GetCheck(static_cast<int>(std::clamp<long>(row, -1, INT_MAX))); }

bool CKexListCtrl::DeleteAllItems() {
  wxListCtrl::DeleteAllItems();  // the view forgets its focused and selected rows
  ClearRows();
  SetItemCount(0);
  Refresh();
  return true;
}

void CKexListCtrl::FinishFill() {
  SetItemCount(m_nRowCount);
  m_bDisplayReady = 1;
  SetCheckBoxes(m_bCheckBoxes != 0);
  SetRedraw(true);
  Refresh();
}

void CKexListCtrl::SetCheckBoxes(bool on) {
  m_bCheckBoxes = on ? 1 : 0;
  if (HasCheckBoxes() != on) EnableCheckBoxes(on);
}

void CKexListCtrl::SortByColumn(int column) {
  if (m_nRowCount <= 0) return;
  const bool wasOff = redrawOff_;
  SetRedraw(false);
  {
    wxBusyCursor wait;
    SortRows(column);
  }
  if (!wasOff) SetRedraw(true);
  Refresh();
}

void CKexListCtrl::ToggleRowCheck(long row) {
  if (!m_bCheckBoxes || row < 0 || row > INT_MAX) return;
  if (ToggleCheck(static_cast<int>(row))) RefreshItem(row);
}

void CKexListCtrl::OnColumnClick(wxListEvent& event) { SortByColumn(event.GetColumn()); }

// The generic list toggles a box itself on a click inside it (in column 0) and
// reports the new state; the row's check state follows.
void CKexListCtrl::OnItemChecked(wxListEvent& event) {
  const long row = event.GetIndex();
  if (!m_bCheckBoxes || row < 0 || row >= m_nRowCount) return;
  const bool checked = event.GetEventType() == wxEVT_LIST_ITEM_CHECKED;
  if ((GetCheck(static_cast<int>(row)) != 0) != checked) ToggleRowCheck(row);
}

void CKexListCtrl::OnListKeyDown(wxListEvent& event) {
  event.Skip();
  if (event.GetKeyCode() == WXK_SPACE && m_bCheckBoxes) ToggleRowCheck(SelectionMark());
}

// Space has toggled the check box already; the generic list would also invert the
// selection of the focused row, where a list view only selects it.
void CKexListCtrl::OnRowsChar(wxKeyEvent& event) {
  if (event.GetKeyCode() != WXK_SPACE || event.HasAnyModifiers()) {
    event.Skip();
    return;
  }
  const long mark = SelectionMark();
  if (mark >= 0 && !GetItemState(mark, wxLIST_STATE_SELECTED)) SetItemState(mark, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}

// The double click never reaches the list's own handling: no activation event.
void CKexListCtrl::OnRowsDoubleClick(wxMouseEvent& event) {
  if (!m_pfnDblClk) return;
  unsigned flags = MK_LBUTTON;
  if (event.RightIsDown()) flags |= MK_RBUTTON;
  if (event.MiddleIsDown()) flags |= MK_MBUTTON;
  if (event.ShiftDown()) flags |= MK_SHIFT;
  if (event.ControlDown()) flags |= MK_CONTROL;
  m_pfnDblClk(*this, flags, event.GetX(), event.GetY());
}

bool CKexListCtrl::IsOwnChild(wxWindow* w) const {
  for (; w; w = w->GetParent())
    if (w == this) return true;
  return false;
}

void CKexListCtrl::OnKillFocus(wxWindow* newFocus) {
  if (newFocus && newFocus != rowsWindow_ && IsOwnChild(newFocus)) return;
  Refresh();
}

void CKexListCtrl::OnSetFocus(wxWindow* oldFocus) {
  if (oldFocus && oldFocus != rowsWindow_ && IsOwnChild(oldFocus)) return;
  Refresh();
}

wxString CKexListCtrl::OnGetItemText(long item, long column) const {
  std::wstring text;
  if (!m_bDisplayReady) {
    OutputDebugText(L"skip update... \r\n");
    return wxString();
  }
  if (item > INT_MAX || column > INT_MAX || !CellText(static_cast<int>(item), static_cast<int>(column), text))
    return wxString();
  return wxString(text);
}

int CKexListCtrl::OnGetItemImage(long item) const { return OnGetItemColumnImage(item, 0); }

int CKexListCtrl::OnGetItemColumnImage(long item, long column) const {
  if (item > INT_MAX || column > INT_MAX) return -1;
  return CellImage(static_cast<int>(item), static_cast<int>(column));
}

bool CKexListCtrl::OnGetItemIsChecked(long item) const {
  return m_bDisplayReady && item <= INT_MAX && GetCheck(static_cast<int>(item)) != 0;
}
