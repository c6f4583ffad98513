#include "agent/app/dialogs/ResultListView.h"

#include "platform/prompt.h"

CResultListView::CResultListView(wxWindow* parent, wxWindowID id, const int (&widths)[kResultColumnCount],
                                 const wxPoint& pos, const wxSize& size)
    : wxListCtrl(parent, id, pos, size, wxLC_REPORT | wxLC_VIRTUAL | wxLC_HRULES | wxLC_VRULES | wxBORDER_SUNKEN) {
  for (int i = 0; i < kResultColumnCount; ++i) {
    const ResultColumn& c = kResultColumns[i];
    AppendColumn(wxString(c.header), c.centred ? wxLIST_FORMAT_CENTRE : wxLIST_FORMAT_LEFT, widths[i]);
  }
  SetItemCount(0);
}

void CResultListView::SetRows(std::vector<ListRow> rows) {
  rows_ = std::move(rows);
  SetItemCount(static_cast<long>(rows_.size()));
  Refresh();
}

std::wstring CResultListView::CellText(long item, int column) const {
  if (item < 0 || item >= static_cast<long>(rows_.size()) || column < 0 || column >= kResultColumnCount) return L"";
  return rows_[static_cast<std::size_t>(item)].cells[static_cast<std::size_t>(column)];
}

int CResultListView::ColumnAt(long item, int x) const {
  for (int i = 0; i < GetColumnCount(); ++i) {
    wxRect rect;
    if (!GetSubItemRect(item, i, rect)) continue;
    if (x >= rect.GetLeft() && x <= rect.GetRight()) return i;
  }
  return -1;
}

wxString CResultListView::OnGetItemText(long item, long column) const {
  return wxString(CellText(item, static_cast<int>(column)));
}

bool FillResultListView(CResultListView& view, const ResultRowArray& lines, const std::wstring& caption) {
  std::vector<ListRow> rows;
  std::wstring message;
  const bool ok = BuildListRows(lines, rows, message);
  view.SetRows(std::move(rows));
  if (!ok) plat::Prompts().MessageBox(message, caption, plat::MB_OK);
  return ok;
}
