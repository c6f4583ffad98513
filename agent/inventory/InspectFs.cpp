/*
 * Gives the inventory's walks their view of the disk through Linux calls. A Folder is held by
 * descriptor, its identity comes from statx, and its entries come from getdents64, sorted with
 * NameLess. Children are opened relative to the parent's descriptor, so the parent has to be open
 * at that moment, and what is known of its device and of how its listings end passes down to them.
 * MountKeepsOneDevice therefore belongs between opening the top folder and opening its children.
 * Where the kernel lacks openat2 or close_range, a process-wide flag remembers it and older calls
 * do the work.
 */
#include "agent/inventory/InspectFs.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <ctime>
#include <utility>

#include "platform/paths.h"
#include "platform/text.h"

namespace invfs {
namespace {

// Only A-Z change, by 32 ('A' 65 becomes 'a' 97). Bytes of 0x80 and above stay as they are, so
// multi-byte UTF-8 characters are compared exactly.
constexpr unsigned char FoldByte(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

bool EqualsNoCaseBytes(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (FoldByte(static_cast<unsigned char>(a[i])) != FoldByte(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// The text has no terminating zero, hence the length. An "x" is skipped only as the second
// character after a "0", and the first character that is no hexadecimal digit ends the number.
// "0x24" gives 0, skips the "x", then 2, then 2 * 16 + 4 = 36. Past eight digits only the low 32
// bits remain.
std::uint32_t ParseAttributeText(const char* text, ssize_t n) {
  std::uint32_t value = 0;
  for (ssize_t i = 0; i < n; ++i) {
    const char c = text[i];
    unsigned digit;
    if (c >= '0' && c <= '9')
      digit = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f')
      digit = static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
      digit = static_cast<unsigned>(c - 'A' + 10);
    else if ((c == 'x' || c == 'X') && i == 1 && text[0] == '0')
      continue;
    else
      break;
    value = (value << 4) | digit;
  }
  return value;
}

bool Exists(const std::string& native) {
  struct stat st {};
  // lstat looks at the entry itself, so a dangling link counts as existing.
  return ::lstat(native.c_str(), &st) == 0;
}

}  // namespace

std::string NativePathOf(const std::wstring& path) { return plat::ToNativePath(path); }

// Builds the path from the left, one component at a time, and reads a folder only where the name
// as written is missing. If only /data/docs exists, "/data/Docs/New.txt" first becomes
// "/data/docs"; "New.txt", when nothing there matches it, is then added as written. An empty or
// relative path is returned unchanged.
std::string ResolveNativePathOf(const std::wstring& path) {
  const std::string native = NativePathOf(path);
  if (native.empty() || native[0] != '/' || Exists(native)) return native;
  std::string resolved;
  std::size_t pos = 1;
  bool matching = true;
  while (pos <= native.size()) {
    std::size_t slash = native.find('/', pos);
    if (slash == std::string::npos) slash = native.size();
    const std::string part = native.substr(pos, slash - pos);
    pos = slash + 1;
    if (part.empty()) continue;
    std::string next = resolved + "/" + part;
    // Once a component has matched nothing, nothing can exist below it, so the remaining ones are
    // added without further looks at the disk.
    if (matching && !Exists(next)) {
      matching = false;
      if (DIR* dir = ::opendir(resolved.empty() ? "/" : resolved.c_str())) {
        std::string best;
        while (const dirent* e = ::readdir(dir)) {
          const std::string_view name(e->d_name);
          // Several entries may differ only in case. Taking the first in NameLess order makes the
          // choice independent of the order in which readdir returns them.
          if (EqualsNoCaseBytes(name, part) && (best.empty() || NameLess(name, best))) best.assign(name);
        }
        ::closedir(dir);
        if (!best.empty()) {
          next = resolved + "/" + best;
          matching = true;
        }
      }
    }
    resolved = std::move(next);
  }
  return resolved.empty() ? std::string("/") : resolved;
}

std::wstring LocalDateText(std::int64_t t) {
  const time_t value = static_cast<time_t>(t);
  struct tm local {};
  // The comparison catches a time that does not fit time_t, which the cast would otherwise have
  // changed unnoticed.
  if (static_cast<std::int64_t>(value) != t || !::localtime_r(&value, &local)) return L"0000-00-00";
  const int year = local.tm_year + 1900;
  if (year < 0 || year > 9999) return plat::Format(L"%04d-%02d-%02d", year, local.tm_mon + 1, local.tm_mday);
  // "%04d-%02d-%02d", written out (a scan writes two per row).
  wchar_t text[10];
  // The year gives four digits, the month and the day two each: 7 March 2024 becomes
  // 2,0,2,4,0,3,0,7. Dashes go in before digits 4 and 6, which fills the ten characters exactly.
  // There is no terminating zero, so the text is built with its length.
  const int digits[] = {year / 1000, year / 100 % 10, year / 10 % 10, year % 10, (local.tm_mon + 1) / 10,
                        (local.tm_mon + 1) % 10, local.tm_mday / 10, local.tm_mday % 10};
  for (int i = 0, at = 0; i < 8; ++i) {
    if (i == 4 || i == 6) text[at++] = L'-';
    text[at++] = static_cast<wchar_t>(L'0' + digits[i]);
  }
  return std::wstring(text, 10);
}

bool GetFileTimes(const std::string& native, std::int64_t& created, std::int64_t& accessed) {
  struct statx sx {};
  if (::statx(AT_FDCWD, native.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return false;
  // The kernel sets STATX_BTIME in the returned mask only when it filled in a birth time, so the
  // field may not be used without this test.
  created = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime.tv_sec : sx.stx_mtime.tv_sec;
  accessed = sx.stx_atime.tv_sec;
  return true;
}

bool GetFileDates(const std::string& native, std::wstring& creationDate, std::wstring& lastAccessDate) {
  std::int64_t created = 0, accessed = 0;
  if (!GetFileTimes(native, created, accessed)) {
    creationDate = lastAccessDate = L"0000-00-00";
    return false;
  }
  creationDate = LocalDateText(created);
  lastAccessDate = LocalDateText(accessed);
  return true;
}

// A value longer than the 32 bytes makes the read fail and so counts as no stored bits, as does an
// empty one.
std::uint32_t StoredAttributes(int fd) {
  if (fd < 0) return 0;
  char text[32];
  const ssize_t n = ::fgetxattr(fd, kAttributeXattr, text, sizeof text);
  return n > 0 ? ParseAttributeText(text, n) : 0;
}

std::uint32_t StoredAttributes(int fd, std::uint64_t dev, plat::UserAttributeSupport& support) {
  if (fd < 0 || !support.MayHave(dev)) return 0;
  char text[32];
  const ssize_t n = ::fgetxattr(fd, kAttributeXattr, text, sizeof text);
  // Only a failed read is reported, and errno is passed on before another call can change it.
  if (n < 0) support.Note(dev, errno);
  return n > 0 ? ParseAttributeText(text, n) : 0;
}

std::uint32_t StoredAttributesOf(const std::string& native) {
  char text[32];
  const ssize_t n = ::lgetxattr(native.c_str(), kAttributeXattr, text, sizeof text);
  return n > 0 ? ParseAttributeText(text, n) : 0;
}

// Decodes the name as UTF-8 one character at a time and checks each code point. The bytes C3 A9
// give 3 * 64 + 0x29 = 0xE9 and pass; C2 85 gives 0x85, a control character, and is refused. An
// empty name is not usable.
bool IsUsableName(std::string_view name) {
  const auto* p = reinterpret_cast<const unsigned char*>(name.data());
  const std::size_t n = name.size();
  for (std::size_t i = 0; i < n;) {
    const unsigned c = p[i];
    if (c < 0x80) {
      if (c < 0x20 || c == 0x7F || c == '\\') return false;
      ++i;
      continue;
    }
    std::size_t len;
    std::uint32_t cp;
    // C0 and C1 could begin only overlong forms, and F5 and above only values past U+10FFFF. They
    // end in the last branch, together with continuation bytes that have no lead byte.
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    // A character cut off at the end of the name is refused before its missing bytes would be
    // read.
    if (i + len > n) return false;
    for (std::size_t k = 1; k < len; ++k) {
      const unsigned cc = p[i + k];
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not text.
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    // C1 control characters.
    if (cp >= 0x80 && cp <= 0x9F) return false;
    i += len;
  }
  return n > 0;
}

bool HasExtensionNoCase(std::string_view name, std::string_view dotExtension) {
  return name.size() >= dotExtension.size() &&
         EqualsNoCaseBytes(name.substr(name.size() - dotExtension.size()), dotExtension);
}

// The folded bytes decide first, then the length, so "ab" comes before "abc". Names equal but for
// case are ordered by their raw bytes, "A" before "a", so two different names never compare as
// equal and a sorted listing always has the same order.
bool NameLess(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char ca = FoldByte(static_cast<unsigned char>(a[i]));
    const unsigned char cb = FoldByte(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

Folder::~Folder() { Close(); }

namespace {
bool IsDescriptorShortage(int err) { return err == EMFILE || err == ENFILE; }
}  // namespace

// The identity is left in place, so Id can still be asked once the folder is closed; the opening
// methods clear hasId_ themselves. Closing twice does no harm, as fd_ is then -1.
void Folder::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  noDescriptor_ = false;
  listed_ = false;
  hasDev_ = false;
  endMarked_ = false;
}

void Folder::CloseInto(CloseBatch& batch) {
  if (fd_ >= 0) batch.Add(fd_);
  // The batch owns the descriptor from here on; without this line Close would close it a second
  // time.
  fd_ = -1;
  Close();
}

void CloseBatch::Add(int fd) {
  fds_[count_++] = fd;
  // Flushing as soon as the array is full leaves a free slot for the next Add.
  if (count_ == kHeld) Flush();
}

void CloseBatch::Flush() {
  // Shared by all batches. Relaxed order is enough because the flag protects no other data: a
  // thread that sees it late only makes one more call that fails.
  static std::atomic<bool> noCloseRange{false};
  // Sorting brings consecutive numbers together: 7, 5, 9, 6 becomes 5, 6, 7, 9, where 5 to 7 go in
  // one call and 9 is closed alone.
  std::sort(fds_, fds_ + count_);
  for (int i = 0; i < count_;) {
    int j = i + 1;
    while (j < count_ && fds_[j] == fds_[j - 1] + 1) ++j;
    const bool closedAll = j - i > 1 && !noCloseRange.load(std::memory_order_relaxed) &&
                           ::syscall(SYS_close_range, static_cast<unsigned>(fds_[i]),
                                     static_cast<unsigned>(fds_[j - 1]), 0u) == 0;
    if (!closedAll) {
      if (j - i > 1 && errno == ENOSYS) noCloseRange = true;
      // Reached for a single descriptor, and for a run that close_range did not close.
      for (int k = i; k < j; ++k) ::close(fds_[k]);
    }
    i = j;
  }
  count_ = 0;
}

// With an empty name and AT_EMPTY_PATH it describes the descriptor itself, otherwise the entry of
// that name in dirFd. An entry that is no folder gets no identity.
void Folder::ReadId(int dirFd, const char* name, int flags) {
  hasId_ = false;
  mountRoot_ = false;
  struct statx sx {};
  if (::statx(dirFd, name, flags | AT_NO_AUTOMOUNT, STATX_TYPE | STATX_INO, &sx) != 0 || !S_ISDIR(sx.stx_mode))
    return;
  id_ = FolderId{makedev(sx.stx_dev_major, sx.stx_dev_minor), sx.stx_ino};
  dev_ = id_.dev;
  hasDev_ = true;
  hasId_ = true;
  // The mask tells whether the kernel reports this property at all; where it does not, mountRoot_
  // stays false.
  mountRoot_ = (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) && (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT);
}

bool Folder::Open(const std::string& native, bool withId) {
  Close();
  hasId_ = false;
  // O_NOFOLLOW refuses a link only as the last component; links earlier in the path are followed.
  // O_DIRECTORY makes the open fail on anything but a folder.
  fd_ = ::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd_ < 0) {
    noDescriptor_ = IsDescriptorShortage(errno);
    return false;
  }
  if (withId) ReadId(fd_, "", AT_EMPTY_PATH);
  return true;
}

// Tries openat2 first when the walk stays on one mount, and the plain openat otherwise or when
// openat2 fails for a reason that is not final. After the plain open OnParentMount is false, so
// the caller has to judge the folder by its identity and IsMountRoot.
bool Folder::OpenChild(const Folder& parent, const std::string& name, bool onMountOnly) {
  Close();
  hasId_ = false;
  onParentMount_ = false;
  id_ = FolderId{};
  if (parent.fd_ < 0) return false;
  static std::atomic<bool> noOpenat2{false};
  if (onMountOnly && !noOpenat2.load(std::memory_order_relaxed)) {
    struct open_how how {};
    how.flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_XDEV;
    fd_ = static_cast<int>(::syscall(SYS_openat2, parent.fd_, name.c_str(), &how, sizeof how));
    if (fd_ >= 0) {
      // The kernel has already refused links and other mounts, so the device is taken from the
      // parent and a statx for each folder is saved. hasId_ stays false on this path.
      onParentMount_ = true;
      dev_ = parent.dev_;
      hasDev_ = parent.hasDev_;
      endMarked_ = parent.endMarked_;
      return true;
    }
    // A mount point, a link, or gone: passed over. Other failures (no permission, no
    // openat2) are told apart by the plain open below.
    if (errno == EXDEV || errno == ELOOP || errno == ENOENT || errno == ENOTDIR) return false;
    if (errno == ENOSYS) noOpenat2 = true;
  }
  fd_ = ::openat(parent.fd_, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd_ >= 0) {
    ReadId(fd_, "", AT_EMPTY_PATH);
  } else {
    // errno is examined before ReadId, whose own call could overwrite it. The identity is then
    // read by name, since there is no descriptor to ask.
    noDescriptor_ = IsDescriptorShortage(errno);
    ReadId(parent.fd_, name.c_str(), AT_SYMLINK_NOFOLLOW);
  }
  // One device is one file system.
  endMarked_ = parent.endMarked_ && parent.hasDev_ && hasDev_ && dev_ == parent.dev_;
  return fd_ >= 0;
}

// One openat2 does the whole path when no identities are wanted. With ids every folder on the way
// has to be looked at, so the path is walked component by component. When that walk fails, ids may
// already hold the folders reached before.
bool Folder::OpenBelow(const Folder& base, const std::string& relative, std::vector<FolderId>* ids) {
  Close();
  hasId_ = false;
  onParentMount_ = false;
  id_ = FolderId{};
  if (base.fd_ < 0) return false;
  static std::atomic<bool> noOpenat2{false};
  if (!ids && !noOpenat2.load(std::memory_order_relaxed)) {
    struct open_how how {};
    how.flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_XDEV;
    fd_ = static_cast<int>(::syscall(SYS_openat2, base.fd_, relative.empty() ? "." : relative.c_str(), &how, sizeof how));
    if (fd_ >= 0) {
      ReadId(fd_, "", AT_EMPTY_PATH);
      endMarked_ = base.endMarked_ && base.hasDev_ && hasDev_ && dev_ == base.dev_;
      return true;
    }
    const int err = errno;
    if (IsDescriptorShortage(err)) {
      noDescriptor_ = true;
      return false;
    }
    // A path longer than the system takes, or no openat2 here: one component at a time.
    if (err != ENAMETOOLONG && err != ENOSYS && err != EPERM) return false;
    if (err == ENOSYS) noOpenat2 = true;
  }
  // Each step opens the next component below the last without following a link and
  // stays on the base's device, outside any mount root.
  Folder at[2];
  const Folder* current = &base;
  int next = 0;
  std::size_t pos = 0;
  bool any = false;
  while (pos < relative.size()) {
    std::size_t slash = relative.find('/', pos);
    if (slash == std::string::npos) slash = relative.size();
    const std::string part = relative.substr(pos, slash - pos);
    pos = slash + 1;
    if (part.empty()) continue;
    Folder& step = at[next];
    if (!step.OpenChild(*current, part)) {
      noDescriptor_ = step.noDescriptor_;
      return false;
    }
    // The plain open can cross into another mount, so the identity has to show that this step did
    // not. A folder whose identity cannot be read is refused too.
    if (!step.hasId_ || step.mountRoot_ || !base.hasDev_ || step.dev_ != base.dev_) return false;
    if (ids) ids->push_back(step.id_);
    current = &step;
    next = 1 - next;
    any = true;
  }
  // The folder reached (base itself when the path names no component) becomes this one.
  const Folder& reached = any ? at[1 - next] : base;
  // next was switched after the last step, so 1 - next is the folder reached. Its descriptor is
  // moved out, or the destructor of at would close it; base keeps its own, so that one is
  // duplicated.
  fd_ = any ? std::exchange(at[1 - next].fd_, -1) : ::fcntl(base.fd_, F_DUPFD_CLOEXEC, 0);
  if (fd_ < 0) {
    noDescriptor_ = IsDescriptorShortage(errno);
    return false;
  }
  id_ = reached.id_;
  hasId_ = reached.hasId_;
  dev_ = reached.dev_;
  hasDev_ = reached.hasDev_;
  mountRoot_ = reached.mountRoot_;
  endMarked_ = reached.endMarked_;
  return true;
}

EntryLook LookAtEntry(int dirFd, const std::string& relative) {
  EntryLook look;
  const std::size_t slash = relative.rfind('/');
  const std::string name = slash == std::string::npos ? relative : relative.substr(slash + 1);
  int parent = dirFd;
  if (slash != std::string::npos) {
    // The folder that holds it, as a path-only descriptor: no link, no mount on the way.
    Folder base;
    // The caller's descriptor is only lent to base. It has to be taken out again before any
    // return, or the destructor of base would close it.
    base.fd_ = dirFd;
    struct stat st {};
    if (::fstat(dirFd, &st) == 0) {
      base.dev_ = st.st_dev;
      base.hasDev_ = true;
    }
    Folder holder;
    const bool opened = holder.OpenBelow(base, relative.substr(0, slash));
    base.fd_ = -1;
    if (!opened) {
      look.noDescriptor = holder.OutOfDescriptors();
      return look;
    }
    // The descriptor is taken over from holder, which would close it at the end of this block; it
    // is closed after the entry has been looked at.
    parent = holder.fd_;
    holder.fd_ = -1;
  }
  struct statx sx {};
  if (::statx(parent, name.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_TYPE, &sx) == 0) {
    // A folder, a device or a missing entry leaves fileOrLink false and the bits 0.
    look.fileOrLink = S_ISREG(sx.stx_mode) || S_ISLNK(sx.stx_mode);
    if (S_ISREG(sx.stx_mode)) {
      // The entry itself, found in its folder: /proc names the folder, the name is not
      // followed.
      char text[32];
      const ssize_t n = ::lgetxattr(("/proc/self/fd/" + std::to_string(parent) + "/" + name).c_str(),
                                    kAttributeXattr, text, sizeof text);
      look.attributes = n > 0 ? ParseAttributeText(text, n) : 0;
    }
  }
  if (parent != dirFd) ::close(parent);
  return look;
}

std::uint32_t Folder::Attributes(plat::UserAttributeSupport* support) const {
  // What support knows is kept by device, so without a known device the bits are simply read.
  if (!support || !hasDev_) return StoredAttributes(fd_);
  return StoredAttributes(fd_, static_cast<std::uint64_t>(dev_), *support);
}

bool MountKeepsOneDevice(Folder& folder) {
  struct statfs fs {};
  if (folder.fd() < 0 || ::fstatfs(folder.fd(), &fs) != 0) return false;
  // Set for the ext family only, although XFS and tmpfs also give true below. Closing or reopening
  // the folder clears the mark.
  folder.endMarked_ = static_cast<unsigned long>(fs.f_type) == EXT4_SUPER_MAGIC;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case EXT4_SUPER_MAGIC:  // also ext2 and ext3
    case XFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
      return true;
    default:
      return false;
  }
}

namespace {
// Kind of one entry from its type in the listing (a link is resolved).
EntryKind KindOf(int dirFd, const char* name, unsigned char type) {
  // Some file systems do not give the type in the listing, so it is looked up without following a
  // link. Whatever is neither folder, file nor link is treated as a pipe here and ends as Other.
  if (type == DT_UNKNOWN) {
    struct stat st {};
    if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return EntryKind::Other;  // vanished meanwhile
    type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : S_ISLNK(st.st_mode) ? DT_LNK : DT_FIFO;
  }
  switch (type) {
    case DT_DIR: return EntryKind::Folder;
    case DT_REG: return EntryKind::File;
    case DT_LNK: {
      struct stat st {};
      if (::fstatat(dirFd, name, &st, 0) != 0) return EntryKind::Other;  // dangling
      return S_ISDIR(st.st_mode) ? EntryKind::LinkedFolder : S_ISREG(st.st_mode) ? EntryKind::File : EntryKind::Other;
    }
    default: return EntryKind::Other;
  }
}

// The position ext4 gives the end of a hashed folder's listing.
constexpr std::int64_t kExt4ListingEnd = 0x7FFFFFFFFFFFFFFF;

bool KeepsFile(const ListFilter& filter, std::string_view name) {
  switch (filter.files) {
    case ListFilter::Files::None: return false;
    case ListFilter::Files::Exe: return HasExtensionNoCase(name, ".exe");
    case ListFilter::Files::ExeDll: return HasExtensionNoCase(name, ".exe") || HasExtensionNoCase(name, ".dll");
    case ListFilter::Files::All: return true;
  }
  return false;
}
}  // namespace

// False means that the listing could not be started. A read that fails on the way ends the loop,
// and the entries gathered until then are sorted and returned with true.
bool Folder::List(std::vector<DirEntry>& out, const ListFilter& filter, std::size_t* otherFiles) const {
  out.clear();
  if (otherFiles) *otherFiles = 0;
  // Reading moves the descriptor's position, so a second listing has to go back to the start
  // first.
  if (fd_ < 0 || (listed_ && ::lseek(fd_, 0, SEEK_SET) < 0)) return false;
  listed_ = true;
  // Aligned because the records are read in place as dirent64, whose first fields are 8 bytes
  // wide.
  alignas(8) char buffer[32768];
  for (bool end = false; !end;) {
    const ssize_t n = ::getdents64(fd_, buffer, sizeof buffer);
    if (n <= 0) break;  // the end, or a folder that cannot be read further
    for (ssize_t pos = 0; pos < n;) {
      const auto* e = reinterpret_cast<const dirent64*>(buffer + pos);
      // Records vary in length. Moving pos on before anything else lets every continue below reach
      // the next record, and makes pos >= n mean that this one is the last of the buffer. The end
      // test therefore also works when the last record is "." or "..".
      pos += e->d_reclen;
      // ext4 gives the last record of a read that reached the end the position of the
      // end, which no entry can have; a read cut short (full buffer, a signal) gives the
      // next entry's.
      if (pos >= n && endMarked_ && static_cast<std::int64_t>(e->d_off) == kExt4ListingEnd) end = true;
      const char* name = e->d_name;
      if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
      const unsigned char type = e->d_type;
      // Plain files are told apart by their type alone, without a look at the disk.
      if (type == DT_REG) {
        if (!KeepsFile(filter, name)) {
          if (otherFiles && IsUsableName(name)) ++*otherFiles;
          continue;
        }
        // The name is copied, as the next read overwrites the buffer. It is not tested with
        // IsUsableName here; only the files counted in otherFiles are.
        out.push_back(DirEntry{name, EntryKind::File});
        continue;
      }
      if (type == DT_DIR) {
        if (filter.folders) out.push_back(DirEntry{name, EntryKind::Folder});
        continue;
      }
      // Links, unknown types and special files arrive here. For a link to a file, the filter looks
      // at the link's own name and not at the target's.
      const EntryKind kind = KindOf(fd_, name, type);
      if (kind == EntryKind::File) {
        if (!KeepsFile(filter, name)) {
          if (otherFiles && IsUsableName(name)) ++*otherFiles;
          continue;
        }
      } else if (kind == EntryKind::Folder || kind == EntryKind::LinkedFolder) {
        if (!filter.folders) continue;
      } else {
        continue;  // no file a program could be
      }
      out.push_back(DirEntry{name, kind});
    }
  }
  std::sort(out.begin(), out.end(), [](const DirEntry& a, const DirEntry& b) { return NameLess(a.name, b.name); });
  return true;
}

}  // namespace invfs
