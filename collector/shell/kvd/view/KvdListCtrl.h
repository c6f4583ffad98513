// The program list of the per-PC view: the shared owner-data list without check boxes
// or focus tracking, rows with a registry value in blue, each row carrying the
// "#SWLIST" row it shows (m_nRowData), so that sorting moves it with the row and every
// command (and the web address) reaches the right table row. It is the source of "KVD"
// drags and, through CKvdTarget, takes drops of "KVD" and "CHECK" data.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "collector/shell/kvd/core/KvdPayload.h"
#include "collector/shell/kvd/core/KvdRules.h"
#include "collector/shell/lists/KexListCtrl.h"

#include <wx/dnd.h>

class CFileKVD;

// The registered formats of dragged program rows (made on first use, after the
// toolkit has started).
const wxDataFormat& KvdDataFormat();
const wxDataFormat& CheckDataFormat();

class CKvdListCtrl : public CKexListCtrl {
 public:
  CKvdListCtrl(wxWindow* parent, wxWindowID id);

  // Replaces the rows by the shown rows of m_pKvdFile (their table rows, in shown
  // order), ready for display: the fill of the view, in one step. A row holds only its
  // table row: its number follows from its place and its cells are read from the table
  // when shown; both are stored in the row (MaterializeCells) before anything sorts or
  // reads the rows' cells.
  void SetShownRows(const std::vector<int>& tableRows);
  // Stores every row's twelve cells.
  void MaterializeCells();
  // Sorts as a header click does (the cells stored first).
  void SortByColumn(int column);
  // The web address (WEB) of a shown row; empty for no row.
  std::wstring WebAddress(long row) const;

  // The drop effect for a drag over this list: none while its own drag runs, copy with
  // Ctrl held, move otherwise.
  wxDragResult DropEffect(bool ctrlDown) const;
  // The list's drop of a payload (nullopt: the data could not be had): asks, adds the
  // rows to the document's "#SWLIST" and hands their indexes to onRowsAdded. The rows
  // added (none when refused, answered No or nothing could be made).
  std::vector<int> DropPayloadBytes(const std::optional<std::string>& bytes);
  // The table indexes of the selected rows, top of the list down.
  std::vector<int> SelectedTableIndexes() const;
  // The "KVD" payload of the selected rows.
  std::string BuildDragPayload() const;
  // Starts a drag of the selected rows (the list's begin-drag handler).
  void BeginRowDrag();

  int m_bDropEnabled = 1;
  CFileKVD* m_pKvdFile = nullptr;  // the document's tables (not owned)
  int m_nNumberWidth = 3;          // digits of the row numbers of the last fill
  // Called with the new "#SWLIST" indexes after a drop added rows.
  std::function<void(const std::vector<int>&)> onRowsAdded;

 protected:
  void OnKillFocus(wxWindow*) override {}
  void OnSetFocus(wxWindow*) override {}
  wxItemAttr* OnGetItemAttr(long item) const override;
  wxString OnGetItemText(long item, long column) const override;

 private:
  mutable wxItemAttr m_blue;
  std::unique_ptr<KvdListColumns> m_columns;  // of the table the rows were filled from
};

// The drop target of a per-PC list: "KVD" data preferred, else "CHECK".
class CKvdTarget : public wxDropTarget {
 public:
  explicit CKvdTarget(CKvdListCtrl* list);
  wxDragResult OnEnter(wxCoord x, wxCoord y, wxDragResult def) override;
  wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult def) override;
  wxDragResult OnData(wxCoord x, wxCoord y, wxDragResult def) override;

 private:
  CKvdListCtrl* m_list;
  wxCustomDataObject* m_kvd;
  wxCustomDataObject* m_check;
};
