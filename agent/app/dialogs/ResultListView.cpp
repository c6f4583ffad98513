#include "agent/app/dialogs/ResultListView.h"

#include <algorithm>

#include "platform/prompt.h"

CResultListView::CResultListView(wxWindow* parent, wxWindowID id, const int (&widths)[kResultColumnCount],
                                 const wxPoint& pos, const wxSize& size)
    : wxListCtrl(parent, id, pos, size, wxLC_REPORT | wxLC_VIRTUAL | wxLC_HRULES | wxLC_VRULES | wxBORDER_SUNKEN) {
  for (int i = 0; i < kResultColumnCount; ++i) {
    const ResultColumn& c = kResultColumns[i];
    AppendColumn(wxString(c.header), c.centred ? wxLIST_FORMAT_CENTRE : wxLIST_FORMAT_LEFT, widths[i]);
  }
  SetItemCount(0);

  // The list is drawn by two windows, the header above the rows. Wheel and touchpad
  // scrolling moves the rows without telling the header, so the header is redrawn
  // whenever the rows' horizontal position has changed, whatever moved them.
  Bind(wxEVT_IDLE, [this](wxIdleEvent& event) {
    event.Skip();
    const int x = GetViewStart().x;
    if (x == m_shownViewX) return;
    m_shownViewX = x;
    for (wxWindow* child : GetChildren()) child->Refresh();
  });
  // Shift with the wheel scrolls sideways, as a sideways wheel or swipe does.
  wxWindow* rows = nullptr;
  for (wxWindow* child : GetChildren())
    if (!rows || child->GetSize().y > rows->GetSize().y) rows = child;
  if (rows) rows->Bind(wxEVT_MOUSEWHEEL, &CResultListView::OnWheel, this);
}

void CResultListView::OnWheel(wxMouseEvent& event) {
  const bool sideways = event.GetWheelAxis() == wxMOUSE_WHEEL_HORIZONTAL;
  if (!sideways && !event.ShiftDown()) {
    event.Skip();
    return;
  }
  ScrollSideways(sideways ? event.GetWheelRotation() : -event.GetWheelRotation(), event.GetWheelDelta());
}

void CResultListView::ScrollSideways(int rotation, int delta) {
  // Three scroll units per wheel notch; a touchpad's small steps add up.
  constexpr int kUnitsPerNotch = 3;
  if (delta <= 0) return;
  m_wheelRest += rotation * kUnitsPerNotch;
  const int units = m_wheelRest / delta;
  m_wheelRest -= units * delta;
  if (units == 0) return;
  const wxPoint start = GetViewStart();
  Scroll(std::max(0, start.x + units), -1);
  m_shownViewX = GetViewStart().x;
  for (wxWindow* child : GetChildren()) child->Refresh();
}

void CResultListView::MeasureColumnTexts(int (&widths)[kResultColumnCount]) const {
  // Cell padding of the list and the header's sort-arrow room.
  constexpr int kPadding = 20;
  // Only the texts likeliest to be widest are measured: by their length with a
  // Hangul or other wide character counted twice.
  constexpr std::size_t kCandidates = 24;
  auto weight = [](const std::wstring& text) {
    std::size_t w = 0;
    for (wchar_t c : text) w += c < 0x1100 ? 1 : 2;
    return w;
  };
  for (int column = 0; column < kResultColumnCount; ++column) {
    std::vector<std::pair<std::size_t, const std::wstring*>> texts;
    texts.reserve(rows_.size());
    for (const ListRow& row : rows_) {
      const std::wstring& text = row.cells[static_cast<std::size_t>(column)];
      texts.emplace_back(weight(text), &text);
    }
    const std::size_t keep = std::min(kCandidates, texts.size());
    std::partial_sort(texts.begin(), texts.begin() + static_cast<std::ptrdiff_t>(keep), texts.end(),
                      [](const auto& a, const auto& b) { return a.first > b.first; });
    int widest = GetTextExtent(wxString(kResultColumns[column].header)).x;
    for (std::size_t i = 0; i < keep; ++i) widest = std::max(widest, GetTextExtent(wxString(*texts[i].second)).x);
    widths[column] = widest + kPadding;
  }
}

void CResultListView::SetRows(std::vector<ListRow> rows) {
  // The rows change: a selection would now mark another line.
  if (GetItemCount() > 0) SetItemState(-1, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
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
