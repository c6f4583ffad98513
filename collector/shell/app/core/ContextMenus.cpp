/*
 * Keeps two lists for each registered popup menu: the entries as shipped, which change only when
 * the menu is registered again, and the command numbers in the order now in force. Move and
 * RemoveAt edit only the second list, while Reset and ResetAll rebuild it from the first.
 * Serialize writes the arranged lists as one text and Parse checks such a text against the shipped
 * entries, so the menus must be registered before a stored text is parsed.
 */
#include "collector/shell/app/core/ContextMenus.h"

#include <algorithm>
#include <set>

#include "platform/text.h"

namespace {

// The stored text: records separated by '~', a menu's name and its commands by ':', the
// commands by ','.
constexpr const wchar_t* kMark = L"kex-menus/1";

// The allowed characters exclude '~', ':' and ',', so Serialize can write a name unescaped and
// Parse can split the text without ambiguity.
bool IsMenuName(const std::wstring& name) {
  if (name.empty() || name.size() > 64) return false;
  return std::all_of(name.begin(), name.end(), [](wchar_t c) {
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') || c == L'_';
  });
}

}  // namespace

std::vector<int> ContextMenus::ShippedCommands(const std::vector<MenuEntry>& entries) {
  std::vector<int> commands;
  for (const auto& e : entries) commands.push_back(e.command);
  return commands;
}

// Registering a name again replaces the whole menu, so an arrangement made before is lost. The
// command list is taken before the entries are moved away.
bool ContextMenus::Register(const std::wstring& name, std::vector<MenuEntry> entries) {
  if (!IsMenuName(name)) return false;
  Menu menu;
  menu.commands = ShippedCommands(entries);
  menu.shipped = std::move(entries);
  m_menus[name] = std::move(menu);
  return true;
}

std::vector<std::wstring> ContextMenus::Names() const {
  std::vector<std::wstring> names;
  for (const auto& [name, menu] : m_menus) names.push_back(name);
  return names;
}

std::vector<MenuEntry> ContextMenus::Shipped(const std::wstring& name) const {
  auto it = m_menus.find(name);
  return it == m_menus.end() ? std::vector<MenuEntry>{} : it->second.shipped;
}

std::vector<int> ContextMenus::Commands(const std::wstring& name) const {
  auto it = m_menus.find(name);
  return it == m_menus.end() ? std::vector<int>{} : it->second.commands;
}

std::wstring ContextMenus::Text(const std::wstring& name, int command) const {
  auto it = m_menus.find(name);
  if (it == m_menus.end()) return {};
  for (const auto& e : it->second.shipped)
    if (e.command == command) return e.text;
  return {};
}

// Here `to` is the position the command has afterwards. With 10, 20, 30, moving 0 to 2 first
// leaves 20, 30 and then gives 20, 30, 10. Since `to` is below the old size, the insertion point
// is at most the end of the shortened list.
bool ContextMenus::Move(const std::wstring& name, std::size_t from, std::size_t to) {
  auto it = m_menus.find(name);
  if (it == m_menus.end()) return false;
  std::vector<int>& c = it->second.commands;
  if (from >= c.size() || to >= c.size()) return false;
  const int command = c[from];
  c.erase(c.begin() + static_cast<std::ptrdiff_t>(from));
  c.insert(c.begin() + static_cast<std::ptrdiff_t>(to), command);
  return true;
}

bool ContextMenus::RemoveAt(const std::wstring& name, std::size_t pos) {
  auto it = m_menus.find(name);
  if (it == m_menus.end() || pos >= it->second.commands.size()) return false;
  it->second.commands.erase(it->second.commands.begin() + static_cast<std::ptrdiff_t>(pos));
  return true;
}

bool ContextMenus::Reset(const std::wstring& name) {
  auto it = m_menus.find(name);
  if (it == m_menus.end()) return false;
  it->second.commands = ShippedCommands(it->second.shipped);
  return true;
}

void ContextMenus::ResetAll() {
  for (auto& [name, menu] : m_menus) menu.commands = ShippedCommands(menu.shipped);
}

bool ContextMenus::IsDefault() const {
  return std::all_of(m_menus.begin(), m_menus.end(),
                     [](const auto& m) { return m.second.commands == ShippedCommands(m.second.shipped); });
}

// A menu FILEVIEW holding 10, a separator and 20 becomes "kex-menus/1~FILEVIEW:10,0,20~end".
// Untouched menus are written too.
std::wstring ContextMenus::Serialize() const {
  std::wstring out = kMark;
  for (const auto& [name, menu] : m_menus) {
    std::vector<std::wstring> commands;
    for (int c : menu.commands) commands.push_back(std::to_wstring(c));
    out += L"~" + name + L":" + plat::JoinW(commands, L",");
  }
  return out + L"~end";
}

bool ContextMenus::Parse(const std::wstring& text) {
  std::vector<std::wstring> records = plat::SplitW(text, L"~");
  // The closing "end" record shows that the text was not cut short.
  if (records.size() < 2 || records.front() != kMark || records.back() != L"end") return false;
  std::map<std::wstring, std::vector<int>> arranged;
  for (std::size_t i = 1; i + 1 < records.size(); ++i) {
    std::vector<std::wstring> f = plat::SplitW(records[i], L":");
    if (f.size() != 2) return false;
    auto menu = m_menus.find(f[0]);
    if (menu == m_menus.end() || arranged.count(f[0])) return false;
    // Only the menu's own commands, each at most once; separators at most as many as
    // it was shipped with.
    std::multiset<int> left;
    for (const auto& e : menu->second.shipped) left.insert(e.command);
    std::vector<int> commands;
    if (!f[1].empty()) {
      for (const auto& c : plat::SplitW(f[1], L",")) {
        if (!plat::IsAllDigits(c) || c.empty() || c.size() > 9) return false;
        // At most nine digits were let through, so stoi cannot overflow an int.
        const int command = std::stoi(c);
        auto at = left.find(command);
        if (at == left.end()) return false;
        // Each match uses up one shipped entry: with 10, 0, 20 shipped, "20,10" passes but "10,10"
        // fails at the second 10.
        left.erase(at);
        commands.push_back(command);
      }
    }
    arranged[f[0]] = std::move(commands);
  }
  // Nothing has been changed up to here, which is what lets every earlier return leave the menus
  // alone. The reset puts menus that the text does not name back as shipped.
  ResetAll();
  for (auto& [name, commands] : arranged) m_menus[name].commands = std::move(commands);
  return true;
}
