/*
 * Runs the collector's main window: it builds the menu bars, the three file panes, the toolbars
 * and the status bar, and links them to the document manager, the file server and the dialogs. The
 * constructor reads the workspace values of the last run (look, recent files, toolbars with the
 * pane layout, context menus, keys, placement) and applies them in an order where later parts rely
 * on earlier ones. OnClose writes the same values back, apart from the look, which is stored as
 * soon as it is chosen. The normal rectangle, m_normalRect, is shared by PlaceFrame, DoSetSize,
 * NotePlacement and OnClose, and m_placed decides when it may follow the window.
 */
#include "collector/shell/app/MainFrame.h"

#include <wx/display.h>
#include <wx/dnd.h>
#include <wx/filehistory.h>
#include <wx/utils.h>

#include "collector/res/CollectorResource.h"
#include "collector/shell/app/CommandImages.h"
#include "collector/shell/app/FrameKeyboard.h"
#include "collector/shell/app/FrameKeys.h"
#include "collector/shell/app/FrameToolbars.h"
#include "collector/shell/app/WindowsDlg.h"
#include "collector/shell/app/core/FramePlacement.h"
#include "collector/shell/app/core/AppCommands.h"
#include "collector/shell/app/core/CollectorStartup.h"
#include "collector/shell/app/core/Workspace.h"
#include "collector/shell/checklist/ChecklistDlg.h"
#include "collector/shell/net/FileServer.h"
#include "collector/shell/net/SettingDlg.h"
#include "collector/shell/net/SharedFolderCommand.h"
#include "collector/shell/net/core/SambaShareService.h"
#include "collector/shell/update/DbUpdateDlg.h"
#include "platform/paths.h"
#include "platform/wx/menushortcut.h"

using namespace res;

namespace {
constexpr const wchar_t* kServerSuffix = L" [서버 실행중....]";
constexpr const wchar_t* kPerspectiveValue = L"PaneLayout";
constexpr const wchar_t* kPlacementValue = L"FramePlacement";
constexpr const wchar_t* kKeyboardValue = L"Keyboard";
constexpr const wchar_t* kContextMenusValue = L"ContextMenus";
// Set at the start of the constructor and cleared by the destructor, so Instance() gives null
// outside the frame's lifetime. BuildMenuBar also reads it, to reach the toolbars and the keyboard
// once they exist.
CMainFrame* g_mainFrame = nullptr;

// Dropped files open as documents of the template of their extension.
class FrameDropTarget : public wxFileDropTarget {
 public:
  explicit FrameDropTarget(CMainFrame* frame) : m_frame(frame) {}
  bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& files) override {
    // Each path goes through OpenDocument, which passes over one that does not resolve. The drop
    // is reported as taken whatever became of the single files.
    for (const auto& f : files) m_frame->OpenDocument(f.ToStdWstring());
    return true;
  }

 private:
  CMainFrame* m_frame;
};

// The shortcut after the tab is only shown: the frame's keys bind the keys. The command's
// image stands beside it.
void Append(wxMenu* m, int id, const wchar_t* text, const wchar_t* help = nullptr) {
  plat::AppendMenuItemShowingShortcut(m, id, wxString(text), help ? wxString(help) : wxString(), wxITEM_NORMAL,
                                      wxBitmapBundle(CommandImage(id, wxSize(16, 16))));
}

// Print belongs to the result document, whose own handler enables it; with any other
// document in front, or none, it stays disabled.
const int kDocumentOnly[] = {ID_FILE_PRINT};
// Window arrangements GTK's tabbed MDI cannot do.
const int kNoArrangement[] = {ID_WINDOW_CASCADE, ID_WINDOW_TILE_HORZ, ID_WINDOW_ARRANGE};

// The look as AUI art colours: caption gradient of the active pane.
wxColour LookColour(int id) {
  // An id without a case of its own, including an unknown number read from the workspace, gets the
  // dark grey of the default.
  switch (id) {
    case ID_VIEW_APPLOOK_WIN_2000: return wxColour(10, 36, 106);
    case ID_VIEW_APPLOOK_OFF_XP: return wxColour(49, 106, 197);
    case ID_VIEW_APPLOOK_WIN_XP: return wxColour(0, 84, 227);
    case ID_VIEW_APPLOOK_OFF_2003: return wxColour(89, 135, 214);
    case ID_VIEW_APPLOOK_VS_2005: return wxColour(64, 64, 128);
    case ID_VIEW_APPLOOK_VS_2008: return wxColour(75, 100, 150);
    case ID_VIEW_APPLOOK_WINDOWS_7: return wxColour(60, 120, 190);
    case ID_VIEW_APPLOOK_OFF_2007_BLUE: return wxColour(101, 147, 207);
    case ID_VIEW_APPLOOK_OFF_2007_SILVER: return wxColour(140, 146, 160);
    case ID_VIEW_APPLOOK_OFF_2007_AQUA: return wxColour(113, 158, 170);
    default: return wxColour(60, 60, 60);  // Office 2007 black
  }
}

// The file server's view of the frame: the per-PC pane and the title.
class FrameServerHost : public IFileServerHost {
 public:
  explicit FrameServerHost(CMainFrame& frame) : m_frame(frame) {}
  void RefreshKvdPane() override {
    if (m_frame.KvdPane()) m_frame.KvdPane()->FillFileList();
  }
  void ServerStateChanged(bool running) override { m_frame.SetServerRunning(running); }

 private:
  CMainFrame& m_frame;
};
}  // namespace

// Builds the bar of the frame itself (forDocument false) or of a document window (true). The
// constructor relies on two things here: the file menu comes first in the bar, and in the frame's
// variant its one submenu is the list of recent files.
wxMenuBar* CMainFrame::BuildMenuBar(bool forDocument) {
  auto* bar = new wxMenuBar;
  auto* file = new wxMenu;
  Append(file, ID_FILE_NEW, forDocument ? L"새 파일(&N)\tCtrl+N" : L"새로 만들기(&N)\tCtrl+N", L"새 문서를 만듭니다.");
  Append(file, ID_FILE_OPEN, L"열기(&O)...\tCtrl+O", L"기존 문서를 엽니다.");
  if (forDocument) Append(file, ID_FILE_CLOSE, L"닫기(&C)");
  Append(file, ID_CLOSE_ALL_FILES, L"모든 파일 닫기(&F)");
  file->AppendSeparator();
  if (forDocument) {
    Append(file, ID_FILE_SAVE, L"저장(&S)\tCtrl+S", L"RST  문서를 저장합니다.");
    Append(file, ID_FILE_SAVE_AS, L"다른 이름으로 저장(&A)...");
    file->AppendSeparator();
    Append(file, ID_FILE_PRINT, L"인쇄(&P)...\tCtrl+P", L"활성 문서를 인쇄합니다.");
  }
  Append(file, ID_FILE_PRINT_SETUP, L"인쇄 설정(&R)...");
  if (!forDocument) {
    file->AppendSeparator();
    // The document manager fills it with the recent files.
    file->AppendSubMenu(new wxMenu, wxString(L"최근에 사용한 파일"));
  }
  file->AppendSeparator();
  Append(file, ID_APP_EXIT, forDocument ? L"종료(&X)" : L"끝내기(&X)");
  bar->Append(file, wxString(L"파일(&F)"));

  auto* view = new wxMenu;
  Append(view, ID_CHECKLIST, L"체크리스트", L"현재 등록된 체크리스트를 표시합니다");
  view->AppendSeparator();
  // The pane menu: the panes and toolbars of the frame, then the customise command.
  auto* docking = new wxMenu;
  // The frame's first bar is built before m_toolbars exists and gets just the customise command
  // here. Bars built later, with the toolbars in place, get the full list at once.
  if (g_mainFrame && g_mainFrame->m_toolbars) g_mainFrame->m_toolbars->FillPaneMenu(docking);
  else Append(docking, ID_VIEW_CUSTOMIZE, kCustomizeText);
  view->AppendSubMenu(docking, wxString(L"도킹 창(&T)"));
  view->AppendCheckItem(ID_VIEW_STATUS_BAR, wxString(L"상태 표시줄(&S)"));
  auto* look = new wxMenu;
  const std::pair<int, const wchar_t*> looks[] = {
      {ID_VIEW_APPLOOK_WIN_2000, L"Windows 2000(&2)"}, {ID_VIEW_APPLOOK_OFF_XP, L"Office XP(&X)"},
      {ID_VIEW_APPLOOK_WIN_XP, L"Windows XP(&W)"},     {ID_VIEW_APPLOOK_OFF_2003, L"Office 2003(&3)"},
      {ID_VIEW_APPLOOK_VS_2005, L"Visual Studio 200&5"}, {ID_VIEW_APPLOOK_VS_2008, L"Visual Studio 200&8"}};
  // These are independent check items, not a radio group. Just one shows a tick because the
  // constructor's update handlers compare each id with m_nAppLook.
  for (const auto& l : looks) look->AppendCheckItem(l.first, wxString(l.second));
  auto* office = new wxMenu;
  const std::pair<int, const wchar_t*> styles[] = {
      {ID_VIEW_APPLOOK_OFF_2007_BLUE, L"파랑 스타일(&B)"}, {ID_VIEW_APPLOOK_OFF_2007_BLACK, L"검정 스타일(&L)"},
      {ID_VIEW_APPLOOK_OFF_2007_SILVER, L"은색 스타일(&S)"}, {ID_VIEW_APPLOOK_OFF_2007_AQUA, L"바다색 스타일(&A)"}};
  for (const auto& l : styles) office->AppendCheckItem(l.first, wxString(l.second));
  look->AppendSubMenu(office, wxString(L"Office 2007(&7)"));
  view->AppendSubMenu(look, wxString(L"응용 프로그램 모양(&A)"));
  bar->Append(view, wxString(L"보기(&V)"));

  if (forDocument) {
    auto* window = new wxMenu;
    Append(window, ID_WINDOW_NEW, L"다음 창(&N)");
    Append(window, ID_WINDOW_CASCADE, L"계단식(&C)");
    Append(window, ID_WINDOW_TILE_HORZ, L"바둑판식(&T)");
    Append(window, ID_WINDOW_ARRANGE, L"아이콘 정렬(&A)");
    window->AppendSeparator();
    Append(window, ID_WINDOW_MANAGER, L"창(&W)...");
    bar->Append(window, wxString(L"창(&W)"));
  }

  auto* tools = new wxMenu;
  Append(tools, ID_DB_UPDATE, L"DB파일 업데이트(&U)...\tCtrl+U", L"DB파일을 업데이트합니다.");
  tools->AppendSeparator();
  Append(tools, ID_RUN_AGENT, L"KestraluxAgent 실행", L"KestraluxAgent를 실행합니다.");
  Append(tools, ID_SETTINGS, L"환경설정(&C)", L"사용자 환경에 맞게 환경을 설정합니다");
  bar->Append(tools, wxString(L"도구(&T)"));

  auto* help = new wxMenu;
  Append(help, ID_APP_ABOUT, L"Kestralux 정보(&A)...", L"프로그램 정보, 버전 번호 및 저작권을 표시합니다.");
  Append(help, ID_ABOUT_KESTRALUX, L"케스트랄럭스는...");
  bar->Append(help, wxString(L"도움말(&H)"));
  // The keys in force beside the items.
  if (g_mainFrame && g_mainFrame->m_keyboard) g_mainFrame->m_keyboard->ShowKeys(bar);
  return bar;
}

// The order of the steps matters. The status bar and the panes come before the toolbars, whose
// Restore loads a layout for panes already added; the keyboard is built from the toolbars' command
// list; and the customise pages need both the keyboard and the registered context menus.
CMainFrame::CMainFrame(wxDocManager* manager, const std::wstring& programFolder)
    : wxDocMDIParentFrame(manager, nullptr, wxID_ANY, wxString(kCollectorTitle), wxDefaultPosition,
                          wxSize(kDefaultFrameWidth, kDefaultFrameHeight)),
      m_programFolder(programFolder) {
  g_mainFrame = this;
  m_nAppLook = ReadWorkspaceInt(L"ApplicationLook", kDefaultAppLook);
  SetMenuBar(BuildMenuBar(false));
  InstallMainFrameKeys(this);
  // Recent files of the last run, most recent first.
  if (wxFileHistory* history = manager->GetFileHistory()) {
    std::vector<std::wstring> recent = ReadRecentFiles(4);
    // AddFileToHistory puts each file at the front, so the list is fed from its end. Stored as A,
    // B, C, it is added as C, B, A, and A is again the most recent.
    for (auto it = recent.rbegin(); it != recent.rend(); ++it) history->AddFileToHistory(wxString(*it));
    wxMenu* file = GetMenuBar()->GetMenu(0);
    // Any submenu of the file menu is taken for the recent list. Another submenu added there would
    // be filled with recent files too.
    for (wxMenuItem* item : file->GetMenuItems())
      if (item->IsSubMenu()) {
        history->UseMenu(item->GetSubMenu());
        // UseMenu makes the menu follow later changes of the history. The files added above came
        // before that, so they have to be put in explicitly.
        history->AddFilesToMenu(item->GetSubMenu());
      }
  }
  CreateStatusFields();
  // The manager needs its window before panes can be added, so this stands ahead of CreatePanes.
  m_mgr.SetManagedWindow(this);
  CreatePanes();
  // The toolbars and the pane layout of the last run (the default when none or a
  // damaged one is stored).
  m_toolbars = std::make_unique<CFrameToolbars>(*this, m_mgr);
  m_toolbars->Restore(ReadWorkspaceString(kPerspectiveValue, L""));
  // The file panes' popup menu registered with the context-menu manager before the
  // arrangement of the last run is read; then the keys of the last run.
  std::vector<MenuEntry> fileView;
  for (const auto& item : FileViewMenu()) fileView.push_back(MenuEntry{item.command, item.text});
  m_contextMenus.Register(kFileViewMenuName, fileView);
  m_contextMenus.Parse(ReadWorkspaceString(kContextMenusValue, L""));
  m_keyboard = std::make_unique<CFrameKeyboard>(*this, m_toolbars->Commands());
  m_keyboard->Restore(ReadWorkspaceString(kKeyboardValue, L""));
  m_toolbars->SetCustomizePages(m_keyboard.get(), &m_contextMenus);
  // Applies the look read above, now that the dock manager has its window, panes and toolbars. It
  // also writes the value back, so the default is stored at the first start.
  OnApplicationLook(m_nAppLook);
  SetDropTarget(new FrameDropTarget(this));
  UpdateFrameTitle();
  PlaceFrame();

  // Binds every number from the first id to the last as one run. A look whose id lies outside this
  // range would need a binding of its own.
  for (int id = ID_VIEW_APPLOOK_WIN_2000; id <= ID_VIEW_APPLOOK_WINDOWS_7; ++id) {
    Bind(wxEVT_MENU, [this, id](wxCommandEvent&) { OnApplicationLook(id); }, id);
    Bind(wxEVT_UPDATE_UI, [this, id](wxUpdateUIEvent& e) { e.Check(m_nAppLook == id); }, id);
  }
  for (int id : kDocumentOnly) Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(false); }, id);
  for (int id : kNoArrangement) Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(false); }, id);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnDbUpdate(); }, ID_DB_UPDATE);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnFileServer(); }, ID_FILE_SERVER);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnSharedFolder(); }, ID_SHARED_FOLDER);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnSettings(); }, ID_SETTINGS);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { CloseAllFiles(); }, ID_CLOSE_ALL_FILES);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { ShowChecklist(); }, ID_CHECKLIST);
  // Leaves through Close, so the menu command takes the same path as the window's close button:
  // OnClose may veto, and the workspace is written.
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { Close(); }, ID_APP_EXIT);
  Bind(wxEVT_MENU, &CMainFrame::OnWindowList, this, ID_WINDOW_MANAGER);
  Bind(wxEVT_MENU, &CMainFrame::OnWindowNew, this, ID_WINDOW_NEW);
  Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(GetActiveChild() != nullptr); }, ID_WINDOW_NEW);
  Bind(wxEVT_MENU, [this](wxCommandEvent& e) {
    GetStatusBar()->Show(!GetStatusBar()->IsShown());
    // Showing or hiding the bar does not lay out the frame again by itself; the size event makes
    // the panes take up or give back the room.
    SendSizeEvent();
  }, ID_VIEW_STATUS_BAR);
  Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Check(GetStatusBar() && GetStatusBar()->IsShown()); },
       ID_VIEW_STATUS_BAR);
  Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
  Bind(wxEVT_CONTEXT_MENU, &CMainFrame::OnContextMenu, this);
  Bind(wxEVT_SIZE, &CMainFrame::NotePlacement, this);
  Bind(wxEVT_MOVE, &CMainFrame::NotePlacement, this);
  Bind(wxEVT_IDLE, &CMainFrame::OnIdleIndicators, this);
  // The message carries a pointer in its LPARAM, and OnLatestUpdateDate takes ownership of it. The
  // sender must not delete the object, and nothing after that call may use it.
  m_messages.Bind(WM_DOWNLOAD_TIME, [this](std::uint32_t, plat::WPARAM, plat::LPARAM l) {
    OnLatestUpdateDate(reinterpret_cast<InspectEventVersion*>(l));
    // The key files were downloaded: the check-list window lists the new rows.
    if (m_pChecklistDlg) m_pChecklistDlg->OnKeyFilesReloaded();
  });
}

CMainFrame* CMainFrame::Instance() { return g_mainFrame; }

wxAuiToolBar* CMainFrame::MainToolbar() const { return m_toolbars->Toolbar(kStandardToolbarId); }

// The mode -1 opens or raises the window without changing the mode and target an open one has.
void CMainFrame::ShowChecklist() { ShowChecklistFor(-1, nullptr); }

// Opens the check-list window, or brings the open one forward. A mode of 0 or more also sets the
// mode and the target, on a new window as on an open one. Until Create has succeeded
// m_pChecklistDlg stays null, and the tests of it below mean "the window is new".
void CMainFrame::ShowChecklistFor(int mode, ICheckListTarget* target) {
  CChecklistDlg* dlg = m_pChecklistDlg;
  if (!dlg) {
    dlg = new CChecklistDlg();
    // Forgets the window when it is destroyed, so the next call makes a new one instead of using a
    // dead pointer.
    dlg->m_onDestroyed = [this] { m_pChecklistDlg = nullptr; };
  }
  // A new window opens on Windows; an open one keeps the type of its combo.
  if (mode < 0) {
    if (!m_pChecklistDlg) dlg->m_nProductType = kTypeWindows;
  } else {
    dlg->m_nMode = mode;
    dlg->m_pTarget = target;
  }
  if (!m_pChecklistDlg) {
    // A window that could not be created is deleted here and never reaches m_pChecklistDlg, so the
    // next call starts afresh.
    if (!dlg->Create(this)) {
      delete dlg;
      return;
    }
    m_pChecklistDlg = dlg;
    dlg->Show();
    return;
  }
  if (dlg->IsIconized()) dlg->Iconize(false);
  else {
    dlg->Raise();
    dlg->SetFocus();
  }
}

// Changes what an open check-list window works for. Unlike ShowChecklistFor it neither opens a
// window nor brings one to the front, and with none open it does nothing.
void CMainFrame::RepointChecklist(int mode, ICheckListTarget* target) {
  if (!m_pChecklistDlg) return;
  m_pChecklistDlg->m_nMode = mode;
  m_pChecklistDlg->m_pTarget = target;
}

CMainFrame::~CMainFrame() {
  // The server goes first, while the host it was given and the frame behind that host still exist.
  m_fileServer.reset();
  if (g_mainFrame == this) g_mainFrame = nullptr;
  // The window goes with the frame's children; the frame is no longer there to forget it.
  if (m_pChecklistDlg) m_pChecklistDlg->m_onDestroyed = nullptr;
  // wxAUI requires this before the managed window is gone, as it takes the manager's event handler
  // off the frame.
  m_mgr.UnInit();
}

void CMainFrame::CreateStatusFields() {
  wxStatusBar* sb = CreateStatusBar(5, wxSTB_DEFAULT_STYLE);
  // Negative widths are shares of what the fixed fields leave. With 1050 pixels the three
  // indicators take 150, and the remaining 900 are split 1 to 2 into 300 and 600, borders aside.
  // Field 0 holds messages, field 1 the notice, and fields 2 to 4 belong to OnIdleIndicators.
  const int widths[] = {-1, -2, 50, 50, 50};
  sb->SetStatusWidths(5, widths);
  sb->SetStatusText(wxString(kStatusNotice).Strip(wxString::both), 1);
}

void CMainFrame::CreatePanes() {
  // Created per-PC, aggregate, result; stacked in that order at the left.
  m_wndKvdView = new CKvdFileView(this, *this);
  m_wndTlsView = new CTlsFileView(this, *this);
  m_wndRstView = new CRstFileView(this, *this);
  struct Slot {
    wxWindow* pane;
    int id;
    const wchar_t* caption;
    int position;
    int height;
  };
  const Slot slots[] = {{m_wndKvdView, IDW_KVD_PANE, L"KVD", 0, 200},
                        {m_wndTlsView, IDW_TLS_PANE, L"TLS", 1, 200},
                        {m_wndRstView, IDW_RST_PANE, L"RST", 2, 150}};
  // The name made from the id is the key under which a saved layout finds the pane, so changing it
  // would cut the pane off from layouts already stored. The panes have no close button of their
  // own; hiding one is left to the pane menu.
  for (const auto& s : slots)
    m_mgr.AddPane(s.pane, wxAuiPaneInfo()
                              .Name(wxString::Format(L"pane%d", s.id))
                              .Caption(wxString(s.caption))
                              .Left()
                              .Layer(0)
                              .Row(0)
                              .Position(s.position)
                              .BestSize(260, s.height)
                              .MinSize(120, 60)
                              .CloseButton(false)
                              .Floatable(true)
                              .Dockable(true));
  m_mgr.AddPane(GetClientWindow(), wxAuiPaneInfo().Name(wxString(L"documents")).CenterPane());
}

// Every kind other than Kvd and Tls gives the result pane.
CFileViewBase* CMainFrame::Pane(FilePaneKind kind) const {
  switch (kind) {
    case FilePaneKind::Kvd: return m_wndKvdView;
    case FilePaneKind::Tls: return m_wndTlsView;
    default: return m_wndRstView;
  }
}

wxDocument* CMainFrame::OpenDocument(const std::wstring& path) {
  // The document manager works on native paths; the panes hand over Windows-form ones.
  std::string native = plat::ResolveNativePath(path);
  // A path that does not resolve gives null, and so does a document the manager could not create;
  // callers have to expect it.
  if (native.empty()) return nullptr;
  // With wxDOC_SILENT the manager finds the template from the path instead of asking the user for
  // a file.
  return GetDocumentManager()->CreateDocument(wxString::FromUTF8(native), wxDOC_SILENT);
}

bool CMainFrame::AskSaveModifiedKvd(const StringArray& names, bool all) {
  // Without a callback there is nobody to ask, and the caller is told to go on.
  return askSaveModifiedKvd ? askSaveModifiedKvd(names, all) : true;
}

void CMainFrame::RefreshFilePanes() {
  for (CFileViewBase* pane : {static_cast<CFileViewBase*>(m_wndKvdView), static_cast<CFileViewBase*>(m_wndTlsView),
                              static_cast<CFileViewBase*>(m_wndRstView)})
    if (pane) pane->FillFileList();
}

void CMainFrame::SetStatusMessage(const std::wstring& text) {
  if (GetStatusBar()) GetStatusBar()->SetStatusText(wxString(text), 0);
}

void CMainFrame::OnApplicationLook(int id) {
  wxBusyCursor wait;
  m_nAppLook = id;
  wxAuiDockArt* art = m_mgr.GetArtProvider();
  wxColour c = LookColour(id);
  art->SetColour(wxAUI_DOCKART_ACTIVE_CAPTION_COLOUR, c);
  // ChangeLightness takes 100 as unchanged and 200 as white. From the default grey of 60 the steps
  // 140, 170 and 190 give about 138, 196 and 235, so inactive captions end up pale enough for the
  // black text set below.
  art->SetColour(wxAUI_DOCKART_ACTIVE_CAPTION_GRADIENT_COLOUR, c.ChangeLightness(140));
  art->SetColour(wxAUI_DOCKART_INACTIVE_CAPTION_COLOUR, c.ChangeLightness(170));
  art->SetColour(wxAUI_DOCKART_INACTIVE_CAPTION_GRADIENT_COLOUR, c.ChangeLightness(190));
  art->SetColour(wxAUI_DOCKART_INACTIVE_CAPTION_TEXT_COLOUR, *wxBLACK);
  m_mgr.Update();
  Refresh();
  // Stored at once rather than in OnClose, so the choice is kept however the program ends.
  WriteWorkspaceInt(L"ApplicationLook", id);
}

bool CMainFrame::CloseAllFiles() {
  wxDocManager* dm = GetDocumentManager();
  // Each document asks its own question; one that stays open does not stop the rest.
  wxList docs = dm->GetDocuments();
  // The walk goes over a copy of the list, because closing a document takes it out of the
  // manager's own list and would break a walk over that one.
  for (auto node = docs.GetFirst(); node; node = node->GetNext()) {
    auto* doc = static_cast<wxDocument*>(node->GetData());
    if (doc->Close()) {
      // Deleting the last view also deletes the document, so doc must not be used after this.
      doc->DeleteAllViews();
    }
  }
  // True when nothing is left open, which includes the case that no document was open to begin
  // with. One document that refused is enough for false.
  return dm->GetDocuments().IsEmpty();
}

void CMainFrame::UpdateFrameTitle() {
  SetTitle(wxString(kCollectorTitle) + (m_serverRunning ? wxString(kServerSuffix) : wxString()));
}

void CMainFrame::SetServerRunning(bool running) {
  m_serverRunning = running;
  UpdateFrameTitle();
}

void CMainFrame::OnLatestUpdateDate(InspectEventVersion* event) {
  // Takes ownership at once, so the object is freed on return; a null pointer is accepted and
  // stores nothing.
  std::unique_ptr<InspectEventVersion> owned(event);
  if (owned) StoreLatestUpdateDate(m_programFolder + L"KexSetting.ini", owned->strVersion);
}

void CMainFrame::OnDbUpdate() {
  CDbUpdateDlg dlg(this, Handle());
  // The dialog's result is not looked at: the callback below runs after a cancelled update as
  // well.
  dlg.ShowModal();
  // What was built from the key files follows the files now in force.
  if (onKeyFilesReloaded) onKeyFilesReloaded();
}

void CMainFrame::ShowStartProblems(const std::vector<std::wstring>& problems) {
  std::wstring text;
  // Joins the problems into one line: "A" and "B" become "A / B". With no problems the text stays
  // empty and the status field is left alone. SetStatusMessage writes to the same field, so a
  // later message replaces this one.
  for (const auto& p : problems) text += (text.empty() ? L"" : L" / ") + p;
  if (!text.empty() && GetStatusBar()) GetStatusBar()->SetStatusText(wxString(text), 0);
}

void CMainFrame::OnClose(wxCloseEvent& event) {
  // The documents are asked in every case, but their refusal counts only if the close can be
  // vetoed; a forced close goes on with documents still open. After a veto the documents that did
  // close stay closed, and nothing has been written to the workspace.
  if (!CloseAllFiles() && event.CanVeto()) {
    event.Veto();
    return;
  }
  WriteWorkspaceString(kPerspectiveValue, m_toolbars->Save());
  WriteWorkspaceString(kKeyboardValue, m_keyboard->Save());
  WriteWorkspaceString(kContextMenusValue, m_contextMenus.Serialize());
  if (wxFileHistory* history = GetDocumentManager()->GetFileHistory()) {
    std::vector<std::wstring> recent;
    // Index 0 is the most recent file, the order the constructor expects when it feeds the list
    // back in reverse.
    for (std::size_t i = 0; i < history->GetCount(); ++i) recent.push_back(history->GetHistoryFile(i).ToStdWstring());
    WriteRecentFiles(recent);
  }
  // The normal rectangle, and whether the frame closes maximised.
  if (!IsIconized() && !IsMaximized()) m_normalRect = GetRect();
  // For a maximised or minimised frame this is the last normal rectangle noted, so a maximised
  // frame can return to it in the next run.
  WriteWorkspaceString(kPlacementValue, FormatFramePlacement(FramePlacement{m_normalRect.x, m_normalRect.y,
                                                                            m_normalRect.width, m_normalRect.height,
                                                                            IsMaximized()}));
  // Destroy only schedules the deletion of a top-level window. The server is stopped and the
  // messages are detached first, so that neither is left running until the destructor.
  StopFileServer();
  m_messages.Detach();
  Destroy();
}

void CMainFrame::OnIdleIndicators(wxIdleEvent& event) {
  // Lets the toolkit's own idle work, such as the menu and toolbar updates, go on.
  event.Skip();
  wxStatusBar* sb = GetStatusBar();
  if (!sb) return;
  const std::pair<wxKeyCode, const wchar_t*> keys[] = {
      {WXK_CAPITAL, L"CAP"}, {WXK_NUMLOCK, L"NUM"}, {WXK_SCROLL, L"SCRL"}};
  for (int i = 0; i < 3; ++i) {
    // For these three lock keys wxGetKeyState tells whether the lock is on, not whether the key is
    // held down.
    wxString want = wxGetKeyState(keys[i].first) ? wxString(keys[i].second) : wxString();
    // Idle events come often, so the text is set only when it differs, which avoids constant
    // repainting. The index 0 to 2 maps to fields 2 to 4: CAP stands in 2 and SCRL in 4.
    if (sb->GetStatusText(2 + i) != want) sb->SetStatusText(want, 2 + i);
  }
}

void CMainFrame::OnWindowList(wxCommandEvent&) {
  CWindowsDlg dlg(this);
  dlg.ShowModal();
}

// A right click on the dock area (around and between the panes and toolbars, their
// captions): the pane menu. One that a child window did not take goes on as before.
void CMainFrame::OnContextMenu(wxContextMenuEvent& event) {
  // Context menu events travel up from child windows, so one raised by a pane or a document can
  // arrive here too.
  if (event.GetEventObject() != this) {
    event.Skip();
    return;
  }
  wxPoint at = event.GetPosition();
  // An event raised from the keyboard carries no position, and the mouse pointer's place is used
  // instead. Both are screen coordinates, while ShowPaneMenu gets a point within the window.
  at = at == wxDefaultPosition ? ScreenToClient(wxGetMousePosition()) : ScreenToClient(at);
  m_toolbars->ShowPaneMenu(this, at);
}

std::vector<int> CMainFrame::ContextMenuCommands(const std::wstring& name, const std::vector<int>& shipped) {
  // A registered menu gives the commands of the user's arrangement; a name the manager does not
  // know falls back to the list the caller brought.
  return m_contextMenus.IsRegistered(name) ? m_contextMenus.Commands(name) : shipped;
}

void CMainFrame::ShowPaneMenu(wxWindow* pane, const wxPoint& at) { m_toolbars->ShowPaneMenu(pane, at); }

// The placement of the last run fitted to the screen; at the first start a size that
// fits the screen, centred on it.
void CMainFrame::PlaceFrame() {
  int display = wxDisplay::GetFromWindow(this);
  // A frame that lies on no display is fitted to the first one.
  if (display == wxNOT_FOUND) display = 0;
  const wxRect area = wxDisplay(static_cast<unsigned>(display)).GetClientArea();
  FramePlacement stored;
  const bool have = ParseFramePlacement(ReadWorkspaceString(kPlacementValue, L""), stored);
  // At the first start, or when the stored text cannot be read, null is passed and the fitting
  // chooses the placement itself.
  const FramePlacement p = FitFramePlacement(have ? &stored : nullptr, area.x, area.y, area.width, area.height);
  m_normalRect = wxRect(p.x, p.y, p.width, p.height);
  SetSize(m_normalRect);
  // Maximised only after the normal size is set, so that restoring the window has a rectangle to
  // return to.
  if (p.maximized) Maximize();
  // A window manager places a new window where it likes as it maps it; once the frame is
  // up (first activated), it goes back where it stood.
  Bind(wxEVT_ACTIVATE, [this](wxActivateEvent& e) {
    e.Skip();
    if (!e.GetActive() || m_placed) return;
    // Only the first activation moves the frame. Say it is to stand at 100,80 and the window
    // manager maps it at 0,0: NotePlacement ignores that move because m_placed is still false, and
    // the frame goes back to 100,80. From here on the user's own moves are noted.
    m_placed = true;
    if (!IsMaximized() && !IsIconized()) Move(m_normalRect.GetPosition());
  });
}

// Before the frame shows, the rectangle asked for is where it is to stand.
void CMainFrame::DoSetSize(int x, int y, int width, int height, int sizeFlags) {
  wxDocMDIParentFrame::DoSetSize(x, y, width, height, sizeFlags);
  // The rectangle is read back rather than taken from the arguments, since these may hold defaults
  // that mean "leave as it is".
  if (!IsShown()) m_normalRect = GetRect();
}

// The normal rectangle follows the frame, once it stands where it was placed, while it is
// neither maximised nor minimised.
void CMainFrame::NotePlacement(wxEvent& event) {
  event.Skip();
  // The m_placed test keeps the window manager's first placement from overwriting the rectangle
  // asked for. Full screen is left out as well, since its size is not one to restore.
  if (m_placed && !IsMaximized() && !IsIconized() && !IsFullScreen()) m_normalRect = GetRect();
}

void CMainFrame::OnWindowNew(wxCommandEvent&) {
  wxDocument* doc = GetDocumentManager()->GetCurrentDocument();
  // Another view of the same document, made by its template, is what gives the new window; both
  // show one document. With no current document nothing happens.
  if (doc && doc->GetDocumentTemplate()) doc->GetDocumentTemplate()->CreateView(doc);
}

// The server is made on first use. Its host is made before it, because the server is given a
// reference to the host and needs it for its whole life.
CFileServer* CMainFrame::FileServer() {
  if (!m_fileServer) {
    m_fileServerHost = std::make_unique<FrameServerHost>(*this);
    m_fileServer = std::make_unique<CFileServer>(*m_fileServerHost, m_programFolder);
  }
  return m_fileServer.get();
}

void CMainFrame::OnFileServer() { FileServer()->Toggle(); }

void CMainFrame::StopFileServer() {
  // Tests the member instead of calling FileServer(), which would create a server just to stop it.
  if (m_fileServer) m_fileServer->Stop(false);
}

void CMainFrame::OnSharedFolder() {
  // A service already set on the frame is used as it is; the Samba one is made only when there is
  // none, and is then kept for later calls.
  if (!shareService) shareService = std::make_unique<SambaShareService>();
  RunSharedFolderCommand(this, *shareService);
}

void CMainFrame::OnSettings() {
  CSettingDlg dlg(this, m_programFolder + L"KexSetting.ini");
  dlg.ShowModal();
}
