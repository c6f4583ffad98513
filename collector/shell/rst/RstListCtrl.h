// The two lists of the result view: CRstListCtrl ("List1", program-shaped, 정품수량
// editable in the per-program view) and CRstListComCtrl ("List2", PC-shaped, 사용자명
// editable in the per-PC view). Both are virtual report lists over a KexListRows
// store whose rows carry the table row they show; a selection change of the upper
// list fills the lower one, and a double click opens a small editor over the cell.
// Also the view's owner-drawn 저장 button.
#pragma once

#include <string>
#include <vector>

#include "collector/shell/lists/KexListRows.h"
#include "collector/shell/rst/core/RstRules.h"
#include "platform/wx/wxpch.h"

#include <wx/graphics.h>
#include <wx/listctrl.h>

class CFileRST;
class CRstListBase;

// What a list needs of the view that holds it.
class IRstListOwner {
 public:
  virtual ~IRstListOwner() = default;
  // 0 per-program view, 1 per-PC view (the radio group).
  virtual int ViewMode() const = 0;
  virtual bool IsUpperList(const CRstListBase* list) const = 0;
  virtual bool IsDetailVisible() const = 0;
  virtual void RefreshDetailList(bool useLastRow) = 0;
  virtual void EmptyDetailList() = 0;
  virtual void SetDirty() = 0;
};

// The in-place editor of either list (control 1004): Enter commits, Esc cancels, Up
// and Down commit and move to the neighbouring row.
class CEditInList : public wxTextCtrl {
 public:
  explicit CEditInList(CRstListBase* owner);
  ~CEditInList() override;
  // Places the editor over the cell, fills it, focuses it and selects the whole text;
  // numeric: typed characters other than digits are refused.
  bool ShowAtCell(int row, int column, const std::wstring& text, bool numeric);
  // Hides the editor (row and column -1).
  void Close();
  // When open: closes the editor and commits what it holds, as leaving the count
  // editor does (a refused text is not written, a count cut to the installed count
  // says so), for a user name too.
  void CommitAndClose();
  // CommitAndClose on the open editor of every result list. Runs before every command
  // of the program (menus, toolbar and accelerators, buttons, radio buttons, column
  // headers, windows closing), so that what is typed is in the document the command
  // reads or writes, whether or not the control clicked takes the focus.
  static void CommitOpenEditors();

  CRstListBase* m_pOwner;
  int m_nColumn = -1;
  int m_nRow = -1;
  bool m_bNumeric = false;

 private:
  void OnKeyDown(wxKeyEvent& e);
  void OnChar(wxKeyEvent& e);
  void OnKillFocus(wxFocusEvent& e);
  void Move(int step);
  bool m_bAsking = false;  // a message box of ours is up: the lost focus is not a leave
};
// The PC list's editor: the same keys; a name not confirmed with Enter is dropped when
// the focus leaves.
class CEditInComList : public CEditInList {
 public:
  using CEditInList::CEditInList;
};

class CRstListBase : public wxListCtrl, public KexListRows {
 public:
  CRstListBase(wxWindow* parent, wxWindowID id, int editColumn);
  ~CRstListBase() override;

  // Row store (the owner fills: Empty, InsertItem / SetItemText / SetRowData, FinishFill).
  // Index -1 or beyond the rows appends; the row count before the insertion.
  long InsertItem(long index, const std::wstring& text);
  long InsertItem(const std::wstring& text) { return InsertItem(-1, text); }
  bool SetItemText(long row, int column, const std::wstring& text);
  int GetItemCount() const { return m_nRowCount; }
  void SetRowData(int row, int value);
  // Removes every row; item count 0.
  void Empty();
  // The item count once, without redrawing every row.
  void FinishFill();
  // Takes prepared rows in one go (Empty, the rows, FinishFill).
  void SetRows(std::vector<CKexListItem> rows);
  CKexListItem* Row(int row);
  std::vector<long> SelectedRows() const;
  void SelectRow(long row, bool select);
  void SelectAll();
  // The cell text a display request gets; empty beyond the rows.
  std::wstring CellTextAt(long row, long column) const;
  // Double-click rule and opening of the editor on a cell.
  bool OpenEditor(int row, int column);
  // Commits typed text for a cell; shows nothing.
  virtual rst::CommitResult Commit(int row, int column, const std::wstring& text) = 0;
  // Commit, then marks the document modified and redraws the row when it changed, and
  // says so when a count was cut to the installed count (asking set meanwhile).
  rst::CommitResult CommitShowingCut(int row, int column, const std::wstring& text, bool* asking);
  virtual bool CanEdit(int column) const = 0;
  virtual bool DropsTextOnFocusLoss() const = 0;
  wxWindow* RowsWindow() const { return rowsWindow_; }
  // Paints over what the toolkit drew of the rows (gc: in the rows window's
  // coordinates): selected rows in the colours of ChooseSelectionColours while the
  // list has no focus, and the grey edit column of an editable list.
  void PaintOverRows(wxGraphicsContext& gc);
  CEditInList* Editor() const { return m_pEditor; }

  int m_nEditColumn;
  int m_bDropEnabled = 0;
  CFileRST* m_pRstFile = nullptr;
  IRstListOwner* m_pView = nullptr;
  int m_bFocused = 0;

  // The grey background of the edit column while the list is editable; null (white)
  // for every other cell.
  wxItemAttr* OnGetItemColumnAttr(long item, long column) const override;

 protected:
  wxString OnGetItemText(long item, long column) const override;
  virtual CEditInList* MakeEditor() = 0;
  CEditInList* m_pEditor = nullptr;

 private:
  void OnItemSelected(wxListEvent& e);
  void OnRowsClick(wxMouseEvent& e);
  void OnRowsDoubleClick(wxMouseEvent& e);
  void OnFocusChange(bool focused, wxWindow* other);
  bool IsOwnChild(wxWindow* w) const;
  void HookRowsPainting();
  void UnhookRowsPainting();
  unsigned long m_drawHandler = 0;  // the rows widget's draw handler, 0 when none
  void* m_drawWidget = nullptr;     // the widget it is connected to
  void DrawCellText(wxGraphicsContext& gc, long row, int column, const wxRect& cell);
  // The rows of PaintOverRows that lie (partly) inside the rows area.
  void PaintRows(wxGraphicsContext& gc, const wxSize& area);
  wxWindow* rowsWindow_ = nullptr;
  mutable wxItemAttr m_attr;
};

class CRstListCtrl : public CRstListBase {
 public:
  CRstListCtrl(wxWindow* parent, wxWindowID id) : CRstListBase(parent, id, rst::kSwEditColumn) {}
  rst::CommitResult Commit(int row, int column, const std::wstring& text) override;
  bool CanEdit(int column) const override;
  bool DropsTextOnFocusLoss() const override { return false; }
  int m_bEditable = 1;  // the per-program view; drawing only

 protected:
  CEditInList* MakeEditor() override { return new CEditInList(this); }
};

class CRstListComCtrl : public CRstListBase {
 public:
  CRstListComCtrl(wxWindow* parent, wxWindowID id) : CRstListBase(parent, id, rst::kPcEditColumn) {}
  rst::CommitResult Commit(int row, int column, const std::wstring& text) override;
  bool CanEdit(int column) const override;
  bool DropsTextOnFocusLoss() const override { return true; }

 protected:
  CEditInList* MakeEditor() override { return new CEditInComList(this); }
};

// The view's 저장 button: dark slate face, white centred text, a sunken edge while
// pressed and a raised one otherwise. Sends wxEVT_BUTTON.
class CSaveButton : public wxControl {
 public:
  CSaveButton(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos, const wxSize& size);
  bool IsPressed() const { return m_bPressed; }

 private:
  void OnPaint(wxPaintEvent&);
  wxSize DoGetBestSize() const override;
  bool m_bPressed = false;
  bool m_bCaptured = false;
};
