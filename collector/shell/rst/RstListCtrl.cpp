#include "collector/shell/rst/RstListCtrl.h"

#include <dlfcn.h>

#include <algorithm>

#include <wx/dcbuffer.h>
#include <wx/settings.h>

#include "collector/shell/DataServices.h"
#include "collector/shell/lists/KexListCtrl.h"
#include "collector/shell/rst/RstIds.h"
#include "platform/prompt.h"

namespace {

void ShowMessage(const std::wstring& text) { plat::Prompts().MessageBox(text, L"", plat::MB_OK); }

wxColour ToColour(rst::Rgb c) { return wxColour(c.r, c.g, c.b); }

// The in-place editors that exist (each list makes one on its first double click).
std::vector<CEditInList*>& LiveEditors() {
  static std::vector<CEditInList*> editors;
  return editors;
}

// Sees every event before its handlers do; a command commits the open editors first.
// Installed while any editor exists.
class CommitEditsBeforeCommands : public wxEventFilter {
 public:
  int FilterEvent(wxEvent& e) override {
    const wxEventType type = e.GetEventType();
    if (type == wxEVT_MENU || type == wxEVT_BUTTON || type == wxEVT_RADIOBUTTON || type == wxEVT_LIST_COL_CLICK ||
        type == wxEVT_CLOSE_WINDOW)
      CEditInList::CommitOpenEditors();
    return Event_Skip;
  }
};
CommitEditsBeforeCommands* g_commitFilter = nullptr;

}  // namespace

// ---- the in-place editor ----

CEditInList::CEditInList(CRstListBase* owner)
    : wxTextCtrl(owner, rstid::IDC_INPLACE_EDIT, wxString(), wxDefaultPosition, wxDefaultSize,
                 wxTE_CENTRE | wxTE_PROCESS_ENTER | wxBORDER_SIMPLE),
      m_pOwner(owner) {
  Hide();
  Bind(wxEVT_KEY_DOWN, &CEditInList::OnKeyDown, this);
  Bind(wxEVT_CHAR, &CEditInList::OnChar, this);
  Bind(wxEVT_KILL_FOCUS, &CEditInList::OnKillFocus, this);
  // Enter arrives as a key-down first; the text event it would also send is not wanted.
  Bind(wxEVT_TEXT_ENTER, [](wxCommandEvent&) {});
  if (LiveEditors().empty()) {
    g_commitFilter = new CommitEditsBeforeCommands;
    wxEvtHandler::AddFilter(g_commitFilter);
  }
  LiveEditors().push_back(this);
}

CEditInList::~CEditInList() {
  auto& editors = LiveEditors();
  editors.erase(std::remove(editors.begin(), editors.end(), this), editors.end());
  if (editors.empty() && g_commitFilter) {
    wxEvtHandler::RemoveFilter(g_commitFilter);
    delete g_commitFilter;
    g_commitFilter = nullptr;
  }
}

void CEditInList::CommitOpenEditors() {
  // A commit may show a message box; the list is copied, as its modal loop may run
  // commands that make or destroy editors.
  const std::vector<CEditInList*> editors = LiveEditors();
  for (CEditInList* editor : editors) {
    const auto& live = LiveEditors();
    if (std::find(live.begin(), live.end(), editor) != live.end()) editor->CommitAndClose();
  }
}

void CEditInList::CommitAndClose() {
  if (m_bAsking || m_nRow < 0) return;
  const int row = m_nRow, column = m_nColumn;
  const std::wstring text = GetValue().ToStdWstring();
  const bool focused = HasFocus();
  // Closed first: the focus it gives up, and a command run from inside the message
  // below, find nothing left to commit.
  Close();
  if (focused) m_pOwner->SetFocus();
  m_pOwner->CommitShowingCut(row, column, text, &m_bAsking);
}

bool CEditInList::ShowAtCell(int row, int column, const std::wstring& text, bool numeric) {
  wxRect rect;
  if (!m_pOwner->GetSubItemRect(row, column, rect, wxLIST_RECT_LABEL)) return false;
  SetSize(rect);
  m_bNumeric = numeric;
  m_nRow = row;
  m_nColumn = column;
  ChangeValue(wxString(text));
  Show();
  Raise();
  SetFocus();
  // The whole text selected (moving the caret to show it would drop the selection).
  SelectAll();
  return true;
}

void CEditInList::Close() {
  m_nRow = -1;
  m_nColumn = -1;
  Hide();
}

void CEditInList::OnChar(wxKeyEvent& e) {
  // Typing is held to digits in the count editor; a paste is not (its text reads -1).
  const int key = e.GetKeyCode();
  if (m_bNumeric && !e.ControlDown() && key >= 32 && key < WXK_START && !(key >= '0' && key <= '9')) return;
  e.Skip();
}

void CEditInList::OnKeyDown(wxKeyEvent& e) {
  switch (e.GetKeyCode()) {
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER: {
      if (m_nRow < 0) return;
      rst::CommitResult r = m_pOwner->CommitShowingCut(m_nRow, m_nColumn, GetValue().ToStdWstring(), &m_bAsking);
      if (r.ok) {
        Close();
        m_pOwner->SetFocus();
      } else {
        m_bAsking = true;
        ShowMessage(r.error);
        m_bAsking = false;
        Show();
        SetFocus();
        SelectAll();
      }
      return;
    }
    case WXK_ESCAPE:
      Close();
      m_pOwner->SetFocus();
      return;
    case WXK_UP:
      if (m_nRow > 0) Move(-1);
      return;
    case WXK_DOWN:
      if (m_nRow >= 0 && m_nRow < m_pOwner->GetItemCount() - 1) Move(+1);
      return;
    default:
      e.Skip();
  }
}

void CEditInList::Move(int step) {
  const int row = m_nRow, column = m_nColumn;
  if (column != m_pOwner->m_nEditColumn) return;
  rst::CommitResult r = m_pOwner->CommitShowingCut(row, column, GetValue().ToStdWstring(), &m_bAsking);
  if (!r.ok) {
    m_bAsking = true;
    ShowMessage(r.error);
    m_bAsking = false;
    m_pOwner->SelectRow(row, true);
    m_pOwner->EnsureVisible(row);
    ShowAtCell(row, column, GetValue().ToStdWstring(), m_bNumeric);
    return;
  }
  const int next = row + step;
  m_pOwner->SelectRow(row, false);
  m_pOwner->SelectRow(next, true);
  m_pOwner->SetItemState(next, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
  m_pOwner->EnsureVisible(next);
  ShowAtCell(next, column, m_pOwner->CellTextAt(next, column), m_bNumeric);
}

void CEditInList::OnKillFocus(wxFocusEvent& e) {
  e.Skip();
  if (m_bAsking || m_nRow < 0) return;
  // After the focus has settled: a message box shown from inside a focus change would
  // re-enter it.
  CallAfter([this] {
    if (m_bAsking || m_nRow < 0 || HasFocus()) return;
    if (!m_pOwner->DropsTextOnFocusLoss()) {
      // A refused count is simply not written; a cut one still says so.
      m_pOwner->CommitShowingCut(m_nRow, m_nColumn, GetValue().ToStdWstring(), &m_bAsking);
    }
    Close();
  });
}

// ---- the lists ----

CRstListBase::CRstListBase(wxWindow* parent, wxWindowID id, int editColumn)
    : wxListCtrl(parent, id, wxDefaultPosition, wxDefaultSize,
                 wxLC_REPORT | wxLC_VIRTUAL | wxLC_HRULES | wxLC_VRULES | wxBORDER_SUNKEN),
      m_nEditColumn(editColumn) {
  m_bDisplayReady = 1;
  for (wxWindow* child : GetChildren())
    if (static_cast<void*>(child) == static_cast<void*>(m_mainWin)) rowsWindow_ = child;
  if (!rowsWindow_) rowsWindow_ = this;

  Bind(wxEVT_LIST_ITEM_SELECTED, &CRstListBase::OnItemSelected, this);
  // Rows are never dragged out of a result list.
  Bind(wxEVT_LIST_BEGIN_DRAG, [](wxListEvent&) {});
  Bind(wxEVT_LIST_BEGIN_RDRAG, [](wxListEvent&) {});
  HookRowsPainting();
  rowsWindow_->Bind(wxEVT_LEFT_DOWN, &CRstListBase::OnRowsClick, this);
  rowsWindow_->Bind(wxEVT_LEFT_DCLICK, &CRstListBase::OnRowsDoubleClick, this);
  rowsWindow_->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) {
    e.Skip();
    OnFocusChange(true, e.GetWindow());
  });
  rowsWindow_->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
    e.Skip();
    OnFocusChange(false, e.GetWindow());
  });
  // Scrolling by wheel or bar first takes the focus.
  auto takeFocus = [this](wxEvent& e) {
    e.Skip();
    if (!rowsWindow_->HasFocus()) rowsWindow_->SetFocus();
  };
  rowsWindow_->Bind(wxEVT_MOUSEWHEEL, takeFocus);
  for (auto type : {wxEVT_SCROLLWIN_LINEUP, wxEVT_SCROLLWIN_LINEDOWN, wxEVT_SCROLLWIN_PAGEUP,
                    wxEVT_SCROLLWIN_PAGEDOWN, wxEVT_SCROLLWIN_THUMBTRACK})
    rowsWindow_->Bind(type, takeFocus);
}

CRstListBase::~CRstListBase() {
  // The rows widget outlives this part of the object while the toolkit list tears
  // itself down, and may still be drawn: its draw handler must not reach this list.
  UnhookRowsPainting();
}

long CRstListBase::InsertItem(long index, const std::wstring& text) {
  const int before = m_nRowCount;
  CKexListItem item;
  item.m_cells.push_back(text);
  const long size = static_cast<long>(m_rows.size());
  if (index >= 0 && index < m_nRowCount)
    m_rows.insert(m_rows.begin() + index, std::move(item));
  else if (index == m_nRowCount && index < size)
    m_rows[static_cast<std::size_t>(index)] = std::move(item);  // a row SetRowData made ahead
  else
    m_rows.push_back(std::move(item));
  ++m_nRowCount;
  return before;
}

bool CRstListBase::SetItemText(long row, int column, const std::wstring& text) {
  if (row < 0 || row >= static_cast<long>(m_rows.size()) || column < 0) return false;
  auto& cells = m_rows[static_cast<std::size_t>(row)].m_cells;
  if (static_cast<int>(cells.size()) <= column) cells.resize(static_cast<std::size_t>(column) + 1);
  cells[static_cast<std::size_t>(column)] = text;
  return true;
}

void CRstListBase::SetRowData(int row, int value) {
  if (row < 0) return;
  if (row >= static_cast<int>(m_rows.size())) m_rows.resize(static_cast<std::size_t>(row) + 1);
  m_rows[static_cast<std::size_t>(row)].m_nRowData = value;
}

void CRstListBase::Empty() {
  if (m_pEditor) m_pEditor->Close();
  m_rows.clear();
  m_nRowCount = 0;
  SetItemCount(0);
}

void CRstListBase::FinishFill() {
  SetItemCount(m_nRowCount);
  Refresh();
}

void CRstListBase::SetRows(std::vector<CKexListItem> rows) {
  Empty();
  m_rows = std::move(rows);
  m_nRowCount = static_cast<int>(m_rows.size());
  FinishFill();
}

CKexListItem* CRstListBase::Row(int row) {
  if (row < 0 || row >= static_cast<int>(m_rows.size())) return nullptr;
  return &m_rows[static_cast<std::size_t>(row)];
}

std::vector<long> CRstListBase::SelectedRows() const {
  std::vector<long> out;
  for (long i = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i >= 0;
       i = GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
    out.push_back(i);
  return out;
}

void CRstListBase::SelectRow(long row, bool select) {
  if (row < 0 || row >= m_nRowCount) return;
  SetItemState(row, select ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
}

void CRstListBase::SelectAll() {
  if (m_nRowCount <= 0) return;
  // All rows in one step: one selection event per row would refill the lower list as
  // often.
  SetItemState(-1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  SetItemState(m_nRowCount - 1, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
  if (m_pView && m_pView->IsUpperList(this)) m_pView->RefreshDetailList(false);
}

std::wstring CRstListBase::CellTextAt(long row, long column) const {
  // The list may ask for a row while it is emptied and refilled: an empty text then.
  if (row < 0 || row >= static_cast<long>(m_rows.size()) || column < 0) return std::wstring();
  const auto& cells = m_rows[static_cast<std::size_t>(row)].m_cells;
  return column < static_cast<long>(cells.size()) ? cells[static_cast<std::size_t>(column)] : std::wstring();
}

wxString CRstListBase::OnGetItemText(long item, long column) const { return wxString(CellTextAt(item, column)); }

wxItemAttr* CRstListBase::OnGetItemColumnAttr(long, long column) const {
  const auto* self = dynamic_cast<const CRstListCtrl*>(this);
  const rst::Rgb bg = rst::CellBackground(static_cast<int>(column), m_nEditColumn, self && self->m_bEditable);
  if (bg == rst::Rgb{255, 255, 255}) return nullptr;
  m_attr.SetBackgroundColour(ToColour(bg));
  return &m_attr;
}

rst::CommitResult CRstListBase::CommitShowingCut(int row, int column, const std::wstring& text, bool* asking) {
  rst::CommitResult r = Commit(row, column, text);
  if (r.changed) {
    if (m_pView) m_pView->SetDirty();
    RefreshItem(row);
  }
  if (r.cut) {
    if (asking) *asking = true;
    ShowMessage(rst::kCutToInstalledText);
    if (asking) *asking = false;
  }
  return r;
}

bool CRstListBase::OpenEditor(int row, int column) {
  if (row < 0 || row >= m_nRowCount || !CanEdit(column)) return false;
  if (!m_pEditor) m_pEditor = MakeEditor();
  return m_pEditor->ShowAtCell(row, column, CellTextAt(row, column), column == rst::kSwEditColumn &&
                                                                         dynamic_cast<CRstListCtrl*>(this));
}

void CRstListBase::OnItemSelected(wxListEvent& e) {
  e.Skip();
  if (m_pView && m_pView->IsUpperList(this)) m_pView->RefreshDetailList(false);
}

void CRstListBase::OnRowsClick(wxMouseEvent& e) {
  e.Skip();
  const wxPoint pos = e.GetPosition();
  // After the list has applied the click to the selection.
  CallAfter([this, pos] {
    if (!m_pView || !m_pView->IsUpperList(this) || !m_pView->IsDetailVisible()) return;
    int flags = 0;
    const long row = HitTest(pos, flags);
    if (row < 0 || GetSelectedItemCount() >= 2) m_pView->EmptyDetailList();
  });
}

void CRstListBase::OnRowsDoubleClick(wxMouseEvent& e) {
  int flags = 0;
  const long row = HitTest(e.GetPosition(), flags);
  if (row < 0) {
    e.Skip();
    return;
  }
  const int column = ListColumnAt(*this, e.GetPosition().x);
  if (!OpenEditor(static_cast<int>(row), column)) e.Skip();
}

bool CRstListBase::IsOwnChild(wxWindow* w) const {
  for (; w; w = w->GetParent())
    if (w == this) return true;
  return false;
}

void CRstListBase::OnFocusChange(bool focused, wxWindow* other) {
  if (other && other != rowsWindow_ && IsOwnChild(other)) return;
  m_bFocused = focused ? 1 : 0;
  Refresh();
}

// The toolkit's list draws selected rows in the theme's colours and has no
// background per cell. What the rows need beyond that is painted after it, from the
// rows widget's "draw" signal (connected after the toolkit's own handler; GObject is
// loaded with the toolkit, so its connect function is looked up rather than linked).
namespace {
using GSignalConnectData = unsigned long (*)(void* instance, const char* signal, void (*handler)(), void* data,
                                             void* destroy, int flags);
using GSignalHandlerDisconnect = void (*)(void* instance, unsigned long handlerId);
constexpr int kConnectAfter = 1;  // G_CONNECT_AFTER

int OnRowsDrawn(void*, void* cairo, void* data) {
  auto* list = static_cast<CRstListBase*>(data);
  std::unique_ptr<wxGraphicsContext> gc(
      wxGraphicsRenderer::GetDefaultRenderer()->CreateContextFromNativeContext(cairo));
  if (gc) list->PaintOverRows(*gc);
  return 0;  // let the signal go on
}
}  // namespace

void CRstListBase::HookRowsPainting() {
#ifdef __WXGTK3__
  static auto connect = reinterpret_cast<GSignalConnectData>(dlsym(RTLD_DEFAULT, "g_signal_connect_data"));
  if (!connect || !rowsWindow_->m_wxwindow) return;
  m_drawHandler =
      connect(rowsWindow_->m_wxwindow, "draw", reinterpret_cast<void (*)()>(&OnRowsDrawn), this, nullptr, kConnectAfter);
  m_drawWidget = rowsWindow_->m_wxwindow;
#endif
}

void CRstListBase::UnhookRowsPainting() {
#ifdef __WXGTK3__
  static auto disconnect =
      reinterpret_cast<GSignalHandlerDisconnect>(dlsym(RTLD_DEFAULT, "g_signal_handler_disconnect"));
  if (disconnect && m_drawHandler && m_drawWidget) disconnect(m_drawWidget, m_drawHandler);
  m_drawHandler = 0;
  m_drawWidget = nullptr;
#endif
}

void CRstListBase::DrawCellText(wxGraphicsContext& gc, long row, int column, const wxRect& cell) {
  const wxString text = wxString(CellTextAt(row, column));
  if (text.empty()) return;
  wxListItem info;
  info.SetMask(wxLIST_MASK_FORMAT);
  GetColumn(column, info);
  const wxRect inner = cell.Deflate(6, 0);
  if (inner.width <= 0) return;
  double w = 0, h = 0;
  gc.GetTextExtent(text, &w, &h);
  double x = inner.x;
  if (info.GetAlign() == wxLIST_FORMAT_CENTRE) x = inner.x + (inner.width - w) / 2;
  else if (info.GetAlign() == wxLIST_FORMAT_RIGHT) x = inner.GetRight() - w;
  // Saved and restored rather than reset: a reset would also drop the clip to the
  // rows area that the toolkit set.
  gc.PushState();
  gc.Clip(inner.x, inner.y, inner.width, inner.height);
  gc.DrawText(text, x, inner.y + (inner.height - h) / 2);
  gc.PopState();
}

void CRstListBase::PaintOverRows(wxGraphicsContext& gc) {
  // Only inside the rows area: the rows below the last visible one are partly or
  // wholly outside it, and the context may reach over the windows around the list.
  const wxSize area = rowsWindow_->GetClientSize();
  gc.PushState();
  gc.Clip(0, 0, area.x, area.y);
  PaintRows(gc, area);
  gc.PopState();
}

void CRstListBase::PaintRows(wxGraphicsContext& gc, const wxSize& area) {
  const long top = GetTopItem();
  const long end = std::min<long>(m_nRowCount, top + GetCountPerPage() + 2);
  const int columns = GetColumnCount();
  const auto* self = dynamic_cast<const CRstListCtrl*>(this);
  const bool editable = self && self->m_bEditable;
  const wxPoint origin = rowsWindow_->GetPosition();
  auto toRows = [&origin](wxRect r) {
    r.Offset(-origin.x, -origin.y);
    return r;
  };
  const wxColour hl = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
  const wxColour hlText = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT);
  const rst::SelectionColours sel = rst::ChooseSelectionColours(
      m_bFocused != 0, {hl.Red(), hl.Green(), hl.Blue()}, {hlText.Red(), hlText.Green(), hlText.Blue()});
  for (long row = std::max(0L, top); row < end; ++row) {
    wxRect rowRect;
    if (GetItemRect(row, rowRect, wxLIST_RECT_BOUNDS) && toRows(rowRect).y >= area.y) break;  // below the area
    const bool selected = GetItemState(row, wxLIST_STATE_SELECTED) != 0;
    if (selected && m_bFocused) continue;  // the theme's highlight is the focused colour
    if (selected) {
      wxRect bounds;
      if (!GetItemRect(row, bounds, wxLIST_RECT_BOUNDS)) continue;
      bounds = toRows(bounds);
      bounds.x += 5;
      bounds.width -= 5;
      gc.SetPen(*wxTRANSPARENT_PEN);
      gc.SetBrush(wxBrush(ToColour(sel.background)));
      gc.DrawRectangle(bounds.x, bounds.y, bounds.width, bounds.height);
      gc.SetFont(GetFont(), ToColour(sel.text));
      for (int c = 0; c < columns; ++c) {
        wxRect cell;
        if (GetColumnWidth(c) > 0 && GetSubItemRect(row, c, cell)) DrawCellText(gc, row, c, toRows(cell));
      }
      continue;
    }
    const rst::Rgb bg = rst::CellBackground(m_nEditColumn, m_nEditColumn, editable);
    if (bg == rst::Rgb{255, 255, 255} || m_nEditColumn >= columns) continue;
    wxRect cell;
    if (!GetSubItemRect(row, m_nEditColumn, cell)) continue;
    cell = toRows(cell);
    // Inside the grid lines.
    wxRect fill(cell.x + 1, cell.y, cell.width - 1, cell.height - 1);
    gc.SetPen(*wxTRANSPARENT_PEN);
    gc.SetBrush(wxBrush(ToColour(bg)));
    gc.DrawRectangle(fill.x, fill.y, fill.width, fill.height);
    gc.SetFont(GetFont(), GetForegroundColour().IsOk() ? GetForegroundColour() : *wxBLACK);
    DrawCellText(gc, row, m_nEditColumn, cell);
  }
}

rst::CommitResult CRstListCtrl::Commit(int row, int column, const std::wstring& text) {
  if (!m_pRstFile || column != m_nEditColumn) return {};
  return rst::CommitCellEdit(*m_pRstFile, Row(row), row, text);
}

bool CRstListCtrl::CanEdit(int column) const {
  return m_pView && m_pView->ViewMode() == 0 && column == rst::kSwEditColumn;
}

rst::CommitResult CRstListComCtrl::Commit(int row, int column, const std::wstring& text) {
  if (!m_pRstFile) return {};
  return rst::CommitUserNameEdit(*m_pRstFile, Row(row), row, column, text);
}

bool CRstListComCtrl::CanEdit(int column) const {
  return m_pView && m_pView->ViewMode() == 1 && column == rst::kPcEditColumn;
}

// ---- 저장 ----

CSaveButton::CSaveButton(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                         const wxSize& size)
    : wxControl(parent, id, pos, size, wxBORDER_NONE) {
  SetLabel(label);
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &CSaveButton::OnPaint, this);
  Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent&) {
    m_bPressed = true;
    if (!HasCapture()) CaptureMouse();
    m_bCaptured = true;
    Refresh();
  });
  Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) {
    const bool fire = m_bPressed && GetClientRect().Contains(e.GetPosition());
    m_bPressed = false;
    if (HasCapture()) ReleaseMouse();
    m_bCaptured = false;
    Refresh();
    if (fire) {
      wxCommandEvent click(wxEVT_BUTTON, GetId());
      click.SetEventObject(this);
      ProcessWindowEvent(click);
    }
  });
  Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) {
    m_bPressed = false;
    m_bCaptured = false;
    Refresh();
  });
}

wxSize CSaveButton::DoGetBestSize() const {
  wxSize text = GetTextExtent(GetLabel());
  return wxSize(text.x + 24, text.y + 12);
}

void CSaveButton::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  const wxRect r = GetClientRect();
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(ToColour(rst::kSaveButtonFace)));
  dc.DrawRectangle(r);
  // Edge: light top-left and dark bottom-right when raised, the other way when pressed.
  const wxColour light = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT);
  const wxColour dark = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
  const wxColour& topLeft = m_bPressed ? dark : light;
  const wxColour& bottomRight = m_bPressed ? light : dark;
  dc.SetPen(wxPen(topLeft));
  dc.DrawLine(r.GetLeft(), r.GetTop(), r.GetRight(), r.GetTop());
  dc.DrawLine(r.GetLeft(), r.GetTop(), r.GetLeft(), r.GetBottom());
  dc.SetPen(wxPen(bottomRight));
  dc.DrawLine(r.GetLeft(), r.GetBottom(), r.GetRight() + 1, r.GetBottom());
  dc.DrawLine(r.GetRight(), r.GetTop(), r.GetRight(), r.GetBottom());
  dc.SetTextForeground(*wxWHITE);
  dc.SetFont(GetFont());
  wxString label = GetLabel().Left(260);
  dc.DrawLabel(label, r, wxALIGN_CENTRE);
}
