/*
 * Keeps the list of toolbars, the standard one first and the user's own after it, each with a
 * name, a visible flag and a command list. The editing methods look a toolbar up by id and refuse
 * what would break the rules on names, known commands and size. Serialize writes the toolbars
 * together with the toolkit's pane layout. Parse reads both into local values, has
 * ReaderPaneLayout check and rebuild the layout against the panes that may exist, and only then
 * replaces the current state.
 */
#include "collector/shell/app/core/ToolbarLayout.h"

#include <algorithm>
#include <cwchar>
#include <map>

#include "platform/text.h"

namespace {

// The stored text: records separated by '~'; fields of a toolbar record by ':'; the
// commands of a toolbar by ','. Those characters and '%' are written as %XX inside names
// and the pane layout, so a name or a caption can hold anything.
constexpr const wchar_t* kMark = L"kex-layout/1";
constexpr wchar_t kRecordSep = L'~';
constexpr const wchar_t* kEscaped = L"%~:,";

// Control characters are escaped too: the text stays one printable line.
bool NeedsEscape(wchar_t c) { return c < 0x20 || std::wcschr(kEscaped, c); }

// '~' becomes "%7E" and '%' becomes "%25". Each character that is escaped lies below 0x80, so two
// hex digits are enough.
std::wstring Escape(const std::wstring& text) {
  std::wstring out;
  for (wchar_t c : text) {
    if (NeedsEscape(c)) out += plat::Format(L"%%%02X", static_cast<unsigned>(c));
    else out += c;
  }
  return out;
}

int HexDigit(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  return -1;
}

// Only the escapes Escape writes are accepted.
bool Unescape(const std::wstring& text, std::wstring& out) {
  out.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    wchar_t c = text[i];
    if (c != L'%') {
      // A separator or control character standing unescaped cannot come from Escape, so the text
      // is refused.
      if (NeedsEscape(c)) return false;
      out += c;
      continue;
    }
    // Both digits must still be there: "%2" at the end of the text fails.
    if (i + 2 >= text.size()) return false;
    int hi = HexDigit(text[i + 1]), lo = HexDigit(text[i + 2]);
    if (hi < 0 || lo < 0) return false;
    auto decoded = static_cast<wchar_t>(hi * 16 + lo);
    // "%41" would be the letter A, which Escape leaves as it is, so each character has just one
    // meaning in the stored text.
    if (!NeedsEscape(decoded)) return false;
    out += decoded;
    i += 2;
  }
  return true;
}

// A whole decimal number: an optional '-' and digits only, within 32 bits.
bool StrictInt(const std::wstring& text, int& value) {
  std::wstring_view digits = text;
  if (!digits.empty() && digits.front() == L'-') digits.remove_prefix(1);
  if (!plat::IsAllDigits(digits) || digits.size() > 10) return false;
  plat::NumResult r = plat::ParseInt32(text);
  if (!r.ok()) return false;
  value = static_cast<int>(r.value);
  return true;
}

bool IsBlankName(const std::wstring& name) { return plat::TrimW(name).empty(); }

}  // namespace

// This name ties a toolbar to its pane: Parse builds the set of allowed toolbar panes from it, so
// it must match the pane names used in the layout text.
std::wstring ToolbarPaneName(int id) { return L"toolbar" + std::to_wstring(id); }

// The standard commands are not added to the known set here, so the caller has to include them;
// otherwise Parse refuses a text that Serialize wrote for the default toolbar.
ToolbarLayout::ToolbarLayout(std::vector<int> standardCommands, std::set<int> known, int (*storedNumber)(int))
    : m_standardDefault(std::move(standardCommands)), m_known(std::move(known)), m_storedNumber(storedNumber) {
  Reset();
}

// The user's own toolbars are dropped, and the standard one is shown again even if it was hidden.
void ToolbarLayout::Reset() {
  m_toolbars.clear();
  m_toolbars.push_back(ToolbarSpec{kStandardToolbarId, kStandardToolbarName, m_standardDefault, true});
}

bool ToolbarLayout::IsDefault() const {
  return m_toolbars.size() == 1 && m_toolbars[0] == ToolbarSpec{kStandardToolbarId, kStandardToolbarName,
                                                                m_standardDefault, true};
}

// The pointer leads into the vector of toolbars, so adding or removing a toolbar, Reset or a
// successful Parse can leave it dangling.
const ToolbarSpec* ToolbarLayout::Find(int id) const {
  for (const auto& t : m_toolbars)
    if (t.id == id) return &t;
  return nullptr;
}

ToolbarSpec* ToolbarLayout::FindMutable(int id) { return const_cast<ToolbarSpec*>(Find(id)); }

// The comparison is exact, so names differing only in case count as different. Passing 0 as
// exceptId compares against every toolbar, as 0 is what AddUserToolbar returns for failure.
bool ToolbarLayout::NameTaken(const std::wstring& name, int exceptId) const {
  for (const auto& t : m_toolbars)
    if (t.id != exceptId && t.name == name) return true;
  return false;
}

// Finds the lowest free number: with 1 and 3 in use it gives 2. The loop ends because the list of
// toolbars is finite. Nothing is reserved until AddUserToolbar is called.
std::wstring ToolbarLayout::NextUserToolbarName() const {
  for (int n = 1;; ++n) {
    std::wstring name = kUserToolbarNamePrefix + std::to_wstring(n);
    if (!NameTaken(name, 0)) return name;
  }
}

int ToolbarLayout::AddUserToolbar(const std::wstring& name) {
  std::wstring trimmed = plat::TrimW(name);
  if (trimmed.empty() || NameTaken(trimmed, 0)) return 0;
  // The lowest free id is taken, so the id of a removed toolbar can be given to a new one.
  for (int id = kFirstUserToolbarId; id <= kLastUserToolbarId; ++id)
    if (!Find(id)) {
      m_toolbars.push_back(ToolbarSpec{id, trimmed, {}, true});
      return id;
    }
  return 0;
}

bool ToolbarLayout::Rename(int id, const std::wstring& name) {
  ToolbarSpec* t = FindMutable(id);
  std::wstring trimmed = plat::TrimW(name);
  // The toolbar's own id is left out of the name check, so renaming it to the name it already has
  // succeeds.
  if (!t || !t->IsUser() || trimmed.empty() || NameTaken(trimmed, id)) return false;
  t->name = trimmed;
  return true;
}

bool ToolbarLayout::Remove(int id) {
  auto it = std::find_if(m_toolbars.begin(), m_toolbars.end(), [id](const ToolbarSpec& t) { return t.id == id; });
  if (it == m_toolbars.end() || !it->IsUser()) return false;
  m_toolbars.erase(it);
  return true;
}

bool ToolbarLayout::SetVisible(int id, bool visible) {
  ToolbarSpec* t = FindMutable(id);
  if (!t) return false;
  t->visible = visible;
  return true;
}

// A separator needs no entry in the known set, and the same command may be inserted more than
// once. A position past the end appends.
bool ToolbarLayout::InsertCommand(int id, std::size_t pos, int command) {
  ToolbarSpec* t = FindMutable(id);
  if (!t || (command != kToolSeparator && !m_known.count(command)) || t->commands.size() >= kMaxToolbarEntries)
    return false;
  pos = std::min(pos, t->commands.size());
  t->commands.insert(t->commands.begin() + static_cast<std::ptrdiff_t>(pos), command);
  return true;
}

bool ToolbarLayout::RemoveAt(int id, std::size_t pos) {
  ToolbarSpec* t = FindMutable(id);
  if (!t || pos >= t->commands.size()) return false;
  t->commands.erase(t->commands.begin() + static_cast<std::ptrdiff_t>(pos));
  return true;
}

// Takes out the first occurrence only. Separators are refused because the value alone does not
// tell which one is meant; RemoveAt removes them by position.
bool ToolbarLayout::RemoveCommand(int id, int command) {
  const ToolbarSpec* t = Find(id);
  if (!t || command == kToolSeparator) return false;
  auto it = std::find(t->commands.begin(), t->commands.end(), command);
  return it != t->commands.end() && RemoveAt(id, static_cast<std::size_t>(it - t->commands.begin()));
}

bool ToolbarLayout::Move(int id, std::size_t from, std::size_t to) {
  ToolbarSpec* t = FindMutable(id);
  if (!t || from >= t->commands.size() || to >= t->commands.size()) return false;
  int command = t->commands[from];
  // Erasing first makes `to` the final position: with 10, 20, 30, moving 2 to 0 gives 30, 10, 20.
  t->commands.erase(t->commands.begin() + static_cast<std::ptrdiff_t>(from));
  t->commands.insert(t->commands.begin() + static_cast<std::ptrdiff_t>(to), command);
  return true;
}

// Restores only the commands: a user toolbar becomes empty, and name and visibility stay as they
// are.
bool ToolbarLayout::ResetToolbar(int id) {
  ToolbarSpec* t = FindMutable(id);
  if (!t) return false;
  t->commands = t->IsUser() ? std::vector<int>{} : m_standardDefault;
  return true;
}

std::wstring ToolbarLayout::Serialize(const std::wstring& paneLayout) const {
  std::wstring out = kMark;
  for (const auto& t : m_toolbars) {
    std::vector<std::wstring> commands;
    // The separator is written as it is, without going through StoredNumber, because Parse
    // recognises it by that same value.
    for (int c : t.commands) commands.push_back(std::to_wstring(c == kToolSeparator ? c : StoredNumber(c)));
    // Escaping turns a name such as "A:B" into "A%3AB", so the record still splits into exactly
    // five fields.
    out += plat::Format(L"~tb:%d:%d:", t.id, t.visible ? 1 : 0) + Escape(t.name) + L":" + plat::JoinW(commands, L",");
  }
  out += L"~panes:" + Escape(paneLayout) + L"~end";
  return out;
}

bool ToolbarLayout::Parse(const std::wstring& text, const std::set<std::wstring>& fixedPanes,
                          std::wstring& paneLayout) {
  std::vector<std::wstring> records = plat::SplitW(text, std::wstring(1, kRecordSep));
  // The shortest valid text has four records: the mark, one toolbar, the panes and the end.
  if (records.size() < 4 || records.front() != kMark || records.back() != L"end") return false;
  // Only the stored number of a known command reads back, as that command.
  std::map<int, int> commandOfNumber;
  for (int c : m_known) commandOfNumber.emplace(StoredNumber(c), c);
  std::vector<ToolbarSpec> toolbars;
  std::wstring panes;
  bool havePanes = false;
  for (std::size_t i = 1; i + 1 < records.size(); ++i) {
    const std::wstring& r = records[i];
    if (plat::StartsWith(r, L"panes:")) {
      // The pane layout comes once, after the toolbars.
      if (havePanes || i + 2 != records.size() || !Unescape(r.substr(6), panes)) return false;
      havePanes = true;
      continue;
    }
    std::vector<std::wstring> f = plat::SplitW(r, L":");
    if (f.size() != 5 || f[0] != L"tb") return false;
    ToolbarSpec t;
    int visible = 0;
    if (!StrictInt(f[1], t.id) || !StrictInt(f[2], visible) || (visible != 0 && visible != 1)) return false;
    if (t.id != kStandardToolbarId && !t.IsUser()) return false;
    t.visible = visible == 1;
    // AddUserToolbar and Rename store trimmed names, so a name with outer blanks is not one they
    // made.
    if (!Unescape(f[3], t.name) || IsBlankName(t.name) || t.name != plat::TrimW(t.name)) return false;
    if (!f[4].empty()) {
      for (const auto& c : plat::SplitW(f[4], L",")) {
        int number = 0;
        if (!StrictInt(c, number)) return false;
        // Tested before the map lookup, so a separator is never taken for a stored command number.
        if (number == kToolSeparator) {
          t.commands.push_back(kToolSeparator);
          continue;
        }
        auto known = commandOfNumber.find(number);
        if (known == commandOfNumber.end()) return false;
        t.commands.push_back(known->second);
      }
    }
    if (t.commands.size() > kMaxToolbarEntries) return false;
    // Find returns the first toolbar with an id and the editing methods keep names unique, so a
    // repeat of either is refused.
    for (const auto& other : toolbars)
      if (other.id == t.id || other.name == t.name) return false;
    toolbars.push_back(std::move(t));
  }
  // The standard toolbar comes first, once; the user's own follow.
  if (!havePanes || toolbars.empty() || toolbars.front().id != kStandardToolbarId) return false;
  if (toolbars.front().name != kStandardToolbarName) return false;
  std::set<std::wstring> toolbarPanes;
  for (const auto& t : toolbars) toolbarPanes.insert(ToolbarPaneName(t.id));
  std::wstring forReader;
  // The frame's fixed panes must all be in the layout, while a toolbar's pane may be absent. A
  // pane of a toolbar that is not in this text is refused.
  if (!ReaderPaneLayout(panes, fixedPanes, toolbarPanes, forReader)) return false;
  // All checks have passed, so the toolbars and the caller's layout change together or not at all.
  m_toolbars = std::move(toolbars);
  paneLayout = std::move(forReader);
  return true;
}

bool ReaderPaneLayout(const std::wstring& layout, const std::set<std::wstring>& required,
                      const std::set<std::wstring>& optional, std::wstring& forReader) {
  // Read as the toolkit writes: "\|" and "\;" stand inside names and captions.
  std::wstring text = layout;
  // Single control characters take the place of the escaped separators, so the splits below do not
  // cut a caption apart. They need not be turned back, because captions are dropped and the output
  // holds only names found in the two sets and checked numbers.
  plat::ReplaceAll(text, L"\\|", L"\a");
  plat::ReplaceAll(text, L"\\;", L"\b");
  if (!plat::StartsWith(text, L"layout2|") || !plat::EndsWith(text, L"|")) return false;
  // The prefix "layout2|" has 8 characters and the closing '|' is one more, hence size - 9 for
  // what lies between.
  std::vector<std::wstring> parts = plat::SplitW(text.substr(8, text.size() - 9), L"|");
  // The numbers the toolkit writes, with the range each may take here: the pane state
  // (bits; what the frame takes of it is decided when it is loaded), the dock direction,
  // layer, row and position, the proportion and the sizes in pixels.
  struct Range {
    long long low, high;
  };
  static const std::map<std::wstring, Range> kNumbers = {
      {L"state", {0, 0xFFFFFFFFLL}}, {L"dir", {0, 5}},           {L"layer", {0, 1000}},
      {L"row", {0, 1000}},           {L"pos", {0, 100000}},      {L"prop", {0, 10000000}},
      {L"bestw", {-1, 100000}},      {L"besth", {-1, 100000}},   {L"minw", {-1, 100000}},
      {L"minh", {-1, 100000}},       {L"maxw", {-1, 100000}},    {L"maxh", {-1, 100000}},
      {L"floatx", {-100000, 100000}}, {L"floaty", {-100000, 100000}}, {L"floatw", {-1, 100000}},
      {L"floath", {-1, 100000}}};
  auto number = [](const std::wstring& value, const Range& range) {
    std::wstring_view digits = value;
    if (!digits.empty() && digits.front() == L'-') digits.remove_prefix(1);
    if (!plat::IsAllDigits(digits) || digits.empty() || digits.size() > 10) return false;
    // Ten digits at most always fit in a long long, so stoll cannot overflow.
    long long v = std::stoll(value);
    return v >= range.low && v <= range.high;
  };
  std::wstring out = L"layout2|";
  std::set<std::wstring> seen;
  for (const auto& part : parts) {
    if (plat::StartsWith(part, L"dock_size(")) {
      // dock_size(direction,layer,row)=size
      std::size_t close = part.find(L")=");
      if (close == std::wstring::npos) return false;
      // The numbers start after the 10 characters of "dock_size(", and the size starts 2 past the
      // bracket: "dock_size(4,0,1)=30" gives 4, 0, 1 and 30.
      std::vector<std::wstring> numbers = plat::SplitW(part.substr(10, close - 10), L",");
      numbers.push_back(part.substr(close + 2));
      const Range ranges[] = {{0, 5}, {0, 1000}, {0, 1000}, {0, 100000}};
      if (numbers.size() != 4) return false;
      for (std::size_t i = 0; i < 4; ++i)
        if (!number(numbers[i], ranges[i])) return false;
      out += part + L"|";
      continue;
    }
    // Captions (and tooltips) are left out: the frame's panes keep their own.
    std::wstring name, fields;
    std::set<std::wstring> keys;
    for (const auto& field : plat::SplitW(part, L";")) {
      // Only the first '=' divides key from value, so a caption may contain more of them.
      std::size_t eq = field.find(L'=');
      if (eq == std::wstring::npos) return false;
      std::wstring key = field.substr(0, eq), value = field.substr(eq + 1);
      // A key given twice would leave open which value counts, so the layout is refused.
      if (!keys.insert(key).second) return false;
      if (key == L"name") {
        name = value;
      } else if (key != L"caption" && key != L"tooltip") {
        auto known = kNumbers.find(key);
        // A key outside the table is refused, not skipped, so a new field of the toolkit's layout
        // must be added to kNumbers before such layouts are accepted.
        if (known == kNumbers.end() || !number(value, known->second)) return false;
        fields += L";" + key + L"=" + value;
      }
    }
    // The names are the frame's own, which hold nothing the reader splits at.
    if ((!required.count(name) && !optional.count(name)) || !seen.insert(name).second) return false;
    out += L"name=" + name + fields + L"|";
  }
  // Optional panes may be missing, but a layout lacking one of the required ones fails as a whole,
  // and forReader is then left as it was.
  for (const auto& name : required)
    if (!seen.count(name)) return false;
  forReader = std::move(out);
  return true;
}
