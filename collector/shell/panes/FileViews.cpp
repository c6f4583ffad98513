/*
 * Shows one CheckOut subfolder as a single-column list and turns menu commands, keys and double
 * clicks into work on its files. The rows are only names: a command collects the selected ones,
 * builds paths from them and passes these to the host or to the folder functions. The list does
 * not follow the folder by itself; it is read again on refresh, on F5 and after a delete. The KVD
 * pane adds aggregation, which gathers names, asks for a target path, runs a dialog and opens the
 * result.
 */
#include "collector/shell/panes/FileViews.h"

#include <algorithm>
#include <optional>

#include <wx/artprov.h>
#include <wx/imaglist.h>

#include "collector/data/CollectorUtil.h"
#include "collector/shell/panes/MakeTlsDlg.h"
#include "platform/file.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/prompt.h"

namespace {

constexpr int kColumnWidth = 170;

bool DefaultChooseTlsPath(wxWindow* parent, const std::wstring& defaultName, const std::wstring& initialFolder,
                          std::wstring& path) {
  // The folder is converted to a native path for the dialog and the choice is converted back
  // below, so callers deal in Windows-style paths only. On cancel, path is left untouched.
  wxFileDialog dlg(parent, wxString(L"다른 이름으로 저장"), wxString::FromUTF8(plat::ToNativePath(initialFolder)),
                   wxString(defaultName + L".tls"), wxString(L"TLS 문서 (*.tls)|*.tls"),
                   wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
  if (dlg.ShowModal() != wxID_OK) return false;
  std::wstring chosen = dlg.GetPath().ToStdWstring();
  // The default extension, as the system's dialog adds it to a name without one.
  const std::size_t slash = chosen.find_last_of(L"/\\");
  const std::size_t dot = chosen.rfind(L'.');
  // For "/home/a.b/list" the last dot is at 7 and the last slash at 9, so the name has no
  // extension and becomes "/home/a.b/list.tls". A name such as "list.txt" keeps what was typed.
  if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) chosen += L".tls";
  path = plat::ToWindowsPath(std::string(wxString(chosen).utf8_str()));
  return true;
}

int DefaultRunMakeTls(wxWindow* parent, const StringArray& names, const std::wstring& tlsPath) {
  CMakeTlsDlg dlg(parent);
  // The dialog gets a pointer to the caller's list, not a copy; names must stay alive and
  // unchanged until DoModal returns.
  dlg.m_pKvdFiles = &names;
  dlg.m_strTlsPath = tlsPath;
  return dlg.DoModal();
}

}  // namespace

CFileViewBase::CFileViewBase(wxWindow* parent, FilePaneKind kind, IFilePaneHost& host, FilePaneDialogs dialogs)
    : wxPanel(parent, FilePaneSpecOf(kind).paneId, wxDefaultPosition, wxSize(200, 200), wxTAB_TRAVERSAL | wxBORDER_NONE),
      spec_(FilePaneSpecOf(kind)),
      host_(host),
      dialogs_(std::move(dialogs)) {
  // Either dialog can be supplied by the caller; an empty entry falls back to the real one, so
  // later code calls both without checking.
  if (!dialogs_.chooseTlsPath) dialogs_.chooseTlsPath = DefaultChooseTlsPath;
  if (!dialogs_.runMakeTls) dialogs_.runMakeTls = DefaultRunMakeTls;

  m_wndFileList = new CKexListCtrl(this, IDC_FILEVIEW_LIST, wxPoint(1, 1), wxSize(198, 198), wxBORDER_NONE);
  m_wndFileList->AppendColumn(wxString(spec_.columnTitle), wxLIST_FORMAT_LEFT, kColumnWidth);
  // The column header carries the pane's picture (rows have none).
  const wxSize icon(16, 16);
  auto* images = new wxImageList(icon.x, icon.y, true, 1);
  const char* art = spec_.kind == FilePaneKind::Kvd   ? wxART_NORMAL_FILE
                    : spec_.kind == FilePaneKind::Tls ? wxART_REPORT_VIEW
                                                      : wxART_LIST_VIEW;
  images->Add(wxArtProvider::GetBitmap(wxString::FromAscii(art), wxString::FromAscii(wxART_MENU), icon));
  // AssignImageList hands the image list over to the control, which deletes it; it must not be
  // deleted here.
  m_wndFileList->AssignImageList(images, wxIMAGE_LIST_SMALL);
  wxListItem header;
  header.SetMask(wxLIST_MASK_IMAGE);
  header.SetImage(0);
  m_wndFileList->SetColumn(0, header);
  m_wndFileList->m_pfnDblClk = [this](CKexListCtrl&, unsigned, int, int) { OpenSelectedByType(); };

  // Mouse events do not travel up to parent windows, so a right click on a row has to be caught on
  // the rows window itself.
  m_wndFileList->RowsWindow()->Bind(wxEVT_RIGHT_DOWN, &CFileViewBase::OnRowsRightDown, this);
  Bind(wxEVT_CONTEXT_MENU, &CFileViewBase::OnContextMenu, this);
  // A key hook event starts at the focused window and moves up through its parents, so the pane
  // sees keys while the list has the focus.
  Bind(wxEVT_CHAR_HOOK, &CFileViewBase::OnCharHook, this);
  Bind(wxEVT_SIZE, &CFileViewBase::OnSize, this);
  Bind(wxEVT_PAINT, &CFileViewBase::OnPaint, this);
  Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent&) { m_wndFileList->SetFocus(); });
  Bind(wxEVT_MENU, &CFileViewBase::OnMenu, this);
  // Clicks on the pane itself, outside the list, do nothing.
  Bind(wxEVT_LEFT_DOWN, [](wxMouseEvent&) {});
  Bind(wxEVT_LEFT_DCLICK, [](wxMouseEvent&) {});

  FillFileList();
}

// Rebuilds the rows from the folder, which drops the current selection. The status message is set
// only when names were left out, so an ordinary refresh leaves the status bar alone.
void CFileViewBase::FillFileList() {
  CKexListCtrl& list = *m_wndFileList;
  list.DeleteAllItems();
  const std::wstring folder = FilePaneFolder(spec_.kind);
  FolderListing listing = ListFolderFiles(folder, spec_.extension);
  for (const std::wstring& name : listing.names) list.InsertItem(name);
  list.FinishFill();
  if (!listing.unreadableNames.empty()) host_.SetStatusMessage(UnreadableNamesText(folder, listing.unreadableNames));
}

// Returns copies in row order. Callers loop over this snapshot, so rows may change while documents
// open or messages show.
StringArray CFileViewBase::SelectedNames() const {
  StringArray names;
  for (long i = m_wndFileList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i >= 0;
       i = m_wndFileList->GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) {
    std::wstring text;
    if (m_wndFileList->CellText(static_cast<int>(i), 0, text)) names.push_back(std::move(text));
  }
  return names;
}

void CFileViewBase::OnOpen() {
  const std::wstring folder = FilePaneFolder(spec_.kind);
  for (const std::wstring& name : SelectedNames()) host_.OpenDocumentFile(folder + L"\\" + name);
}

// Unlike OnOpen, the folder comes from the name's extension rather than from the pane.
void CFileViewBase::OpenSelectedByType() {
  for (const std::wstring& name : SelectedNames()) host_.OpenDocumentFile(OpenPathByType(name));
}

void CFileViewBase::OnDelete() {
  if (plat::Prompts().MessageBox(spec_.deleteQuestion, L"", plat::MB_YESNO) != plat::IDYES) return;
  const std::wstring folder = FilePaneFolder(spec_.kind);
  for (const std::wstring& name : SelectedNames()) {
    // Zero means moved. A failure shows its own message and the loop goes on, so one file in use
    // does not hold back the others.
    if (std::uint32_t err = MoveToHoldingFolder(spec_.kind, name))
      plat::Prompts().MessageBox(DeleteFailureText(err, plat::ShownPath(folder + L"\\" + name)), L"", plat::MB_OK);
  }
  // Runs after failures too, since some of the files may already have moved.
  FillFileList();
}

const std::vector<FileViewMenuItem>& FileViewMenu() {
  static const std::vector<FileViewMenuItem> items = {
      {ID_FILEVIEW_REFRESH, L"목록 갱신"}, {ID_FILEVIEW_OPEN, L"열기"},           {ID_FILEVIEW_DELETE, L"삭제"},
      {0, L""},                            {ID_FILEVIEW_AGGREGATE, L"취합"}, {ID_FILEVIEW_AGGREGATE_ALL, L"전체 취합"}};
  return items;
}

bool CFileViewBase::IsMenuCommandEnabled(int command) const {
  const bool selected = m_wndFileList->GetSelectedItemCount() > 0;
  switch (command) {
    case ID_FILEVIEW_OPEN:
    case ID_FILEVIEW_DELETE: return selected;
    case ID_FILEVIEW_AGGREGATE: return CanAggregate() && selected;
    case ID_FILEVIEW_AGGREGATE_ALL: return CanAggregate();
    default: return true;
  }
}

void CFileViewBase::ShowContextMenu(const wxPoint& at) {
  std::vector<int> shipped;
  for (const auto& item : FileViewMenu()) shipped.push_back(item.command);
  // A separator stands only between two items.
  wxMenu menu;
  bool separate = false;
  // The host receives the built-in order and returns the commands to show. Commands without an
  // entry in FileViewMenu are dropped.
  for (int command : host_.ContextMenuCommands(kFileViewMenuName, shipped)) {
    if (command == 0) {
      // A separator is only remembered here and added before the next item. The sequence 0, open,
      // 0, 0, delete, 0 therefore gives open, one separator, delete.
      separate = menu.GetMenuItemCount() > 0;
      continue;
    }
    const auto item = std::find_if(FileViewMenu().begin(), FileViewMenu().end(),
                                   [command](const FileViewMenuItem& i) { return i.command == command; });
    if (item == FileViewMenu().end()) continue;
    if (separate) menu.AppendSeparator();
    separate = false;
    menu.Append(WxCommandId(command), wxString(item->text))->Enable(IsMenuCommandEnabled(command));
  }
  if (menu.GetMenuItemCount() > 0) PopupMenu(&menu, at);
}

// A right click on a row selects and focuses it (the other selected rows stay
// selected) before the menu shows; the list takes the focus. A right click below the
// rows gets the frame's pane menu.
void CFileViewBase::OnRowsRightDown(wxMouseEvent& event) {
  int flags = 0;
  const long row = m_wndFileList->HitTest(event.GetPosition(), flags);
  // The click is relative to the rows window, but menus are placed in the pane's coordinates, so
  // the point goes through screen coordinates.
  const wxPoint at = ScreenToClient(m_wndFileList->RowsWindow()->ClientToScreen(event.GetPosition()));
  if (row < 0) {
    host_.ShowPaneMenu(this, at);
    return;
  }
  // The event is not skipped, so the list's own right-click handling does not run afterwards and
  // cannot change this selection.
  m_wndFileList->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                              wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  m_wndFileList->SetFocus();
  ShowContextMenu(at);
}

// The menu key: the menu at the focused row. A right click elsewhere in the pane (its
// border, the column header): the frame's pane menu.
void CFileViewBase::OnContextMenu(wxContextMenuEvent& event) {
  wxPoint at = event.GetPosition();
  // wxDefaultPosition marks a menu opened from the keyboard; a mouse position arrives in screen
  // coordinates.
  if (at != wxDefaultPosition) {
    host_.ShowPaneMenu(this, ScreenToClient(at));
    return;
  }
  wxRect r;
  const long mark = m_wndFileList->SelectionMark();
  // The row rectangle is relative to the list, hence the added list position. Without a mark or a
  // rectangle the menu opens at the list's top left corner.
  at = mark >= 0 && m_wndFileList->GetItemRect(mark, r) ? m_wndFileList->GetPosition() + r.GetBottomLeft()
                                                        : m_wndFileList->GetPosition();
  ShowContextMenu(at);
}

// Ctrl+A and F5 are looked at before the key goes on to its normal handling.
void CFileViewBase::OnCharHook(wxKeyEvent& event) {
  // The modifiers must be exactly Ctrl, so Ctrl+Shift+A does not select. Item -1 below addresses
  // all rows at once.
  if (event.GetKeyCode() == 'A' && event.GetModifiers() == wxMOD_CONTROL) {
    m_wndFileList->SetItemState(-1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    m_wndFileList->SetFocus();
  } else if (event.GetKeyCode() == WXK_F5 && !event.HasAnyModifiers()) {
    FillFileList();
  }
  // Without Skip the hook would swallow every key, including the arrow keys the list needs.
  event.Skip();
}

void CFileViewBase::OnSize(wxSizeEvent& event) {
  const wxSize size = GetClientSize();
  // One pixel on each side is left for the frame. In a pane one pixel wide, 1 - 2 gives -1, which
  // wxWidgets reads as a default size, so the value is raised to 0.
  m_wndFileList->SetSize(1, 1, std::max(0, size.x - 2), std::max(0, size.y - 2));
  // The column spans the list; the list's own client width keeps a horizontal scroll
  // bar away.
  m_wndFileList->SetColumnWidth(0, std::max(kColumnWidth / 4, m_wndFileList->GetClientSize().x));
  // The frame moves with the edges, so the whole pane is redrawn, not just the newly exposed part.
  Refresh();
  event.Skip();
}

// A frame one pixel outside the list, in the button-shadow colour.
void CFileViewBase::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  wxRect r = m_wndFileList->GetRect();
  // The list starts at (1, 1), so the grown rectangle starts at (0, 0) and its outline falls on
  // the free border.
  r.Inflate(1);
  dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  dc.DrawRectangle(r);
}

void CFileViewBase::OnMenu(wxCommandEvent& event) {
  const int id = event.GetId();
  if (id == WxCommandId(ID_FILEVIEW_REFRESH)) {
    FillFileList();
  } else if (id == WxCommandId(ID_FILEVIEW_AGGREGATE_ALL)) {
    // Checked again here because a command event can arrive without passing through the greyed-out
    // menu item.
    if (CanAggregate()) OnAggregateAll();
  } else {
    switch (id) {
      case ID_FILEVIEW_OPEN: OnOpen(); break;
      case ID_FILEVIEW_DELETE: OnDelete(); break;
      case ID_FILEVIEW_AGGREGATE:
        if (CanAggregate()) OnAggregate();
        break;
      // Unknown commands travel on to the parent windows.
      default: event.Skip();
    }
  }
}

CKvdFileView::CKvdFileView(wxWindow* parent, IFilePaneHost& host, FilePaneDialogs dialogs)
    : CFileViewBase(parent, FilePaneKind::Kvd, host, std::move(dialogs)) {}

void CKvdFileView::OnAggregateAll() {
  // Valid for the next OnAggregate call only, which takes and clears it.
  m_bAllFiles = 1;
  OnAggregate();
}

void CKvdFileView::OnAggregate() {
  // The flag is taken and cleared before anything can stop the command, so that a
  // "전체 취합" stopped at the package question or the save dialog does not make the
  // next "취합" take every file.
  const bool allFiles = m_bAllFiles != 0;
  m_bAllFiles = 0;

  const std::wstring programFolder = GetModuleDirectory();
  // The question appears only when the package file is missing. Yes stops the command; No goes on
  // without the file.
  if (!plat::FileExists(programFolder + L"windowpcklist.dat") &&
      plat::Prompts().MessageBox(
          L"패키지 파일이 없습니다.\n패키지 파일이 없으면 패키징을 수행 할 수 없습니다.\n중지하시겠습니까?", L"",
          plat::MB_ICONQUESTION | plat::MB_YESNO) == plat::IDYES)
    return;

  const std::wstring tlsFolder = programFolder + L"CheckOut\\TLS";
  // If the TLS folder cannot be provided, the save dialog starts in the program folder instead.
  const std::wstring initialFolder = EnsureFolder(tlsFolder) ? tlsFolder : programFolder;
  std::wstring tlsPath;
  if (!Dialogs().chooseTlsPath(this, GetTimeStamp(true), initialFolder, tlsPath)) return;

  // Held in an optional so that the busy cursor can end before the message or the dialog below;
  // the early returns end it through the destructor.
  std::optional<wxBusyCursor> wait(std::in_place);
  StringArray names;
  if (allFiles) {
    // Read from the folder, not from the rows, so files added since the last refresh are included
    // and unreadable names stay out.
    names = ListFolderFiles(FilePaneFolder(FilePaneKind::Kvd), L"kvd").names;
    List().Refresh();
    if (!Host().AskSaveModifiedKvd(names, true)) return;
  } else {
    names = SelectedNames();
    if (!Host().AskSaveModifiedKvd(names, false)) return;
  }
  wait.reset();
  if (names.empty()) {
    plat::Prompts().MessageBox(L"취합할 대상이 없습니다.", L"", plat::MB_OK);
    return;
  }
  // Any other result ends here: nothing is opened and the panes keep their rows.
  if (Dialogs().runMakeTls(this, names, tlsPath) != plat::IDOK) return;
  Host().OpenDocumentFile(tlsPath);
  // Lets the panes read their folders again, so a file newly saved in the TLS folder can appear.
  Host().RefreshFilePanes();
}
