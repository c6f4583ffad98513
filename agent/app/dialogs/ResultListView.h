// The report list of result lines used by the main dialog and the enlarged list: a
// virtual list over the shown lines, so a refill after every added line costs one
// copy and a redraw instead of one insertion per line.
#pragma once

#include <vector>

#include <wx/listctrl.h>

#include "agent/app/core/ResultView.h"

class CResultListView : public wxListCtrl {
 public:
  // widths: the ten column widths in pixels.
  CResultListView(wxWindow* parent, wxWindowID id, const int (&widths)[kResultColumnCount],
                  const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);

  // Replaces the shown lines.
  void SetRows(std::vector<ListRow> rows);
  const std::vector<ListRow>& Rows() const { return rows_; }
  // The text of one cell as shown (empty outside the list).
  std::wstring CellText(long item, int column) const;
  // Column of an item under an x position of the list's client area (-1 when none).
  int ColumnAt(long item, int x) const;
  // Scrolls sideways by a wheel rotation (positive: to the right) of `delta` per notch.
  void ScrollSideways(int rotation, int delta);
  // Each column's width in pixels that shows its widest text, header included.
  void MeasureColumnTexts(int (&widths)[kResultColumnCount]) const;

 protected:
  wxString OnGetItemText(long item, long column) const override;

 private:
  void OnWheel(wxMouseEvent& event);

  std::vector<ListRow> rows_;
  int m_shownViewX = 0;  // horizontal scroll position the header was last drawn for
  int m_wheelRest = 0;   // wheel rotation not yet turned into scroll units
};

// Fills a list from result lines the way every refill does: lines up to one whose
// DB_ID cannot be converted; for that one the message is shown. False then.
bool FillResultListView(CResultListView& view, const ResultRowArray& lines, const std::wstring& caption);
