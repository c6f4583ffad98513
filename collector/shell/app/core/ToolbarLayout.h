// The main frame's toolbars as data: the standard toolbar "표준" and up to ten toolbars of
// the user's own, each an ordered list of command ids (0 is a separator) with its name and
// whether it is shown. The layout is kept in one workspace text together with the frame's
// pane layout, commands by their stored numbers; a stored text is taken only when every part
// of it is well formed and names only commands the frame has, so a damaged or foreign value
// falls back to the default.
#pragma once

#include <set>
#include <string>
#include <vector>

inline constexpr int kStandardToolbarId = 129;
inline constexpr int kFirstUserToolbarId = 59432;
inline constexpr int kLastUserToolbarId = 59441;
inline constexpr int kMaxUserToolbars = kLastUserToolbarId - kFirstUserToolbarId + 1;
inline constexpr int kToolSeparator = 0;
// A toolbar holds at most this many entries (buttons and separators).
inline constexpr std::size_t kMaxToolbarEntries = 64;
inline constexpr const wchar_t* kStandardToolbarName = L"표준";
// Name proposed for a new toolbar of the user's own: followed by its number.
inline constexpr const wchar_t* kUserToolbarNamePrefix = L"사용자 지정 ";

struct ToolbarSpec {
  int id = 0;
  std::wstring name;
  std::vector<int> commands;
  bool visible = true;
  bool IsUser() const { return id >= kFirstUserToolbarId && id <= kLastUserToolbarId; }
  bool operator==(const ToolbarSpec&) const = default;
};

class ToolbarLayout {
 public:
  // standardCommands: the standard toolbar's default buttons; known: every command a
  // toolbar may show (separators are always allowed); storedNumber: the number a command is
  // stored as, where it differs from its id (the identity when null). It must tell the
  // known commands apart.
  ToolbarLayout(std::vector<int> standardCommands, std::set<int> known, int (*storedNumber)(int) = nullptr);

  const std::vector<ToolbarSpec>& Toolbars() const { return m_toolbars; }
  const ToolbarSpec* Find(int id) const;
  const std::set<int>& Known() const { return m_known; }
  const std::vector<int>& StandardDefault() const { return m_standardDefault; }

  // A new empty toolbar of the user's own under the lowest free id; 0 when ten exist or
  // the name is empty (blanks only) or already taken.
  int AddUserToolbar(const std::wstring& name);
  // The proposed name of the next new toolbar ("사용자 지정 N", N the first number free).
  std::wstring NextUserToolbarName() const;
  // Renames or deletes a toolbar of the user's own; the standard toolbar refuses both.
  bool Rename(int id, const std::wstring& name);
  bool Remove(int id);
  bool SetVisible(int id, bool visible);
  // Inserts a known command (or a separator) before position pos (clamped to the end).
  bool InsertCommand(int id, std::size_t pos, int command);
  bool RemoveAt(int id, std::size_t pos);
  // Removes the first button of the command; false when the toolbar does not show it.
  bool RemoveCommand(int id, int command);
  // Moves the entry at from to the position to (both within the toolbar).
  bool Move(int id, std::size_t from, std::size_t to);
  // The standard toolbar gets its default buttons back; a user toolbar is emptied.
  bool ResetToolbar(int id);
  // Everything back to the default: the standard toolbar as shipped and shown, no
  // toolbars of the user's own.
  void Reset();
  bool IsDefault() const;

  // One line of text: the toolbars, then the pane layout (opaque here, checked
  // when read back), then an end mark that a cut-off text lacks.
  std::wstring Serialize(const std::wstring& paneLayout) const;
  // Takes a stored text when it is whole and valid, its pane layout naming only
  // fixedPanes and the stored toolbars' panes (ToolbarPaneName); on any fault the layout
  // is left as it was and false is returned. paneLayout receives the stored pane layout
  // as the toolkit's reader is to get it (ReaderPaneLayout).
  bool Parse(const std::wstring& text, const std::set<std::wstring>& fixedPanes, std::wstring& paneLayout);

 private:
  ToolbarSpec* FindMutable(int id);
  bool NameTaken(const std::wstring& name, int exceptId) const;
  int StoredNumber(int command) const { return m_storedNumber ? m_storedNumber(command) : command; }

  std::vector<int> m_standardDefault;
  std::set<int> m_known;
  int (*m_storedNumber)(int) = nullptr;
  std::vector<ToolbarSpec> m_toolbars;
};

// The name of a toolbar's pane in the pane layout.
std::wstring ToolbarPaneName(int id);

// The toolkit's pane layout text as its layout reader is to get it. The stored text is
// read as the toolkit writes it ("\|" and "\;" inside names and captions): the version
// mark, pane records of the keys it writes with whole numbers within range, dock sizes,
// the closing bar; every pane of `required` once, and besides them only panes of
// `optional`. forReader receives the same layout without captions (the frame's panes keep
// their own) and with nothing escaped, so the toolkit's reader splits it exactly as it was
// checked here: its reader takes the escapes out before it splits a record into fields,
// so a caption with a ';' would not read back. False (forReader untouched) on any fault.
bool ReaderPaneLayout(const std::wstring& layout, const std::set<std::wstring>& required,
                      const std::set<std::wstring>& optional, std::wstring& forReader);
