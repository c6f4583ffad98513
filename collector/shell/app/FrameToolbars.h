// The main frame's toolbars on the frame's dock manager: the standard toolbar and the
// user's own (ToolbarLayout holds what each shows), the pane menu "도킹 창" that shows or
// hides each pane and toolbar (in the View menu and on a right click), the customise
// command, and the quick customisation: each toolbar's customise button, whose menu
// removes a button, puts a lost one back and resets the toolbar, and Alt+drag of a button
// (moved, or removed off every toolbar). The toolbars and the pane layout are kept as one
// workspace text.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "collector/shell/app/core/ToolbarLayout.h"
#include "platform/wx/wxpch.h"

#include <wx/aui/aui.h>
#include <wx/aui/auibar.h>

class CFrameKeyboard;
class ContextMenus;

// A command a toolbar may show: found in the menus (category = the menu's title) or one
// of the standard toolbar's own. A command without an image shows its label.
struct FrameCommand {
  int id = 0;
  wxString label;
  wxString category;
  wxString help;
  wxBitmap bitmap;
};

// An entry of a toolbar's quick customisation menu: a button it shows (at position) or
// one it lost (to be put back at position).
struct QuickButton {
  int command = 0;
  bool shown = false;
  std::size_t position = 0;
};

// The menu bars of a frame and of its document windows.
std::vector<wxMenuBar*> FrameMenuBars(wxFrame& frame);

// Text of the quick customisation's reset entry.
inline constexpr const wchar_t* kResetToolbarText = L"도구 모음 다시 설정(&R)";

class CFrameToolbars {
 public:
  CFrameToolbars(wxFrame& frame, wxAuiManager& manager);
  ~CFrameToolbars();

  // Builds the toolbars: from the stored text when it is whole and valid, else the
  // default; then loads the pane layout of the same text (the frame's panes must have
  // been added). Nothing is said about a stored text that was refused.
  void Restore(const std::wstring& stored);
  // The text to store: toolbars and pane layout.
  std::wstring Save();
  // True when the last Restore took the stored text.
  bool RestoredFromStore() const { return m_restored; }

  const ToolbarLayout& Layout() const { return *m_layout; }
  // Shows the given layout: toolbars made, rebuilt, shown or hidden, removed.
  void Apply(const ToolbarLayout& layout);
  // The default toolbars and the default pane layout.
  void ResetAll();
  wxAuiToolBar* Toolbar(int id) const;
  const std::vector<FrameCommand>& Commands() const { return m_commands; }
  const FrameCommand* Command(int id) const;
  // Display name of a pane menu entry, and the panes that are not toolbars.
  std::vector<wxAuiPaneInfo*> FilePanes() const;

  // The entries of the pane menu: panes, toolbars, the customise command.
  void FillPaneMenu(wxMenu* menu) const;
  // Refills the pane menu of every menu bar of the frame and its document windows.
  void RefreshPaneMenus();
  // Command 126: the customisation dialog, modal; with a keyboard and a context-menu page
  // when the frame has the managers.
  void OnCustomize();
  void SetCustomizePages(CFrameKeyboard* keyboard, ContextMenus* menus) {
    m_keyboard = keyboard;
    m_menus = menus;
  }
  // The pane menu ("도킹 창": the panes, the toolbars, the customise command) at a point
  // of a window: a right click on a toolbar, the dock area or a file pane outside its rows.
  void ShowPaneMenu(wxWindow* window, const wxPoint& at);

  // The quick customisation menu of a toolbar (its overflow button): the entries of
  // "단추 추가 또는 제거" in their order, and what choosing one does: a shown button is
  // removed, a lost one put back; the reset entry resets the toolbar.
  std::vector<QuickButton> QuickButtons(int bar) const;
  bool QuickToggle(int bar, std::size_t entry);
  bool QuickReset(int bar);

  // Quick customisation: the button at index of toolbar `from` dropped at a point on
  // the screen: onto a toolbar it is moved there, off every toolbar it is removed.
  void QuickDrop(int from, std::size_t index, const wxPoint& screenPoint);

 private:
  void ScanCommands();
  wxAuiToolBar* MakeToolbar(const ToolbarSpec& spec);
  void FillToolbar(wxAuiToolBar* tb, const ToolbarSpec& spec);
  void SyncVisibilityFromPanes();
  int MenuIdOfToolbar(int id) const;
  // The toolbar id (129, 59432..) of a toolbar window; 0 when not ours.
  int BarId(const wxAuiToolBar* tb) const;
  // Notes the buttons each toolbar loses from one layout to the next.
  void NoteRemovedButtons(const ToolbarLayout& before, const ToolbarLayout& after);
  void OnPaneMenu(wxCommandEvent& e);
  void OnPaneMenuUpdate(wxUpdateUIEvent& e);
  void OnOverflow(wxAuiToolBarEvent& e);
  void OnToolLeftDown(wxMouseEvent& e);
  void OnToolLeftUp(wxMouseEvent& e);

  wxFrame& m_frame;
  wxAuiManager& m_mgr;
  std::vector<FrameCommand> m_commands;
  std::unique_ptr<ToolbarLayout> m_layout;
  std::vector<std::pair<int, wxAuiToolBar*>> m_bars;
  wxString m_defaultPanes;
  bool m_restored = false;
  // The Alt+drag in progress: its toolbar and the button's index.
  wxAuiToolBar* m_dragBar = nullptr;
  int m_dragFrom = 0;
  std::size_t m_dragIndex = 0;
  // The button whose status prompt is shown, wxID_NONE when none.
  int m_promptTool = wxID_NONE;
  // The buttons each toolbar lost in this run, with the positions they had.
  struct RemovedButton {
    int command;
    std::size_t position;
  };
  std::map<int, std::vector<RemovedButton>> m_removed;
  CFrameKeyboard* m_keyboard = nullptr;
  ContextMenus* m_menus = nullptr;
};
