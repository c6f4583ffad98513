/*
 * Translates between Windows-form paths and native ones through a table of drive letters and
 * network folders. The table is built on first use from a table set by the program, else the
 * environment, else the mount list, and is then shared as an immutable snapshot behind a mutex.
 * Path and volume queries take that snapshot, find the entry by letter, by UNC prefix or by
 * longest containing folder, and work on the rest of the path. Going to native form, a second step
 * can match letter case against the disk. Setting a new table drops the shared one, so the next
 * query rebuilds it.
 */
#include "platform/paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <unordered_set>

#include "platform/text.h"

namespace plat {
namespace {

// ---- native path helpers ----

// Collapses repeated '/', drops "." and resolves ".." lexically (never above "/").
std::string NormalizeNative(std::string_view p) {
  const bool absolute = !p.empty() && p[0] == '/';
  std::vector<std::string_view> parts;
  std::size_t i = 0;
  // The bound is <= so that the piece after the last slash is handled too; for text ending in '/'
  // that piece is empty and is dropped.
  while (i <= p.size()) {
    std::size_t j = p.find('/', i);
    if (j == std::string_view::npos) j = p.size();
    std::string_view c = p.substr(i, j - i);
    if (c.empty() || c == ".") {
    } else if (c == "..") {
      // A relative path keeps the ".." that climb above its start: "a/../../b" pops "a", keeps the
      // second ".." and gives "../b". For an absolute path they vanish, so "/../x" gives "/x".
      if (!parts.empty() && parts.back() != "..") parts.pop_back();
      else if (!absolute) parts.push_back(c);
    } else {
      parts.push_back(c);
    }
    i = j + 1;
  }
  std::string out = absolute ? "/" : "";
  for (std::size_t k = 0; k < parts.size(); ++k) {
    if (k) out += '/';
    out += parts[k];
  }
  // Reached with nothing left of a relative path, as for "a/.." or empty text, which both become
  // ".".
  if (out.empty()) out = absolute ? "/" : ".";
  return out;
}

// True when path (normalised, absolute) is root or lies inside it.
bool IsUnder(const std::string& path, const std::string& root) {
  // The root folder needs its own case: the test below expects a '/' just after the root text, but
  // in "/home" the character at index 1 is 'h'.
  if (root == "/") return !path.empty() && path[0] == '/';
  // The character after the prefix must be a separator, or "/mnt/data2" would count as lying
  // inside "/mnt/data".
  return path.size() >= root.size() && path.compare(0, root.size(), root) == 0 &&
         (path.size() == root.size() || path[root.size()] == '/');
}

// Part of path below root, without a leading '/'.
std::string RestBelow(const std::string& path, const std::string& root) {
  // Relies on the caller having checked IsUnder; the length alone decides what is cut off here.
  if (root == "/") return path.substr(1);
  return path.size() > root.size() ? path.substr(root.size() + 1) : std::string();
}

std::string JoinNative(const std::string& folder, const std::string& rest) {
  if (rest.empty()) return folder;
  // A folder of "/" already ends in a slash, so joining "etc" gives "/etc" and not "//etc".
  if (folder.empty() || folder.back() == '/') return folder + rest;
  return folder + "/" + rest;
}

// Components of a backslash path, empty ones dropped.
std::vector<std::wstring> SplitBackslash(std::wstring_view p) {
  std::vector<std::wstring> out;
  std::size_t i = 0;
  while (i <= p.size()) {
    std::size_t j = p.find(L'\\', i);
    if (j == std::wstring_view::npos) j = p.size();
    if (j > i) out.emplace_back(p.substr(i, j - i));
    i = j + 1;
  }
  return out;
}

// Joins components below folder, resolving "." and ".." without leaving folder.
std::string JoinBelow(const std::string& folder, const std::vector<std::wstring>& comps, std::size_t from) {
  std::vector<std::string> stack;
  for (std::size_t i = from; i < comps.size(); ++i) {
    if (comps[i] == L".") continue;
    // With nothing left to pop, ".." is dropped, which is what keeps the result inside folder:
    // C:\..\..\etc becomes etc below the drive's folder. The resolution is purely textual and does
    // not look at symbolic links.
    if (comps[i] == L"..") {
      if (!stack.empty()) stack.pop_back();
      continue;
    }
    stack.push_back(ToUtf8(comps[i]));
  }
  std::string rest;
  for (std::size_t i = 0; i < stack.size(); ++i) {
    if (i) rest += '/';
    rest += stack[i];
  }
  return JoinNative(folder, rest);
}

std::wstring NativeRestToWindows(const std::string& rest) {
  std::wstring w = FromUtf8(rest);
  std::replace(w.begin(), w.end(), L'/', L'\\');
  return w;
}

bool IsDirectory(const std::string& p) {
  // stat follows symbolic links, so a link to a directory counts as a directory.
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// ---- the table ----

struct Table {
  std::vector<DriveEntry> drives;   // by letter
  std::vector<DriveEntry> network;  // letter 0
  // Runs parallel to network: index i in both belongs to the same entry, and FindNetwork relies on
  // that. Anything that adds to, removes from or reorders one must do the same to the other.
  std::vector<std::vector<std::wstring>> networkComps;  // UNC components of each network entry
  std::unordered_set<std::string> barriers;            // folders a drive walk must not enter
};

std::wstring NormalizeUnc(std::wstring_view unc, std::vector<std::wstring>* comps) {
  std::wstring w(unc);
  std::replace(w.begin(), w.end(), L'/', L'\\');
  // Empty text is the sign for "not a UNC prefix": either the two leading separators are missing
  // or there are fewer than two components. Otherwise the prefix is rebuilt with single
  // separators, so "//fs//pub/" becomes \\fs\pub.
  if (w.size() < 2 || w[0] != L'\\' || w[1] != L'\\') return L"";
  std::vector<std::wstring> parts = SplitBackslash(w);
  if (parts.size() < 2) return L"";
  std::wstring out = L"\\";
  for (auto& c : parts) out += L"\\" + c;
  if (comps) *comps = parts;
  return out;
}

std::shared_ptr<const Table> MakeTable(const std::vector<DriveEntry>& entries, const std::vector<std::string>& hidden) {
  auto t = std::make_shared<Table>();
  for (const DriveEntry& e0 : entries) {
    DriveEntry e = e0;
    // Entries without an absolute folder are skipped, since the containment tests compare
    // absolute, normalised texts.
    if (e.folder.empty() || e.folder[0] != '/') continue;
    e.folder = NormalizeNative(e.folder);
    if (e.letter != 0) {
      e.letter = FoldUpperAZ(e.letter);
      if (e.letter < L'A' || e.letter > L'Z') continue;
      // The first entry for a letter wins, so this check has to run in input order, before the
      // sort.
      bool dup = std::any_of(t->drives.begin(), t->drives.end(), [&](const DriveEntry& d) { return d.letter == e.letter; });
      if (dup) continue;
      e.unc.clear();
      t->drives.push_back(e);
    } else {
      std::vector<std::wstring> comps;
      e.unc = NormalizeUnc(e.unc, &comps);
      if (e.unc.empty()) continue;
      // DRIVE_FIXED is the default of DriveEntry, so a network entry whose type was left alone
      // becomes remote; another type given explicitly is kept.
      if (e.type == DRIVE_FIXED) e.type = DRIVE_REMOTE;
      t->network.push_back(e);
      t->networkComps.push_back(comps);
    }
  }
  std::sort(t->drives.begin(), t->drives.end(), [](const DriveEntry& a, const DriveEntry& b) { return a.letter < b.letter; });

  // A drive or network folder inside another drive's folder is not entered from there.
  auto insideOtherDrive = [&](const std::string& folder) {
    // Entries sharing the very same folder do not block each other. With C: on "/" and D: on
    // "/mnt/data", "/mnt/data" becomes a barrier, while "/" does not.
    for (const DriveEntry& d : t->drives)
      if (d.folder != folder && IsUnder(folder, d.folder)) return true;
    return false;
  };
  for (const DriveEntry& d : t->drives)
    if (insideOtherDrive(d.folder)) t->barriers.insert(d.folder);
  for (const DriveEntry& n : t->network)
    if (insideOtherDrive(n.folder)) t->barriers.insert(n.folder);
  for (const std::string& h : hidden)
    if (!h.empty() && h[0] == '/') t->barriers.insert(NormalizeNative(h));
  // The root folder must not stay a barrier, or a walk of a drive mapped to "/" would be refused
  // at its start.
  t->barriers.erase("/");
  return t;
}

// Undoes the octal escapes (\040 and the like) of mountinfo fields.
std::string UnescapeMountField(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // The first digit is limited to 0..3 so that the value fits in one byte. For \040 the sum is
    // 0*64 + 4*8 + 0 = 32, a space. A backslash not followed by three such digits is copied as it
    // stands.
    if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '3' && s[i + 2] >= '0' && s[i + 2] <= '7' && s[i + 3] >= '0' &&
        s[i + 3] <= '7') {
      out += static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

bool OneOf(std::string_view v, std::initializer_list<std::string_view> list) {
  return std::find(list.begin(), list.end(), v) != list.end();
}

// This list and the two after it decide what a mount becomes. A type found in none of them gets no
// drive, and DrivesFromMountInfo reports its mount point through hidden.
bool IsDiskFileSystem(std::string_view t) {
  return OneOf(t, {"ext2", "ext3", "ext4", "xfs", "btrfs", "f2fs", "jfs", "reiserfs", "ntfs", "ntfs3", "fuseblk",
                   "vfat", "msdos", "exfat", "hfs", "hfsplus", "zfs", "bcachefs", "nilfs2", "ufs"});
}
bool IsCdromFileSystem(std::string_view t) { return OneOf(t, {"iso9660", "udf"}); }
bool IsNetworkFileSystem(std::string_view t) {
  return OneOf(t, {"cifs", "smb3", "smbfs", "nfs", "nfs4", "sshfs", "fuse.sshfs"});
}

// UNC prefix of a network mount from its source text, empty when it has no share part.
std::wstring UncFromSource(std::string_view type, const std::string& source) {
  // An SMB source such as "//fs/pub/docs" splits at the first slash after the host and gives
  // \\fs\pub\docs. The other types use host:path, so "user@fs:/srv/x" loses the user part and
  // gives \\fs\srv\x.
  std::string host, path;
  if (OneOf(type, {"cifs", "smb3", "smbfs"})) {
    std::string s = source;
    std::replace(s.begin(), s.end(), '\\', '/');
    if (s.rfind("//", 0) != 0) return L"";
    s = s.substr(2);
    std::size_t slash = s.find('/');
    if (slash == std::string::npos) return L"";
    host = s.substr(0, slash);
    path = s.substr(slash + 1);
  } else {
    // ":/" is looked for first so that colons inside a bracketed IPv6 host are not taken for the
    // separator. The last colon is the fallback for paths relative to the remote home, as in
    // "fs:docs".
    std::size_t colon = source.find(":/");
    if (colon == std::string::npos) colon = source.rfind(':');
    if (colon == std::string::npos) return L"";
    host = source.substr(0, colon);
    path = source.substr(colon + 1);
    std::size_t at = host.rfind('@');
    if (at != std::string::npos) host = host.substr(at + 1);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  }
  if (host.empty()) return L"";
  std::wstring w = FromUtf8(path);
  std::replace(w.begin(), w.end(), L'/', L'\\');
  std::vector<std::wstring> comps = SplitBackslash(w);
  // A source naming just the remote root, like "fs:/", has no component to serve as the share, so
  // no UNC name can be formed.
  if (comps.empty()) return L"";
  std::wstring unc = L"\\\\" + FromUtf8(host);
  for (auto& c : comps) unc += L"\\" + c;
  return unc;
}

bool SysfsRemovable(unsigned major, unsigned minor) {
  // A partition's sysfs directory has no removable file of its own; the flag sits with the whole
  // disk one level up, hence the second try. The first file that can be read decides, and if
  // neither can, the device counts as not removable.
  std::string base = "/sys/dev/block/" + std::to_string(major) + ":" + std::to_string(minor);
  for (const char* rel : {"/removable", "/../removable"}) {
    std::ifstream f(base + rel);
    char c = 0;
    if (f && f.get(c)) return c == '1';
  }
  return false;
}

DriveType DriveTypeFromName(std::string_view n) {
  std::string l = LowerAZ(n);
  if (l == "fixed") return DRIVE_FIXED;
  if (l == "removable") return DRIVE_REMOVABLE;
  if (l == "remote") return DRIVE_REMOTE;
  if (l == "cdrom") return DRIVE_CDROM;
  if (l == "ramdisk") return DRIVE_RAMDISK;
  // DRIVE_UNKNOWN tells ParseDriveSpec that the word is no type name, so the comma before it
  // belongs to the folder.
  return DRIVE_UNKNOWN;
}

std::string TrimAscii(std::string_view s) {
  std::size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
  return std::string(s.substr(a, b - a));
}

std::shared_ptr<const Table> DetectTable() {
  // A variable that is unset, empty or without a single readable entry falls through to detection.
  // With entries from here no hidden mount points are collected, so the barriers come from the
  // listed folders alone.
  if (const char* spec = std::getenv("KEX_DRIVES"); spec && *spec) {
    auto entries = ParseDriveSpec(spec);
    if (!entries.empty()) return MakeTable(entries, {});
  }
  std::ifstream f("/proc/self/mountinfo");
  std::stringstream ss;
  ss << f.rdbuf();
  std::vector<std::string> hidden;
  std::vector<DriveEntry> entries = DrivesFromMountInfo(ss.str(), {}, &hidden);
  return MakeTable(entries, hidden);
}

// Guards both g_table and g_override. A null g_table means the table has to be built at the next
// use.
std::mutex g_tableMutex;
std::shared_ptr<const Table> g_table;
std::vector<DriveEntry> g_override;

std::shared_ptr<const Table> CurrentTable() {
  std::lock_guard<std::mutex> lock(g_tableMutex);
  // Building under the lock keeps two threads from detecting at once. Callers get a shared pointer
  // to a const table, so a snapshot they hold stays valid while SetDriveTable swaps in another.
  if (!g_table) g_table = g_override.empty() ? DetectTable() : MakeTable(g_override, {});
  return g_table;
}

// The returned pointer goes into t, so the caller must keep its shared pointer to the table for as
// long as it uses the entry.
const DriveEntry* FindDrive(const Table& t, wchar_t letter) {
  letter = FoldUpperAZ(letter);
  for (const DriveEntry& d : t.drives)
    if (d.letter == letter) return &d;
  return nullptr;
}

// The network entry whose UNC components begin comps (longest match); count of
// matched components in matched.
const DriveEntry* FindNetwork(const Table& t, const std::vector<std::wstring>& comps, std::size_t& matched) {
  const DriveEntry* best = nullptr;
  matched = 0;
  for (std::size_t i = 0; i < t.network.size(); ++i) {
    const auto& nc = t.networkComps[i];
    // Skips prefixes longer than the path and those no longer than the best match so far. For
    // \\fs\pub\docs\a, the entry \\fs\pub matches 2 components and \\fs\pub\docs then beats it
    // with 3, leaving "a" as the rest. Of equal prefixes the first stays.
    if (nc.size() > comps.size() || nc.size() <= matched) continue;
    bool ok = true;
    for (std::size_t k = 0; k < nc.size() && ok; ++k) ok = EqualsNoCaseAZ(nc[k], comps[k]);
    if (ok) {
      best = &t.network[i];
      matched = nc.size();
    }
  }
  return best;
}

bool EqualsNoCaseBytes(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    // Folds A-Z alone; bytes of multi-byte UTF-8 characters have to match exactly.
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

}  // namespace

// ---- table ----

std::vector<DriveEntry> GetDriveTable() {
  auto t = CurrentTable();
  std::vector<DriveEntry> out = t->drives;
  out.insert(out.end(), t->network.begin(), t->network.end());
  return out;
}

void SetDriveTable(std::vector<DriveEntry> entries) {
  std::lock_guard<std::mutex> lock(g_tableMutex);
  // Override and cached table change under one lock, so no reader can pair the new list with the
  // old table. The new table is built by the next CurrentTable call.
  g_override = std::move(entries);
  g_table.reset();
}

std::vector<DriveEntry> DrivesFromMountInfo(std::string_view mountinfo,
                                            const std::function<bool(unsigned, unsigned)>& isRemovable,
                                            std::vector<std::string>* hidden) {
  struct Mount {
    unsigned major = 0, minor = 0;
    std::string point, type, source;
  };
  // All lines are gathered before letters are handed out, because a later line can remove an
  // earlier mount.
  std::vector<Mount> mounts;
  std::size_t pos = 0;
  while (pos < mountinfo.size()) {
    std::size_t eol = mountinfo.find('\n', pos);
    if (eol == std::string_view::npos) eol = mountinfo.size();
    std::string_view line = mountinfo.substr(pos, eol - pos);
    pos = eol + 1;
    std::vector<std::string_view> f;
    std::size_t i = 0;
    while (i < line.size()) {
      while (i < line.size() && line[i] == ' ') ++i;
      std::size_t j = line.find(' ', i);
      if (j == std::string_view::npos) j = line.size();
      if (j > i) f.push_back(line.substr(i, j - i));
      i = j;
    }
    // The number of optional fields before the lone "-" varies, so type and source are located
    // from the dash. In "36 35 8:17 / /mnt/data rw - ext4 /dev/sdb1 rw" the device is field 2, the
    // mount point field 4 and the dash field 6, followed by type and source. Lines too short for
    // this are skipped.
    auto dash = std::find(f.begin(), f.end(), std::string_view("-"));
    if (f.size() < 6 || dash == f.end() || dash - f.begin() < 6 || f.end() - dash < 3) continue;
    Mount m;
    std::string_view dev = f[2];
    std::size_t colon = dev.find(':');
    if (colon == std::string_view::npos) continue;
    m.major = static_cast<unsigned>(std::strtoul(std::string(dev.substr(0, colon)).c_str(), nullptr, 10));
    m.minor = static_cast<unsigned>(std::strtoul(std::string(dev.substr(colon + 1)).c_str(), nullptr, 10));
    m.point = NormalizeNative(UnescapeMountField(f[4]));
    if (m.point.empty() || m.point[0] != '/') continue;
    m.type = std::string(dash[1]);
    m.source = UnescapeMountField(dash[2]);
    // A later mount on the same point hides the earlier one.
    mounts.erase(std::remove_if(mounts.begin(), mounts.end(), [&](const Mount& o) { return o.point == m.point; }),
                 mounts.end());
    // A remount goes to the end of the list, so the letter order follows the mount that is still
    // visible.
    mounts.push_back(std::move(m));
  }

  std::vector<DriveEntry> out;
  // C: is the root folder whatever the text contains, even when it is empty.
  out.push_back({L'C', "/", DRIVE_FIXED, L""});
  // Starts with the root's device, so a further mount of that device is treated as part of C: and
  // gets no letter.
  std::vector<std::pair<unsigned, unsigned>> devicesSeen;
  for (const Mount& m : mounts)
    if (m.point == "/") devicesSeen.push_back({m.major, m.minor});
  wchar_t next = L'D';
  for (const Mount& m : mounts) {
    if (m.point == "/") continue;
    if (IsNetworkFileSystem(m.type)) {
      std::wstring unc = UncFromSource(m.type, m.source);
      if (!unc.empty()) out.push_back({0, m.point, DRIVE_REMOTE, unc});
      else if (hidden) hidden->push_back(m.point);
      continue;
    }
    const bool cdrom = IsCdromFileSystem(m.type);
    if (!cdrom && !IsDiskFileSystem(m.type)) {
      if (hidden) hidden->push_back(m.point);
      continue;
    }
    // The boot and EFI partitions get no letter, as on Windows.
    if (m.point == "/boot" || m.point.rfind("/boot/", 0) == 0 || m.point == "/efi") continue;
    // A second mount of a device (bind mount, subvolume) is a folder of its first.
    std::pair<unsigned, unsigned> dev{m.major, m.minor};
    // The pair is recorded only when a letter is given, so a mount skipped by the tests here does
    // not block a later mount of the same device.
    if (std::find(devicesSeen.begin(), devicesSeen.end(), dev) != devicesSeen.end()) continue;
    // File bind mounts (containers mount /etc/hosts that way) are no drives.
    struct stat st {};
    if (::stat(m.point.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) continue;
    // The loop goes on after Z: because network mounts further down need no letter and still have
    // to be added.
    if (next > L'Z') continue;
    devicesSeen.push_back(dev);
    DriveType type = DRIVE_FIXED;
    // Optical file systems are settled first, so the removable flag is not asked for them. An
    // empty isRemovable means sysfs is read.
    if (cdrom) type = DRIVE_CDROM;
    else if (isRemovable ? isRemovable(m.major, m.minor) : SysfsRemovable(m.major, m.minor)) type = DRIVE_REMOVABLE;
    out.push_back({next++, m.point, type, L""});
  }
  return out;
}

std::vector<DriveEntry> ParseDriveSpec(std::string_view spec) {
  std::vector<DriveEntry> out;
  std::size_t i = 0;
  // As in NormalizeNative, the bound lets the item after the last ';' be read; empty items fail
  // the '=' test and are skipped.
  while (i <= spec.size()) {
    std::size_t j = spec.find(';', i);
    if (j == std::string_view::npos) j = spec.size();
    std::string item = TrimAscii(spec.substr(i, j - i));
    i = j + 1;
    // The first '=' splits the item, so a folder name may itself contain '='.
    std::size_t eq = item.find('=');
    if (eq == std::string::npos) continue;
    std::string lhs = TrimAscii(std::string_view(item).substr(0, eq));
    std::string rhs = TrimAscii(std::string_view(item).substr(eq + 1));
    DriveEntry e;
    // The last comma introduces a type only if a known type name follows. "/mnt/data,cdrom" gives
    // the folder "/mnt/data" and a CD-ROM drive, whereas "/mnt/a,b" stays whole as a folder name.
    std::size_t comma = rhs.rfind(',');
    if (comma != std::string::npos) {
      DriveType t = DriveTypeFromName(TrimAscii(std::string_view(rhs).substr(comma + 1)));
      if (t != DRIVE_UNKNOWN) {
        e.type = t;
        rhs = TrimAscii(std::string_view(rhs).substr(0, comma));
      }
    }
    if (rhs.empty() || rhs[0] != '/') continue;
    e.folder = rhs;
    if ((lhs.size() == 1 || (lhs.size() == 2 && lhs[1] == ':')) &&
        ((lhs[0] >= 'A' && lhs[0] <= 'Z') || (lhs[0] >= 'a' && lhs[0] <= 'z'))) {
      e.letter = FoldUpperAZ(static_cast<wchar_t>(lhs[0]));
    } else if (lhs.size() > 2 && (lhs[0] == '\\' || lhs[0] == '/') && (lhs[1] == '\\' || lhs[1] == '/')) {
      e.unc = FromUtf8(lhs);
      // A network folder is remote unless the item names a type other than fixed.
      if (comma == std::string::npos || e.type == DRIVE_FIXED) e.type = DRIVE_REMOTE;
    } else {
      continue;
    }
    out.push_back(std::move(e));
  }
  return out;
}

std::uint32_t GetLogicalDrives() {
  auto t = CurrentTable();
  std::uint32_t mask = 0;
  // MakeTable admits only A to Z, so the shift stays within 0..25. A table with C: and D: gives 4
  // + 8 = 12.
  for (const DriveEntry& d : t->drives) mask |= 1u << (d.letter - L'A');
  return mask;
}

std::uint32_t GetDriveTypeW(const std::wstring& root) {
  auto t = CurrentTable();
  std::wstring w = root;
  std::replace(w.begin(), w.end(), L'/', L'\\');
  if (w.size() >= 2 && w[1] == L':') {
    // Accepts "C:" and "C:\" and nothing longer: "C:\x" has four characters, and "C:x" has no
    // backslash in third place.
    if (w.size() > 3 || (w.size() == 3 && w[2] != L'\\')) return DRIVE_NO_ROOT_DIR;
    const DriveEntry* d = FindDrive(*t, w[0]);
    if (!d || !IsDirectory(d->folder)) return DRIVE_NO_ROOT_DIR;
    return d->type;
  }
  if (w.size() > 2 && w[0] == L'\\' && w[1] == L'\\') {
    std::vector<std::wstring> comps = SplitBackslash(w);
    std::size_t matched = 0;
    const DriveEntry* n = FindNetwork(*t, comps, matched);
    // Components beyond the matched prefix are looked up below the entry's folder, so a subfolder
    // of a share also gets the share's type as long as it exists.
    if (!n || !IsDirectory(JoinBelow(n->folder, comps, matched))) return DRIVE_NO_ROOT_DIR;
    return n->type;
  }
  return DRIVE_NO_ROOT_DIR;
}

std::vector<wchar_t> GetFixedDrives() {
  auto t = CurrentTable();
  std::vector<wchar_t> out;
  for (const DriveEntry& d : t->drives)
    if (d.type == DRIVE_FIXED) out.push_back(d.letter);
  return out;
}

namespace {
// The drive of a root text "X:\" or "X:" whose folder exists.
std::optional<DriveEntry> ExistingDriveOfRoot(const std::wstring& root) {
  std::wstring w = root;
  std::replace(w.begin(), w.end(), L'/', L'\\');
  if (w.size() < 2 || w.size() > 3 || w[1] != L':' || (w.size() == 3 && w[2] != L'\\')) return std::nullopt;
  auto t = CurrentTable();
  const DriveEntry* d = FindDrive(*t, w[0]);
  if (!d || !IsDirectory(d->folder)) return std::nullopt;
  // Returns a copy because t is released here, and a replaced table would take the entry with it.
  return *d;
}
}  // namespace

bool GetVolumeInformationW(const std::wstring& root, std::wstring& volumeName) {
  const std::optional<DriveEntry> d = ExistingDriveOfRoot(root);
  if (!d) return false;
  volumeName = d->volumeName;
  return true;
}

bool GetDiskTotalBytes(const std::wstring& root, std::uint64_t& totalBytes) {
  const std::optional<DriveEntry> d = ExistingDriveOfRoot(root);
  if (!d) return false;
  // Tests whether a size is present, not whether it is non-zero, so a table size of 0 is reported
  // as 0.
  if (d->totalBytes) {
    totalBytes = *d->totalBytes;
    return true;
  }
  struct statvfs vfs {};
  if (::statvfs(d->folder.c_str(), &vfs) != 0) return false;
  // statvfs counts f_blocks in units of f_frsize. Widening before the multiplication keeps a large
  // volume from overflowing where the fields are 32 bits wide.
  totalBytes = static_cast<std::uint64_t>(vfs.f_blocks) * vfs.f_frsize;
  return true;
}

// ---- mapping ----

std::string ToNativePath(const std::wstring& path) {
  if (path.empty()) return std::string();
  // Must come before the slashes are replaced, since afterwards a native path would look like one
  // starting at the root of C:.
  if (path[0] == L'/') return ToUtf8(path);
  std::wstring w = path;
  std::replace(w.begin(), w.end(), L'/', L'\\');
  if (StartsWith(w, L"\\\\.\\")) return std::string();  // device names: none here
  if (StartsWith(w, L"\\\\?\\")) {
    std::wstring rest = w.substr(4);
    if (rest.size() >= 4 && EqualsNoCaseAZ(rest.substr(0, 4), L"UNC\\")) {
      // \\?\UNC\fs\pub\x is cut to fs\pub\x and gets its two backslashes back, so the share lookup
      // below sees \\fs\pub\x.
      w = L"\\\\" + rest.substr(4);
    } else if (EqualsNoCaseAZ(rest.substr(0, 4), L"unix") && (rest.size() == 4 || rest[4] == L'\\')) {
      std::vector<std::wstring> comps = SplitBackslash(rest.substr(4));
      return JoinBelow("/", comps, 0);
    } else {
      w = rest;
    }
  }
  auto t = CurrentTable();
  if (w.size() >= 2 && w[1] == L':' &&
      ((w[0] >= L'A' && w[0] <= L'Z') || (w[0] >= L'a' && w[0] <= L'z'))) {
    const DriveEntry* d = FindDrive(*t, w[0]);
    if (!d) return std::string();
    // There is no current folder per drive, so "C:x" is read like "C:\x".
    return JoinBelow(d->folder, SplitBackslash(std::wstring_view(w).substr(2)), 0);
  }
  if (w.size() >= 2 && w[0] == L'\\' && w[1] == L'\\') {
    std::vector<std::wstring> comps = SplitBackslash(w);
    std::size_t matched = 0;
    const DriveEntry* n = FindNetwork(*t, comps, matched);
    if (!n) return std::string();
    return JoinBelow(n->folder, comps, matched);
  }
  if (w[0] == L'\\') {  // root of the current drive: C:
    const DriveEntry* d = FindDrive(*t, L'C');
    if (!d) return std::string();
    return JoinBelow(d->folder, SplitBackslash(w), 0);
  }
  // A relative path keeps its "." and "..", as there is no drive folder to hold it in.
  std::replace(w.begin(), w.end(), L'\\', L'/');
  return ToUtf8(w);
}

std::wstring ToWindowsPath(const std::string& native) {
  if (native.empty()) return std::wstring();
  if (native[0] != '/') return NativeRestToWindows(native);
  std::string n = NormalizeNative(native);
  auto t = CurrentTable();
  // The longest containing folder wins, so with C: on "/" and D: on "/mnt/data" the path
  // /mnt/data/a becomes D:\a and not C:\mnt\data\a. On equal length the earlier letter stays, and
  // a drive goes before a network folder.
  const DriveEntry* best = nullptr;
  for (const DriveEntry& d : t->drives)
    if (IsUnder(n, d.folder) && (!best || d.folder.size() > best->folder.size())) best = &d;
  for (const DriveEntry& d : t->network)
    if (IsUnder(n, d.folder) && (!best || d.folder.size() > best->folder.size())) best = &d;
  // n begins with '/', which turns into the backslash after "unix".
  if (!best) return L"\\\\?\\unix" + NativeRestToWindows(n);
  std::wstring rest = NativeRestToWindows(RestBelow(n, best->folder));
  if (best->letter) return std::wstring(1, best->letter) + L":\\" + rest;
  // The root of a network folder has no trailing backslash, unlike a drive root such as D:\.
  return rest.empty() ? best->unc : best->unc + L"\\" + rest;
}

std::string ResolveCaseInsensitive(const std::string& native) {
  if (native.empty()) return native;
  struct stat st {};
  // lstat does not follow links, so a dangling link still counts as existing and its name is kept.
  if (::lstat(native.c_str(), &st) == 0) return native;
  const bool absolute = native[0] == '/';
  std::vector<std::string> comps;
  std::size_t i = 0;
  while (i <= native.size()) {
    std::size_t j = native.find('/', i);
    if (j == std::string::npos) j = native.size();
    if (j > i) comps.push_back(native.substr(i, j - i));
    i = j + 1;
  }
  // Empty text stands for "/" here, because join puts a slash before each component. A relative
  // path is built from "." and loses the leading "./" at the end.
  std::string cur = absolute ? "" : ".";
  auto join = [](const std::string& a, const std::string& b) { return a + "/" + b; };
  std::size_t k = 0;
  for (; k < comps.size(); ++k) {
    std::string cand = join(cur, comps[k]);
    if (::lstat(cand.c_str(), &st) == 0 || comps[k] == "." || comps[k] == "..") {
      cur = cand;
      continue;
    }
    DIR* dir = ::opendir(cur.empty() ? "/" : cur.c_str());
    if (!dir) break;
    std::string best;
    while (dirent* e = ::readdir(dir)) {
      std::string_view name = e->d_name;
      // Several entries may differ in case alone. Taking the smallest in byte order makes the
      // result independent of the directory order: for "readme", "README" is chosen over "Readme".
      if (EqualsNoCaseBytes(name, comps[k]) && (best.empty() || name < best)) best = name;
    }
    ::closedir(dir);
    if (best.empty()) break;
    cur = join(cur, best);
  }
  // Reached with components left when a folder could not be opened or held no match. They are
  // appended as written, so the path of a file yet to be created keeps its given name.
  for (; k < comps.size(); ++k) cur = join(cur, comps[k]);
  if (!absolute) cur = cur.size() > 2 ? cur.substr(2) : native;
  return cur.empty() ? std::string("/") : cur;
}

std::wstring ShownPath(const std::wstring& path) {
  // A bare or relative name reads the same on both systems.
  const bool windowsForm = path.size() >= 2 && (path[1] == L':' || (path[0] == L'\\' && path[1] == L'\\'));
  if (!windowsForm) return path;
  const std::string native = ResolveNativePath(path);
  // Empty text means that no drive or share maps the path, and the message then shows it as it
  // came in.
  return native.empty() ? path : FromUtf8(native);
}

std::string ResolveNativePath(const std::wstring& path) { return ResolveCaseInsensitive(ToNativePath(path)); }

bool IsOtherDriveMountPoint(const std::string& native) {
  if (native.empty() || native[0] != '/') return false;
  auto t = CurrentTable();
  // Looks for the exact folder, so a path deeper inside a mount gives false. A walk therefore has
  // to ask at each folder before entering it.
  return t->barriers.count(NormalizeNative(native)) != 0;
}

bool IsNetworkPath(const std::wstring& path) { return !path.empty() && path[0] == L'\\'; }

// ---- program folder ----

namespace {
// Separate from the table's mutex. GetModuleFileNameW lets go of it before calling ToWindowsPath,
// so the two locks are not held together.
std::mutex g_moduleMutex;
std::wstring g_moduleOverride;
}  // namespace

std::wstring GetModuleFileNameW() {
  {
    std::lock_guard<std::mutex> lock(g_moduleMutex);
    if (!g_moduleOverride.empty()) return g_moduleOverride;
  }
  char buf[4096];
  // readlink does not terminate the text, which is why one byte of the buffer is held back for the
  // zero.
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return L"";
  buf[n] = 0;
  return ToWindowsPath(buf);
}

void SetModuleFileNameOverride(const std::wstring& path) {
  std::lock_guard<std::mutex> lock(g_moduleMutex);
  g_moduleOverride = path;
}

bool CreateFolderTree(const std::wstring& path) {
  // Matching case first reuses existing parents: if /srv/Data exists, C:\srv\data\new on a C:
  // mapped to "/" creates /srv/Data/new, not a second tree beside it.
  std::string native = ResolveNativePath(path);
  if (native.empty()) return false;
  std::error_code ec;
  std::filesystem::path p(native);
  std::filesystem::create_directories(p, ec);
  // create_directories returns false for a folder that was already there, so success is judged by
  // what exists afterwards. The error_code forms report file system errors without throwing.
  return std::filesystem::is_directory(p, ec);
}

}  // namespace plat
