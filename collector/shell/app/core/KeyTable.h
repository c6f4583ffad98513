// The collector's keyboard manager as data: the keys of the main frame's accelerator
// table, each a modifier set and a key name bound to a command. The table starts as the
// frame's table 128; the user assigns and removes keys on the customisation dialog's
// keyboard page, and the table in force is kept in the workspace (commands by their
// stored numbers) and used at the next start. A stored text is taken only when it is
// whole and names only keys and commands the frame has, so a damaged value falls back to
// the default.
#pragma once

#include <set>
#include <string>
#include <vector>

// Modifier bits (the values of the toolkit's accelerator flags).
inline constexpr int kKeyAlt = 1;
inline constexpr int kKeyCtrl = 2;
inline constexpr int kKeyShift = 4;
// The most keys a table holds.
inline constexpr std::size_t kMaxTableKeys = 200;

struct KeyBinding {
  int modifiers = 0;
  std::wstring key;  // a key name: "A".."Z", "0".."9", "F1".."F24", "Delete", ...
  int command = 0;
  bool operator==(const KeyBinding&) const = default;
};

class KeyTable {
 public:
  // defaults: the frame's own table; known: every command a key may run; storedNumber:
  // the number a command is stored as (the identity when null).
  KeyTable(std::vector<KeyBinding> defaults, std::set<int> known, int (*storedNumber)(int) = nullptr);

  const std::vector<KeyBinding>& Keys() const { return m_keys; }
  const std::vector<KeyBinding>& Defaults() const { return m_defaults; }
  const std::set<int>& Known() const { return m_known; }
  // The keys of a command, in table order.
  std::vector<KeyBinding> KeysOf(int command) const;
  // The command a key runs; 0 when none.
  int CommandOf(int modifiers, const std::wstring& key) const;

  // Binds the key to the command; a key that ran another command leaves it. False for an
  // unknown command, a key that cannot be a shortcut (CanBeShortcut) or a full table.
  bool Assign(int command, int modifiers, const std::wstring& key);
  bool Remove(int command, int modifiers, const std::wstring& key);
  // The frame's own table again.
  void Reset();
  bool IsDefault() const { return m_keys == m_defaults; }

  std::wstring Serialize() const;
  // Takes a stored text when it is whole and valid; otherwise the table is left as it
  // was and false is returned.
  bool Parse(const std::wstring& text);

  // Key names the table knows.
  static bool IsKeyName(const std::wstring& key);
  // A key may be a shortcut when it cannot be typed into a text: with Ctrl or Alt, a
  // function key, or Shift with Insert or Delete.
  static bool CanBeShortcut(int modifiers, const std::wstring& key);
  // The text a key is shown with: "Ctrl+Shift+F6".
  static std::wstring KeyText(int modifiers, const std::wstring& key);

 private:
  int StoredNumber(int command) const { return m_storedNumber ? m_storedNumber(command) : command; }

  std::vector<KeyBinding> m_defaults;
  std::set<int> m_known;
  int (*m_storedNumber)(int) = nullptr;
  std::vector<KeyBinding> m_keys;
};
