/*
 * Keeps one key table in force and carries it to two places: the accelerator keys bound on the
 * frame and the shortcut texts beside the menu items. The constructor gathers the commands, builds
 * the table from the shipped keys and notes the texts the menus were built with. Restore reads a
 * stored text into a copy of the table and hands it to Apply, which puts the table in force and
 * then updates keys and menus from it. The table names keys by text while the frame binds toolkit
 * codes, so KeyCode and KeyName translate between the two.
 */
#include "collector/shell/app/FrameKeyboard.h"

#include <algorithm>

#include <wx/accel.h>

#include "collector/res/CollectorResource.h"
#include "collector/shell/app/FrameKeys.h"
#include "collector/shell/app/MainFrame.h"
#include "platform/wx/menushortcut.h"

// SetMainFrameKeys cuts a list at kMaxFrameKeys, so a larger limit in the table would let it hold
// keys that are not bound.
static_assert(kMaxFrameKeys == kMaxTableKeys);

namespace {

// The commands of table 128 that no menu offers, with their names and prompts.
struct KeyOnlyCommand {
  int id;
  const wchar_t* label;
  const wchar_t* help;
};
const KeyOnlyCommand kKeyOnly[] = {
    {wxID_COPY, L"복사", L"선택 영역을 복사하여 클립보드에 넣습니다."},
    {wxID_CUT, L"잘라내기", L"선택 영역을 잘라내어 클립보드에 넣습니다."},
    {wxID_PASTE, L"붙여넣기", L"클립보드 내용을 삽입합니다."},
    {wxID_UNDO, L"실행 취소", L"마지막 작업을 취소합니다."},
    {ID_NEXT_PANE, L"다음 창 영역", L"다음 창 영역으로 전환합니다."},
    {ID_PREV_PANE, L"이전 창 영역", L"이전 창 영역으로 전환합니다."},
};
constexpr const wchar_t* kKeyOnlyCategory = L"기타";

// Keys stored by the collector's command numbers (next and previous pane as 57680 and
// 57681), whatever ids the toolkit needs.
int StoredNumber(int id) {
  if (id == ID_NEXT_PANE) return 57680;
  if (id == ID_PREV_PANE) return 57681;
  return res::FrameCommandNumber(id);
}

// KeyCode and KeyName both search this list, one by name and one by code, so a name or code listed
// twice would not come back as itself.
const std::pair<int, const wchar_t*> kNamedKeys[] = {
    {WXK_INSERT, L"Insert"}, {WXK_DELETE, L"Delete"}, {WXK_BACK, L"Backspace"}, {WXK_HOME, L"Home"},
    {WXK_END, L"End"},       {WXK_PAGEUP, L"PageUp"}, {WXK_PAGEDOWN, L"PageDown"}, {WXK_LEFT, L"Left"},
    {WXK_UP, L"Up"},         {WXK_RIGHT, L"Right"},   {WXK_DOWN, L"Down"},       {WXK_SPACE, L"Space"},
    {WXK_TAB, L"Tab"},       {WXK_RETURN, L"Enter"},  {WXK_ESCAPE, L"Escape"}};

// Turns the shipped keys from codes into names: Shift with WXK_DELETE becomes Shift with "Delete".
// The flags pass unchanged, here and on the way back in Apply, so the table's modifier bits have
// to equal the wxACCEL_ ones.
std::vector<KeyBinding> DefaultBindings() {
  std::size_t count = 0;
  const FrameKey* keys = DefaultMainFrameKeys(&count);
  std::vector<KeyBinding> bindings;
  for (std::size_t i = 0; i < count; ++i)
    bindings.push_back(KeyBinding{keys[i].flags, CFrameKeyboard::KeyName(keys[i].key), keys[i].command});
  return bindings;
}

// The toolkit's text of a key ("Ctrl+Shift+K") for a menu item.
wxString ShortcutText(const KeyBinding& k) {
  // ToRawString leaves the names of keys and modifiers untranslated, unlike ToString.
  return wxAcceleratorEntry(k.modifiers, CFrameKeyboard::KeyCode(k.key)).ToRawString();
}

// Runs f on every plain item of the menus of a bar, submenus included.
template <class F>
void ForEachItem(wxMenuBar* bar, F f) {
  // A stack of menus still to visit takes the place of recursion, so items do not come strictly in
  // menu order.
  std::vector<wxMenu*> menus;
  for (std::size_t m = 0; m < bar->GetMenuCount(); ++m) menus.push_back(bar->GetMenu(m));
  while (!menus.empty()) {
    wxMenu* menu = menus.back();
    menus.pop_back();
    for (wxMenuItem* item : menu->GetMenuItems()) {
      // The item that opens a submenu is not itself passed to f.
      if (item->IsSubMenu()) menus.push_back(item->GetSubMenu());
      else if (!item->IsSeparator()) f(item);
    }
  }
}

}  // namespace

CFrameKeyboard::CFrameKeyboard(wxFrame& frame, const std::vector<FrameCommand>& commands)
    : m_frame(frame), m_commands(commands) {
  for (const auto& k : kKeyOnly)
    if (!Command(k.id)) m_commands.push_back(FrameCommand{k.id, wxString(k.label), wxString(kKeyOnlyCategory), wxString(k.help), wxBitmap()});
  // Taken after the key-only commands are added, so that the table knows those ids as well.
  std::set<int> known;
  for (const auto& c : m_commands) known.insert(c.id);
  m_table = std::make_unique<KeyTable>(DefaultBindings(), known, StoredNumber);
  // The shortcut texts the menus are built with, before any table shows in them.
  std::unique_ptr<wxMenuBar> bar(CMainFrame::BuildMenuBar(true));
  // ShowKeys overwrites the texts in live menus, so the originals are read here from a menu bar
  // built for this purpose and destroyed at the end of the constructor.
  ForEachItem(bar.get(), [this](wxMenuItem* item) { m_builtShortcuts[item->GetId()] = plat::ShownMenuShortcut(item); });
}

const FrameCommand* CFrameKeyboard::Command(int id) const {
  for (const auto& c : m_commands)
    if (c.id == id) return &c;
  return nullptr;
}

int CFrameKeyboard::KeyCode(const std::wstring& key) {
  // A one-character name is its own code: "K" gives 75.
  if (key.size() == 1) return static_cast<int>(key[0]);
  // IsKeyName is asked before std::stoi, which throws on text without a leading number. "F5" gives
  // WXK_F1 + 5 - 1, which is WXK_F5; a number with a leading zero is not taken.
  if (key.size() >= 2 && key[0] == L'F' && key[1] != L'0' && KeyTable::IsKeyName(key))
    return WXK_F1 + std::stoi(key.substr(1)) - 1;
  for (const auto& [code, name] : kNamedKeys)
    if (key == name) return code;
  return 0;
}

std::wstring CFrameKeyboard::KeyName(int code) {
  if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9')) return std::wstring(1, static_cast<wchar_t>(code));
  // Small letters share the name of their capital: 'k' is 107, and 107 - 97 + 65 is 75, 'K'.
  if (code >= 'a' && code <= 'z') return std::wstring(1, static_cast<wchar_t>(code - 'a' + 'A'));
  if (code >= WXK_F1 && code <= WXK_F24) return L"F" + std::to_wstring(code - WXK_F1 + 1);
  for (const auto& [c, name] : kNamedKeys)
    if (code == c) return name;
  return {};
}

bool CFrameKeyboard::KeyOfEvent(const wxKeyEvent& event, int& modifiers, std::wstring& key) {
  // A modifier pressed alone has no name here, so the result is false; both outputs are written
  // all the same.
  key = KeyName(event.GetKeyCode());
  modifiers = (event.ControlDown() ? kKeyCtrl : 0) | (event.AltDown() ? kKeyAlt : 0) |
              (event.ShiftDown() ? kKeyShift : 0);
  return !key.empty();
}

void CFrameKeyboard::Restore(const std::wstring& stored) {
  KeyTable table = *m_table;
  table.Reset();
  // Apply runs whether or not the text was accepted, so the frame and menus get their keys either
  // way; m_restored keeps which it was.
  m_restored = table.Parse(stored);
  Apply(table);
}

void CFrameKeyboard::Apply(const KeyTable& table) {
  *m_table = table;
  std::vector<FrameKey> keys;
  for (const auto& k : m_table->Keys()) keys.push_back(FrameKey{k.modifiers, KeyCode(k.key), k.command});
  // The refresh reads the list set here, and ShowKeys reads m_table, so both have to be up to date
  // before those calls.
  SetMainFrameKeys(keys);
  RefreshMainFrameKeys(&m_frame);
  for (wxMenuBar* bar : FrameMenuBars(m_frame)) ShowKeys(bar);
}

void CFrameKeyboard::ShowKeys(wxMenuBar* bar) const {
  ForEachItem(bar, [this](wxMenuItem* item) {
    const std::vector<KeyBinding> keys = m_table->KeysOf(item->GetId());
    wxString shown;
    if (!keys.empty()) {
      // A command with several keys shows one of them, though all are bound.
      shown = ShortcutText(keys.front());
    } else {
      // A command that had keys as shipped and has none now shows none; the others show
      // the text they were built with ("Ctrl+U" of the key-file update is text only).
      const bool shipped = std::any_of(m_table->Defaults().begin(), m_table->Defaults().end(),
                                       [item](const KeyBinding& k) { return k.command == item->GetId(); });
      auto built = m_builtShortcuts.find(item->GetId());
      if (!shipped && built != m_builtShortcuts.end()) shown = built->second;
    }
    // Items whose text is already right are left untouched.
    if (plat::ShownMenuShortcut(item) != shown) plat::SetShownMenuShortcut(item, shown);
  });
}
