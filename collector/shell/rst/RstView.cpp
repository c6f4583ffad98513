#include "collector/shell/rst/RstView.h"

#include <dlfcn.h>

#include <string_view>

#include <wx/radiobut.h>

#include "collector/shell/DataServices.h"
#include "collector/shell/lists/KexListCtrl.h"
#include "collector/shell/rst/CorpDlg.h"
#include "collector/shell/rst/RstDoc.h"
#include "collector/shell/rst/RstIds.h"
#include "platform/wx/docviews.h"

wxIMPLEMENT_DYNAMIC_CLASS(CRstView, wxView);

using namespace rstid;

namespace {

struct ColumnDef {
  const wchar_t* header;
  wxListColumnFormat align;
  int width;
};
constexpr auto C = wxLIST_FORMAT_CENTRE;
constexpr auto L = wxLIST_FORMAT_LEFT;
constexpr auto R = wxLIST_FORMAT_RIGHT;

const ColumnDef kSwFixed[] = {{L"순번", C, 40}, {L"구분", C, 40}, {L"유형", C, 40}, {L"저작권사", L, 120},
                              {L"프로그램명", L, 120}};
const std::vector<ColumnDef> kSwTail[] = {
    {{L"설치수량", C, 60}, {L"정품수량", C, 60}, {L"복제수량", C, 60}, {L"복제율(%)", C, 70}, {L"점검단계", C, 60}},
    {{L"설치수량", C, 80}, {L"정품수량", C, 80}, {L"복제수량", C, 70}, {L"복제율(%)", R, 100}, {L"점검단계", C, 60}},
    {{L"실행파일명", L, 100}, {L"파일경로", L, 100}, {L"설치일", L, 100}, {L"제품시리얼", L, 100}},
};
const ColumnDef kPcFixed[] = {{L"순번", L, 40}, {L"회사(부서)명", L, 80}, {L"사용자명", L, 80}, {L"컴퓨터명", L, 80},
                              {L"IP", L, 500}};
const std::vector<ColumnDef> kPcTail[] = {
    {{L"실행파일명", L, 100}, {L"파일경로", L, 100}, {L"설치일", L, 80}, {L"제품시리얼", L, 80}, {L"PC종류", L, 60},
     {L"index", L, 0}},
    {{L"실행파일명", L, 80}, {L"파일경로", L, 80}, {L"설치일", L, 80}, {L"제품시리얼", L, 80}, {L"PC종류", L, 80},
     {L"index", L, 0}},
    {{L"PC종류", L, 80}},
};

void AddColumn(wxListCtrl* list, const ColumnDef& c) {
  const bool date = std::wstring_view(c.header) == L"설치일";
  list->AppendColumn(wxString(c.header), c.align, date ? DateColumnWidth(*list, c.width) : c.width);
}

// Deletes the columns from 5 on and appends a tail set.
void ReplaceTail(wxListCtrl* list, const std::vector<ColumnDef>& tail) {
  for (int c = list->GetColumnCount() - 1; c >= 5; --c) list->DeleteColumn(c);
  for (const auto& def : tail) AddColumn(list, def);
}

// The toolkit may draw scroll bars as overlays that show only while the pointer moves
// near them: the form's bars take their own room and stay in sight, so the user sees
// that the form scrolls. The toolkit is loaded with wx, so its function is looked up.
void ShowClassicScrollBars(wxWindow* window) {
#ifdef __WXGTK3__
  using SetOverlay = void (*)(void* scrolledWindow, int overlay);
  using GetType = unsigned long (*)();
  using IsA = int (*)(void* instance, unsigned long type);
  static auto set = reinterpret_cast<SetOverlay>(dlsym(RTLD_DEFAULT, "gtk_scrolled_window_set_overlay_scrolling"));
  static auto type = reinterpret_cast<GetType>(dlsym(RTLD_DEFAULT, "gtk_scrolled_window_get_type"));
  static auto isA = reinterpret_cast<IsA>(dlsym(RTLD_DEFAULT, "g_type_check_instance_is_a"));
  if (set && type && isA && window->m_widget && isA(window->m_widget, type())) set(window->m_widget, 0);
#else
  (void)window;
#endif
}

}  // namespace

CRstView::CRstView() = default;
CRstView::~CRstView() = default;

CRstDoc* CRstView::Doc() const { return dynamic_cast<CRstDoc*>(GetDocument()); }

bool CRstView::OnCreate(wxDocument* doc, long flags) {
  wxDocMDIParentFrame* parent = GetRstHost().parentFrame ? GetRstHost().parentFrame() : nullptr;
  if (!parent) return false;
  auto* frame = new CRstFrame(doc, this, parent, doc->GetUserReadableName());
  SetFrame(frame);
  m_pForm = new wxScrolledWindow(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL);
  m_pForm->SetBackgroundColour(*wxWHITE);
  ShowClassicScrollBars(m_pForm);
  CreateControls();
  frame->Show();
  // A further window on a document already shown: set up from the document as it is,
  // its programs left in their order (the other windows' rows point into it).
  if (doc->GetViews().GetCount() > 1) {
    OnInitialUpdate(false);
    // The panel as the other windows show it (typed there, perhaps not stored yet).
    plat::ForOtherViews<CRstView>(*this, [this](CRstView& other) {
      if (other.m_corpDlg) m_corpDlg->ShowInfo(other.m_corpDlg->ReadControls());
    });
  }
  return wxView::OnCreate(doc, flags);
}

bool CRstView::OnClose(bool deleteWindow) {
  // The document closes (and asks) only with its last window.
  return plat::CloseDocumentView(*this, deleteWindow);
}

void CRstView::CreateControls() {
  wxWindow* f = m_pForm;
  m_pSave = new CSaveButton(f, IDC_SAVE, wxString(L"저장"), wxPoint(5, 5), wxSize(75, 25));
  struct B { int id; const wchar_t* text; };
  const B buttons[] = {{IDC_ADD_RESULTS, L"점검결과추가"}, {IDC_MERGE_RESULTS, L"취합파일병합"},
                       {IDC_DEL_PRIVACY, L"개인정보삭제"},  {IDC_CORP_INFO, L"업체정보"},
                       {IDC_INSTALL_LIST, L"설치내역"},    {IDC_EXPORT_EXCEL, L"엑셀 저장"},
                       {IDC_SEARCH, L"검색하기"}};
  for (const auto& b : buttons) {
    auto* button = new wxButton(f, b.id, wxString(b.text));
    button->SetSize(wxSize(std::max(75, button->GetBestSize().x), 25));
  }
  // 저장 and the next three buttons share one width (their places are multiples of it).
  int w = 75;
  for (int id : {IDC_ADD_RESULTS, IDC_MERGE_RESULTS, IDC_DEL_PRIVACY}) w = std::max(w, f->FindWindow(id)->GetSize().x);
  m_pSave->SetSize(wxSize(w, 25));
  for (int id : {IDC_ADD_RESULTS, IDC_MERGE_RESULTS, IDC_DEL_PRIVACY}) f->FindWindow(id)->SetSize(wxSize(w, 25));
  m_pBySw = new wxRadioButton(f, IDC_VIEW_BY_SW, wxString(L"SW별 보기"), wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
  m_pByPc = new wxRadioButton(f, IDC_VIEW_BY_PC, wxString(L"PC별 보기"));
  m_pBySw->SetValue(true);
  m_pUp = new wxButton(f, IDC_MOVE_UP, wxString(L"▲"));
  m_pDown = new wxButton(f, IDC_MOVE_DOWN, wxString(L"▼"));
  m_swList = new CRstListCtrl(f, IDC_LIST1);
  m_pcList = new CRstListComCtrl(f, IDC_LIST2);
  // A size until the first layout: GTK complains of a list shown with none.
  m_swList->SetSize(200, 100);
  m_pcList->SetSize(200, 100);
  m_swList->m_pView = this;
  m_pcList->m_pView = this;

  m_pSave->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    if (CRstDoc* doc = Doc()) doc->Save();
  });
  f->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCorpInfo(); }, IDC_CORP_INFO);
  f->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnInstallList(); }, IDC_INSTALL_LIST);
  f->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnViewBySw(); }, IDC_VIEW_BY_SW);
  f->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnViewByPc(); }, IDC_VIEW_BY_PC);
  // The toggles from the popup menus.
  f->Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnCorpInfo(); }, IDC_CORP_INFO);
  f->Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnInstallList(); }, IDC_INSTALL_LIST);
  f->Bind(wxEVT_CONTEXT_MENU, &CRstView::OnContextMenu, this);
  f->Bind(wxEVT_CHAR_HOOK, &CRstView::OnCharHook, this);
  f->Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
    e.Skip();
    if (m_bLayoutReady) RecalcLayout();
  });
  BindEditCommands();
  BindAddCommands();
  BindExportCommands();
}

wxWindow* CRstView::Control(int id) const { return m_pForm ? m_pForm->FindWindow(id) : nullptr; }

void CRstView::OnInitialUpdate(bool sortPrograms) {
  // The scroll size follows the controls (RecalcLayout); a step of a wheel notch or an
  // arrow of the bars moves a few lines of text.
  m_pForm->SetScrollRate(10, 10);
  m_pRstFile = Doc()->File();
  if (sortPrograms) m_pRstFile->SortSwList(L"COMPANY", true, L"PRODUCT");
  InitLists();
  RecalcLayout();
  m_bLayoutReady = 1;
  if (GetRstEditHost().repointChecklist) GetRstEditHost().repointChecklist(this);
}

void CRstView::InitLists() {
  // 1. One row of buttons from 저장 on, 5 pixels apart.
  const wxRect save = m_pSave->GetRect();
  const int w = save.width;
  const int ids[] = {IDC_ADD_RESULTS, IDC_MERGE_RESULTS, IDC_DEL_PRIVACY};
  for (int k = 0; k < 3; ++k) Control(ids[k])->Move((k + 1) * (5 + w) + 5, save.y);
  int x = Control(IDC_DEL_PRIVACY)->GetRect().GetRight() + 1;
  for (int id : {IDC_CORP_INFO, IDC_INSTALL_LIST, IDC_EXPORT_EXCEL, IDC_SEARCH}) {
    Control(id)->Move(x + 5, save.y);
    x = Control(id)->GetRect().GetRight() + 1;
  }
  // The radio pair ends the row.
  m_pBySw->Move(x + 20, save.y + 4);
  m_pByPc->Move(m_pBySw->GetRect().GetRight() + 11, save.y + 4);
  // 2. The move buttons, hidden (placed below the panel once it stands).
  m_pUp->SetSize(10, 30, 60, 19);
  m_pDown->SetSize(70, 30, 60, 19);
  m_pUp->Hide();
  m_pDown->Hide();
  // 3. The company panel below 저장.
  if (!m_corpDlg) {
    m_corpDlg = new CCorpDlg(m_pForm);
    m_corpDlg->onModified = [this] {
      if (CRstDoc* doc = Doc()) doc->m_bDirty = 1;
      // The document's other windows show the panel as typed here.
      plat::ForOtherViews<CRstView>(*this, [info = m_corpDlg->ReadControls()](CRstView& other) {
        if (other.m_corpDlg) other.m_corpDlg->ShowInfo(info);
      });
    };
  }
  m_corpDlg->Move(save.x, save.GetBottom() + 1);
  m_corpDlg->LoadFromRst(m_pRstFile->m_pBaseInfo.get());
  m_corpDlg->Show();
  m_bCorpVisible = 1;
  // 4. The lists work on the document's file (their drop targets come with dropping).
  m_swList->m_pRstFile = m_pRstFile;
  m_pcList->m_pRstFile = m_pRstFile;
  RegisterDropTargets();
  // 5. Columns; the lower list hidden.
  for (const auto& c : kSwFixed) AddColumn(m_swList, c);
  for (const auto& c : kSwTail[0]) AddColumn(m_swList, c);
  for (const auto& c : kPcFixed) AddColumn(m_pcList, c);
  for (const auto& c : kPcTail[0]) AddColumn(m_pcList, c);
  m_swList->m_numericColumns.clear();
  for (int c : {1, 5, 6, 7, 8}) m_swList->m_numericColumns[c] = 1;
  m_pcList->Hide();
  m_bDetailVisible = 0;
  m_pMainList = m_swList;
  m_pDetailList = m_pcList;
  // 6.
  RefreshMainList(nullptr, -1);
}

wxRect CRstView::FormRect(const wxWindow* control) const {
  const wxRect r = control->GetRect();
  return wxRect(m_pForm->CalcUnscrolledPosition(r.GetPosition()), r.GetSize());
}

void CRstView::PlaceInForm(wxWindow* control, const wxRect& r) {
  const wxRect shown(m_pForm->CalcScrolledPosition(r.GetPosition()), r.GetSize());
  if (control->GetRect() != shown) control->SetSize(shown);
}

void CRstView::RecalcLayout() {
  // Places are worked out in form coordinates (the scrolled-away part included).
  const wxSize client = m_pForm->GetClientSize();
  const wxRect panel = FormRect(m_corpDlg);
  const rst::Box box{panel.x, panel.y, panel.GetRight() + 1, panel.GetBottom() + 1};
  const rst::ListLayout l =
      rst::ComputeListLayout(client.x, client.y, box, m_bCorpVisible != 0, m_bDetailVisible != 0);
  // A list is never made smaller than its scroll bars need (the client can be tiny
  // while the frame is still being laid out).
  auto place = [this](wxWindow* w, const rst::Box& b) {
    PlaceInForm(w, wxRect(b.left, b.top, std::max(60, b.right - b.left), std::max(60, b.bottom - b.top)));
  };
  place(m_pMainList, l.upper);
  if (m_bDetailVisible) {
    place(m_pDetailList, l.lower);
    m_pDetailList->Refresh();
    m_pDetailList->Update();
  }
  PlaceMoveButtons();
  UpdateScrollSize();
}

void CRstView::UpdateScrollSize() {
  // Everything shown, plus the margin the lists keep to the right and bottom edges:
  // a client smaller than that scrolls to each control.
  wxRect all;
  for (wxWindow* child : m_pForm->GetChildren())
    if (child->IsShown()) all.Union(FormRect(child));
  const wxSize size(all.GetRight() + 1 + 10, all.GetBottom() + 1 + 10);
  if (m_pForm->GetVirtualSize() != size) m_pForm->SetVirtualSize(size);
}

int CRstView::ViewMode() const { return m_pByPc && m_pByPc->GetValue() ? 1 : 0; }

void CRstView::SetDirty() {
  CRstDoc* doc = Doc();
  if (!doc) return;
  doc->m_bDirty = 1;
  // The document's other windows show the change once the command that made it is over
  // (its own lists are rebuilt by then, and nothing it still reads moves under it).
  plat::ForOtherViews<CRstView>(*this, [](CRstView& other) {
    if (other.m_bRefreshPending) return;
    other.m_bRefreshPending = true;
    other.CallAfter([&other] {
      other.m_bRefreshPending = false;
      if (other.m_bLayoutReady) other.RefreshMainList(nullptr, -1);
    });
  });
}

void CRstView::EmptyDetailList() {
  if (m_pDetailList) m_pDetailList->Empty();
}

void CRstView::RefreshMainList(const std::vector<int>* select, int mode) {
  if (!m_pRstFile) m_pRstFile = Doc()->File();
  if (mode == -1) {
    m_swList->Empty();
    m_pcList->Empty();
  } else {
    (mode == 0 ? static_cast<CRstListBase*>(m_swList) : m_pcList)->Empty();
  }
  m_pRstFile->RemoveUninstalledRows();
  m_nViewMode = ViewMode();
  const int fill = mode == -1 ? m_nViewMode : mode;
  CRstListBase* list = fill == 1 ? static_cast<CRstListBase*>(m_pcList) : m_swList;
  list->SetRows(fill == 1 ? rst::BuildPcRows(*m_pRstFile) : rst::BuildProgramRows(*m_pRstFile));
  if (!select) return;
  for (int i : *select) {
    if (i < 0) {
      list->SelectAll();
      if (fill == 0 && list->GetItemCount() > 0) list->EnsureVisible(list->GetItemCount() - 1);
    } else if (i < list->GetItemCount()) {
      list->SetItemState(i, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                         wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
      if (fill == 0) list->EnsureVisible(i);
    }
  }
}

void CRstView::RefreshDetailList(bool useLastRow) {
  if (!m_bDetailVisible) return;
  if (!m_pRstFile) m_pRstFile = Doc()->File();
  m_pRstFile->RemoveUninstalledRows();
  m_nViewMode = ViewMode();
  m_pDetailList->Empty();
  int s = -1;
  if (useLastRow) {
    s = m_nDetailSourceRow;
  } else {
    if (m_pMainList->GetSelectedItemCount() != 1) return;
    s = static_cast<int>(m_pMainList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
    m_nDetailSourceRow = s;
  }
  if (s < 0) return;
  const int t = rst::TableRowOf(m_pMainList->CellTextAt(s, rst::kColRowNo));
  if (t < 0) return;
  m_pDetailList->SetRows(m_nViewMode == 0 ? rst::BuildInstallRowsOfProgram(*m_pRstFile, t)
                                          : rst::BuildProgramRowsOfPc(*m_pRstFile, t));
}

bool CRstView::StoreBaseInfo() {
  if (!m_bCorpVisible) {
    m_corpDlg->Show();
    m_bCorpVisible = 1;
    RecalcLayout();
  }
  if (!m_pRstFile) m_pRstFile = Doc()->File();
  return m_corpDlg->SaveToRst(m_pRstFile->m_pBaseInfo.get());
}

void CRstView::OnCorpInfo() {
  m_corpDlg->Show(!m_bCorpVisible);
  m_bCorpVisible = !m_bCorpVisible;
  RecalcLayout();
}

void CRstView::OnInstallList() {
  if (m_bDetailVisible) {
    m_pDetailList->Hide();
    m_bDetailVisible = 0;
  } else {
    m_pDetailList->Show();
    m_bDetailVisible = 1;
    RefreshDetailList(false);
  }
  RecalcLayout();
}

void CRstView::SetSwColumns(int set) { ReplaceTail(m_swList, kSwTail[set]); }
void CRstView::SetPcColumns(int set) { ReplaceTail(m_pcList, kPcTail[set]); }

void CRstView::OnViewBySw() {
  if (m_pDetailList != m_swList) return;
  m_nViewMode = 0;
  if (!m_bDetailVisible) {
    m_pDetailList->Show();
    m_bDetailVisible = 1;
    RecalcLayout();
  }
  SetSwColumns(1);
  m_swList->m_numericColumns.clear();
  for (int c : {1, 5, 6, 7, 8}) m_swList->m_numericColumns[c] = 1;
  SetPcColumns(1);
  m_swList->m_bEditable = 1;
  m_pMainList = m_swList;
  m_pDetailList = m_pcList;
  RecalcLayout();
  RefreshMainList(nullptr, -1);
}

void CRstView::OnViewByPc() {
  if (m_pDetailList != m_pcList) return;
  m_nViewMode = 1;
  if (!m_bDetailVisible) {
    m_pDetailList->Show();
    m_bDetailVisible = 1;
    RecalcLayout();
  }
  SetSwColumns(2);
  m_swList->m_numericColumns.clear();
  m_swList->m_numericColumns[1] = 1;
  SetPcColumns(2);
  m_swList->m_bEditable = 0;
  m_pMainList = m_pcList;
  m_pDetailList = m_swList;
  RecalcLayout();
  RefreshMainList(nullptr, -1);
}

void CRstView::SelectAllMainRows() {
  m_pMainList->SelectAll();
  m_pMainList->SetFocus();
}

wxMenu* CRstView::BuildContextMenu(wxWindow* under) const {
  auto within = [under](const wxWindow* list) {
    for (wxWindow* w = under; w; w = w->GetParent())
      if (w == list) return true;
    return false;
  };
  auto* menu = new wxMenu;
  auto add = [menu](int id, const wchar_t* text) { menu->Append(id, wxString(text)); };
  add(IDC_CORP_INFO, L"업체정보 보기");
  add(IDC_INSTALL_LIST, L"설치내역 보기");
  menu->AppendSeparator();
  if (within(m_swList)) {
    auto* sub = new wxMenu;
    sub->Append(ID_RST_SEARCH_CHECKLIST, wxString(L"검색하기"));
    sub->Append(ID_RST_DIRECT_INPUT, wxString(L"직접입력"));
    menu->AppendSubMenu(sub, wxString(L"추가"));
    add(ID_RST_DELETE_SW, L"삭제");
    add(ID_RST_COPY, L"복사");
    add(ID_RST_PASTE, L"붙여넣기");
    menu->AppendSeparator();
  } else if (within(m_pcList)) {
    add(ID_RST_ADD_PC, L"추가");
    add(ID_RST_EDIT_INSTALL, L"수정...");
    add(ID_RST_DELETE_PC, L"삭제");
    menu->AppendSeparator();
  }
  add(wxID_SAVE, L"저장(&S)\tCtrl+S");
  add(wxID_SAVEAS, L"다른 이름으로 저장(&A)...");
  if (within(m_swList)) add(ID_RST_EXPORT_SW, L"선택SW 내역 엑셀저장");
  else if (within(m_pcList)) add(ID_RST_EXPORT_PC, L"선택PC 내역 엑셀저장");
  return menu;
}

void CRstView::OnContextMenu(wxContextMenuEvent& e) {
  wxPoint screen = e.GetPosition();
  if (screen == wxDefaultPosition) screen = wxGetMousePosition();
  wxWindow* under = wxFindWindowAtPoint(screen);
  std::unique_ptr<wxMenu> menu(BuildContextMenu(under));
  FollowAddSubmenu(menu.get());
  m_pForm->PopupMenu(menu.get(), m_pForm->ScreenToClient(screen));
}

void CRstView::OnCharHook(wxKeyEvent& e) {
  PlaceMoveButtons();
  if (e.ControlDown() && !e.AltDown()) {
    if (e.GetKeyCode() == 'A') {
      SelectAllMainRows();
      return;
    }
    if (e.GetKeyCode() == 'F') {
      OpenSearchWindow();
      return;
    }
  }
  e.Skip();
}
