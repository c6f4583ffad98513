// "사용자 지정": the customisation dialog of the main frame's toolbars, keys and context
// menus. Page "명령" lists the frame's commands by menu (found by scanning the menus) and
// puts them on, or takes them off, a toolbar; page "도구 모음" shows or hides toolbars and
// makes, renames, deletes and resets them; page "키보드" shows the keys of each command and
// assigns, removes and resets keys; page "메뉴" shows the registered context menus and
// moves, removes and resets their commands. Every change takes effect at once; "닫기"
// ends.
#pragma once

#include <string>
#include <vector>

#include "platform/wx/wxpch.h"

#include <wx/checklst.h>
#include <wx/notebook.h>

class CFrameKeyboard;
class CFrameToolbars;
class ContextMenus;
class ToolbarLayout;

class CCustomizeDlg : public wxDialog {
 public:
  // The keyboard and menu pages are there when their managers are given.
  CCustomizeDlg(wxWindow* parent, CFrameToolbars& toolbars, CFrameKeyboard* keyboard = nullptr,
                ContextMenus* menus = nullptr);

  // What the buttons do, the names already asked for; false (after the message) when
  // refused.
  bool NewToolbar(const wxString& name);
  bool RenameToolbar(int id, const wxString& name);
  bool DeleteToolbar(int id);
  // The toolbar the page "명령" edits.
  void SelectToolbar(int id);
  int SelectedToolbar() const;
  // The command goes after the selected button (at the end when none is selected).
  bool AddCommand(int command);
  bool RemoveButton(std::size_t index);

  // The keyboard page: the command whose keys are shown, the key pressed in the new-key
  // field; assigning it, removing a key of the command, resetting every key (after the
  // question).
  void SelectKeyCommand(int command);
  int SelectedKeyCommand() const { return m_keyCommand; }
  bool AssignKey(int command, int modifiers, const std::wstring& key);
  bool RemoveKey(int command, int modifiers, const std::wstring& key);
  bool ResetKeys();
  // The menu page: the menu shown, and the moves, removals and reset of its commands.
  void SelectMenu(const std::wstring& name);
  bool MoveMenuCommand(std::size_t from, std::size_t to);
  bool RemoveMenuCommand(std::size_t index);
  bool ResetMenu();

  wxNotebook* Book() const { return m_book; }
  wxListBox* Categories() const { return m_categories; }
  wxListBox* CommandList() const { return m_commands; }
  wxListBox* Buttons() const { return m_buttons; }
  wxCheckListBox* ToolbarList() const { return m_toolbarList; }
  wxListBox* KeyCommands() const { return m_keyCommands; }
  wxListBox* CurrentKeys() const { return m_currentKeys; }
  wxTextCtrl* NewKey() const { return m_newKey; }
  wxStaticText* AssignedTo() const { return m_assignedTo; }
  wxButton* AssignButton() const { return m_assign; }
  wxListBox* MenuCommands() const { return m_menuCommands; }

 private:
  wxWindow* MakeCommandsPage();
  wxWindow* MakeToolbarsPage();
  wxWindow* MakeKeyboardPage();
  wxWindow* MakeMenuPage();
  void FillKeyCommands();
  void FillCurrentKeys();
  void OnNewKey(wxKeyEvent& event);
  void FillMenuCommands();
  void Commit(const ToolbarLayout& next);
  void FillToolbarLists();
  void FillCommands();
  void FillButtons();
  int ToolbarIdAt(int row) const;
  void Refuse(const wchar_t* text);

  CFrameToolbars& m_toolbars;
  wxNotebook* m_book = nullptr;
  wxListBox* m_categories = nullptr;
  wxListBox* m_commands = nullptr;
  wxChoice* m_toolbarChoice = nullptr;
  wxListBox* m_buttons = nullptr;
  wxCheckListBox* m_toolbarList = nullptr;
  std::vector<int> m_shownCommands;
  int m_selected = 0;

  CFrameKeyboard* m_keyboard = nullptr;
  wxChoice* m_keyCategories = nullptr;
  wxListBox* m_keyCommands = nullptr;
  wxStaticText* m_keyDescription = nullptr;
  wxListBox* m_currentKeys = nullptr;
  wxTextCtrl* m_newKey = nullptr;
  wxStaticText* m_assignedTo = nullptr;
  wxButton* m_assign = nullptr;
  std::vector<int> m_shownKeyCommands;
  int m_keyCommand = 0;
  // The key pressed in the new-key field (empty key: none yet).
  int m_newModifiers = 0;
  std::wstring m_newKeyName;

  ContextMenus* m_menus = nullptr;
  wxChoice* m_menuNames = nullptr;
  wxListBox* m_menuCommands = nullptr;
  std::wstring m_menu;
};
