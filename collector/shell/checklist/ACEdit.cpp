/*
 * Gives a text control a drop-down of matching words and keeps the two in step. A text change goes
 * from OnChange to FindString, which filters and sorts the words, places the pop-up under the edit
 * and shows it. Navigation keys and clicks go the opposite way: both end in HandleKey, which
 * writes the chosen row into the edit. The flags m_bNavigated and m_bSettingText tell OnChange
 * that such a write is not typing. CACEdit::Init must run first, because the text and key handlers
 * let events pass while m_nType is -1.
 */
#include "collector/shell/checklist/ACEdit.h"

#include <algorithm>

#include <wx/dcbuffer.h>
#include <wx/settings.h>

using autocomplete::NavKey;

wxDEFINE_EVENT(EVT_AUTOCOMPLETE_UPDATE, wxCommandEvent);

namespace {
constexpr int kMaxRows = 8;
constexpr int kBorder = 1;
constexpr int kWatchMs = 200;
constexpr int kClickShowMs = 500;

// GetMetric gives -1 for a metric the platform lacks; the floor of 8 keeps the bar and the grip at
// a positive size.
int ScrollBarWidth() { return std::max(8, wxSystemSettings::GetMetric(wxSYS_VSCROLL_X)); }
int ScrollBarHeight() { return std::max(8, wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y)); }

bool NavKeyOf(int key, NavKey& nav) {
  switch (key) {
    case WXK_PAGEUP: nav = NavKey::PageUp; return true;
    case WXK_PAGEDOWN: nav = NavKey::PageDown; return true;
    case WXK_HOME: nav = NavKey::Home; return true;
    case WXK_END: nav = NavKey::End; return true;
    case WXK_UP: nav = NavKey::Up; return true;
    case WXK_DOWN: nav = NavKey::Down; return true;
    default: return false;
  }
}
}  // namespace

// ---- the drop-down ----

CACListWnd::CACListWnd(wxWindow* parent, CACEdit* edit)
    : wxPopupWindow(parent, wxBORDER_NONE), m_pEdit(edit), m_timer(this), m_hideTimer(this) {
  // wxAutoBufferedPaintDC in OnPaint requires this background style.
  SetBackgroundStyle(wxBG_STYLE_PAINT);  // the paint covers everything
  Bind(wxEVT_PAINT, &CACListWnd::OnPaint, this);
  Bind(wxEVT_SIZE, &CACListWnd::OnSize, this);
  Bind(wxEVT_LEFT_DOWN, &CACListWnd::OnLeftDown, this);
  Bind(wxEVT_LEFT_UP, &CACListWnd::OnLeftUp, this);
  Bind(wxEVT_RIGHT_DOWN, &CACListWnd::OnRightDown, this);
  Bind(wxEVT_MOTION, &CACListWnd::OnMotion, this);
  // The system can take the capture away during a grip drag; without this reset, later motion
  // would go on resizing the window.
  Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { m_sizing = false; });
  Bind(wxEVT_TIMER, &CACListWnd::OnWatch, this, m_timer.GetId());
  Bind(wxEVT_TIMER, [this](wxTimerEvent&) { HideList(); }, m_hideTimer.GetId());
  SetSize(200, 180);
  // Another application activated: the drop-down goes.
  if (wxTheApp) wxTheApp->Bind(wxEVT_ACTIVATE_APP, &CACListWnd::OnActivateApp, this);
}

CACListWnd::~CACListWnd() {
  if (wxTheApp) wxTheApp->Unbind(wxEVT_ACTIVATE_APP, &CACListWnd::OnActivateApp, this);
  m_timer.Stop();
  m_hideTimer.Stop();
  if (HasCapture()) ReleaseMouse();
}

// Each call would create another scroll bar; CACEdit::Init prevents a second one by its m_nType
// test.
void CACListWnd::Init(CACEdit* edit) {
  m_pEdit = edit;
  m_vertBar = new wxScrollBar(this, wxID_ANY, wxDefaultPosition, wxSize(ScrollBarWidth(), 100), wxSB_VERTICAL);
  m_vertBar->Bind(wxEVT_SCROLL_LINEUP, &CACListWnd::OnScroll, this);
  m_vertBar->Bind(wxEVT_SCROLL_LINEDOWN, &CACListWnd::OnScroll, this);
  m_vertBar->Bind(wxEVT_SCROLL_PAGEUP, &CACListWnd::OnScroll, this);
  m_vertBar->Bind(wxEVT_SCROLL_PAGEDOWN, &CACListWnd::OnScroll, this);
  m_vertBar->Bind(wxEVT_SCROLL_THUMBTRACK, &CACListWnd::OnScroll, this);
  m_vertBar->Bind(wxEVT_SCROLL_CHANGED, &CACListWnd::OnScroll, this);
  m_nCount = static_cast<int>(m_displayList.size());
  wxClientDC dc(this);
  dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
  // Capital and descender together give the line height. It is at least 1 because Place,
  // UpdateScrollBar and HitTest divide by it.
  m_nItemHeight = std::max(1, dc.GetTextExtent(wxString(L"Hg")).GetHeight());
  UpdateScrollBar();
}

void CACListWnd::SetSearchList(std::vector<std::wstring> words) { m_words.Assign(std::move(words)); }

void CACListWnd::ClearLists() {
  m_words.Clear();
  m_displayList.clear();
  m_nCount = 0;
}

std::wstring CACListWnd::GetString() const {
  if (m_displayList.empty()) return std::wstring();
  if (m_nSelItem < 0 || m_nSelItem >= static_cast<int>(m_displayList.size())) return m_displayList[0];
  return m_displayList[m_nSelItem];
}

// With after = -1 the start test cannot fail, so even an empty word list goes on to the search.
// With 5 words, after = 4 still searches, while after = 5 gives 6 > 5 and returns -1.
int CACListWnd::FindString(int after, const std::wstring& text) {
  const int words = static_cast<int>(m_words.Words().size());
  if (!m_pEdit || after + 1 > words || text.empty()) {
    HideList();
    return -1;
  }
  const int before = m_nCount;
  m_displayList.clear();
  for (int i : m_words.Find(text, after)) m_displayList.push_back(m_words.Words()[i]);
  m_nCount = static_cast<int>(m_displayList.size());
  if (m_nCount == 0) {
    HideList();
    return 1;
  }
  // The selection is a row number. It survives only an unchanged count, which keeps it in range,
  // and then marks whatever word stands in that row after the sort.
  if (m_nCount != before) m_nSelItem = -1;
  autocomplete::SortStringArray(m_displayList);
  Place();
  ShowList();
  Refresh();
  return 1;
}

// Without a user size the width follows the edit and the height the matches: with rows of 16
// pixels, 3 matches give 3 * 16 + 2 = 50, and 20 matches stop at 8 * 16 + 2 = 130. A user size
// replaces both, but the position still comes from the edit.
void CACListWnd::Place() {
  const wxRect edit = m_pEdit->GetScreenRect();
  const int rows = std::min(m_nCount, kMaxRows);
  wxSize size(edit.width, rows * m_nItemHeight + 2 * kBorder);
  if (!m_rcUserSize.IsEmpty()) size = m_rcUserSize.GetSize();
  SetSize(edit.x, edit.y + edit.height, size.x, size.y);
  m_nVisibleItems = std::max(1, (size.y - 2 * kBorder) / m_nItemHeight);
  UpdateScrollBar();
}

void CACListWnd::UpdateScrollBar() {
  if (!m_vertBar) return;
  const wxSize client = GetClientSize();
  const int w = ScrollBarWidth();
  m_vertBar->SetSize(client.x - w - kBorder, kBorder, w, std::max(1, client.y - ScrollBarHeight() - kBorder));
  m_nVisibleItems = std::max(1, (client.y - 2 * kBorder) / m_nItemHeight);
  // Pulls the top row back so that no space stays empty below the last match: with 10 matches, 8
  // visible and top 5, 13 > 10 makes the top 2.
  if (m_nTopIndex + m_nVisibleItems > m_nCount) m_nTopIndex = std::max(0, m_nCount - m_nVisibleItems);
  m_vertBar->SetScrollbar(m_nTopIndex, m_nVisibleItems, std::max(1, m_nCount), m_nVisibleItems);
  m_vertBar->Show(m_nCount - 1 >= m_nVisibleItems);
}

void CACListWnd::ShowList() {
  if (!IsShown()) {
    Show();
    m_rcParent = ParentRect();
    m_timer.Start(kWatchMs);
  }
}

// Also resets selection and scroll position when already hidden, so the next list starts at the
// top with no row chosen. Stopping m_hideTimer keeps a click's delayed close from hitting a list
// opened later.
void CACListWnd::HideList() {
  m_hideTimer.Stop();
  m_timer.Stop();
  m_nSelItem = -1;
  m_nTopIndex = 0;
  if (IsShown()) Hide();
}

wxRect CACListWnd::ParentRect() const {
  wxWindow* top = m_pEdit ? wxGetTopLevelParent(m_pEdit) : nullptr;
  return top ? top->GetScreenRect() : wxRect();
}

void CACListWnd::OnWatch(wxTimerEvent&) {
  // The dialog moved or changed size: the drop-down no longer sits under the edit.
  if (ParentRect() != m_rcParent) HideList();
}

std::wstring CACListWnd::GetNextString(NavKey key) {
  m_nSelItem = autocomplete::NextSelection(key, m_nSelItem, m_nCount, m_nVisibleItems);
  // Animation repaints once per row passed, so it is limited to lists of up to 50 matches.
  EnsureVisible(m_nSelItem, m_nCount <= 50);
  return GetString();
}

// Moves the top row by the least that brings the row into view: with 8 visible rows and top 0, row
// 10 gives 10 - 8 + 1 = 3. A row out of range also returns false, so false does not prove that the
// row is visible.
bool CACListWnd::EnsureVisible(int row, bool animate) {
  if (row < 0 || row >= m_nCount) return false;
  int top = m_nTopIndex;
  if (row < top) top = row;
  else if (row >= top + m_nVisibleItems) top = row - m_nVisibleItems + 1;
  if (top == m_nTopIndex) return false;
  if (animate) {
    // One row per step, each drawn, so the eye follows the move.
    const int step = top > m_nTopIndex ? 1 : -1;
    while (m_nTopIndex != top) {
      m_nTopIndex += step;
      Refresh();
      Update();
    }
  }
  m_nTopIndex = top;
  UpdateScrollBar();
  Refresh();
  return true;
}

// The selection changes only on a hit. With rows of 16 pixels and top 3, y = 40 gives (40 - 1) /
// 16 = 2, hence row 5. Without the kBorder test, integer division would count y = 0 as the first
// row.
int CACListWnd::HitTest(const wxPoint& pt) {
  const wxSize client = GetClientSize();
  const int right = client.x - (ScrollBarShown() ? ScrollBarWidth() : 0);
  if (pt.x < 2 || pt.x >= right || pt.y < kBorder) return -1;
  const int k = (pt.y - kBorder) / m_nItemHeight;
  const int row = m_nTopIndex + k;
  if (k >= m_nVisibleItems || row >= m_nCount) return -1;
  m_nSelItem = row;
  return row;
}

wxRect CACListWnd::GripRect() const {
  const wxSize client = GetClientSize();
  const int s = ScrollBarWidth();
  return wxRect(client.x - s, client.y - s, s, s);
}

// A list that is wholly visible may be lower than the normal minimum. With both scroll bar metrics
// at 17, h0 is 34 + 4 + 17 = 55; two rows of 16 need only 34 and give 34, five need 82 and give
// 55.
wxSize CACListWnd::MinimumSize() const {
  const int w = m_pEdit ? m_pEdit->GetSize().x : 4 * ScrollBarHeight();
  const int h0 = 2 * ScrollBarHeight() + 4 + ScrollBarWidth();
  const int all = m_nCount * m_nItemHeight + 2 * kBorder;
  return wxSize(w, m_nCount <= m_nVisibleItems && all < h0 ? all : h0);
}

void CACListWnd::SetUserSize(const wxSize& size) {
  const wxSize min = MinimumSize();
  SetSize(std::max(size.x, min.x), std::max(size.y, min.y));
  m_rcUserSize = GetScreenRect();
  UpdateScrollBar();
  Refresh();
}

void CACListWnd::OnSize(wxSizeEvent& event) {
  UpdateScrollBar();
  Refresh();
  event.Skip();
}

// The grip is tested first because its square lies inside the client area, where HitTest could
// take the click for a row.
void CACListWnd::OnLeftDown(wxMouseEvent& event) {
  const wxPoint pt = event.GetPosition();
  if (GripRect().Contains(pt)) {
    // The size grip: the drop-down keeps the user's size from now on.
    m_sizing = true;
    // OnMotion works from this fixed start point and size, so stopping at the minimum builds up no
    // offset between pointer and corner.
    m_sizingFrom = ClientToScreen(pt);
    m_sizingStart = GetSize();
    m_rcUserSize = GetScreenRect();
    CaptureMouse();
    return;
  }
  const wxRect client(wxPoint(0, 0), GetClientSize());
  if (!client.Contains(pt)) {
    HideList();
    return;
  }
  const int row = HitTest(pt);
  if (row < 0) return;
  if (!EnsureVisible(row, false)) Refresh();
  m_nSelItem = row;
  if (m_pEdit) m_pEdit->OnListNotify(kAcWordTaken);
  Update();
  // The choice stays visible a moment before the drop-down goes.
  m_timer.Stop();
  m_hideTimer.StartOnce(kClickShowMs);
}

void CACListWnd::OnLeftUp(wxMouseEvent&) {
  if (m_sizing) {
    m_sizing = false;
    if (HasCapture()) ReleaseMouse();
    m_rcUserSize = GetScreenRect();
    m_rcParent = ParentRect();
  }
}

void CACListWnd::OnRightDown(wxMouseEvent&) { HideList(); }

void CACListWnd::OnActivateApp(wxActivateEvent& event) {
  event.Skip();
  if (!event.GetActive()) HideList();
}

// While sizing, the pointer's travel is added to the start size: 200 wide and 30 pixels to the
// right give 230. Otherwise the row under the pointer becomes the selection, and leaving the rows
// keeps the last one.
void CACListWnd::OnMotion(wxMouseEvent& event) {
  if (m_sizing) {
    const wxPoint now = ClientToScreen(event.GetPosition());
    const wxSize min = MinimumSize();
    SetSize(std::max(min.x, m_sizingStart.x + now.x - m_sizingFrom.x),
            std::max(min.y, m_sizingStart.y + now.y - m_sizingFrom.y));
    m_rcUserSize = GetScreenRect();
    return;
  }
  SetCursor(GripRect().Contains(event.GetPosition()) ? wxCursor(wxCURSOR_SIZENWSE) : wxCursor(wxCURSOR_ARROW));
  const int before = m_nSelItem;
  if (HitTest(event.GetPosition()) >= 0 && m_nSelItem != before) Refresh();
}

// The new top row is clamped so that the last page stays full: 20 matches with 8 visible limit it
// to 0 to 12.
void CACListWnd::OnScroll(wxScrollEvent& event) {
  const wxEventType t = event.GetEventType();
  int top = m_nTopIndex;
  if (t == wxEVT_SCROLL_LINEUP) --top;
  else if (t == wxEVT_SCROLL_LINEDOWN) ++top;
  else if (t == wxEVT_SCROLL_PAGEUP) top -= m_nVisibleItems;
  else if (t == wxEVT_SCROLL_PAGEDOWN) top += m_nVisibleItems;
  else top = event.GetPosition();
  top = std::clamp(top, 0, std::max(0, m_nCount - m_nVisibleItems));
  if (top != m_nTopIndex) {
    m_nTopIndex = top;
    m_vertBar->SetThumbPosition(top);
    Refresh();
  }
}

void CACListWnd::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  const wxSize client = GetClientSize();
  const bool bar = ScrollBarShown();
  const int width = client.x - (bar ? ScrollBarWidth() : 0);
  dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
  dc.Clear();
  dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  const wxColour text = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
  for (int k = 0; m_nTopIndex + k < m_nCount && k * m_nItemHeight < client.y; ++k) {
    const int row = m_nTopIndex + k;
    const int y = kBorder + k * m_nItemHeight;
    if (row == m_nSelItem) {
      dc.SetPen(*wxTRANSPARENT_PEN);
      dc.SetBrush(wxBrush(m_clrSelected));
      dc.DrawRectangle(0, y, width, m_nItemHeight);
    }
    const std::wstring& word = m_displayList[row];
    // m_strTyped is what the user typed, not the edit's present text, so the colour still marks
    // the typed part after navigation has copied a whole word.
    const auto span = autocomplete::MatchSpan(word, m_strTyped);
    // Keeps s <= e <= size, as substr throws on a start beyond the end: in a word of 5 characters,
    // a span of 2 to 9 becomes 2 to 5.
    const std::size_t s = std::min(span.first, word.size()), e = std::clamp(span.second, s, word.size());
    const wxString first(word.substr(0, s)), middle(word.substr(s, e - s)), last(word.substr(e));
    int x = 2;
    dc.SetTextForeground(text);
    dc.DrawText(first, x, y);
    x += dc.GetTextExtent(first).x;
    dc.SetTextForeground(m_clrMatch);
    dc.DrawText(middle, x, y);
    x += dc.GetTextExtent(middle).x;
    dc.SetTextForeground(text);
    dc.DrawText(last, x, y);
  }
  // The size grip in the bottom-right corner.
  const wxRect grip = GripRect();
  if (bar) {
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    dc.DrawRectangle(grip);
  }
  const wxColour pens[] = {wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW),
                           wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE),
                           wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW),
                           wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)};
  // Each offset d is drawn twice and the second pen covers the first, so d = 1 ends in the button
  // face colour, d = 2 in the shadow colour, and so on in turn. The width test keeps d within the
  // grip.
  for (int i = 0; i < 20 && i < grip.width * 2; ++i) {
    dc.SetPen(wxPen(pens[i % 4]));
    const int d = i / 2 + 1;
    dc.DrawLine(grip.GetRight() - d, grip.GetBottom(), grip.GetRight(), grip.GetBottom() - d);
  }
  // One-pixel frame in the text colour.
  dc.SetPen(wxPen(text));
  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  dc.DrawRectangle(0, 0, client.x, client.y);
}

// ---- the edit ----

CACEdit::CACEdit(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : wxTextCtrl(parent, id, wxString(), pos, size, style | wxTE_PROCESS_ENTER) {
  Bind(wxEVT_TEXT, &CACEdit::OnChange, this);
  Bind(wxEVT_TEXT_ENTER, &CACEdit::OnEnter, this);
  Bind(wxEVT_CHAR_HOOK, &CACEdit::OnCharHook, this);
  Bind(wxEVT_KEY_DOWN, &CACEdit::OnKeyDown, this);
  Bind(wxEVT_KILL_FOCUS, &CACEdit::OnKillFocus, this);
}

CACEdit::~CACEdit() {
  if (m_list) {
    m_list->HideList();
    m_list->Destroy();
    m_list = nullptr;
  }
}

bool CACEdit::Init() {
  if (m_nType != -1) return true;
  if (!m_list) {
    m_list = new CACListWnd(this, this);
    // Under the edit once the dialog shows; FindString places it again every time.
    if (wxGetTopLevelParent(this)->IsShown()) {
      const wxRect r = GetScreenRect();
      m_list->SetSize(r.x, r.y + 20, 200, 180);
    }
  }
  m_nType = 1;
  m_list->Init(this);
  return true;
}

void CACEdit::Notify(int code) {
  wxWindow* parent = GetParent();
  if (!parent) return;
  wxCommandEvent event(EVT_AUTOCOMPLETE_UPDATE, GetId());
  event.SetInt(code);
  event.SetEventObject(this);
  parent->GetEventHandler()->ProcessEvent(event);
}

void CACEdit::OnChange(wxCommandEvent& event) {
  event.Skip();
  if (m_nType == -1) return;
  m_strText = GetValue().ToStdWstring();
  std::wstring stripped = m_strText;
  // The OnChange raised by SetValue runs to its end first, with its own search and notification,
  // so one key press can notify the parent twice.
  if (autocomplete::StripTrailingVowel(stripped)) {
    // The write raises this handler again for the shorter text; then go on with it.
    SetValue(wxString(stripped));
    SetInsertionPointEnd();
    m_strText = GetValue().ToStdWstring();
  }
  // One-shot mark: a word written by navigation must not replace the typed text that OnPaint
  // highlights.
  if (m_bNavigated) m_bNavigated = 0;
  else m_list->m_strTyped = m_strText;
  // Without this test, taking a word would search for it at once and cut the list down to its own
  // matches.
  if (!m_bSettingText) m_list->FindString(-1, m_strText);
  Notify(kAcTextChanged);
}

bool CACEdit::HandleKey(int key, bool fromList) {
  if (m_nType == -1) return false;
  if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER || key == WXK_ESCAPE) {
    m_list->HideList();
    return true;
  }
  NavKey nav;
  if (!NavKeyOf(key, nav)) return false;
  m_bNavigated = 1;
  if (!m_list->IsListShown()) return false;
  // Both flags have to be set before SetValue, because OnChange runs inside that call and reads
  // them.
  m_bSettingText = 1;
  const std::wstring word = fromList ? m_list->GetString() : m_list->GetNextString(nav);
  m_list->EnsureVisible(m_list->SelectedRow(), false);
  m_list->Refresh();
  SetValue(wxString(word));
  SetInsertionPointEnd();
  // SetValue clears the modified state, but the user made this change.
  MarkDirty();
  Notify(kAcWordTaken);
  m_bSettingText = 0;
  return true;
}

void CACEdit::OnListNotify(int code) {
  // A click is passed as WXK_DOWN only to get past the NavKeyOf test; with fromList set, the
  // selected row is taken and no step is made.
  if (code == kAcWordTaken) HandleKey(WXK_DOWN, true);
}

void CACEdit::OnCharHook(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  NavKey nav;
  // With the drop-down open, Return and Escape close it and go no further (the dialog's
  // default and cancel buttons never see them); arrows move in the list.
  if (m_nType != -1 && m_list->IsListShown() &&
      (key == WXK_RETURN || key == WXK_NUMPAD_ENTER || key == WXK_ESCAPE || NavKeyOf(key, nav))) {
    // Without Skip the key reaches neither OnKeyDown nor the dialog.
    if (HandleKey(key, false)) return;
  }
  event.Skip();
}

void CACEdit::OnKeyDown(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  NavKey nav;
  if (NavKeyOf(key, nav) && HandleKey(key, false)) return;
  if (NavKeyOf(key, nav)) m_bNavigated = 1;
  event.Skip();
}

void CACEdit::OnEnter(wxCommandEvent&) {
  // Return with the drop-down closed is the dialog's: its default button is pressed.
  if (m_list && m_list->IsListShown()) {
    m_list->HideList();
    return;
  }
  // wxTE_PROCESS_ENTER keeps Return from the dialog's own default handling, so the button press is
  // made by hand here.
  auto* top = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(this));
  auto* button = top ? dynamic_cast<wxButton*>(top->GetDefaultItem()) : nullptr;
  if (!button || !button->IsEnabled()) return;
  wxCommandEvent click(wxEVT_BUTTON, button->GetId());
  click.SetEventObject(button);
  button->GetEventHandler()->ProcessEvent(click);
}

void CACEdit::OnKillFocus(wxFocusEvent& event) {
  if (m_list) m_list->HideList();
  event.Skip();
}
