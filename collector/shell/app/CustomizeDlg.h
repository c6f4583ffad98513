// "사용자 지정": the customisation dialog of the main frame's toolbars. Page "명령" lists
// the frame's commands by menu (found by scanning the menus) and puts them on, or takes
// them off, a toolbar; page "도구 모음" shows or hides toolbars and makes, renames,
// deletes and resets them. Every change shows on the frame at once; "닫기" ends.
#pragma once

#include <vector>

#include "platform/wx/wxpch.h"

#include <wx/checklst.h>
#include <wx/notebook.h>

class CFrameToolbars;
class ToolbarLayout;

class CCustomizeDlg : public wxDialog {
 public:
  CCustomizeDlg(wxWindow* parent, CFrameToolbars& toolbars);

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

  wxNotebook* Book() const { return m_book; }
  wxListBox* Categories() const { return m_categories; }
  wxListBox* CommandList() const { return m_commands; }
  wxListBox* Buttons() const { return m_buttons; }
  wxCheckListBox* ToolbarList() const { return m_toolbarList; }

 private:
  wxWindow* MakeCommandsPage();
  wxWindow* MakeToolbarsPage();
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
};
