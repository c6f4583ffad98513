/*
 * Builds the frame's toolbars from a ToolbarLayout and keeps windows, panes and menus in step with
 * it. Restore scans the commands, makes the shipped toolbars, notes their pane layout for ResetAll
 * and then applies the stored layout if it parses. The quick menu and Alt-dragging edit a copy of
 * m_layout and pass it to Apply, which destroys, refills or makes toolbars and refreshes the pane
 * menus. Visibility is held both by the panes and by the layout, so Save copies it from the panes
 * before writing.
 */
#include "collector/shell/app/FrameToolbars.h"

#include <algorithm>

#include <wx/artprov.h>
#include <wx/mdi.h>

#include "collector/res/CollectorResource.h"
#include "collector/shell/app/CommandImages.h"
#include "collector/shell/app/CustomizeDlg.h"
#include "collector/shell/app/MainFrame.h"
#include "platform/wx/auilayout.h"
#include "platform/wx/commandid.h"

using namespace res;

namespace {

// The standard toolbar's buttons as shipped, with their status prompts.
struct Tool {
  int id;
  // Null in a separator row; the loops over the table tell separators by this.
  const wchar_t* label;
  const wchar_t* prompt;
};
const Tool kTools[] = {
    {ID_FILE_NEW, L"새로 만들기", L"새 문서를 만듭니다."},
    {ID_FILE_OPEN, L"열기", L"기존 문서를 엽니다."},
    {ID_AGGREGATE_ALL, L"전체 취합", L"KVD  문서를 전체 취합합니다."},
    {ID_FILE_SAVE, L"저장", L"RST  문서를 저장합니다."},
    {0, nullptr, nullptr},
    {ID_RUN_AGENT, L"KestraluxAgent 실행", L"KestraluxAgent를 실행합니다."},
    {ID_FILE_PRINT, L"인쇄", L"활성 문서를 인쇄합니다."},
    {0, nullptr, nullptr},
    {ID_SHARED_FOLDER, L"공유폴더", L"공유폴더를 설정합니다"},
    {ID_FILE_SERVER, L"파일서버", L"파일서버를 설정합니다"},
    {ID_APP_ABOUT, L"정보", L"프로그램 정보, 버전 번호 및 저작권을 표시합니다."},
};
// Category of the commands that only a toolbar offers.
constexpr const wchar_t* kToolbarOnlyCategory = L"기타";
// Used for the command images and for the toolbars' bitmap size, so that the two agree.
const wxSize kImageSize(32, 32);

// A menu text as a command's name: without its mnemonic ("열기(&O)..." -> "열기...") and
// without the shortcut after the tab.
wxString CommandName(const wxString& menuText) {
  wxString text = menuText.BeforeFirst(L'\t');
  int open = text.Find(L"(&");
  // In "열기(&O)..." the match is at 2 and the closing bracket at 2 + 3 = 5, so four characters go.
  // A mnemonic inside the word has no such bracket and loses just its ampersand below.
  if (open != wxNOT_FOUND && open + 3 < static_cast<int>(text.length()) && text[open + 3] == L')')
    text.erase(open, 4);
  text.Replace(L"&", L"");
  return text;
}

// Tells the entries FillPaneMenu generates from real commands, so that ScanCommands does not offer
// them as buttons.
bool IsPaneMenuId(int id) {
  return (id >= ID_VIEW_PANE_FIRST && id <= ID_VIEW_PANE_LAST) ||
         (id >= ID_VIEW_TOOLBAR_FIRST && id <= ID_VIEW_TOOLBAR_LAST);
}

// The toolbar of ours a window is, or lies in; null when none.
wxAuiToolBar* ToolbarAt(wxWindow* w, const std::vector<std::pair<int, wxAuiToolBar*>>& bars) {
  // Climbs through the parents, so a point over a child window of a toolbar still finds the
  // toolbar.
  for (; w; w = w->GetParent())
    for (const auto& [id, bar] : bars)
      if (bar == w) return bar;
  return nullptr;
}

// Index of the tool that holds the client point, or the end of the toolbar.
std::size_t ToolIndexAt(wxAuiToolBar* bar, const wxPoint& client) {
  // With no tool at the point the loop is skipped and the tool count comes back. OnToolLeftDown
  // reads that as no button, QuickDrop as a drop after the last one.
  wxAuiToolBarItem* hit = bar->FindToolByPosition(client.x, client.y);
  for (std::size_t i = 0; hit && i < bar->GetToolCount(); ++i)
    if (bar->FindToolByIndex(static_cast<int>(i)) == hit) return i;
  return bar->GetToolCount();
}

}  // namespace

CFrameToolbars::CFrameToolbars(wxFrame& frame, wxAuiManager& manager) : m_frame(frame), m_mgr(manager) {
  // One binding spans the pane ids and the toolbar ids, and the handler tells them apart. This
  // needs the pane range to come before the toolbar range.
  m_frame.Bind(wxEVT_MENU, &CFrameToolbars::OnPaneMenu, this, ID_VIEW_PANE_FIRST, ID_VIEW_TOOLBAR_LAST);
  m_frame.Bind(wxEVT_UPDATE_UI, &CFrameToolbars::OnPaneMenuUpdate, this, ID_VIEW_PANE_FIRST, ID_VIEW_TOOLBAR_LAST);
  m_frame.Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnCustomize(); }, ID_VIEW_CUSTOMIZE);
}

CFrameToolbars::~CFrameToolbars() {
  m_frame.Unbind(wxEVT_MENU, &CFrameToolbars::OnPaneMenu, this, ID_VIEW_PANE_FIRST, ID_VIEW_TOOLBAR_LAST);
  m_frame.Unbind(wxEVT_UPDATE_UI, &CFrameToolbars::OnPaneMenuUpdate, this, ID_VIEW_PANE_FIRST, ID_VIEW_TOOLBAR_LAST);
}

void CFrameToolbars::ScanCommands() {
  // Rebuilding the list invalidates pointers that Command gave out earlier.
  m_commands.clear();
  auto add = [this](int id, const wxString& label, const wxString& category, const wxString& help) {
    // Recent-file entries and pane entries are left out. An id already listed is refused too, so
    // the first place a command is found sets its category.
    if (id <= 0 || IsPaneMenuId(id) || (id >= wxID_FILE1 && id <= wxID_FILE9) || Command(id)) return;
    m_commands.push_back(FrameCommand{id, label, category, help, CommandImage(id, kImageSize)});
  };
  // Every command of the menus of a document window (a superset of the frame's own).
  std::unique_ptr<wxMenuBar> bar(CMainFrame::BuildMenuBar(true));
  for (std::size_t m = 0; m < bar->GetMenuCount(); ++m) {
    const wxString category = CommandName(bar->GetMenuLabel(m));
    // Each top menu is walked on its own, so items in its submenus take its category.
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
    // Does nothing for a command the menus already gave; the loop below then changes its name and
    // prompt but leaves its menu category.
    add(t.id, wxString(t.label), wxString(kToolbarOnlyCategory), wxString(t.prompt));
    for (auto& c : m_commands)
      if (c.id == t.id) {
        c.label = wxString(t.label);
        c.help = wxString(t.prompt);
      }
  }
}

const FrameCommand* CFrameToolbars::Command(int id) const {
  for (const auto& c : m_commands)
    if (c.id == id) return &c;
  return nullptr;
}

// Gives 0 for a toolbar that is not in m_bars.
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
  // The results point into the manager's own array, so they are for immediate use, before panes
  // are added or detached. A pane's place in the result is also its offset from
  // ID_VIEW_PANE_FIRST, so the code that fills, updates and handles the menu has to use this same
  // list.
  wxAuiPaneInfoArray& all = m_mgr.GetAllPanes();
  for (std::size_t i = 0; i < all.GetCount(); ++i)
    if (!all[i].IsToolbar() && all[i].dock_direction != wxAUI_DOCK_CENTER) panes.push_back(&all[i]);
  return panes;
}

void CFrameToolbars::FillToolbar(wxAuiToolBar* tb, const ToolbarSpec& spec) {
  tb->ClearTools();
  for (int command : spec.commands) {
    const FrameCommand* c = Command(command);
    // A command that is not known becomes a separator instead of being left out. The toolbar thus
    // has one tool for each entry of spec.commands, and dragging relies on that when it uses a
    // tool index as an index into the commands.
    if (command == kToolSeparator || !c) {
      tb->AddSeparator();
      continue;
    }
    tb->AddTool(command, c->label, c->bitmap, c->label, wxITEM_NORMAL);
    tb->SetToolLongHelp(command, c->help);
  }
  // Lays the new tools out, which the best size read below depends on.
  tb->Realize();
  wxAuiPaneInfo& pane = m_mgr.GetPane(tb);
  // When MakeToolbar calls this, the toolbar has no pane yet and the step is skipped; AddPane then
  // sets the caption and size.
  if (pane.IsOk()) pane.Caption(wxString(spec.name)).BestSize(tb->GetBestSize());
}

wxAuiToolBar* CFrameToolbars::MakeToolbar(const ToolbarSpec& spec) {
  // Every toolbar carries the customise button (its quick customisation; the menu ends
  // in "사용자 지정..."). The gripper and the button are part of the style from the start,
  // so the best size counts them.
  const long style = wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_TEXT | wxAUI_TB_GRIPPER | wxAUI_TB_OVERFLOW;
  // The user's toolbars 59432.. are windows of lowered ids.
  auto* tb = new wxAuiToolBar(&m_frame, plat::WxWindowId(spec.id), wxDefaultPosition, wxDefaultSize, style);
  tb->SetToolBitmapSize(kImageSize);
  // The frame owns the window as its parent. This is a plain pointer, which Apply erases when it
  // destroys the toolbar.
  m_bars.emplace_back(spec.id, tb);
  FillToolbar(tb, spec);
  // The standard toolbar has row 0 to itself. User toolbars share row 1 in id order: the one with
  // id kFirstUserToolbarId + 2 gets position 2.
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
  // A right click on a toolbar, on a button or beside the buttons: the pane menu.
  tb->Bind(wxEVT_AUITOOLBAR_RIGHT_CLICK, [this, tb](wxAuiToolBarEvent& e) { ShowPaneMenu(tb, e.GetClickPoint()); });
  tb->Bind(wxEVT_LEFT_DOWN, &CFrameToolbars::OnToolLeftDown, this);
  tb->Bind(wxEVT_LEFT_UP, &CFrameToolbars::OnToolLeftUp, this);
  // The status prompt of the button under the pointer, as the menus show theirs.
  tb->Bind(wxEVT_MOTION, [this, tb](wxMouseEvent& e) {
    // Lets the toolbar's own hover handling see the movement too.
    e.Skip();
    wxAuiToolBarItem* item = tb->FindToolByPosition(e.GetX(), e.GetY());
    const int id = item && item->GetKind() == wxITEM_NORMAL ? item->GetId() : wxID_NONE;
    // The pointer sends many movements over one button; the status text is touched just when the
    // button changes.
    if (id == m_promptTool) return;
    m_promptTool = id;
    // An id other than wxID_NONE implies that item is not null. Passing false ends the help text.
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
  // Taken before a stored layout is applied, so that ResetAll can return to the shipped
  // arrangement.
  m_defaultPanes = plat::SavePaneLayout(m_mgr);

  // The names come from the manager, so panes that are not toolbars have to be added before
  // Restore is called.
  std::set<std::wstring> fixed;
  wxAuiPaneInfoArray& all = m_mgr.GetAllPanes();
  for (std::size_t i = 0; i < all.GetCount(); ++i)
    if (!all[i].IsToolbar()) fixed.insert(all[i].name.ToStdWstring());
  // Parsed into a layout of its own, so that a refused text leaves m_layout and the shipped
  // toolbars as they are.
  ToolbarLayout storedLayout(standard, known, FrameCommandNumber);
  std::wstring panes;
  m_restored = storedLayout.Parse(stored, fixed, panes);
  if (m_restored) {
    // Comes before the pane layout is loaded, so that the panes of the user's toolbars exist by
    // then.
    Apply(storedLayout);
    plat::LoadPaneLayout(m_mgr, wxString(panes));
    // The toolbars' contents decide their sizes and names, whatever the text says.
    for (const auto& spec : m_layout->Toolbars())
      if (wxAuiToolBar* tb = Toolbar(spec.id))
        m_mgr.GetPane(tb).Caption(wxString(spec.name)).BestSize(tb->GetBestSize()).Show(spec.visible);
  }
  // Changes to pane settings reach the screen with this call.
  m_mgr.Update();
  RefreshPaneMenus();
}

void CFrameToolbars::SyncVisibilityFromPanes() {
  // The panes win over the layout's own flags here, as the manager holds what is really shown.
  for (const auto& [id, bar] : m_bars) m_layout->SetVisible(id, m_mgr.GetPane(bar).IsShown());
}

std::wstring CFrameToolbars::Save() {
  SyncVisibilityFromPanes();
  return m_layout->Serialize(plat::SavePaneLayout(m_mgr).ToStdWstring());
}

void CFrameToolbars::Apply(const ToolbarLayout& layout) {
  // Has to run while m_layout still holds the old toolbars. During Restore the old ones are the
  // shipped ones, so shipped buttons that the stored layout lacks are noted as removed and can be
  // put back from the quick menu.
  NoteRemovedButtons(*m_layout, layout);
  *m_layout = layout;
  for (auto it = m_bars.begin(); it != m_bars.end();) {
    // Kept toolbars advance the iterator here; for the others, erase below gives the next
    // position.
    if (m_layout->Find(it->first)) {
      ++it;
      continue;
    }
    // A drag under way from this toolbar is forgotten, so m_dragBar does not point to a destroyed
    // window.
    if (m_dragBar == it->second) m_dragBar = nullptr;
    // The manager has to let go of the window before it is destroyed.
    m_mgr.DetachPane(it->second);
    it->second->Destroy();
    it = m_bars.erase(it);
  }
  for (const auto& spec : m_layout->Toolbars()) {
    wxAuiToolBar* tb = Toolbar(spec.id);
    // An existing toolbar is refilled, not rebuilt, and so keeps its window and its place.
    if (!tb) tb = MakeToolbar(spec);
    else FillToolbar(tb, spec);
    // FillToolbar does not touch visibility, so it is set here for old and new toolbars alike.
    m_mgr.GetPane(tb).Show(spec.visible);
  }
  m_mgr.Update();
  RefreshPaneMenus();
}

void CFrameToolbars::ResetAll() {
  ToolbarLayout plain = *m_layout;
  plain.Reset();
  Apply(plain);
  // Apply has just noted the user's buttons that the reset took away, so the notes are cleared
  // after it, not before.
  m_removed.clear();
  plat::LoadPaneLayout(m_mgr, m_defaultPanes);
  m_mgr.Update();
  RefreshPaneMenus();
}

int CFrameToolbars::MenuIdOfToolbar(int id) const {
  // The standard toolbar takes the first id and user toolbars follow: kFirstUserToolbarId + 2
  // gives ID_VIEW_TOOLBAR_FIRST + 3.
  return id == kStandardToolbarId ? ID_VIEW_TOOLBAR_FIRST : ID_VIEW_TOOLBAR_FIRST + 1 + (id - kFirstUserToolbarId);
}

void CFrameToolbars::FillPaneMenu(wxMenu* menu) const {
  while (menu->GetMenuItemCount()) menu->Destroy(menu->FindItemByPosition(0));
  // Until Restore has made the layout, the menu holds just the customise command.
  if (m_layout) {
    int i = 0;
    for (wxAuiPaneInfo* pane : FilePanes()) {
      // Panes beyond the id range get no entry, since their ids would run into others.
      if (ID_VIEW_PANE_FIRST + i > ID_VIEW_PANE_LAST) break;
      // Appended unchecked; OnPaneMenuUpdate supplies the check mark.
      menu->AppendCheckItem(ID_VIEW_PANE_FIRST + i++, pane->caption);
    }
    menu->AppendSeparator();
    for (const auto& spec : m_layout->Toolbars()) menu->AppendCheckItem(MenuIdOfToolbar(spec.id), wxString(spec.name));
    menu->AppendSeparator();
  }
  // RefreshPaneMenus finds the menu to refill by this item, so a refill has to put it back.
  menu->Append(ID_VIEW_CUSTOMIZE, wxString(kCustomizeText));
}

std::vector<wxMenuBar*> FrameMenuBars(wxFrame& frame) {
  std::vector<wxMenuBar*> bars;
  if (frame.GetMenuBar()) bars.push_back(frame.GetMenuBar());
  std::vector<wxWindow*> windows(frame.GetChildren().begin(), frame.GetChildren().end());
  // Document windows may be children of the MDI client window and not of the frame itself, so both
  // lists are searched.
  if (auto* parent = dynamic_cast<wxMDIParentFrame*>(&frame))
    if (parent->GetClientWindow())
      for (wxWindow* w : parent->GetClientWindow()->GetChildren()) windows.push_back(w);
  // A child that reports the frame's own menu bar is passed over, so that bar is not listed twice.
  for (wxWindow* w : windows)
    if (auto* child = dynamic_cast<wxFrame*>(w))
      if (child->GetMenuBar() && child->GetMenuBar() != frame.GetMenuBar()) bars.push_back(child->GetMenuBar());
  return bars;
}

void CFrameToolbars::RefreshPaneMenus() {
  for (wxMenuBar* bar : FrameMenuBars(m_frame)) {
    wxMenu* holder = nullptr;
    // FindItem also gives the menu that holds the item; a bar without the customise command is
    // left alone.
    if (bar->FindItem(ID_VIEW_CUSTOMIZE, &holder) && holder) FillPaneMenu(holder);
  }
}

void CFrameToolbars::OnPaneMenu(wxCommandEvent& e) {
  const int id = e.GetId();
  if (id >= ID_VIEW_PANE_FIRST && id <= ID_VIEW_PANE_LAST) {
    std::vector<wxAuiPaneInfo*> panes = FilePanes();
    std::size_t i = static_cast<std::size_t>(id - ID_VIEW_PANE_FIRST);
    // An index past the present panes changes nothing.
    if (i < panes.size()) panes[i]->Show(!panes[i]->IsShown());
    m_mgr.Update();
    return;
  }
  for (const auto& spec : m_layout->Toolbars())
    if (MenuIdOfToolbar(spec.id) == id) {
      wxAuiPaneInfo& pane = m_mgr.GetPane(Toolbar(spec.id));
      pane.Show(!pane.IsShown());
      // Apply shows toolbars by the layout's flag, so without this the next button change would
      // undo the user's choice.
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
    // An entry whose pane no longer exists shows unchecked.
    e.Check(i < panes.size() && panes[i]->IsShown());
    return;
  }
  for (const auto& spec : m_layout->Toolbars())
    if (MenuIdOfToolbar(spec.id) == id) e.Check(m_mgr.GetPane(Toolbar(spec.id)).IsShown());
}

void CFrameToolbars::OnCustomize() {
  CCustomizeDlg dlg(&m_frame, *this, m_keyboard, m_menus);
  dlg.ShowModal();
}

void CFrameToolbars::NoteRemovedButtons(const ToolbarLayout& before, const ToolbarLayout& after) {
  for (const auto& old : before.Toolbars()) {
    const ToolbarSpec* now = after.Find(old.id);
    if (!now) {
      // The toolbar is gone, and what it had lost is forgotten with it.
      m_removed.erase(old.id);
      continue;
    }
    std::vector<RemovedButton>& removed = m_removed[old.id];
    // What the toolbar shows now is no longer removed; what it showed and lost is.
    std::erase_if(removed, [now](const RemovedButton& r) {
      return std::find(now->commands.begin(), now->commands.end(), r.command) != now->commands.end();
    });
    // The index in the old toolbar is kept as the place to put the button back. When A, B, C
    // becomes A, C, button B is noted at 1.
    for (std::size_t i = 0; i < old.commands.size(); ++i) {
      const int command = old.commands[i];
      const bool kept = std::find(now->commands.begin(), now->commands.end(), command) != now->commands.end();
      const bool noted = std::any_of(removed.begin(), removed.end(), [command](const RemovedButton& r) {
        return r.command == command;
      });
      // Separators are not noted, and a command already noted keeps its earlier position.
      if (command != kToolSeparator && !kept && !noted) removed.push_back(RemovedButton{command, i});
    }
  }
}

// The order is shown buttons, then lost ones, then shipped ones not yet listed. The quick menu
// passes back an index into this list and QuickToggle builds the list again, so the order must
// depend on nothing but the layout and the notes.
std::vector<QuickButton> CFrameToolbars::QuickButtons(int bar) const {
  std::vector<QuickButton> buttons;
  const ToolbarSpec* spec = m_layout->Find(bar);
  if (!spec) return buttons;
  auto listed = [&buttons](int command) {
    return std::any_of(buttons.begin(), buttons.end(), [command](const QuickButton& b) { return b.command == command; });
  };
  // The position counts separators, because it is used as an index into spec->commands.
  for (std::size_t i = 0; i < spec->commands.size(); ++i)
    if (spec->commands[i] != kToolSeparator && Command(spec->commands[i]))
      buttons.push_back(QuickButton{spec->commands[i], true, i});
  // The buttons the toolbar lost, and those the standard toolbar is shipped with, to put
  // back where they were.
  if (auto it = m_removed.find(bar); it != m_removed.end())
    for (const auto& r : it->second)
      if (!listed(r.command) && Command(r.command)) buttons.push_back(QuickButton{r.command, false, r.position});
  if (bar == kStandardToolbarId)
    for (std::size_t i = 0; i < m_layout->StandardDefault().size(); ++i) {
      const int command = m_layout->StandardDefault()[i];
      if (command != kToolSeparator && !listed(command) && Command(command))
        buttons.push_back(QuickButton{command, false, i});
    }
  return buttons;
}

bool CFrameToolbars::QuickToggle(int bar, std::size_t entry) {
  std::vector<QuickButton> buttons = QuickButtons(bar);
  if (entry >= buttons.size()) return false;
  const QuickButton& b = buttons[entry];
  ToolbarLayout next = *m_layout;
  // Works on a copy, so a refused change leaves the toolbars alone. A shown button is removed at
  // its index; a lost one goes back in at the index noted for it, so B returns at 1 between A and
  // C.
  if (!(b.shown ? next.RemoveAt(bar, b.position) : next.InsertCommand(bar, b.position, b.command))) return false;
  Apply(next);
  return true;
}

bool CFrameToolbars::QuickReset(int bar) {
  ToolbarLayout next = *m_layout;
  // False when the layout refuses the reset; nothing is applied then.
  if (!next.ResetToolbar(bar)) return false;
  Apply(next);
  return true;
}

void CFrameToolbars::OnOverflow(wxAuiToolBarEvent& e) {
  auto* tb = wxDynamicCast(e.GetEventObject(), wxAuiToolBar);
  const ToolbarSpec* spec = tb ? m_layout->Find(BarId(tb)) : nullptr;
  if (!spec) return;
  // The buttons that do not fit, then "단추 추가 또는 제거": every button the toolbar
  // shows (unchecking removes it) and those it lost (checking puts one back), and the
  // toolbar's reset; then the customise command.
  wxMenu menu;
  bool hidden = false;
  for (int i = 0; i < static_cast<int>(tb->GetToolCount()); ++i) {
    wxAuiToolBarItem* item = tb->FindToolByIndex(i);
    // Lists just the buttons for which the toolbar has no room at its present width.
    if (item && item->GetKind() == wxITEM_NORMAL && !tb->GetToolFitsByIndex(i)) {
      menu.Append(item->GetId(), item->GetLabel());
      hidden = true;
    }
  }
  if (hidden) menu.AppendSeparator();
  auto* quick = new wxMenu;
  const std::vector<QuickButton> buttons = QuickButtons(spec->id);
  // Ends with the id range if there are more buttons than ids. QuickButtons lists known commands
  // only, so Command does not give null here.
  for (std::size_t j = 0; j < buttons.size() && ID_TOOLBAR_QUICK_FIRST + static_cast<int>(j) <= ID_TOOLBAR_QUICK_LAST; ++j)
    quick->AppendCheckItem(ID_TOOLBAR_QUICK_FIRST + static_cast<int>(j), Command(buttons[j].command)->label)
        ->Check(buttons[j].shown);
  if (!buttons.empty()) quick->AppendSeparator();
  quick->Append(ID_TOOLBAR_QUICK_RESET, wxString(kResetToolbarText));
  menu.AppendSubMenu(quick, wxString(L"단추 추가 또는 제거(&A)"));
  menu.AppendSeparator();
  menu.Append(ID_VIEW_CUSTOMIZE, wxString(kCustomizeText));
  // Copied because spec points into m_layout, which may have changed by the time the deferred
  // calls run.
  const int barId = spec->id;
  // Returns the chosen id instead of sending a command, so the choice is dispatched by hand below;
  // wxID_NONE means the menu was dismissed.
  const int chosen = tb->GetPopupMenuSelectionFromUser(menu, e.GetClickPoint());
  // Applied after the toolbar's own handling of the click has finished with its tools.
  if (chosen == ID_TOOLBAR_QUICK_RESET) {
    m_frame.CallAfter([this, barId] { QuickReset(barId); });
  } else if (chosen >= ID_TOOLBAR_QUICK_FIRST && chosen <= ID_TOOLBAR_QUICK_LAST) {
    const auto entry = static_cast<std::size_t>(chosen - ID_TOOLBAR_QUICK_FIRST);
    m_frame.CallAfter([this, barId, entry] { QuickToggle(barId, entry); });
  } else if (chosen == ID_VIEW_CUSTOMIZE) {
    m_frame.CallAfter([this] { OnCustomize(); });
  } else if (chosen != wxID_NONE) {
    // What remains is a button that did not fit; its command is queued to the frame as a menu
    // command.
    wxCommandEvent command(wxEVT_MENU, chosen);
    command.SetEventObject(tb);
    m_frame.GetEventHandler()->AddPendingEvent(command);
  }
}

void CFrameToolbars::ShowPaneMenu(wxWindow* window, const wxPoint& at) {
  wxMenu menu;
  FillPaneMenu(&menu);
  // The choice and the update requests travel up from the window to the frame, where their
  // handlers are bound.
  window->PopupMenu(&menu, at);
}

void CFrameToolbars::OnToolLeftDown(wxMouseEvent& e) {
  auto* tb = wxDynamicCast(e.GetEventObject(), wxAuiToolBar);
  // Without Alt, the click goes on to the toolbar as an ordinary button press.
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
  // The capture brings the release here even when the pointer has left the toolbar. The event is
  // not skipped, so the button under the pointer is not pressed.
  tb->CaptureMouse();
}

void CFrameToolbars::OnToolLeftUp(wxMouseEvent& e) {
  auto* tb = wxDynamicCast(e.GetEventObject(), wxAuiToolBar);
  // A release that does not end a drag begun on this toolbar is an ordinary click.
  if (!tb || tb != m_dragBar) {
    e.Skip();
    return;
  }
  if (tb->HasCapture()) tb->ReleaseMouse();
  m_dragBar = nullptr;
  // Screen coordinates, since the drop may land on another toolbar or outside them all.
  QuickDrop(m_dragFrom, m_dragIndex, tb->ClientToScreen(e.GetPosition()));
}

void CFrameToolbars::QuickDrop(int from, std::size_t index, const wxPoint& screenPoint) {
  const ToolbarSpec* source = m_layout->Find(from);
  // The toolbar may have changed since the button was pressed, so the index is checked again.
  if (!source || index >= source->commands.size()) return;
  ToolbarLayout next = *m_layout;
  const int command = source->commands[index];
  wxAuiToolBar* target = ToolbarAt(wxFindWindowAtPoint(screenPoint), m_bars);
  if (!target) {
    // Dropping a button away from the toolbars removes it.
    next.RemoveAt(from, index);
  } else {
    std::size_t at = ToolIndexAt(target, target->ScreenToClient(screenPoint));
    if (BarId(target) == from) {
      // A drop beside the buttons gives the tool count, one past the last index, so it is cut
      // back: with 11 entries, 11 becomes 10. The check above ensures there is at least one entry.
      next.Move(from, index, std::min(at, source->commands.size() - 1));
    } else {
      // Between toolbars the button is moved, not copied: taken from the source, then inserted
      // before the tool under the pointer or at the end.
      next.RemoveAt(from, index);
      next.InsertCommand(BarId(target), at, command);
    }
  }
  // Applied after the toolbar's own mouse handling has finished with its tools.
  m_frame.CallAfter([this, next] { Apply(next); });
}
