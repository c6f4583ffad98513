// The keyboard manager of the main frame: the key table in force (KeyTable), kept in the
// workspace with the toolbars and read at the next start. Putting a table in force binds
// its keys on the frame (FrameKeys.h) and shows them beside the menu items of the frame
// and of the document windows.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "collector/shell/app/FrameToolbars.h"
#include "collector/shell/app/core/KeyTable.h"
#include "platform/wx/wxpch.h"

class CFrameKeyboard {
 public:
  // commands: the frame's commands (those of the menus and toolbars); the commands of
  // table 128 that no menu has are added to them.
  CFrameKeyboard(wxFrame& frame, const std::vector<FrameCommand>& commands);

  // Puts the stored table in force when it is whole and valid, else table 128; nothing is
  // said about a stored text that was refused.
  void Restore(const std::wstring& stored);
  bool RestoredFromStore() const { return m_restored; }
  std::wstring Save() const { return m_table->Serialize(); }

  const KeyTable& Table() const { return *m_table; }
  // Puts a table in force on the frame and in the menus.
  void Apply(const KeyTable& table);
  // The commands a key may run, by category (the menus' and the toolbars' categories).
  const std::vector<FrameCommand>& Commands() const { return m_commands; }
  const FrameCommand* Command(int id) const;

  // Shows each item's key beside it: the first key of its command; when it has none,
  // nothing for a command table 128 gives keys, the text the menu was built with for the
  // others.
  void ShowKeys(wxMenuBar* bar) const;

  // A key of a key event as the table names it; false when the table knows no such key.
  static bool KeyOfEvent(const wxKeyEvent& event, int& modifiers, std::wstring& key);
  // The toolkit's key code of a key name, and the name of a key code (empty when none).
  static int KeyCode(const std::wstring& key);
  static std::wstring KeyName(int code);

 private:
  wxFrame& m_frame;
  std::vector<FrameCommand> m_commands;
  std::unique_ptr<KeyTable> m_table;
  bool m_restored = false;
  std::map<int, wxString> m_builtShortcuts;
};
