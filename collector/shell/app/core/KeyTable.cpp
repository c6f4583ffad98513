/*
 * Holds the accelerator table in force beside the default one and answers which command a key
 * runs. Assign and Parse pass each key through CanBeShortcut and each command through the known
 * set, and both keep a key combination unique within the table. Serialize writes commands by their
 * stored numbers, and Parse builds the reverse map to turn them back. Parse replaces the table
 * only after the whole text has been checked.
 */
#include "collector/shell/app/core/KeyTable.h"

#include <algorithm>
#include <map>

#include "platform/text.h"

namespace {

// The stored text: records separated by '~', the fields of a key by ':'. Key names hold
// neither.
constexpr const wchar_t* kMark = L"kex-keys/1";

const std::vector<std::wstring>& NamedKeys() {
  static const std::vector<std::wstring> names = {L"Insert", L"Delete", L"Backspace", L"Home",  L"End",
                                                  L"PageUp", L"PageDown", L"Left",    L"Up",    L"Right",
                                                  L"Down",   L"Space",  L"Tab",       L"Enter", L"Escape"};
  return names;
}

// Accepts "F1" to "F24". A leading zero is refused, so "F05" does not become a second name for
// "F5".
bool IsFunctionKey(const std::wstring& key) {
  if (key.size() < 2 || key.size() > 3 || key[0] != L'F' || !plat::IsAllDigits(key.substr(1)) || key[1] == L'0')
    return false;
  const int n = std::stoi(key.substr(1));
  return n >= 1 && n <= 24;
}

// A whole number of at most 10 digits, within 32 bits.
bool StrictInt(const std::wstring& text, int& value) {
  std::wstring_view digits = text;
  if (!digits.empty() && digits.front() == L'-') digits.remove_prefix(1);
  if (!plat::IsAllDigits(digits) || digits.empty() || digits.size() > 10) return false;
  plat::NumResult r = plat::ParseInt32(text);
  if (!r.ok()) return false;
  value = static_cast<int>(r.value);
  return true;
}

}  // namespace

// m_keys is declared after m_defaults and so copies the member already filled, not the parameter
// that was moved from. The commands of the default table join the known set, so they can be
// assigned and read back even if the caller left them out.
KeyTable::KeyTable(std::vector<KeyBinding> defaults, std::set<int> known, int (*storedNumber)(int))
    : m_defaults(std::move(defaults)), m_known(std::move(known)), m_storedNumber(storedNumber), m_keys(m_defaults) {
  for (const auto& k : m_defaults) m_known.insert(k.command);
}

bool KeyTable::IsKeyName(const std::wstring& key) {
  if (key.size() == 1) return (key[0] >= L'A' && key[0] <= L'Z') || (key[0] >= L'0' && key[0] <= L'9');
  return IsFunctionKey(key) || std::find(NamedKeys().begin(), NamedKeys().end(), key) != NamedKeys().end();
}

// The valid modifier sets are 0 to 7, the sums of the three bits. Ctrl+A passes at the first test
// and F5 alone at the second, while Shift+A is refused because it types a letter.
bool KeyTable::CanBeShortcut(int modifiers, const std::wstring& key) {
  if (!IsKeyName(key) || modifiers < 0 || modifiers > (kKeyAlt | kKeyCtrl | kKeyShift)) return false;
  if (modifiers & (kKeyCtrl | kKeyAlt)) return true;
  if (IsFunctionKey(key)) return true;
  return modifiers == kKeyShift && (key == L"Insert" || key == L"Delete");
}

std::wstring KeyTable::KeyText(int modifiers, const std::wstring& key) {
  std::wstring text;
  if (modifiers & kKeyCtrl) text += L"Ctrl+";
  if (modifiers & kKeyAlt) text += L"Alt+";
  if (modifiers & kKeyShift) text += L"Shift+";
  return text + key;
}

std::vector<KeyBinding> KeyTable::KeysOf(int command) const {
  std::vector<KeyBinding> keys;
  for (const auto& k : m_keys)
    if (k.command == command) keys.push_back(k);
  return keys;
}

// The modifiers must match exactly: a key bound with Ctrl is not found for Ctrl+Shift.
int KeyTable::CommandOf(int modifiers, const std::wstring& key) const {
  for (const auto& k : m_keys)
    if (k.modifiers == modifiers && k.key == key) return k.command;
  return 0;
}

bool KeyTable::Assign(int command, int modifiers, const std::wstring& key) {
  if (!m_known.count(command) || !CanBeShortcut(modifiers, key)) return false;
  auto same = [&](const KeyBinding& k) { return k.modifiers == modifiers && k.key == key; };
  auto at = std::find_if(m_keys.begin(), m_keys.end(), same);
  if (at != m_keys.end()) {
    // A key already in the table is rebound in place, which keeps its position and works even when
    // the table is full.
    at->command = command;
    return true;
  }
  if (m_keys.size() >= kMaxTableKeys) return false;
  m_keys.push_back(KeyBinding{modifiers, key, command});
  return true;
}

// All three parts must match, so a key that now runs another command is not removed.
bool KeyTable::Remove(int command, int modifiers, const std::wstring& key) {
  auto at = std::find(m_keys.begin(), m_keys.end(), KeyBinding{modifiers, key, command});
  if (at == m_keys.end()) return false;
  m_keys.erase(at);
  return true;
}

void KeyTable::Reset() { m_keys = m_defaults; }

std::wstring KeyTable::Serialize() const {
  std::wstring out = kMark;
  for (const auto& k : m_keys)
    out += plat::Format(L"~%d:", k.modifiers) + k.key + L":" + std::to_wstring(StoredNumber(k.command));
  return out + L"~end";
}

bool KeyTable::Parse(const std::wstring& text) {
  std::vector<std::wstring> records = plat::SplitW(text, L"~");
  if (records.size() < 2 || records.front() != kMark || records.back() != L"end") return false;
  std::map<int, int> commandOfNumber;
  // If two commands share a stored number, emplace keeps the first, which is the lower one because
  // the set is sorted.
  for (int c : m_known) commandOfNumber.emplace(StoredNumber(c), c);
  std::vector<KeyBinding> keys;
  for (std::size_t i = 1; i + 1 < records.size(); ++i) {
    std::vector<std::wstring> f = plat::SplitW(records[i], L":");
    KeyBinding k;
    int number = 0;
    // A record such as "2:F6:100" gives modifiers, key name and stored number. The range of the
    // modifiers is checked by CanBeShortcut below.
    if (f.size() != 3 || !StrictInt(f[0], k.modifiers) || !StrictInt(f[2], number)) return false;
    k.key = f[1];
    auto known = commandOfNumber.find(number);
    if (known == commandOfNumber.end() || !CanBeShortcut(k.modifiers, k.key)) return false;
    k.command = known->second;
    // CommandOf stops at the first match, so a second binding of the same key could never run; the
    // text is refused instead.
    for (const auto& other : keys)
      if (other.modifiers == k.modifiers && other.key == k.key) return false;
    keys.push_back(std::move(k));
    if (keys.size() > kMaxTableKeys) return false;
  }
  m_keys = std::move(keys);
  return true;
}
