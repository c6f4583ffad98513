#include "collector/shell/app/FrameToolbars.h"

#include <algorithm>

#include <wx/artprov.h>
#include <wx/mdi.h>

#include "collector/res/CollectorResource.h"
#include "collector/shell/app/CustomizeDlg.h"
#include "collector/shell/app/MainFrame.h"
#include "platform/wx/commandid.h"

using namespace res;

namespace {

// The standard toolbar's buttons as shipped, with their images and status prompts.
struct Tool {
  int id;
  const char* art;
  const wchar_t* label;
  const wchar_t* prompt;
};
const Tool kTools[] = {
    {ID_FILE_NEW, wxART_NEW, L"새로 만들기", L"새 문서를 만듭니다."},
    {ID_FILE_OPEN, wxART_FILE_OPEN, L"열기", L"기존 문서를 엽니다."},
    {ID_AGGREGATE_ALL, wxART_LIST_VIEW, L"전체 취합", L"KVD  문서를 전체 취합합니다."},
    {ID_FILE_SAVE, wxART_FILE_SAVE, L"저장", L"RST  문서를 저장합니다."},
    {0, nullptr, nullptr, nullptr},
    {ID_RUN_AGENT, wxART_EXECUTABLE_FILE, L"KestraluxAgent 실행", L"KestraluxAgent를 실행합니다."},
    {ID_FILE_PRINT, wxART_PRINT, L"인쇄", L"활성 문서를 인쇄합니다."},
    {0, nullptr, nullptr, nullptr},
    {ID_SHARED_FOLDER, wxART_FOLDER, L"공유폴더", L"공유폴더를 설정합니다"},
    {ID_FILE_SERVER, wxART_HARDDISK, L"파일서버", L"파일서버를 설정합니다"},
    {ID_APP_ABOUT, wxART_INFORMATION, L"정보", L"프로그램 정보, 버전 번호 및 저작권을 표시합니다."},
};
// Category of the commands that only a toolbar offers.
constexpr const wchar_t* kToolbarOnlyCategory = L"기타";
const wxSize kImageSize(32, 32);

wxBitmap ArtBitmap(const char* art) {
  return wxArtProvider::GetBitmap(wxString::FromAscii(art), wxString::FromAscii(wxART_TOOLBAR), kImageSize);
}

// A menu text as a command's name: without its mnemonic ("열기(&O)..." -> "열기...") and
// without the shortcut after the tab.
wxString CommandName(const wxString& menuText) {
  wxString text = menuText.BeforeFirst(L'\t');
  int open = text.Find(L"(&");
  if (open != wxNOT_FOUND && open + 3 < static_cast<int>(text.length()) && text[open + 3] == L')')
    text.erase(open, 4);
  text.Replace(L"&", L"");
  return text;
}

bool IsPaneMenuId(int id) {
  return (id >= ID_VIEW_PANE_FIRST && id <= ID_VIEW_PANE_LAST) ||
         (id >= ID_VIEW_TOOLBAR_FIRST && id <= ID_VIEW_TOOLBAR_LAST);
}

// The toolbar of ours a window is, or lies in; null when none.
wxAuiToolBar* ToolbarAt(wxWindow* w, const std::vector<std::pair<int, wxAuiToolBar*>>& bars) {
  for (; w; w = w->GetParent())
    for (const auto& [id, bar] : bars)
      if (bar == w) return bar;
  return nullptr;
}

// Index of the tool that holds the client point, or the end of the toolbar.
std::size_t ToolIndexAt(wxAuiToolBar* bar, const wxPoint& client) {
  wxAuiToolBarItem* hit = bar->FindToolByPosition(client.x, client.y);
  for (std::size_t i = 0; hit && i < bar->GetToolCount(); ++i)
    if (bar->FindToolByIndex(static_cast<int>(i)) == hit) return i;
  return bar->GetToolCount();
}

}  // namespace

CFrameToolbars::CFrameToolbars(wxFrame& frame, wxAuiManager& manager) : m_frame(frame), m_mgr(manager) {
  m_frame.Bind(wxEVT_MENU, &CFrameToolbars::OnPaneMenu, this, ID_VIEW_PANE_FIRST, ID_VIEW_TOOLBAR_LAST);
  m_frame.Bind(wxEVT_UPDATE_UI, &CFrameToolbars::OnPaneMenuUpdate, this, ID_VIEW_PANE_FIRST, ID_VIEW_TOOLBAR_LAST);
  m_frame.Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnCustomize(); }, ID_VIEW_CUSTOMIZE);
}

CFrameToolbars::~CFrameToolbars() {
  m_frame.Unbind(wxEVT_MENU, &CFrameToolbars::OnPaneMenu, this, ID_VIEW_PANE_FIRST, ID_VIEW_TOOLBAR_LAST);
  m_frame.Unbind(wxEVT_UPDATE_UI, &CFrameToolbars::OnPaneMenuUpdate, this, ID_VIEW_PANE_FIRST, ID_VIEW_TOOLBAR_LAST);
}

void CFrameToolbars::ScanCommands() {
  m_commands.clear();
  auto add = [this](int id, const wxString& label, const wxString& category, const wxString& help) {
    if (id <= 0 || IsPaneMenuId(id) || (id >= wxID_FILE1 && id <= wxID_FILE9) || Command(id)) return;
    m_commands.push_back(FrameCommand{id, label, category, help, ArtBitmap(wxART_NORMAL_FILE)});
  };
  // Every command of the menus of a document window (a superset of the frame's own).
  std::unique_ptr<wxMenuBar> bar(CMainFrame::BuildMenuBar(true));
  for (std::size_t m = 0; m < bar->GetMenuCount(); ++m) {
    const wxString category = CommandName(bar->GetMenuLabel(m));
    std::vector<wxMenu*> menus{bar->GetMenu(m)};
    while (!menus.empty()) {
      wxMenu* menu = menus.back();
      menus.pop_back();
      for (wxMenuItem* item : menu->GetMenuItems()) {
        if (item->IsSubMenu()) menus.push_back(item->GetSubMenu());
        else if (!item->IsSeparator()) add(item->GetId(), CommandName(item->GetItemLabel()), category, item->GetHelp());
      }
    }
  }
  // The standard toolbar's commands carry their toolbar names and images.
  for (const auto& t : kTools) {
    if (!t.label) continue;
    add(t.id, wxString(t.label), wxString(kToolbarOnlyCategory), wxString(t.prompt));
    for (auto& c : m_commands)
      if (c.id == t.id) {
        c.label = wxString(t.label);
        c.help = wxString(t.prompt);
        c.bitmap = ArtBitmap(t.art);
      }
  }
}

const FrameCommand* CFrameToolbars::Command(int id) const {
  for (const auto& c : m_commands)
    if (c.id == id) return &c;
  return nullptr;
}

int CFrameToolbars::BarId(const wxAuiToolBar* tb) const {
  for (const auto& [barId, bar] : m_bars)
    if (bar == tb) return barId;
  return 0;
}

wxAuiToolBar* CFrameToolbars::Toolbar(int id) const {
  for (const auto& [barId, bar] : m_bars)
    if (barId == id) return bar;
  return nullptr;
}

std::vector<wxAuiPaneInfo*> CFrameToolbars::FilePanes() const {
  std::vector<wxAuiPaneInfo*> panes;
  wxAuiPaneInfoArray& all = m_mgr.GetAllPanes();
  for (std::size_t i = 0; i < all.GetCount(); ++i)
    if (!all[i].IsToolbar() && all[i].dock_direction != wxAUI_DOCK_CENTER) panes.push_back(&all[i]);
  return panes;
}

void CFrameToolbars::FillToolbar(wxAuiToolBar* tb, const ToolbarSpec& spec) {
  tb->ClearTools();
  for (int command : spec.commands) {
    const FrameCommand* c = Command(command);
    if (command == kToolSeparator || !c) {
      tb->AddSeparator();
      continue;
    }
    tb->AddTool(command, c->label, c->bitmap, c->label, wxITEM_NORMAL);
    tb->SetToolLongHelp(command, c->help);
  }
  tb->Realize();
  wxAuiPaneInfo& pane = m_mgr.GetPane(tb);
  if (pane.IsOk()) pane.Caption(wxString(spec.name)).BestSize(tb->GetBestSize());
}

wxAuiToolBar* CFrameToolbars::MakeToolbar(const ToolbarSpec& spec) {
  // The user's toolbars carry the customise button (its menu ends in "사용자 지정...").
  // The gripper is part of the style from the start, so the best size counts it.
  long style = wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_TEXT | wxAUI_TB_GRIPPER;
  if (spec.IsUser()) style |= wxAUI_TB_OVERFLOW;
  // The user's toolbars 59432.. are windows of lowered ids.
  auto* tb = new wxAuiToolBar(&m_frame, plat::WxWindowId(spec.id), wxDefaultPosition, wxDefaultSize, style);
  tb->SetToolBitmapSize(kImageSize);
  m_bars.emplace_back(spec.id, tb);
  FillToolbar(tb, spec);
  const int slot = spec.IsUser() ? spec.id - kFirstUserToolbarId : 0;
  m_mgr.AddPane(tb, wxAuiPaneInfo()
                        .Name(wxString(ToolbarPaneName(spec.id)))
                        .Caption(wxString(spec.name))
                        .ToolbarPane()
                        .Top()
                        .Row(spec.IsUser() ? 1 : 0)
                        .Position(slot)
                        .BestSize(tb->GetBestSize())
                        .Show(spec.visible));
  tb->Bind(wxEVT_AUITOOLBAR_OVERFLOW_CLICK, &CFrameToolbars::OnOverflow, this);
  tb->Bind(wxEVT_LEFT_DOWN, &CFrameToolbars::OnToolLeftDown, this);
  tb->Bind(wxEVT_LEFT_UP, &CFrameToolbars::OnToolLeftUp, this);
  // The status prompt of the button under the pointer, as the menus show theirs.
  tb->Bind(wxEVT_MOTION, [this, tb](wxMouseEvent& e) {
    e.Skip();
    wxAuiToolBarItem* item = tb->FindToolByPosition(e.GetX(), e.GetY());
    const int id = item && item->GetKind() == wxITEM_NORMAL ? item->GetId() : wxID_NONE;
    if (id == m_promptTool) return;
    m_promptTool = id;
    m_frame.DoGiveHelp(id == wxID_NONE ? wxString() : item->GetLongHelp(), id != wxID_NONE);
  });
  tb->Bind(wxEVT_LEAVE_WINDOW, [this](wxMouseEvent& e) {
    e.Skip();
    if (m_promptTool != wxID_NONE) m_frame.DoGiveHelp(wxString(), false);
    m_promptTool = wxID_NONE;
  });
  return tb;
}

void CFrameToolbars::Restore(const std::wstring& stored) {
  ScanCommands();
  std::vector<int> standard;
  for (const auto& t : kTools) standard.push_back(t.label ? t.id : kToolSeparator);
  std::set<int> known;
  for (const auto& c : m_commands) known.insert(c.id);
  // Stored by the collector's command numbers, which do not depend on the toolkit's ids.
  m_layout = std::make_unique<ToolbarLayout>(standard, known, FrameCommandNumber);
  for (const auto& spec : m_layout->Toolbars()) MakeToolbar(spec);
  m_defaultPanes = m_mgr.SavePerspective();

  std::set<std::wstring> fixed;
  wxAuiPaneInfoArray& all = m_mgr.GetAllPanes();
  for (std::size_t i = 0; i < all.GetCount(); ++i)
    if (!all[i].IsToolbar()) fixed.insert(all[i].name.ToStdWstring());
  ToolbarLayout storedLayout(standard, known, FrameCommandNumber);
  std::wstring panes;
  m_restored = storedLayout.Parse(stored, fixed, panes);
  if (m_restored) {
    Apply(storedLayout);
    m_mgr.LoadPerspective(wxString(panes), false);
    // The toolbars' contents decide their sizes and names, whatever the text says.
    for (const auto& spec : m_layout->Toolbars())
      if (wxAuiToolBar* tb = Toolbar(spec.id))
        m_mgr.GetPane(tb).Caption(wxString(spec.name)).BestSize(tb->GetBestSize()).Show(spec.visible);
  }
  m_mgr.Update();
  RefreshPaneMenus();
}

void CFrameToolbars::SyncVisibilityFromPanes() {
  for (const auto& [id, bar] : m_bars) m_layout->SetVisible(id, m_mgr.GetPane(bar).IsShown());
}

std::wstring CFrameToolbars::Save() {
  SyncVisibilityFromPanes();
  return m_layout->Serialize(m_mgr.SavePerspective().ToStdWstring());
}

void CFrameToolbars::Apply(const ToolbarLayout& layout) {
  *m_layout = layout;
  for (auto it = m_bars.begin(); it != m_bars.end();) {
    if (m_layout->Find(it->first)) {
      ++it;
      continue;
    }
    if (m_dragBar == it->second) m_dragBar = nullptr;
    m_mgr.DetachPane(it->second);
    it->second->Destroy();
    it = m_bars.erase(it);
  }
  for (const auto& spec : m_layout->Toolbars()) {
    wxAuiToolBar* tb = Toolbar(spec.id);
    if (!tb) tb = MakeToolbar(spec);
    else FillToolbar(tb, spec);
    m_mgr.GetPane(tb).Show(spec.visible);
  }
  m_mgr.Update();
  RefreshPaneMenus();
}

void CFrameToolbars::ResetAll() {
  ToolbarLayout plain = *m_layout;
  plain.Reset();
  Apply(plain);
  m_mgr.LoadPerspective(m_defaultPanes, true);
  RefreshPaneMenus();
}

int CFrameToolbars::MenuIdOfToolbar(int id) const {
  return id == kStandardToolbarId ? ID_VIEW_TOOLBAR_FIRST : ID_VIEW_TOOLBAR_FIRST + 1 + (id - kFirstUserToolbarId);
}

void CFrameToolbars::FillPaneMenu(wxMenu* menu) const {
  while (menu->GetMenuItemCount()) menu->Destroy(menu->FindItemByPosition(0));
  if (m_layout) {
    int i = 0;
    for (wxAuiPaneInfo* pane : FilePanes()) {
      if (ID_VIEW_PANE_FIRST + i > ID_VIEW_PANE_LAST) break;
      menu->AppendCheckItem(ID_VIEW_PANE_FIRST + i++, pane->caption);
    }
    menu->AppendSeparator();
    for (const auto& spec : m_layout->Toolbars()) menu->AppendCheckItem(MenuIdOfToolbar(spec.id), wxString(spec.name));
    menu->AppendSeparator();
  }
  menu->Append(ID_VIEW_CUSTOMIZE, wxString(kCustomizeText));
}

void CFrameToolbars::RefreshPaneMenus() {
  std::vector<wxMenuBar*> bars;
  if (m_frame.GetMenuBar()) bars.push_back(m_frame.GetMenuBar());
  std::vector<wxWindow*> windows(m_frame.GetChildren().begin(), m_frame.GetChildren().end());
  if (auto* parent = dynamic_cast<wxMDIParentFrame*>(&m_frame))
    if (parent->GetClientWindow())
      for (wxWindow* w : parent->GetClientWindow()->GetChildren()) windows.push_back(w);
  for (wxWindow* w : windows)
    if (auto* child = dynamic_cast<wxFrame*>(w))
      if (child->GetMenuBar() && child->GetMenuBar() != m_frame.GetMenuBar()) bars.push_back(child->GetMenuBar());
  for (wxMenuBar* bar : bars) {
    wxMenu* holder = nullptr;
    if (bar->FindItem(ID_VIEW_CUSTOMIZE, &holder) && holder) FillPaneMenu(holder);
  }
}

void CFrameToolbars::OnPaneMenu(wxCommandEvent& e) {
  const int id = e.GetId();
  if (id >= ID_VIEW_PANE_FIRST && id <= ID_VIEW_PANE_LAST) {
    std::vector<wxAuiPaneInfo*> panes = FilePanes();
    std::size_t i = static_cast<std::size_t>(id - ID_VIEW_PANE_FIRST);
    if (i < panes.size()) panes[i]->Show(!panes[i]->IsShown());
    m_mgr.Update();
    return;
  }
  for (const auto& spec : m_layout->Toolbars())
    if (MenuIdOfToolbar(spec.id) == id) {
      wxAuiPaneInfo& pane = m_mgr.GetPane(Toolbar(spec.id));
      pane.Show(!pane.IsShown());
      m_layout->SetVisible(spec.id, pane.IsShown());
      m_mgr.Update();
      return;
    }
}

void CFrameToolbars::OnPaneMenuUpdate(wxUpdateUIEvent& e) {
  const int id = e.GetId();
  if (id >= ID_VIEW_PANE_FIRST && id <= ID_VIEW_PANE_LAST) {
    std::vector<wxAuiPaneInfo*> panes = FilePanes();
    std::size_t i = static_cast<std::size_t>(id - ID_VIEW_PANE_FIRST);
    e.Check(i < panes.size() && panes[i]->IsShown());
    return;
  }
  for (const auto& spec : m_layout->Toolbars())
    if (MenuIdOfToolbar(spec.id) == id) e.Check(m_mgr.GetPane(Toolbar(spec.id)).IsShown());
}

void CFrameToolbars::OnCustomize() {
  CCustomizeDlg dlg(&m_frame, *this);
  dlg.ShowModal();
}

void CFrameToolbars::OnOverflow(wxAuiToolBarEvent& e) {
  auto* tb = wxDynamicCast(e.GetEventObject(), wxAuiToolBar);
  const ToolbarSpec* spec = tb ? m_layout->Find(BarId(tb)) : nullptr;
  if (!spec) return;
  // The buttons that do not fit, "단추 추가 또는 제거" (unchecking removes a button),
  // then the customise command.
  wxMenu menu;
  bool hidden = false;
  for (int i = 0; i < static_cast<int>(tb->GetToolCount()); ++i) {
    wxAuiToolBarItem* item = tb->FindToolByIndex(i);
    if (item && item->GetKind() == wxITEM_NORMAL && !tb->GetToolFitsByIndex(i)) {
      menu.Append(item->GetId(), item->GetLabel());
      hidden = true;
    }
  }
  if (hidden) menu.AppendSeparator();
  auto* quick = new wxMenu;
  for (std::size_t j = 0; j < spec->commands.size() && ID_TOOLBAR_QUICK_FIRST + static_cast<int>(j) <= ID_TOOLBAR_QUICK_LAST; ++j)
    if (const FrameCommand* c = Command(spec->commands[j]))
      quick->AppendCheckItem(ID_TOOLBAR_QUICK_FIRST + static_cast<int>(j), c->label)->Check(true);
  menu.AppendSubMenu(quick, wxString(L"단추 추가 또는 제거(&A)"));
  menu.AppendSeparator();
  menu.Append(ID_VIEW_CUSTOMIZE, wxString(kCustomizeText));
  const int barId = spec->id;
  const int chosen = tb->GetPopupMenuSelectionFromUser(menu, e.GetClickPoint());
  if (chosen >= ID_TOOLBAR_QUICK_FIRST && chosen <= ID_TOOLBAR_QUICK_LAST) {
    ToolbarLayout next = *m_layout;
    next.RemoveAt(barId, static_cast<std::size_t>(chosen - ID_TOOLBAR_QUICK_FIRST));
    m_frame.CallAfter([this, next] { Apply(next); });
  } else if (chosen == ID_VIEW_CUSTOMIZE) {
    m_frame.CallAfter([this] { OnCustomize(); });
  } else if (chosen != wxID_NONE) {
    wxCommandEvent command(wxEVT_MENU, chosen);
    command.SetEventObject(tb);
    m_frame.GetEventHandler()->AddPendingEvent(command);
  }
}

void CFrameToolbars::OnToolLeftDown(wxMouseEvent& e) {
  auto* tb = wxDynamicCast(e.GetEventObject(), wxAuiToolBar);
  if (!tb || !e.AltDown()) {
    e.Skip();
    return;
  }
  std::size_t index = ToolIndexAt(tb, e.GetPosition());
  if (index >= tb->GetToolCount()) {
    e.Skip();
    return;
  }
  m_dragBar = tb;
  m_dragFrom = BarId(tb);
  m_dragIndex = index;
  tb->CaptureMouse();
}

void CFrameToolbars::OnToolLeftUp(wxMouseEvent& e) {
  auto* tb = wxDynamicCast(e.GetEventObject(), wxAuiToolBar);
  if (!tb || tb != m_dragBar) {
    e.Skip();
    return;
  }
  if (tb->HasCapture()) tb->ReleaseMouse();
  m_dragBar = nullptr;
  QuickDrop(m_dragFrom, m_dragIndex, tb->ClientToScreen(e.GetPosition()));
}

void CFrameToolbars::QuickDrop(int from, std::size_t index, const wxPoint& screenPoint) {
  const ToolbarSpec* source = m_layout->Find(from);
  if (!source || index >= source->commands.size()) return;
  ToolbarLayout next = *m_layout;
  const int command = source->commands[index];
  wxAuiToolBar* target = ToolbarAt(wxFindWindowAtPoint(screenPoint), m_bars);
  if (!target) {
    next.RemoveAt(from, index);
  } else {
    std::size_t at = ToolIndexAt(target, target->ScreenToClient(screenPoint));
    if (BarId(target) == from) {
      next.Move(from, index, std::min(at, source->commands.size() - 1));
    } else {
      next.RemoveAt(from, index);
      next.InsertCommand(BarId(target), at, command);
    }
  }
  // Applied after the toolbar's own mouse handling has finished with its tools.
  m_frame.CallAfter([this, next] { Apply(next); });
}
