/*
 * Builds the window of one document's program list and carries out the user's commands on it. Each
 * shown row carries an index into the document's table, so a command turns the selection into
 * table indexes, asks or edits through a dialog and then changes the tables. After a change
 * SetDirty marks the document and refreshes its other views, while FillList rebuilds this one,
 * because the stored indexes and texts must match the table again. OnCreate has to build the
 * controls and the list's columns before the layout or a command can use them.
 */
#include "collector/shell/kvd/view/KvdView.h"

#include <wx/dirdlg.h>

#include "collector/data/CollectorUtil.h"
#include "collector/shell/app/MainFrame.h"
#include "collector/shell/kvd/core/KvdRules.h"
#include "collector/shell/kvd/dialogs/DlgProgramInfo.h"
#include "collector/shell/kvd/dialogs/SwInputDlg.h"
#include "collector/shell/kvd/dialogs/UserDlg.h"
#include "collector/shell/kvd/view/KvdDoc.h"
#include "collector/shell/kvd/view/KvdViewIds.h"
#include "platform/paths.h"
#include "platform/prompt.h"
#include "platform/shell.h"
#include "platform/text.h"
#include "platform/timeutil.h"

using namespace res;

// Lets the toolkit create the view from its class information, which needs a default constructor.
wxIMPLEMENT_DYNAMIC_CLASS(CKvdView, CKexView);

namespace {
struct Column {
  const wchar_t* header;
  wxListColumnFormat align;
  int width;
};
// The position in this table is the column number used everywhere else: 0 and 1 sort as numbers, 3
// reacts to the double click, 6 gets the date width. Reordering entries means changing those
// numbers too. Columns of width 0 take no room but keep their number and their cell.
const Column kColumns[kKvdListColumns] = {
    {L"순번", wxLIST_FORMAT_LEFT, 40},       {L"구분", wxLIST_FORMAT_CENTRE, 40},
    {L"유형", wxLIST_FORMAT_CENTRE, 40},     {L"저작권사", wxLIST_FORMAT_LEFT, 120},
    {L"프로그램명", wxLIST_FORMAT_LEFT, 170}, {L"제품시리얼", wxLIST_FORMAT_CENTRE, 0},
    {L"설치일", wxLIST_FORMAT_LEFT, 80},     {L"실행파일명", wxLIST_FORMAT_LEFT, 110},
    {L"파일경로", wxLIST_FORMAT_LEFT, 200},   {L"비고", wxLIST_FORMAT_LEFT, 50},
    {L"라이선스", wxLIST_FORMAT_LEFT, 0},     {L"레지스트리", wxLIST_FORMAT_LEFT, 0}};
const wxSize kChildMinSize(356, 320);
constexpr int kInstallDateColumn = 6;  // 설치일

int Ask(const std::wstring& text, unsigned type) { return plat::Prompts().MessageBox(text, L"", type); }
void Tell(const std::wstring& text, unsigned icon = plat::MB_ICONWARNING) {
  plat::Prompts().MessageBox(text, L"", plat::MB_OK | icon);
}
}  // namespace

// The hooks start empty, so each use tests them first. Without s_openUrl the desktop opens the
// address and without s_browseForSaveFolder the folder dialog below is shown; s_showChecklistFor
// has no fallback.
std::function<bool(const std::wstring&)> CKvdView::s_openUrl;
std::function<std::wstring(wxWindow*)> CKvdView::s_browseForSaveFolder;
std::function<void(CKvdView&)> CKvdView::s_showChecklistFor;

std::wstring BrowseForSaveFolder(wxWindow* parent) {
  wxDirDialog dialog(parent, wxString(L"저장경로 선택"), wxString(), wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
  if (dialog.ShowModal() != wxID_OK) return std::wstring();
  // The path leaves the toolkit as UTF-8 whatever the locale, so Korean folder names survive the
  // conversion.
  return plat::ToWindowsPath(dialog.GetPath().ToStdString(wxConvUTF8));
}

// The cast is unchecked: the view works only when attached to a CKvdDoc.
CKvdDoc* CKvdView::Doc() const { return static_cast<CKvdDoc*>(GetDocument()); }

// Returning false without a main frame happens before anything is built, so there is nothing to
// undo.
bool CKvdView::OnCreate(wxDocument* doc, long flags) {
  CMainFrame* parent = CMainFrame::Instance();
  if (!parent) return false;
  auto* frame = new wxDocMDIChildFrame(doc, this, parent, wxID_ANY, doc->GetUserReadableName(), wxDefaultPosition,
                                       wxSize(900, 560));
  frame->SetMinSize(kChildMinSize);
  frame->SetMenuBar(CMainFrame::BuildMenuBar(true));
  SetFrame(frame);

  m_form = new wxPanel(frame, IDD_KVD_FORM);
  m_userInfo = new wxButton(m_form, IDC_KVD_USERINFO, wxString(L"사용자 정보"));
  m_export = new wxButton(m_form, IDC_KVD_EXPORT, wxString(L"엑셀 저장"));
  m_group = new wxStaticBox(m_form, IDC_KVD_GROUP, wxString(L"점검목록"));
  m_list = new CKvdListCtrl(m_form, IDC_KVD_LIST);
  InitList();
  RecalcLayout();
  // Set only after InitList has placed the buttons, since RecalcLayout derives the group's place
  // from the user information button.
  m_bLayoutReady = 1;
  // An open check-list window now adds to this view.
  parent->RepointChecklist(0, this);

  // Skip keeps the toolkit's own size handling running beside the layout.
  m_form->Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
    e.Skip();
    if (m_bLayoutReady) RecalcLayout();
  });
  m_form->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnUserInfo(); }, IDC_KVD_USERINFO);
  m_form->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnExportExcel(); }, IDC_KVD_EXPORT);
  // The popup menu is opened on the form, so its commands arrive here; the user information
  // command shares its number with the button but comes as a menu event and needs its own binding.
  m_form->Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnUserInfo(); }, IDC_KVD_USERINFO);
  m_form->Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnSwSearch(); }, ID_SW_SEARCH);
  m_form->Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnSwDirectInput(); }, ID_SW_DIRECT_INPUT);
  m_form->Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnSwModify(); }, ID_SW_MODIFY);
  m_form->Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnSwDelete(); }, ID_SW_DELETE);
  m_form->Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(m_list->GetSelectedItemCount() == 1); },
               ID_SW_MODIFY);
  m_form->Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(m_list->GetSelectedItemCount() >= 1); },
               ID_SW_DELETE);
  m_form->Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(static_cast<bool>(s_showChecklistFor)); },
               ID_SW_SEARCH);
  m_list->Bind(wxEVT_CONTEXT_MENU, &CKvdView::OnContextMenu, this);
  frame->Show();
  return wxView::OnCreate(doc, flags);
}

void CKvdView::InitList() {
  m_userInfo->Move(10, 10);
  m_export->Move(m_userInfo->GetRect().GetRight() + 10, 10);
  m_list->m_pKvdFile = Doc()->KvdFile();
  // The list window takes ownership of the drop target and deletes it.
  m_list->SetDropTarget(new CKvdTarget(m_list));
  for (int c = 0; c < kKvdListColumns; ++c)
    m_list->AppendColumn(wxString(kColumns[c].header), kColumns[c].align,
                         c == kInstallDateColumn ? DateColumnWidth(*m_list, kColumns[c].width) : kColumns[c].width);
  // Compared as numbers, 10 sorts after 9; compared as texts it would come before 2.
  m_list->m_numericColumns[0] = 1;
  m_list->m_numericColumns[1] = 1;
  // By the time this runs the drop has already put its rows into the table; the view only has to
  // show them selected and mark the document.
  m_list->onRowsAdded = [this](const std::vector<int>& added) {
    FillList(added);
    SetDirty();
  };
  // The row comes from HitTest and the column from ColumnAt. A double click below the last row or
  // off an item does nothing.
  m_list->m_pfnDblClk = [this](CKexListCtrl& list, unsigned, int x, int y) {
    int flags = 0;
    const long row = list.HitTest(wxPoint(x, y), flags);
    if (row >= 0 && (flags & wxLIST_HITTEST_ONITEM)) OnListDoubleClick(row, list.ColumnAt(x));
  };
  FillList();
}

void CKvdView::RecalcLayout() {
  const wxSize client = m_form->GetClientSize();
  // Not laid out yet: controls of no size upset the toolkit.
  if (client.x < 100 || client.y < 100) return;
  const wxRect button = m_userInfo->GetRect();
  // GetBottom is the last pixel inside the button, hence the 1 before the gap of 10. With a button
  // at (10, 10) of height 30 and a client area of 600 x 400, the group is at (10, 50) with 580 x
  // 340 and the list at (20, 70) with 560 x 310.
  const wxRect group(button.x, button.GetBottom() + 1 + 10, client.x - 10 - button.x,
                     client.y - 10 - (button.GetBottom() + 1 + 10));
  // The sizes are held at 0 or more because the toolkit reads -1 as "default size", not as a
  // length.
  m_group->SetSize(group.x, group.y, std::max(group.width, 0), std::max(group.height, 0));
  m_list->SetSize(group.x + 10, group.y + 20, std::max(group.width - 20, 0), std::max(group.height - 30, 0));
}

void CKvdView::OnUpdate(wxView*, wxObject*) {
  // Until OnCreate has made the list there is nothing to refill.
  if (!m_list) return;
  m_list->m_pKvdFile = Doc()->KvdFile();
  FillList();
}

// UpdateAllViews skips the view passed to it, so a caller that changed program rows must also call
// FillList itself.
void CKvdView::SetDirty() {
  Doc()->m_bDirty = true;
  // The document's other windows show the tables as they are now (their rows point
  // into them by table index).
  Doc()->UpdateAllViews(this);
}

void CKvdView::FillList(const std::vector<int>& selectTableIndexes) {
  CKvdListCtrl& list = *m_list;
  list.m_pKvdFile = Doc()->KvdFile();
  // m_rows and m_nRowCount describe the new fill only after this call, so the selection is worked
  // out afterwards.
  list.SetShownRows(BuildKvdShownTableRows(*list.m_pKvdFile));
  bool all = false;
  // {4, 7} selects the rows showing table rows 4 and 7, {-1} selects all, and an empty list
  // selects none. An index that is not shown matches nothing.
  for (int t : selectTableIndexes) all = all || t < 0;
  long last = -1;
  for (int i = 0; i < list.m_nRowCount; ++i) {
    const int t = list.m_rows[static_cast<std::size_t>(i)].m_nRowData;
    bool select = all;
    for (int s : selectTableIndexes) select = select || s == t;
    if (!select) continue;
    // Only one row can have the focus, so it ends on the last match, the row scrolled to below.
    list.SetItemState(i, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    last = i;
  }
  if (last >= 0) list.EnsureVisible(last);
}

// The search goes over the shown rows, so the list must be filled from the current table first. An
// index that is not shown leaves nothing selected.
void CKvdView::SelectTableIndex(int tableIndex) {
  CKvdListCtrl& list = *m_list;
  for (long i = list.GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i >= 0;
       i = list.GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
    list.SetItemState(i, 0, wxLIST_STATE_SELECTED);
  for (int i = 0; i < list.m_nRowCount; ++i)
    if (list.m_rows[static_cast<std::size_t>(i)].m_nRowData == tableIndex) {
      list.SetItemState(i, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
      list.EnsureVisible(i);
      return;
    }
}

void CKvdView::OnUserInfo() {
  CFileKVD& kvd = *Doc()->KvdFile();
  const UserEntry before = ReadKvdUserInfo(kvd);
  CUserDlg dialog(GetFrame());
  dialog.m_strCompany = before.company;
  dialog.m_strComputerName = before.computerName;
  dialog.m_strUserName = before.userName;
  dialog.m_nPcKind = before.pcKind;
  if (dialog.DoModal() != plat::IDOK) return;
  // The values are matched to the fields by position: kind, user, computer, company. That is not
  // the order in which the dialog was filled above.
  const UserEntry after{dialog.m_nPcKind, CleanCellText(dialog.m_strUserName), CleanCellText(dialog.m_strComputerName),
                        CleanCellText(dialog.m_strCompany)};
  // No FillList here: the program rows do not change, and the document is marked only when the
  // call reports true.
  if (ApplyKvdUserInfo(kvd, after)) SetDirty();
}

void CKvdView::OnSwSearch() {
  for (long i = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i >= 0;
       i = m_list->GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
    m_list->SetItemState(i, 0, wxLIST_STATE_SELECTED);
  if (s_showChecklistFor) s_showChecklistFor(*this);
}

void CKvdView::OnSwDirectInput() {
  CSwInputDlg dialog(GetFrame());
  if (dialog.DoModal() != plat::IDOK) return;
  // A field left empty is stored as "-", the same text OnSwModify writes for an empty one.
  auto dash = [](const std::wstring& s) { return s.empty() ? std::wstring(L"-") : CleanCellText(s); };
  const SwEntry entry{dash(dialog.m_strCompany), dash(dialog.m_strExeFile), dash(dialog.m_strRepresent),
                      dash(dialog.m_strOrigFile), dash(dialog.m_strProduct), dash(dialog.m_strVersion)};
  CFileKVD& kvd = *Doc()->KvdFile();
  // The search uses the texts as they would be stored, after dashes and cleaning, and looks at
  // company and product only; another version of a listed program counts as a duplicate.
  const int duplicate = FindKvdDuplicate(kvd, entry.company, entry.product);
  if (duplicate >= 0) {
    Tell(entry.product + L"는 이미 존재합니다.");
    SelectTableIndex(duplicate);
    return;
  }
  const int added = kvd.m_pSwList->AddRowText(DirectInputRow(entry), L"\t");
  if (added < 0) {
    Tell(L"SW를 추가하지 못하였습니다. 다시 시도해 주십시요.");
    return;
  }
  SetDirty();
  FillList();
  // Has to follow FillList, because the new row is not among the shown rows before it.
  SelectTableIndex(added);
}

void CKvdView::OnSwModify() {
  const std::vector<int> selected = m_list->SelectedTableIndexes();
  // The menu item is enabled for one selected row only, but the method is public and can be called
  // without the menu.
  if (selected.size() != 1) {
    Tell(L"하나만 선택해 주세요.");
    return;
  }
  CFileKVD& kvd = *Doc()->KvdFile();
  const int row = selected.front();
  if (row < 0 || row >= kvd.m_pSwList->GetRowCount()) return;
  CTableMulti& t = *kvd.m_pSwList;
  CDlgProgramInfo dialog(GetFrame());
  dialog.m_nItemCount = 1;
  dialog.m_strGubun = t.GetCell(row, L"GUBUN");
  dialog.m_strDbId = t.GetCell(row, L"DB_ID");
  dialog.m_strCompany = t.GetCell(row, L"DISP_COMPANY");
  dialog.m_strProduct = t.GetCell(row, L"DISP_PRODUCT");
  dialog.m_strSwType = t.GetCell(row, L"SW_TYPE");
  dialog.m_strInstallDate = t.GetCell(row, L"INSTALL_DATE");
  dialog.m_strExeFile = t.GetCell(row, L"EXE_FILE");
  dialog.m_strPath = t.GetCell(row, L"PATH");
  dialog.m_strEtc = t.GetCell(row, L"ETC");
  if (dialog.DoModal() != plat::IDOK) return;
  // An empty text would read "-" when the file is loaded again; stored so at once.
  auto cell = [](const std::wstring& s) { return s.empty() ? std::wstring(L"-") : CleanCellText(s); };
  // Only these three cells are written back; the other values handed to the dialog stay as the
  // table has them.
  t.SetCell(row, L"INSTALL_DATE", cell(dialog.m_strInstallDate));
  t.SetCell(row, L"EXE_FILE", cell(dialog.m_strExeFile));
  t.SetCell(row, L"PATH", cell(dialog.m_strPath));
  SetDirty();
  FillList();
}

void CKvdView::OnSwDelete() {
  const std::vector<int> selected = m_list->SelectedTableIndexes();
  if (selected.empty()) {
    Tell(L"삭제 프로그램을 선택해 주십시요.");
    return;
  }
  if (Ask(L"삭제하시겠습니까?", plat::MB_YESNO | plat::MB_ICONQUESTION) != plat::IDYES) return;
  // An empty result leaves the document unmarked and the list as it is.
  if (DeleteKvdRows(*Doc()->KvdFile(), selected).empty()) return;
  SetDirty();
  FillList();
}

void CKvdView::OnListDoubleClick(long row, int column) {
  if (column != 3 || row < 0 || row >= m_list->m_nRowCount) return;
  const std::wstring web = m_list->WebAddress(row);
  // A cell without an address reads "-", which is not worth opening.
  if (web == L"-" || !IsLaunchableWebAddress(web)) return;
  if (s_openUrl) s_openUrl(web);
  else plat::OpenWithDesktop(plat::ToUtf8(web));
}

void CKvdView::OnExportExcel() {
  CFileKVD& kvd = *Doc()->KvdFile();
  const std::wstring fileName = GetFileNameWithExt(kvd.m_strFileName);
  const std::wstring folder = s_browseForSaveFolder ? s_browseForSaveFolder(GetFrame()) : BrowseForSaveFolder(GetFrame());
  if (folder.empty()) return;
  // The time is read once, so all six parts belong to the same moment even when the export runs
  // across midnight.
  const plat::TimeT now = plat::Now();
  auto field = [now](const wchar_t* f) { return static_cast<int>(plat::ParseInt32(plat::FormatLocalTime(f, now)).value); };
  const ExportClock clock{field(L"%Y"), field(L"%m"), field(L"%d"), field(L"%H"), field(L"%M"), field(L"%S")};
  std::vector<std::vector<std::wstring>> rows;
  // After a fill the rows hold only their table index; without this the copied cells could be
  // empty. The export follows the shown order, sorting included, and takes in the columns of width
  // 0.
  m_list->MaterializeCells();
  for (int i = 0; i < m_list->m_nRowCount; ++i) rows.push_back(m_list->m_rows[static_cast<std::size_t>(i)].m_cells);
  // Trailing separators go, but three characters stay so that a drive root keeps its own:
  // "C:\out\" becomes "C:\out", "C:\" is unchanged.
  std::wstring folderNoSep = folder;
  while (folderNoSep.size() > 3 && (folderNoSep.back() == L'\\' || folderNoSep.back() == L'/')) folderNoSep.pop_back();
  const std::wstring message =
      WriteKvdExport(KvdExportPath(folderNoSep, fileName, clock), BuildKvdExportHtml(fileName, rows));
  // An empty message means success; any other text is shown as the warning.
  if (message.empty()) Tell(L"엑셀 저장완료", plat::MB_ICONINFORMATION);
  else Tell(message);
}

void CKvdView::OnContextMenu(wxContextMenuEvent& event) {
  wxMenu menu;
  menu.Append(IDC_KVD_USERINFO, wxString(L"사용자 정보"));
  menu.AppendSeparator();
  auto* add = new wxMenu;
  add->Append(ID_SW_SEARCH, wxString(L"검색하기"));
  add->Append(ID_SW_DIRECT_INPUT, wxString(L"직접입력"));
  menu.AppendSubMenu(add, wxString(L"추가"));
  menu.Append(ID_SW_MODIFY, wxString(L"수정..."));
  menu.Append(ID_SW_DELETE, wxString(L"삭제"));
  menu.AppendSeparator();
  // The form binds no handler for the two save commands, so they travel on to its parent windows.
  menu.Append(wxID_SAVE, wxString(L"저장(&S)\tCtrl+S"));
  menu.Append(wxID_SAVEAS, wxString(L"다른 이름으로 저장(&A)..."));
  wxPoint at = event.GetPosition();
  // A menu opened from the keyboard has no mouse position and appears at the form's top left
  // corner; otherwise the screen position is converted for the form.
  at = at == wxDefaultPosition ? wxPoint(0, 0) : m_form->ScreenToClient(at);
  m_form->PopupMenu(&menu, at);
}
