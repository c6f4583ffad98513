// The collector's context-menu manager as data: popup menus registered under a name
// ("FILEVIEW", the file panes' menu 319) with their commands and texts as shipped, and
// the order the user arranged on the customisation dialog's menu page (commands moved or
// removed). The arrangement is kept in the workspace and used at the next start; a stored
// text is taken only when it is whole and names only registered menus and their own
// commands, so a damaged value falls back to the menus as shipped.
#pragma once

#include <map>
#include <string>
#include <vector>

// An entry of a registered menu: a command number (0 is a separator) and its text.
struct MenuEntry {
  int command = 0;
  std::wstring text;
};

class ContextMenus {
 public:
  // Registers (or registers again) a menu: it shows its entries as given. A menu needs a
  // name of letters, digits and '_' only.
  bool Register(const std::wstring& name, std::vector<MenuEntry> entries);
  std::vector<std::wstring> Names() const;
  bool IsRegistered(const std::wstring& name) const { return m_menus.count(name) != 0; }
  // The entries as shipped, and the commands as arranged now (0 a separator); empty for a
  // name not registered.
  std::vector<MenuEntry> Shipped(const std::wstring& name) const;
  std::vector<int> Commands(const std::wstring& name) const;
  // The text of a command in a menu; empty when it has none.
  std::wstring Text(const std::wstring& name, int command) const;

  bool Move(const std::wstring& name, std::size_t from, std::size_t to);
  bool RemoveAt(const std::wstring& name, std::size_t pos);
  // A menu, or every menu, as shipped again.
  bool Reset(const std::wstring& name);
  void ResetAll();
  bool IsDefault() const;

  std::wstring Serialize() const;
  // Takes a stored text when it is whole and valid (the menus it names arranged; the
  // others as shipped); otherwise nothing changes and false is returned.
  bool Parse(const std::wstring& text);

 private:
  struct Menu {
    std::vector<MenuEntry> shipped;
    std::vector<int> commands;
  };
  static std::vector<int> ShippedCommands(const std::vector<MenuEntry>& entries);
  std::map<std::wstring, Menu> m_menus;
};
