/*
 * Keeps a Windows-style registry in memory, one tree of keys per hive, and reads and writes it as
 * .reg text. Operations on keys take the store's mutex through LoadedStore, which loads the files
 * at first use. A RegKey holds a number and its granted rights, not a pointer; the number is
 * looked up anew at each operation, so a deleted key is noticed. A change in the current user's
 * hive rewrites user.reg in full, and RegKey undoes its change in memory when that write fails.
 * The other hives are not written to disk.
 */
#include "platform/registry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "platform/file.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace plat {
namespace {

// Limits of Windows' registry where it has them, generous bounds elsewhere, so that
// an absurd .reg file is refused piece by piece instead of exhausting memory.
constexpr std::size_t kMaxKeyNameUnits = 255;
// Names are measured in UTF-16 units, so a character above U+FFFF counts as two although it is one
// wchar_t here.
constexpr std::size_t kMaxValueNameUnits = 16383;
constexpr std::size_t kMaxValueBytes = 1u << 20;
// Forget, ExportNode and the destruction of nested nodes recurse once per level, so this bound
// also limits their stack use.
constexpr std::size_t kMaxDepth = 512;
// Counts the keys of all hives together, without the four roots.
constexpr std::size_t kMaxKeys = 1u << 20;
constexpr std::size_t kMaxImportBytes = 64u << 20;
// A byte takes two digits and a comma, so 1 MiB of data needs about 3 MiB of text.
constexpr std::size_t kMaxLogicalLine = 4u << 20;  // hex text of the largest value fits

constexpr RegStatus kOk = 0;

// Access rights checked by the operations (parts of KEY_READ / KEY_WRITE).
constexpr std::uint32_t kKeyQueryValue = 0x0001;
constexpr std::uint32_t kKeySetValue = 0x0002;
constexpr std::uint32_t kKeyEnumerateSubKeys = 0x0008;

// The position is the number of the Hive: the Store constructor casts the index to Hive, and
// SaveUser takes entry 1 for the current user. A reordering here must go along with the enum.
constexpr const wchar_t* kHiveNames[] = {L"HKEY_CLASSES_ROOT", L"HKEY_CURRENT_USER", L"HKEY_LOCAL_MACHINE",
                                         L"HKEY_USERS"};
constexpr int kHiveCount = 4;

// Key names compare with A-Z folded to upper case and order by UTF-16 code units, the
// order in which Windows enumerates sub-keys.
std::u16string FoldName(std::wstring_view name) {
  // A wchar_t above U+FFFF is split into a surrogate pair so that the order is that of UTF-16.
  // U+1F600 less 0x10000 is 0xF600, which gives D83D and DE00; it therefore sorts before U+E000,
  // unlike in code point order. Values beyond U+10FFFF become U+FFFD.
  std::u16string out;
  out.reserve(name.size());
  for (wchar_t wc : name) {
    std::uint32_t c = static_cast<std::uint32_t>(wc);
    if (c >= 'a' && c <= 'z') c -= 32;
    if (c >= 0x10000 && c <= 0x10FFFF) {
      c -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c > 0xFFFF ? 0xFFFD : c));
    }
  }
  return out;
}

// Names may not hold characters that break a line of the saved text.
bool HasLineBreak(std::wstring_view name) {
  for (wchar_t c : name)
    if (c == L'\r' || c == L'\n' || c == 0) return true;
  return false;
}

// A key with its values and sub-keys. A node owns its children through unique_ptr, so its address
// stays the same while siblings come and go; parent, order and the store's byId_ rely on that.
struct Node {
  std::wstring name;  // spelling of the first creation
  Hive hive = Hive::LocalMachine;
  Node* parent = nullptr;
  std::uint64_t id = 0;
  std::map<std::u16string, std::unique_ptr<Node>> children;
  std::vector<RegValue> values;  // in creation order, as Windows enumerates them
  // Folded value name to position in values. The two must change together, or FindValue returns
  // the wrong value.
  std::unordered_map<std::u16string, std::size_t> valueIndex;
  std::vector<Node*> order;  // children in enumeration order, rebuilt when stale
  bool orderStale = true;

  // The map is already sorted, but a vector gives EnumKey direct access by index, so that listing
  // all sub-keys does not walk the map from its start for each one. Whoever adds or removes a
  // child must set orderStale, as order may otherwise hold pointers to freed nodes.
  const std::vector<Node*>& Ordered() {
    if (orderStale) {
      order.clear();
      order.reserve(children.size());
      for (auto& c : children) order.push_back(c.second.get());
      orderStale = false;
    }
    return order;
  }
  // The pointer leads into the values vector and is good until a value is added or erased.
  RegValue* FindValue(std::wstring_view valueName) {
    auto it = valueIndex.find(FoldName(valueName));
    return it == valueIndex.end() ? nullptr : &values[it->second];
  }
};

// Bit n stands for the hive with number n. The user's file is imported with kMaskUser and the
// machine files with kMaskMachine, so neither can write into the other's hives.
enum HiveMask : unsigned {
  kMaskUser = 1u << static_cast<int>(Hive::CurrentUser),
  kMaskAll = 0xF,
  kMaskMachine = kMaskAll & ~kMaskUser,
};

// The tree of keys and its files. The class does not lock mu itself: callers hold it around every
// use, which lets its methods call each other freely.
class Store {
 public:
  // Ids start at 1, which leaves 0 for a handle that is not open. The roots are members of the
  // store and keep their ids for its whole life.
  Store() {
    for (int i = 0; i < kHiveCount; ++i) {
      roots_[i].name = kHiveNames[i];
      roots_[i].hive = static_cast<Hive>(i);
      roots_[i].id = nextId_++;
      byId_[roots_[i].id] = &roots_[i];
    }
  }

  std::mutex mu;

  // ---- loading ----
  void EnsureLoaded() {
    // The user's part first, so that nothing saved later can lose it.
    if (!userLoaded_) {
      // Set before the outcome is known, so a failed load is not repeated at each operation. Clear
      // and SetUserFolder reset it.
      userLoaded_ = true;
      std::string path = UserFilePath();
      std::vector<std::uint8_t> bytes;
      if (!path.empty() && ReadNative(path, bytes)) {
        // The import ends in SaveUser when it has touched this hive; the flag turns that into a
        // no-op, so loading does not rewrite the file being loaded.
        loadingUser_ = true;
        bool imported = ImportBytesLocked(bytes.data(), bytes.size(), kMaskUser);
        loadingUser_ = false;
        // A file that is no registry export is set aside before the first save could
        // replace it, so nothing of it is lost; the programs report it.
        if (!imported && !bytes.empty()) {
          std::string aside = path + ".unreadable";
          if (::rename(path.c_str(), aside.c_str()) == 0) userProblem_ = aside;
          else userProblem_ = path;
        }
      }
    }
    if (!machineLoaded_) {
      machineLoaded_ = true;
      const char* env = std::getenv("KEX_REGISTRY_FILES");
      if (env) {
        std::string list = env;
        // A list of paths separated by colons, in which empty pieces are skipped: "a.reg::b.reg"
        // loads two files. They load in order, so a value in b.reg replaces the same value from
        // a.reg. Current user keys in them are passed over.
        std::size_t start = 0;
        while (start <= list.size()) {
          std::size_t end = list.find(':', start);
          if (end == std::string::npos) end = list.size();
          std::string one = list.substr(start, end - start);
          std::vector<std::uint8_t> bytes;
          if (!one.empty() && ReadNative(one, bytes)) ImportBytesLocked(bytes.data(), bytes.size(), kMaskMachine);
          start = end + 1;
        }
      }
    }
  }

  // Empties the memory and leaves the files alone; the next LoadedStore reads them again. Handles
  // to sub-keys then report a deleted key even if the reload brings back a key of that name,
  // because it gets a new id.
  void Clear() {
    for (auto& r : roots_) ClearNode(r);
    machineLoaded_ = false;
    userLoaded_ = false;
    userProblem_.clear();
  }

  // Drops the user's keys from memory without saving them, as changes were written when they were
  // made. The machine hives stay loaded.
  void SetUserFolder(const std::wstring& folder) {
    userFolder_ = folder;
    ClearNode(roots_[static_cast<int>(Hive::CurrentUser)]);
    userLoaded_ = false;
    userProblem_.clear();
  }

  // ---- keys ----
  Node* Root(Hive h) {
    int i = static_cast<int>(h);
    return (i >= 0 && i < kHiveCount) ? &roots_[i] : nullptr;
  }

  // The open key of a handle; status explains a null result.
  Node* Lookup(std::uint64_t id, RegStatus& st) {
    // An id of 0 means a key that was not opened or has been closed. Other ids are handed out in
    // rising order and not reused, so one missing from the map belongs to a key that has since
    // been removed, and an old handle cannot reach a newer key by mistake.
    if (id == 0) {
      st = kErrorInvalidHandle;
      return nullptr;
    }
    auto it = byId_.find(id);
    if (it == byId_.end()) {
      st = kRegErrorKeyDeleted;
      return nullptr;
    }
    st = kOk;
    return it->second;
  }

  // Opens (or creates) base\sub in the view that access asks for. created receives
  // the top-most key that was created, for a rollback.
  RegStatus OpenPath(Node* base, std::wstring_view sub, std::uint32_t access, bool create, Node*& out,
                     Node** created) {
    if ((access & KEY_WOW64_32KEY) && (access & KEY_WOW64_64KEY)) return kErrorInvalidParameter;
    std::vector<std::wstring> comps;
    // The path is rebuilt from the root instead of walking on from base, because the WOW64 rule
    // looks at the whole path: base HKLM\SOFTWARE with sub "Foo" in the 32-bit view must lead to
    // SOFTWARE\WOW6432Node\Foo.
    for (Node* n = base; n->parent; n = n->parent) comps.insert(comps.begin(), n->name);
    std::size_t start = 0;
    while (start <= sub.size()) {
      std::size_t end = sub.find(L'\\', start);
      if (end == std::wstring_view::npos) end = sub.size();
      // Empty pieces are skipped, so leading, trailing and doubled backslashes do no harm, and an
      // empty sub names base itself.
      if (end > start) {
        std::wstring_view part = sub.substr(start, end - start);
        if (Utf16Length(part) > kMaxKeyNameUnits || HasLineBreak(part)) return kErrorInvalidParameter;
        comps.emplace_back(part);
      }
      start = end + 1;
    }
    Node* root = base;
    while (root->parent) root = root->parent;
    // WOW64: the 32-bit view of HKLM\SOFTWARE is HKLM\SOFTWARE\WOW6432Node.
    if (root->hive == Hive::LocalMachine && (access & KEY_WOW64_32KEY) && !comps.empty() &&
        EqualsNoCaseAZ(comps[0], L"SOFTWARE") && !(comps.size() >= 2 && EqualsNoCaseAZ(comps[1], L"WOW6432Node")))
      comps.insert(comps.begin() + 1, L"WOW6432Node");
    // Checked after the WOW6432Node step, so an inserted component counts too.
    if (comps.size() > kMaxDepth) return kErrorInvalidParameter;
    return Walk(root, comps, create, out, created);
  }

  // Follows comps down from root, adding missing keys when create is set. out is set on success
  // alone. A limit reached halfway leaves the keys made so far in place; created then lets the
  // caller remove them.
  RegStatus Walk(Node* root, const std::vector<std::wstring>& comps, bool create, Node*& out, Node** created) {
    Node* n = root;
    if (created) *created = nullptr;
    for (const auto& c : comps) {
      std::u16string key = FoldName(c);
      auto it = n->children.find(key);
      if (it != n->children.end()) {
        n = it->second.get();
        continue;
      }
      if (!create) return kErrorFileNotFound;
      if (keyCount_ >= kMaxKeys) return kRegErrorNoResources;
      auto child = std::make_unique<Node>();
      child->name = c;
      child->hive = n->hive;
      child->parent = n;
      // The id is registered while the node is still held by child. The later move into the map
      // transfers ownership without moving the node, so the pointer stays right.
      child->id = nextId_++;
      byId_[child->id] = child.get();
      ++keyCount_;
      Node* raw = child.get();
      n->children.emplace(std::move(key), std::move(child));
      n->orderStale = true;
      // Later new keys lie below this one, so deleting it removes them all.
      if (created && !*created) *created = raw;
      n = raw;
    }
    out = n;
    return kOk;
  }

  void DeleteKey(Node* n) {
    // A hive root is a member of the store and cannot be deleted.
    if (!n->parent) return;
    Node* parent = n->parent;
    // The ids go first, while the subtree still exists. The erase then frees n and all below it,
    // so n must not be used afterwards.
    Forget(*n);
    parent->children.erase(FoldName(n->name));
    parent->orderStale = true;
  }

  // ---- values ----
  // Sets a value; a value of that name keeps its place and spelling.
  void PutValue(Node* n, std::wstring_view name, RegType type, std::vector<std::uint8_t> data) {
    std::u16string key = FoldName(name);
    auto it = n->valueIndex.find(key);
    if (it != n->valueIndex.end()) {
      n->values[it->second].type = type;
      n->values[it->second].data = std::move(data);
      return;
    }
    RegValue v;
    v.name = std::wstring(name);
    v.type = type;
    v.data = std::move(data);
    // The index is taken before push_back, when size() is the position the new value will get.
    n->valueIndex.emplace(std::move(key), n->values.size());
    n->values.push_back(std::move(v));
  }

  bool EraseValue(Node* n, std::wstring_view name) {
    auto it = n->valueIndex.find(FoldName(name));
    if (it == n->valueIndex.end()) return false;
    std::size_t idx = it->second;
    n->valueIndex.erase(it);
    n->values.erase(n->values.begin() + static_cast<std::ptrdiff_t>(idx));
    // The values behind the gap moved up by one. With a, b and c at 0, 1 and 2, erasing b leaves c
    // at 1.
    for (auto& e : n->valueIndex)
      if (e.second > idx) --e.second;
    return true;
  }

  // ---- the user's part on disk ----
  // Saves after a change of the current user's part; false when the file could not be
  // written (the previous file then stays as it was).
  bool SaveUser() {
    if (loadingUser_) return true;
    std::string path = UserFilePath();
    // Without a place for the file the hive lives in memory alone, and that counts as success.
    if (path.empty()) return true;
    std::wstring text = L"\uFEFFWindows Registry Editor Version 5.00\r\n\r\n";
    // The file is written whole, so each call costs in proportion to the hive's size. The byte
    // order mark at the start of text becomes FF FE, by which ImportBytesLocked knows the
    // encoding.
    ExportNode(roots_[static_cast<int>(Hive::CurrentUser)], std::wstring(kHiveNames[1]), text);
    std::string bytes = ToUtf16LE(text);
    return WriteAtomically(path, bytes);
  }

  // ---- import ----
  bool ImportBytesLocked(const std::uint8_t* data, std::size_t size, unsigned mask);
  bool ImportTextLocked(std::wstring_view text, unsigned mask);

 private:
  // Takes n and its subtree out of byId_ and the key count. It frees nothing; the caller must drop
  // the nodes next.
  void Forget(Node& n) {
    for (auto& c : n.children) Forget(*c.second);
    byId_.erase(n.id);
    --keyCount_;
  }

  void ClearNode(Node& root) {
    // Forget is called on the children and not on the root, whose id must stay valid and which
    // keyCount_ does not include.
    for (auto& c : root.children) Forget(*c.second);
    root.children.clear();
    root.orderStale = true;
    root.values.clear();
    root.valueIndex.clear();
  }

  std::string UserFilePath() const {
    // A folder set by the program wins over the environment, and an empty one turns saving off.
    // After that come XDG_CONFIG_HOME and HOME, each taken only if it is an absolute path: HOME=/h
    // gives /h/.config/kex/user.reg.
    if (userFolder_) {
      if (userFolder_->empty()) return {};
      return ToNativePath(*userFolder_) + "/user.reg";
    }
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/kex/user.reg";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.config/kex/user.reg";
    return {};
  }

  static bool ReadNative(const std::string& path, std::vector<std::uint8_t>& out) {
    File f;
    if (!f.Open(FromUtf8(path), kFileRead)) return false;
    std::int64_t len = f.Length();
    if (len < 0 || static_cast<std::uint64_t>(len) > kMaxImportBytes) return false;
    out.resize(static_cast<std::size_t>(len));
    std::int64_t got = out.empty() ? 0 : f.Read(out.data(), out.size());
    if (got < 0) return false;
    // The file may have shrunk since its length was taken, so the buffer is cut to what was read.
    out.resize(static_cast<std::size_t>(got));
    return true;
  }

  // Temporary file in the same folder, flushed, then renamed over the old one.
  static bool WriteAtomically(const std::string& path, const std::string& bytes) {
    // The error is ignored here: if the folder is missing, the open below fails and reports it.
    std::error_code ec;
    std::filesystem::path p(path);
    std::filesystem::create_directories(p.parent_path(), ec);
    // The process id keeps two programs that save at the same time from writing into one temporary
    // file.
    std::string tmp = path + ".tmp" + std::to_string(::getpid());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    std::size_t done = 0;
    bool ok = true;
    while (done < bytes.size()) {
      ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (w < 0) {
        if (errno == EINTR) continue;
        ok = false;
        break;
      }
      // write may take just part of the bytes; the loop goes on from where it stopped.
      done += static_cast<std::size_t>(w);
    }
    // The data must be on disk before the rename, or a crash could leave the new name on an
    // incomplete file. A failure at any step removes the temporary file and leaves the old one in
    // place.
    if (ok && ::fsync(fd) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) ::unlink(tmp.c_str());
    return ok;
  }

  static void AppendQuoted(std::wstring& out, std::wstring_view s) {
    out.push_back(L'"');
    for (wchar_t c : s) {
      // Backslash and quote are escaped, as ParseQuoted expects: C:\a is written as "C:\\a".
      if (c == L'\\' || c == L'"') out.push_back(L'\\');
      out.push_back(c);
    }
    out.push_back(L'"');
  }

  // REG_SZ data that a quoted text gives back byte for byte.
  static bool PlainText(const std::vector<std::uint8_t>& data, std::wstring& text) {
    // The bytes 41 00 00 00 give "A" and come back the same. Without the terminator, 41 00 would
    // come back two bytes longer, so it is refused here and exported as hex(1), as is data with
    // anything after its first zero. Control characters other than tab are refused too, since a
    // line break would split the line.
    if (data.size() < 2 || data.size() % 2 != 0) return false;
    text = RegStringFromData(data);
    for (wchar_t c : text)
      if (c < 0x20 && c != L'\t') return false;
    return RegDataFromString(text) == data;
  }

  // Writes the key's values, then its sub-keys, so that each value line follows the heading of its
  // own key. The heading stands even for a key without values, which would otherwise be lost on
  // the next load.
  static void ExportNode(Node& n, const std::wstring& path, std::wstring& out) {
    out += L"[" + path + L"]\r\n";
    for (const auto& v : n.values) {
      std::size_t lineStart = out.size();
      if (v.name.empty())
        out += L"@";
      else
        AppendQuoted(out, v.name);
      out += L"=";
      std::wstring text;
      if (v.type == REG_SZ && PlainText(v.data, text)) {
        AppendQuoted(out, text);
      } else if (v.type == REG_DWORD && v.data.size() == 4) {
        // The bytes are stored low byte first: 10 00 00 00 is written as dword:00000010. A
        // REG_DWORD of another length goes out as hex(4), which keeps its bytes.
        std::uint32_t d = static_cast<std::uint32_t>(v.data[0]) | static_cast<std::uint32_t>(v.data[1]) << 8 |
                          static_cast<std::uint32_t>(v.data[2]) << 16 | static_cast<std::uint32_t>(v.data[3]) << 24;
        out += Format(L"dword:%08x", d);
      } else {
        // The type is written in hexadecimal and read back by ParseData, so types without a name
        // of their own survive too.
        out += v.type == REG_BINARY ? std::wstring(L"hex:") : Format(L"hex(%x):", v.type);
        static const wchar_t kHex[] = L"0123456789abcdef";
        for (std::size_t i = 0; i < v.data.size(); ++i) {
          out.push_back(kHex[v.data[i] >> 4]);
          out.push_back(kHex[v.data[i] & 15]);
          // The break comes after a comma with more bytes to follow, so a wrapped line does not
          // end the list. The importer strips the two blanks of the indent.
          if (i + 1 < v.data.size()) {
            out.push_back(L',');
            if (out.size() - lineStart > 76) {  // wrapped as regedit does
              out += L"\\\r\n  ";
              lineStart = out.size();
            }
          }
        }
      }
      out += L"\r\n";
    }
    out += L"\r\n";
    for (Node* c : n.Ordered()) ExportNode(*c, path + L"\\" + c->name, out);
  }

  Node roots_[kHiveCount];
  std::unordered_map<std::uint64_t, Node*> byId_;
  std::uint64_t nextId_ = 1;
  std::size_t keyCount_ = 0;
  bool machineLoaded_ = false;
  bool userLoaded_ = false;
  bool loadingUser_ = false;
  // No value means that the environment decides; an empty string means that there is no user file.
  std::optional<std::wstring> userFolder_;

 public:
  // The path of a user file that could not be read as a registry export, after it was moved aside
  // if that worked; empty when there is nothing to report.
  std::string userProblem_;
};

Store& TheStore() {
  static Store store;
  return store;
}

// ---- .reg text parsing ----

bool HexDigit(wchar_t c, unsigned& v) {
  if (c >= L'0' && c <= L'9') v = static_cast<unsigned>(c - L'0');
  else if (c >= L'a' && c <= L'f') v = static_cast<unsigned>(c - L'a' + 10);
  else if (c >= L'A' && c <= L'F') v = static_cast<unsigned>(c - L'A' + 10);
  else return false;
  return true;
}

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// A byte order mark counts as a blank at the front, so one left in the text does not hide the
// header.
std::wstring_view TrimBlanks(std::wstring_view s) {
  while (!s.empty() && (IsBlank(s.front()) || s.front() == 0xFEFF)) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// A quoted text at the start of s ("..." with \\ and \" escapes); pos moves past it.
bool ParseQuoted(std::wstring_view s, std::size_t& pos, std::wstring& out) {
  if (pos >= s.size() || s[pos] != L'"') return false;
  ++pos;
  out.clear();
  while (pos < s.size()) {
    wchar_t c = s[pos++];
    if (c == L'"') return true;
    // A backslash before any other character stands for itself, so a hand-written "C:\dir" is read
    // as meant. On failure out holds the part read so far.
    if (c == L'\\' && pos < s.size() && (s[pos] == L'\\' || s[pos] == L'"')) c = s[pos++];
    out.push_back(c);
  }
  return false;
}

// Reads bytes of one or two hex digits between commas. "01,02," and an empty text are accepted,
// "01,,02" is not. The size is tested as the list grows, so an oversized one is dropped early.
bool ParseHexList(std::wstring_view s, std::vector<std::uint8_t>& out) {
  out.clear();
  std::size_t start = 0;
  while (start <= s.size()) {
    std::size_t end = s.find(L',', start);
    if (end == std::wstring_view::npos) end = s.size();
    std::wstring_view tok = TrimBlanks(s.substr(start, end - start));
    if (tok.empty()) {
      // Only an empty list or a trailing comma leaves an empty piece.
      if (end != s.size()) return false;
      break;
    } else {
      unsigned hi = 0, lo = 0;
      if (tok.size() == 1 && HexDigit(tok[0], lo)) {
        out.push_back(static_cast<std::uint8_t>(lo));
      } else if (tok.size() == 2 && HexDigit(tok[0], hi) && HexDigit(tok[1], lo)) {
        out.push_back(static_cast<std::uint8_t>(hi << 4 | lo));
      } else {
        return false;
      }
      if (out.size() > kMaxValueBytes) return false;
    }
    start = end + 1;
  }
  return true;
}

// A REGEDIT4 file keeps string types as code page 949 bytes; the store holds UTF-16LE.
std::vector<std::uint8_t> AnsiStringsToUtf16(const std::vector<std::uint8_t>& bytes) {
  // The text is cut at zero bytes and each piece converted on its own, with a zero byte becoming a
  // zero unit. The REG_MULTI_SZ bytes 41 00 42 00 00 turn into 41 00 00 00 42 00 00 00 00 00, with
  // the closing empty string kept. A piece without a terminator does not gain one.
  std::string out;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = start;
    while (end < bytes.size() && bytes[end] != 0) ++end;
    out += ToUtf16LE(FromCp949(std::string_view(reinterpret_cast<const char*>(bytes.data()) + start, end - start)));
    if (end < bytes.size()) out.append(2, '\0');
    start = end + 1;
  }
  return std::vector<std::uint8_t>(out.begin(), out.end());
}

bool StartsNoCase(std::wstring_view s, std::wstring_view prefix) {
  return s.size() >= prefix.size() && EqualsNoCaseAZ(s.substr(0, prefix.size()), prefix);
}

std::optional<Hive> HiveFromName(std::wstring_view name) {
  struct {
    const wchar_t* longName;
    const wchar_t* shortName;
    Hive hive;
  } static const kNames[] = {
      {L"HKEY_CLASSES_ROOT", L"HKCR", Hive::ClassesRoot},
      {L"HKEY_CURRENT_USER", L"HKCU", Hive::CurrentUser},
      {L"HKEY_LOCAL_MACHINE", L"HKLM", Hive::LocalMachine},
      {L"HKEY_USERS", L"HKU", Hive::Users},
  };
  for (const auto& n : kNames)
    if (EqualsNoCaseAZ(name, n.longName) || EqualsNoCaseAZ(name, n.shortName)) return n.hive;
  return std::nullopt;
}

// The data part of a value line; false for anything malformed.
struct ParsedData {
  // When set, the line was "name"=- and asks for the value to be deleted; type and data then mean
  // nothing.
  bool remove = false;
  RegType type = REG_NONE;
  std::vector<std::uint8_t> data;
};

bool ParseData(std::wstring_view s, bool regedit4, ParsedData& out) {
  s = TrimBlanks(s);
  // The unquoted minus deletes; a quoted "-" is an ordinary string and is handled below.
  if (s == L"-") {
    out.remove = true;
    return true;
  }
  if (!s.empty() && s[0] == L'"') {
    std::size_t pos = 0;
    std::wstring text;
    if (!ParseQuoted(s, pos, text) || !TrimBlanks(s.substr(pos)).empty()) return false;
    // Two bytes for each UTF-16 unit and two for the terminator that RegDataFromString adds.
    if (Utf16Length(text) * 2 + 2 > kMaxValueBytes) return false;
    out.type = REG_SZ;
    out.data = RegDataFromString(text);
    return true;
  }
  if (StartsNoCase(s, L"dword:")) {
    std::wstring_view digits = s.substr(6);
    // At most eight digits fit in 32 bits, so the shift below loses nothing. Fewer are accepted:
    // dword:10 is 16 and is stored as 10 00 00 00.
    if (digits.empty() || digits.size() > 8) return false;
    std::uint32_t v = 0;
    for (wchar_t c : digits) {
      unsigned d = 0;
      if (!HexDigit(c, d)) return false;
      v = v << 4 | d;
    }
    out.type = REG_DWORD;
    out.data = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
                static_cast<std::uint8_t>(v >> 24)};
    return true;
  }
  if (!StartsNoCase(s, L"hex")) return false;
  std::size_t pos = 3;
  // Plain "hex:" is binary; "hex(2):" names the type in hexadecimal between the brackets, one to
  // eight digits.
  std::uint32_t type = REG_BINARY;
  if (pos < s.size() && s[pos] == L'(') {
    std::size_t close = s.find(L')', pos);
    if (close == std::wstring_view::npos || close == pos + 1 || close - pos - 1 > 8) return false;
    type = 0;
    for (std::size_t i = pos + 1; i < close; ++i) {
      unsigned d = 0;
      if (!HexDigit(s[i], d)) return false;
      type = type << 4 | d;
    }
    pos = close + 1;
  }
  if (pos >= s.size() || s[pos] != L':') return false;
  if (!ParseHexList(s.substr(pos + 1), out.data)) return false;
  out.type = static_cast<RegType>(type);
  // The limit is tested again afterwards, because the conversion can double the size: one ASCII
  // byte becomes two.
  if (regedit4 && (type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ)) {
    out.data = AnsiStringsToUtf16(out.data);
    if (out.data.size() > kMaxValueBytes) return false;
  }
  return true;
}

bool Store::ImportBytesLocked(const std::uint8_t* data, std::size_t size, unsigned mask) {
  if (!data || size > kMaxImportBytes) return false;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::wstring text;
  // The encoding is found in order of certainty: a UTF-16 or UTF-8 byte order mark, then a zero
  // second byte, as in 57 00 for a UTF-16 "W". Without any of these, a text that starts with
  // REGEDIT4 is code page 949 and the rest is taken as UTF-8.
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
    text = FromUtf16LE(bytes.substr(2));
  } else if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    text = FromUtf8(bytes.substr(3));
  } else if (bytes.size() >= 2 && bytes[0] != 0 && bytes[1] == 0) {
    text = FromUtf16LE(bytes);  // UTF-16LE without its BOM
  } else {
    std::size_t i = 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n')) ++i;
    if (LowerAZ(bytes.substr(i, 8)) == "regedit4")
      text = FromCp949(bytes);
    else
      text = FromUtf8(bytes);
  }
  return ImportTextLocked(text, mask);
}

// Applies .reg text to the hives in mask, line by line. The result tells whether the header was
// recognised; a malformed line is skipped and the rest still applied, so true does not mean that
// each line took effect.
bool Store::ImportTextLocked(std::wstring_view text, unsigned mask) {
  // Lines, with CR LF, LF or CR ends.
  std::size_t pos = 0;
  auto nextLine = [&](std::wstring_view& line) {
    if (pos >= text.size()) return false;
    std::size_t end = text.find_first_of(L"\r\n", pos);
    if (end == std::wstring_view::npos) end = text.size();
    line = text.substr(pos, end - pos);
    pos = end;
    // CR and LF are passed one after the other, so a CR LF pair ends one line and not two.
    if (pos < text.size() && text[pos] == L'\r') ++pos;
    if (pos < text.size() && text[pos] == L'\n') ++pos;
    return true;
  };

  std::wstring_view line;
  bool regedit4 = false;
  // Blank lines may come before the header, but the first line with text must be one of the two
  // known ones. Nothing has been changed when this returns false.
  for (;;) {
    if (!nextLine(line)) return false;
    line = TrimBlanks(line);
    if (line.empty()) continue;
    if (EqualsNoCaseAZ(line, L"Windows Registry Editor Version 5.00")) break;
    if (EqualsNoCaseAZ(line, L"REGEDIT4")) {
      regedit4 = true;
      break;
    }
    return false;
  }

  Node* current = nullptr;
  bool touchedUser = false;
  std::wstring logical;
  while (nextLine(line)) {
    line = TrimBlanks(line);
    if (line.empty() || line[0] == L';') continue;
    if (line[0] == L'[') {
      // Reset before anything can fail, so values under a bad, masked or deleted key are dropped
      // instead of landing in the key before it. It also keeps current from pointing at a node
      // that DeleteKey has freed.
      current = nullptr;
      // The last bracket closes the heading, so a key name may itself contain one.
      std::size_t close = line.rfind(L']');
      if (close == std::wstring_view::npos || close < 1) continue;
      std::wstring_view path = line.substr(1, close - 1);
      bool remove = !path.empty() && path[0] == L'-';
      if (remove) path.remove_prefix(1);
      std::size_t slash = path.find(L'\\');
      std::optional<Hive> hive = HiveFromName(path.substr(0, slash));
      if (!hive || !(mask & (1u << static_cast<int>(*hive)))) continue;
      std::wstring_view sub = slash == std::wstring_view::npos ? std::wstring_view() : path.substr(slash + 1);
      Node* node = nullptr;
      if (remove) {
        // Access 0 asks for no WOW64 view, so paths in a file are taken literally and name
        // WOW6432Node themselves. The parent test leaves the hive roots alone, and deleting a
        // missing key does nothing.
        if (OpenPath(Root(*hive), sub, 0, false, node, nullptr) == kOk && node->parent) {
          DeleteKey(node);
          touchedUser |= *hive == Hive::CurrentUser;
        }
        continue;
      }
      if (OpenPath(Root(*hive), sub, 0, true, node, nullptr) == kOk) {
        current = node;
        touchedUser |= *hive == Hive::CurrentUser;
      }
      continue;
    }

    // A value line: "name" or @, '=', data. Hex data may go on over lines that end
    // with a backslash.
    std::wstring name;
    std::size_t p = 0;
    // For @ the name stays empty, which is the key's default value; ExportNode writes an empty
    // name back as @.
    bool nameOk = line[0] == L'@' ? (p = 1, true) : ParseQuoted(line, p, name);
    while (nameOk && p < line.size() && IsBlank(line[p])) ++p;
    if (!nameOk || p >= line.size() || line[p] != L'=') continue;
    std::wstring_view dataText = TrimBlanks(line.substr(p + 1));
    logical.assign(dataText);
    bool tooLong = false;
    if (!dataText.empty() && dataText[0] == L'"') {
      // A string with line breaks is exported with those breaks as they are: the
      // quoted text goes on over the following lines up to its closing quote, after
      // which only blanks may stand on that line.
      std::size_t q = 0;
      std::wstring text0;
      if (!ParseQuoted(dataText, q, text0)) {
        // dataText is a view into text, so the difference of the two pointers is its offset there.
        // The search for the closing quote is held to kMaxValueBytes characters, so a stray quote
        // does not scan the whole file.
        const std::size_t start = static_cast<std::size_t>(dataText.data() - text.data());
        const std::wstring_view rest = text.substr(start, std::min(text.size() - start, kMaxValueBytes));
        std::size_t close = 0;
        if (ParseQuoted(rest, close, text0)) {
          std::size_t lineEnd = rest.find_first_of(L"\r\n", close);
          if (lineEnd == std::wstring_view::npos) lineEnd = rest.size();
          if (TrimBlanks(rest.substr(close, lineEnd - close)).empty()) {
            // Accepted: the logical line is the text up to its closing quote, and reading resumes
            // behind the line that holds it. In the other cases pos is unchanged, ParseData
            // refuses the unclosed text, and the next line is read as usual.
            logical.assign(rest.substr(0, close));
            pos = start + lineEnd;
            if (pos < text.size() && text[pos] == L'\r') ++pos;
            if (pos < text.size() && text[pos] == L'\n') ++pos;
          }
        }
      }
    }
    if (StartsNoCase(dataText, L"hex")) {
      // Joins the wrapped lines: "hex:01,\" followed by "  02" loses its backslash and becomes
      // "hex:01,02". If the text ends or another entry begins, the backslash stays, and
      // ParseHexList then refuses the value instead of storing it cut short.
      while (!logical.empty() && logical.back() == L'\\') {
        std::size_t save = pos;
        std::wstring_view more;
        if (!nextLine(more)) break;
        more = TrimBlanks(more);
        if (!more.empty() && (more[0] == L'[' || more[0] == L'"' || more[0] == L'@')) {
          pos = save;  // a key or value line never continues hex data
          break;
        }
        logical.pop_back();
        if (tooLong || logical.size() + more.size() > kMaxLogicalLine) {
          tooLong = true;  // swallow the rest of it, keep only the final backslash test
          logical.assign(more.empty() ? std::wstring_view() : more.substr(more.size() - 1));
          continue;
        }
        logical.append(more);
      }
    }
    // The test stands after the joining, so the continuation lines of a skipped value are used up
    // and not read as lines of their own.
    if (tooLong || !current) continue;
    if (Utf16Length(name) > kMaxValueNameUnits || HasLineBreak(name)) continue;
    ParsedData d;
    if (!ParseData(logical, regedit4, d)) continue;
    if (d.remove)
      EraseValue(current, name);
    else
      PutValue(current, name, d.type, std::move(d.data));
    touchedUser |= current->hive == Hive::CurrentUser;
  }
  // One save for the whole import instead of one per line, as each save writes the complete hive.
  if (touchedUser) SaveUser();
  return true;
}

// The store, loaded, under its lock for as long as this lives: every public operation
// starts with one.
class LoadedStore {
 public:
  // store_ is declared before lock_ and so is set first, as the lock needs it. The mutex is not
  // recursive: a second LoadedStore on the same thread would block for good, so code that holds
  // one must work on the Store directly.
  LoadedStore() : store_(TheStore()), lock_(store_.mu) { store_.EnsureLoaded(); }
  Store* operator->() { return &store_; }
  Store& operator*() { return store_; }

 private:
  Store& store_;
  std::lock_guard<std::mutex> lock_;
};

// Runs op(store, key) on the open key of a handle, under the store's lock, once the
// handle is found and was opened with the right it needs.
template <typename Op>
RegStatus WithKey(std::uint64_t id, std::uint32_t granted, std::uint32_t needed, Op op) {
  LoadedStore s;
  RegStatus st = kOk;
  Node* n = s->Lookup(id, st);
  if (!n) return st;
  if (!(granted & needed)) return kErrorAccessDenied;
  return op(*s, *n);
}

// Opens sub below base into a handle's id and granted rights, left as they are on
// failure.
RegStatus OpenBelow(Store& s, Node* base, std::wstring_view sub, std::uint32_t access, std::uint64_t& id,
                    std::uint32_t& granted) {
  Node* n = nullptr;
  RegStatus st = s.OpenPath(base, sub, access, false, n, nullptr);
  if (st != kOk) return st;
  id = n->id;
  // The rights are those asked for; they are compared with the need of each operation later, in
  // WithKey.
  granted = access;
  return kOk;
}

}  // namespace

// ---- RegKey ----

RegStatus RegKey::Open(Hive root, const std::wstring& subKey, std::uint32_t access, RegKey& out) {
  LoadedStore s;
  // out is closed first and filled on success alone, so after a failure it does not still refer to
  // its former key.
  out = RegKey();
  Node* base = s->Root(root);
  if (!base) return kErrorInvalidHandle;
  return OpenBelow(*s, base, subKey, access, out.id_, out.access_);
}

RegStatus RegKey::Open(const RegKey& parent, const std::wstring& subKey, std::uint32_t access, RegKey& out) {
  LoadedStore s;
  RegStatus st = kOk;
  // The parent is looked up before out is reset: the two may be the same key.
  Node* base = s->Lookup(parent.id_, st);
  out = RegKey();
  if (!base) return st;
  return OpenBelow(*s, base, subKey, access, out.id_, out.access_);
}

RegStatus RegKey::Create(Hive root, const std::wstring& subKey, std::uint32_t access, RegKey& out) {
  LoadedStore ls;
  Store& s = *ls;
  out = RegKey();
  Node* base = s.Root(root);
  if (!base) return kErrorInvalidHandle;
  Node* n = nullptr;
  Node* created = nullptr;
  RegStatus st = s.OpenPath(base, subKey, access, true, n, &created);
  if (st != kOk) {
    // Removes the keys made before a limit was reached, so a failed call leaves no partial path.
    if (created) s.DeleteKey(created);
    return st;
  }
  // A key that already existed changes nothing and needs no save. If the save fails, the new keys
  // go again, so memory and file stay in step.
  if (created && n->hive == Hive::CurrentUser && !s.SaveUser()) {
    s.DeleteKey(created);
    return kRegErrorIoFailed;
  }
  out.id_ = n->id;
  out.access_ = access;
  return kOk;
}

// Follows the usual two calls: with a null buffer, size receives the length in bytes; with a
// buffer, size gives its room on entry and the length on return. A buffer that is too small yields
// kErrorMoreData and the length needed, with type already set and the buffer untouched.
RegStatus RegKey::QueryValue(const std::wstring& name, RegType* type, void* buffer, std::uint32_t* size) const {
  return WithKey(id_, access_, kKeyQueryValue, [&](Store&, Node& n) -> RegStatus {
    const RegValue* v = n.FindValue(name);
    if (!v) return kErrorFileNotFound;
    if (type) *type = v->type;
    std::uint32_t need = static_cast<std::uint32_t>(v->data.size());
    if (!buffer) {
      if (size) *size = need;
      return kOk;
    }
    if (!size) return kErrorInvalidParameter;
    if (*size < need) {
      *size = need;
      return kErrorMoreData;
    }
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (need) std::memcpy(buffer, v->data.data(), need);
    *size = need;
    return kOk;
  });
}

RegStatus RegKey::GetValue(const std::wstring& name, RegValue& out) const {
  return WithKey(id_, access_, kKeyQueryValue, [&](Store&, Node& n) -> RegStatus {
    const RegValue* v = n.FindValue(name);
    if (!v) return kErrorFileNotFound;
    out = *v;
    return kOk;
  });
}

RegStatus RegKey::SetValue(const std::wstring& name, RegType type, const void* data, std::uint32_t size) {
  return WithKey(id_, access_, kKeySetValue, [&](Store& s, Node& n) -> RegStatus {
    // Null data is allowed with size 0 and stores an empty value. The name limits are those of the
    // import, and a line break would spoil the saved file.
    if ((!data && size) || size > kMaxValueBytes || Utf16Length(name) > kMaxValueNameUnits || HasLineBreak(name))
      return kErrorInvalidParameter;
    // A copy, because PutValue overwrites the old data in place. On a failed save the old type and
    // data return to the same position, or the new value is erased.
    std::optional<RegValue> previous;
    if (const RegValue* old = n.FindValue(name)) previous = *old;
    const auto* p = static_cast<const std::uint8_t*>(data);
    s.PutValue(&n, name, type, std::vector<std::uint8_t>(p, p + size));
    if (n.hive == Hive::CurrentUser && !s.SaveUser()) {
      if (previous)
        s.PutValue(&n, name, previous->type, std::move(previous->data));
      else
        s.EraseValue(&n, name);
      return kRegErrorIoFailed;
    }
    return kOk;
  });
}

RegStatus RegKey::DeleteValue(const std::wstring& name) {
  return WithKey(id_, access_, kKeySetValue, [&](Store& s, Node& n) -> RegStatus {
    const RegValue* old = n.FindValue(name);
    if (!old) return kErrorFileNotFound;
    // Keep the value and its place for a rollback.
    std::vector<RegValue> before = n.values;
    s.EraseValue(&n, name);
    if (n.hive == Hive::CurrentUser && !s.SaveUser()) {
      // All values are put back in their old order; adding just the deleted one would place it
      // last and change what EnumValue gives.
      n.values.clear();
      n.valueIndex.clear();
      for (auto& v : before) s.PutValue(&n, v.name, v.type, std::move(v.data));
      return kRegErrorIoFailed;
    }
    return kOk;
  });
}

RegStatus RegKey::QueryInfo(std::uint32_t* subKeyCount, std::uint32_t* maxSubKeyLen, std::uint32_t* valueCount) const {
  return WithKey(id_, access_, kKeyQueryValue, [&](Store&, Node& n) -> RegStatus {
    if (subKeyCount) *subKeyCount = static_cast<std::uint32_t>(n.children.size());
    // The length is in UTF-16 units without the terminating zero, and 0 when there are no
    // sub-keys. A caller of EnumKey must add one: a longest name of 3 needs nameChars of 4.
    if (maxSubKeyLen) {
      std::size_t longest = 0;
      for (const auto& c : n.children) longest = std::max(longest, Utf16Length(c.second->name));
      *maxSubKeyLen = static_cast<std::uint32_t>(longest);
    }
    if (valueCount) *valueCount = static_cast<std::uint32_t>(n.values.size());
    return kOk;
  });
}

RegStatus RegKey::EnumKey(std::uint32_t index, std::wstring& name, std::uint32_t nameChars) const {
  name.clear();
  return WithKey(id_, access_, kKeyEnumerateSubKeys, [&](Store&, Node& n) -> RegStatus {
    // The index is a position in the current order, so adding or deleting a sub-key between two
    // calls shifts those after it. Deleting while listing works best from the last index down.
    const auto& order = n.Ordered();
    if (index >= order.size()) return kErrorNoMoreItems;
    // The buffer holds the name and its terminating zero.
    if (Utf16Length(order[index]->name) + 1 > nameChars) return kErrorMoreData;
    name = order[index]->name;
    return kOk;
  });
}

// Values come in creation order. The default value has an empty name, so the status and not the
// name tells whether there was one.
RegStatus RegKey::EnumValue(std::uint32_t index, std::wstring& name) const {
  name.clear();
  return WithKey(id_, access_, kKeyQueryValue, [&](Store&, Node& n) -> RegStatus {
    if (index >= n.values.size()) return kErrorNoMoreItems;
    name = n.values[index].name;
    return kOk;
  });
}

void RegKey::Close() {
  // Just the handle is cleared; the key stays in the store. Lookup then answers
  // kErrorInvalidHandle for the id 0.
  id_ = 0;
  access_ = 0;
}

// ---- data helpers ----

std::wstring RegStringFromData(const std::vector<std::uint8_t>& data) {
  // Stops at the first zero unit or, without one, at the end of the data. An odd last byte is
  // ignored: five bytes are read as two units.
  std::size_t units = data.size() / 2;
  std::size_t end = 0;
  while (end < units && (data[2 * end] | data[2 * end + 1]) != 0) ++end;
  return FromUtf16LE(std::string_view(reinterpret_cast<const char*>(data.data()), end * 2));
}

// Adds the terminating zero that Windows stores with a string: "A" becomes 41 00 00 00 and an
// empty text 00 00.
std::vector<std::uint8_t> RegDataFromString(const std::wstring& text) {
  std::string bytes = ToUtf16LE(text);
  std::vector<std::uint8_t> out(bytes.begin(), bytes.end());
  out.push_back(0);
  out.push_back(0);
  return out;
}

// ---- Registry ----

bool Registry::ImportFile(const std::wstring& path) {
  // The file is read before the store's lock is taken in ImportBytes, so a slow disk does not hold
  // up other users of the registry.
  File f;
  if (!f.Open(path, kFileRead)) return false;
  std::int64_t len = f.Length();
  if (len < 0 || static_cast<std::uint64_t>(len) > kMaxImportBytes) return false;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(len));
  std::int64_t got = bytes.empty() ? 0 : f.Read(bytes.data(), bytes.size());
  if (got < 0) return false;
  bytes.resize(static_cast<std::size_t>(got));
  f.Close();
  return ImportBytes(bytes.data(), bytes.size());
}

bool Registry::ImportText(const std::wstring& text) {
  LoadedStore s;
  return s->ImportTextLocked(text, kMaskAll);
}

bool Registry::ImportBytes(const std::uint8_t* data, std::size_t size) {
  LoadedStore s;
  return s->ImportBytesLocked(data, size, kMaskAll);
}

void Registry::Clear() {
  // Locks without LoadedStore, which would first read the files just to have their contents thrown
  // away.
  Store& s = TheStore();
  std::lock_guard<std::mutex> lock(s.mu);
  s.Clear();
}

std::wstring Registry::UserStoreProblem() {
  // LoadedStore makes sure that the user file has been tried, so the answer is valid even as the
  // first call of a program.
  LoadedStore s;
  return FromUtf8(s->userProblem_);
}

void Registry::SetUserStoreFolder(const std::wstring& folder) {
  // LoadedStore would read the file of the old folder first, and could even move it aside. The new
  // folder's file is read at the next operation.
  Store& s = TheStore();
  std::lock_guard<std::mutex> lock(s.mu);
  s.SetUserFolder(folder);
}

}  // namespace plat
