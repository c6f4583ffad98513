/*
 * Gives Windows file behaviour on top of Linux calls: error codes, share modes, attribute bits,
 * moves that do not replace, atomic replacement and sorted wildcard listings. A File opens a
 * descriptor and passes it to Admit, which checks attributes and share modes and enters the open
 * in the table g_shares; Release takes it out again. Deleting and moving consult the same table,
 * and the lock bytes that carry the same facts to other processes. AtomicFileWriter expects Open,
 * then Write, then Commit, and touches the target only in Commit. Attribute bits live in an
 * extended attribute, or in a table in memory where the file system keeps none.
 */
#include "platform/file.h"
#include "platform/filesafe.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <random>
#include <thread>

#include "platform/paths.h"
#include "platform/text.h"

namespace plat {

// Several errno values share one code, and unlisted ones become the invalid-parameter code. ENOENT
// gives file-not-found here; ErrorFromErrno refines it when the path is known.
std::uint32_t WinErrorFromErrno(int err) {
  switch (err) {
    case 0: return kErrorSuccess;
    case ENOENT: return kErrorFileNotFound;
    case ENOTDIR: return kErrorPathNotFound;
    case EACCES: case EPERM: case EROFS: case EISDIR: return kErrorAccessDenied;
    case EBADF: return kErrorInvalidHandle;
    case ENOMEM: return kErrorNotEnoughMemory;
    case ENOSPC: case EDQUOT: case EFBIG: return kErrorDiskFull;  // EFBIG: file size limit
    case EEXIST: return kErrorFileExists;
    case EINVAL: return kErrorInvalidParameter;
    case EAGAIN: case EBUSY: return kErrorSharingViolation;
    case EXDEV: return kErrorNotSameDevice;
    case ENOTEMPTY: return kErrorDirNotEmpty;
    case EIO: return kErrorWriteFault;
    default: return kErrorInvalidParameter;
  }
}

namespace {
// One value per thread, so parallel calls do not overwrite each other's result. File and
// AtomicFileWriter keep their errors in their own members and leave this one alone.
thread_local std::uint32_t t_lastError = 0;
}  // namespace

std::wstring SystemMessageText(std::uint32_t code) {
  switch (code) {
    case kErrorSuccess: return L"The operation completed successfully.";
    case kErrorFileNotFound: return L"The system cannot find the file specified.";
    case kErrorPathNotFound: return L"The system cannot find the path specified.";
    case kErrorAccessDenied: return L"Access is denied.";
    case kErrorInvalidHandle: return L"The handle is invalid.";
    case kErrorNotEnoughMemory: return L"Not enough memory resources are available to process this command.";
    case kErrorWriteFault: return L"The system cannot write to the specified device.";
    case kErrorReadFault: return L"The system cannot read from the specified device.";
    case kErrorSharingViolation:
      return L"The process cannot access the file because it is being used by another process.";
    case kErrorHandleDiskFull: return L"The disk is full.";
    case kErrorFileExists: return L"The file exists.";
    case kErrorInvalidParameter: return L"The parameter is incorrect.";
    case kErrorDiskFull: return L"There is not enough space on the disk.";
    case kErrorAlreadyExists: return L"Cannot create a file when that file already exists.";
    default: return Format(L"Unknown error %u.", code);
  }
}

// Codes without a sentence of their own, such as kErrorInvalidHandle, fall through to the generic
// text with the number.
std::wstring SystemMessageTextKo(std::uint32_t code) {
  switch (code) {
    case kErrorSuccess: return L"작업을 완료했습니다.";
    case kErrorFileNotFound: return L"지정한 파일을 찾을 수 없습니다.";
    case kErrorPathNotFound: return L"지정한 경로를 찾을 수 없습니다.";
    case kErrorAccessDenied: return L"파일에 접근할 권한이 없습니다.";
    case kErrorNotEnoughMemory: return L"메모리가 부족합니다.";
    case kErrorWriteFault: return L"디스크에 쓰지 못했습니다.";
    case kErrorReadFault: return L"디스크에서 읽지 못했습니다.";
    case kErrorSharingViolation: return L"다른 프로그램이 파일을 사용하고 있습니다.";
    case kErrorHandleDiskFull:
    case kErrorDiskFull:
    case kErrorNotEnoughQuota: return L"디스크 공간이 부족합니다.";
    case kErrorFileExists:
    case kErrorAlreadyExists: return L"같은 이름의 파일이 이미 있습니다.";
    case kErrorNoUnicodeTranslation: return L"잘못된 유니코드값이 들어있습니다.";
    default: return Format(L"파일 오류(%u)", code);
  }
}

std::uint32_t GetLastError() { return t_lastError; }
void SetLastError(std::uint32_t code) { t_lastError = code; }

// ---- fault injection for tests ----

namespace {
std::mutex g_faultMutex;
std::function<int(std::string_view)> g_faultHook;

// Returns the errno value to pretend for the named step, or 0 to go on normally. The hook runs
// with the mutex held, so it must not call SetFaultInjection or anything that reaches this
// function again.
int InjectedFault(std::string_view step) {
  std::lock_guard<std::mutex> lock(g_faultMutex);
  return g_faultHook ? g_faultHook(step) : 0;
}
}  // namespace

namespace testhooks {
void SetFaultInjection(std::function<int(std::string_view step)> hook) {
  std::lock_guard<std::mutex> lock(g_faultMutex);
  g_faultHook = std::move(hook);
}
}  // namespace testhooks

namespace {

using Key = std::pair<std::uint64_t, std::uint64_t>;  // device, inode

// Identifies the file whatever name it was reached by, so hard links and differently spelled paths
// share one entry in the tables.
Key KeyOf(const struct stat& st) { return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)}; }

// Works on the text alone: "/a/b" gives "/a", "/b" gives "/", and a bare "b" gives ".".
std::string ParentOf(const std::string& native) {
  std::size_t slash = native.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return native.substr(0, slash);
}

std::string BaseOf(const std::string& native) {
  std::size_t slash = native.rfind('/');
  return slash == std::string::npos ? native : native.substr(slash + 1);
}

bool IsDir(const std::string& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Windows tells a missing file (2) from a missing folder on the way (3).
std::uint32_t MissingError(const std::string& native) {
  if (native.empty()) return kErrorPathNotFound;
  // For "/a/b/c" the answer is file-not-found when "/a/b" is a folder, and path-not-found when it
  // is not.
  return IsDir(ParentOf(native)) ? kErrorFileNotFound : kErrorPathNotFound;
}

// Takes errno by value, because the folder test in MissingError makes another system call that may
// change it.
std::uint32_t ErrorFromErrno(int err, const std::string& native) {
  if (err == ENOENT) return MissingError(native);
  return WinErrorFromErrno(err);
}

// ---- attributes ----

constexpr char kAttrName[] = "user.kex.attrib";
// This attribute is only read here; changes go to the user attribute, which ReadStoredAttributes
// asks first.
constexpr char kNtfsAttrName[] = "system.ntfs_attrib";
// The bits a caller may store. Folder, link and compressed bits describe the entry itself and are
// left out, so they can never be written.
constexpr std::uint32_t kSettableAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                              FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_TEMPORARY |
                                              FILE_ATTRIBUTE_OFFLINE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Attributes of files on file systems without user extended attributes.
std::mutex g_attrMutex;
// Lives in memory only, so these bits last as long as the process. Entries are keyed by inode and
// must be dropped when the file goes away.
std::map<Key, std::uint32_t> g_attrFallback;

// EPERM belongs here because Linux answers it when a user attribute is set on something other than
// a regular file or folder, such as a pipe.
bool NoUserXattrs(int err) { return err == ENOTSUP || err == EPERM; }

// The stored attribute bits of a file, by descriptor when fd >= 0, else by path
// (following symbolic links).
std::uint32_t ReadStoredAttributes(int fd, const std::string& native, const struct stat& st) {
  char buf[32];
  // One byte of the buffer is held back for the terminator that strtoul needs.
  ssize_t n = fd >= 0 ? ::fgetxattr(fd, kAttrName, buf, sizeof buf - 1)
                      : ::getxattr(native.c_str(), kAttrName, buf, sizeof buf - 1);
  // A stored value ends the search, so the user attribute wins over the table in memory, and that
  // over the ntfs-3g attribute. The text 0x00000003 yields read-only plus hidden.
  if (n > 0) {
    buf[n] = 0;
    return static_cast<std::uint32_t>(std::strtoul(buf, nullptr, 16)) & kSettableAttributes;
  }
  if (n < 0 && NoUserXattrs(errno)) {
    std::lock_guard<std::mutex> lock(g_attrMutex);
    auto it = g_attrFallback.find(KeyOf(st));
    if (it != g_attrFallback.end()) return it->second;
  }
  // A Windows volume mounted by ntfs-3g shows its own attributes.
  unsigned char ntfs[4];
  n = fd >= 0 ? ::fgetxattr(fd, kNtfsAttrName, ntfs, sizeof ntfs)
              : ::getxattr(native.c_str(), kNtfsAttrName, ntfs, sizeof ntfs);
  if (n == 4) {
    // The bytes are in little-endian order. The last one is widened before the shift, since a
    // value of 0x80 or more would overflow a signed int.
    std::uint32_t v = ntfs[0] | (ntfs[1] << 8) | (ntfs[2] << 16) | (static_cast<std::uint32_t>(ntfs[3]) << 24);
    // The compressed bit may pass here although it cannot be stored, because it comes from the
    // volume itself.
    return v & (kSettableAttributes | FILE_ATTRIBUTE_COMPRESSED);
  }
  return 0;
}

// Stores the settable bits; errno value on failure, 0 on success.
int WriteStoredAttributes(int fd, const std::string& native, const struct stat& st, std::uint32_t bits) {
  bits &= kSettableAttributes;
  int r;
  // No bits means no attribute at all, so the entry is removed instead of storing a zero. ENODATA
  // says that it was absent already, which is the wanted state.
  if (bits == 0) {
    r = fd >= 0 ? ::fremovexattr(fd, kAttrName) : ::removexattr(native.c_str(), kAttrName);
    if (r != 0 && errno == ENODATA) r = 0;
  } else {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(bits));
    std::size_t len = std::strlen(buf);
    r = fd >= 0 ? ::fsetxattr(fd, kAttrName, buf, len, 0) : ::setxattr(native.c_str(), kAttrName, buf, len, 0);
  }
  if (r == 0) return 0;
  int err = errno;
  // Only a file system that cannot keep user attributes leads to the table in memory; other
  // failures, such as a full disk, go back to the caller.
  if (!NoUserXattrs(err)) return err;
  std::lock_guard<std::mutex> lock(g_attrMutex);
  if (bits == 0) g_attrFallback.erase(KeyOf(st));
  else g_attrFallback[KeyOf(st)] = bits;
  return 0;
}

// Called when a file is removed: a new file may be given the same inode number and would otherwise
// inherit the old bits.
void ForgetFallbackAttributes(const struct stat& st) {
  std::lock_guard<std::mutex> lock(g_attrMutex);
  g_attrFallback.erase(KeyOf(st));
}

// ---- share modes ----

struct ShareCounts {
  // How many opens in this process hold each access and each denial. One open can raise several:
  // reading while denying writes adds one to read, denyWrite and opens. The entry is erased when
  // opens returns to zero.
  int read = 0, write = 0, denyRead = 0, denyWrite = 0, opens = 0;
};
std::mutex g_shareMutex;
std::map<Key, ShareCounts> g_shares;
// The deny-read opens in g_shares (changed under g_shareMutex): while there are none, a
// brief read needs no look at the table, and so no identity of its file.
std::atomic<int> g_denyReadOpens{0};

// Advisory locks announce our opens to other processes: each open holds shared OFD
// locks on the bytes that stand for its access and its share denials. The bytes lie
// far beyond the end of any real file, so they never block reading or writing.
constexpr off_t kLockBase = 0x7FFFFFFF00000000LL;
// The last value is the number of bytes, used to ask about all four with a single query.
enum LockByte { kLockRead = 0, kLockWrite = 1, kLockDenyRead = 2, kLockDenyWrite = 3, kLockBytes = 4 };

// True when another open file description holds a lock on byte..byte+len-1.
bool LockHeldByOthers(int fd, int byte, int len = 1) {
  struct flock fl {};
  // The query is for a write lock because that clashes with the shared locks HoldLock takes, while
  // a read lock would not. F_OFD_GETLK only asks and leaves nothing locked, and locks held through
  // fd itself do not count.
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = kLockBase + byte;
  fl.l_len = len;
  if (::fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;  // no lock support: nothing to see
  return fl.l_type != F_UNLCK;
}

void HoldLock(int fd, int byte) {
  struct flock fl {};
  // A shared lock, so many opens can mark the same byte. It needs a descriptor open for reading
  // and goes away when the open file description it was taken through is closed.
  fl.l_type = F_RDLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = kLockBase + byte;
  fl.l_len = 1;
  ::fcntl(fd, F_OFD_SETLK, &fl);
}

// Serialises the test-and-take of the lock bytes between processes. flock works on
// descriptors of any access mode. Gives up after about half a second (a program that
// keeps its own flock on the file) and goes on ungated.
bool TakeGate(int fd) {
  for (int i = 0; i < 500; ++i) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    // Only a busy gate or an interrupting signal is worth another try. Other errors, such as a
    // file system without flock, end the wait at once.
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

struct Mode {
  bool read, write, denyRead, denyWrite;
};

Mode ModeOf(unsigned flags) {
  Mode m;
  m.write = (flags & kFileWrite) != 0;
  // An open that names neither access counts as a read, in line with the O_RDONLY that OpenFlagsOf
  // then chooses.
  m.read = (flags & kFileRead) != 0 || !m.write;
  m.denyRead = (flags & kShareDenyRead) != 0;
  m.denyWrite = (flags & kShareDenyWrite) != 0;
  return m;
}

bool Conflicts(const ShareCounts& c, const Mode& m) {
  // The rule works in both directions. A new open fails when an earlier one denies what it wants,
  // and also when it wants to deny an access already in use: with one reader present, an open that
  // denies reading is refused even though the reader denied nothing.
  return (m.read && c.denyRead) || (m.write && c.denyWrite) || (m.denyRead && c.read) || (m.denyWrite && c.write);
}

// Under g_shareMutex: tests the open against the other processes' locks and, when it
// may proceed, takes its own. True on conflict.
bool CrossProcessConflict(int lockFd, const Mode& m) {
  // Without a readable descriptor other processes cannot be asked, so the open is judged by this
  // process's table alone.
  if (lockFd < 0) return false;
  bool gated = TakeGate(lockFd);
  bool conflict = (m.read && LockHeldByOthers(lockFd, kLockDenyRead)) ||
                  (m.write && LockHeldByOthers(lockFd, kLockDenyWrite)) ||
                  (m.denyRead && LockHeldByOthers(lockFd, kLockRead)) ||
                  (m.denyWrite && LockHeldByOthers(lockFd, kLockWrite));
  // The locks are taken while the gate is still held. If it were released between test and take,
  // two processes could each find the file free and both go on.
  if (!conflict) {
    if (m.read) HoldLock(lockFd, kLockRead);
    if (m.write) HoldLock(lockFd, kLockWrite);
    if (m.denyRead) HoldLock(lockFd, kLockDenyRead);
    if (m.denyWrite) HoldLock(lockFd, kLockDenyWrite);
  }
  if (gated) ::flock(lockFd, LOCK_UN);
  return conflict;
}

// True while the file is open here or, as far as the locks tell, in another process.
bool IsOpenAnywhere(const std::string& native, const struct stat& st) {
  {
    std::lock_guard<std::mutex> lock(g_shareMutex);
    // Brief reads are not in the table, so they do not keep a file from being deleted or moved.
    if (g_shares.count(KeyOf(st))) return true;
  }
  if (!S_ISREG(st.st_mode)) return false;
  // O_NONBLOCK keeps the open from waiting, and O_NOFOLLOW avoids probing some other file if the
  // name has become a link since the lstat.
  int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  // A file that cannot be opened for reading cannot be probed, and counts as not open.
  if (fd < 0) return false;
  bool held = LockHeldByOthers(fd, 0, kLockBytes);
  ::close(fd);
  return held;
}

// True when an open for writing would be refused now.
bool WriteWouldConflict(const std::string& native, const struct stat& st) {
  // A plain write that denies nothing, so only an existing open that denies writing can conflict
  // with it.
  Mode m{false, true, false, false};
  {
    std::lock_guard<std::mutex> lock(g_shareMutex);
    auto it = g_shares.find(KeyOf(st));
    if (it != g_shares.end() && Conflicts(it->second, m)) return true;
  }
  int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  bool held = LockHeldByOthers(fd, kLockDenyWrite);
  ::close(fd);
  return held;
}

// ---- times ----

bool TimesFromStatx(int dirfd, const char* path, int flags, FileTimes& out, struct statx* keep = nullptr) {
  struct statx sx {};
  if (::statx(dirfd, path, flags, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return false;
  out.lastWrite = FileTimeFromUnix(sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec);
  out.lastAccess = FileTimeFromUnix(sx.stx_atime.tv_sec, sx.stx_atime.tv_nsec);
  // Not every file system records a creation time; the last write time stands in when the mask
  // says it is missing.
  out.creation = (sx.stx_mask & STATX_BTIME) ? FileTimeFromUnix(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec)
                                             : out.lastWrite;
  // Hands the whole record to callers that also need type, size or identity, which saves them a
  // second call.
  if (keep) *keep = sx;
  return true;
}

constexpr std::int64_t kUnixEpochIn1601Seconds = 11644473600LL;

}  // namespace

std::uint64_t FileTimeFromUnix(std::int64_t seconds, std::uint32_t nanoseconds) {
  // File times are unsigned counts of 100 ns units from 1601, so an earlier moment is clamped to 0
  // instead of wrapping to a huge value.
  if (seconds < -kUnixEpochIn1601Seconds) return 0;
  // One second and 250 ns after the Unix epoch gives 11644473601 * 10000000 + 2 =
  // 116444736010000002.
  return static_cast<std::uint64_t>(seconds + kUnixEpochIn1601Seconds) * 10000000ULL + nanoseconds / 100;
}

std::int64_t FileTimeToUnix(std::uint64_t fileTime) {
  // The division drops the fraction of a second. A file time of 0 comes back as -11644473600.
  return static_cast<std::int64_t>(fileTime / 10000000ULL) - kUnixEpochIn1601Seconds;
}

// ---- File ----

File::~File() { Close(); }

File::File(File&& o) noexcept { *this = std::move(o); }

File& File::operator=(File&& o) noexcept {
  if (this != &o) {
    // The file held so far must leave the share table first, because its key and flags are
    // overwritten below.
    Close();
    fd_ = o.fd_;
    lockFd_ = o.lockFd_;
    lastError_ = o.lastError_;
    flags_ = o.flags_;
    // The table entry belongs to the key, not to the object, so moving the key and flags along is
    // enough for the new owner to release it.
    shareKey_[0] = o.shareKey_[0];
    shareKey_[1] = o.shareKey_[1];
    facts_ = o.facts_;
    factsKnown_ = o.factsKnown_;
    throughLink_ = o.throughLink_;
    // With no descriptor left, the source's destructor does nothing; otherwise the same open would
    // be counted out of the table twice.
    o.fd_ = -1;
    o.lockFd_ = -1;
  }
  return *this;
}

namespace {

int OpenFlagsOf(const Mode& mode, unsigned flags) {
  int oflags = O_CLOEXEC;
  if (mode.read && mode.write) oflags |= O_RDWR;
  else if (mode.write) oflags |= O_WRONLY;
  else oflags |= O_RDONLY;
  // Truncation asks for creation but deliberately not for O_TRUNC: Admit empties the file after
  // the attribute and share checks, so a refused open leaves the contents as they were.
  if (flags & (kFileCreate | kFileTruncate)) oflags |= O_CREAT;
  if (flags & kFileMustNotExist) oflags |= O_CREAT | O_EXCL;
  // Not blocking on a pipe's open; Admit then refuses it.
  if (flags & kFileRegularOnly) oflags |= O_NOFOLLOW | O_NONBLOCK;
  return oflags;
}

// A brief read holds no share entry: read access only, denying nothing.
bool IsBriefRead(unsigned flags) {
  // Admit and Release both decide by this test, so it must give the same answer for the same
  // flags. If they disagreed, Release would look for an entry that was never made, or leave one
  // behind.
  return (flags & kFileBriefRead) && (flags & kFileReadWrite) == kFileRead &&
         !(flags & (kShareExclusive | kFileCreate | kFileTruncate | kFileMustNotExist | kFileRegularOnly));
}

// Opens the folder `relative` below dirFd (O_PATH) with no link and no mount point on
// the way, one component at a time: for kernels without openat2.
int OpenFolderStepwise(int dirFd, const std::string& relative) {
  int cur = dirFd;
  std::size_t pos = 0;
  while (pos < relative.size()) {
    std::size_t slash = relative.find('/', pos);
    if (slash == std::string::npos) slash = relative.size();
    const std::string part = relative.substr(pos, slash - pos);
    pos = slash + 1;
    // Doubled or trailing slashes give empty parts, which are skipped.
    if (part.empty()) continue;
    const int next = ::openat(cur, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // Kept aside because closing the previous folder may change errno.
    const int err = errno;
    // The intermediate folders are ours to close, while dirFd stays with the caller.
    if (cur != dirFd) ::close(cur);
    if (next < 0) {
      errno = err;
      return -1;
    }
    cur = next;
  }
  // With nothing to walk, a duplicate is returned, so the caller can close the result without
  // closing dirFd.
  return cur == dirFd ? ::fcntl(dirFd, F_DUPFD_CLOEXEC, 0) : cur;
}

// openat2 with RESOLVE_NO_SYMLINKS | RESOLVE_NO_XDEV; -1 with ENOSYS where the kernel
// (or a sandbox) does not offer it.
int OpenResolvedBelow(int dirFd, const char* relative, int oflags) {
  // Remembered for the process, so a kernel without the call is asked only until the first ENOSYS.
  static std::atomic<bool> unavailable{false};
  if (unavailable.load(std::memory_order_relaxed)) {
    errno = ENOSYS;
    return -1;
  }
  // Starts out all zero. The mode must stay 0 because openat2 rejects one when nothing is created,
  // and OpenBelow refuses the creating flags beforehand.
  struct open_how how {};
  how.flags = static_cast<std::uint64_t>(oflags);
  how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_XDEV;
  const int fd = static_cast<int>(::syscall(SYS_openat2, dirFd, relative, &how, sizeof how));
  if (fd < 0 && errno == ENOSYS) unavailable = true;
  return fd;
}

// Opens relative below dirFd: no link and no mount point before the last component;
// the last is followed when it is a link (throughLink tells). -1 with errno.
int OpenBelowFolder(int dirFd, const std::string& relative, int oflags, bool& throughLink) {
  throughLink = false;
  int fd = OpenResolvedBelow(dirFd, relative.c_str(), oflags);
  // ELOOP means a link and EXDEV a mount point on the way, while ENOSYS and EPERM mean that the
  // call may not be usable. Anything else, such as ENOENT, is final.
  if (fd >= 0 || (errno != ELOOP && errno != EXDEV && errno != ENOSYS && errno != EPERM)) return fd;
  // A link or a mount point somewhere on the way, or no openat2: open the folder that
  // holds the last component under the same rule, then the last component itself.
  const std::size_t slash = relative.rfind('/');
  const std::string name = slash == std::string::npos ? relative : relative.substr(slash + 1);
  int parentFd = dirFd;
  if (slash != std::string::npos) {
    const std::string parent = relative.substr(0, slash);
    parentFd = OpenResolvedBelow(dirFd, parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    // The walk by components replaces a missing openat2 only. When openat2 did answer and found a
    // link or mount point in the folder part, that refusal stands.
    if (parentFd < 0 && (errno == ENOSYS || errno == EPERM)) parentFd = OpenFolderStepwise(dirFd, parent);
    if (parentFd < 0) {
      // All three become ENOTDIR, which OpenBelow reports as path-not-found.
      if (errno == ELOOP || errno == EXDEV || errno == ENOTDIR) errno = ENOTDIR;
      return -1;
    }
  }
  // The first attempt refuses a link, which is how the code learns that the last component is one;
  // the second then follows it and sets throughLink. For a plain file the first attempt already
  // succeeds.
  fd = ::openat(parentFd, name.c_str(), oflags | O_NOFOLLOW);
  if (fd < 0 && errno == ELOOP) {
    throughLink = true;
    fd = ::openat(parentFd, name.c_str(), oflags);
  }
  // Saved across the close so that the caller sees the error of the open.
  const int err = errno;
  if (parentFd != dirFd) ::close(parentFd);
  errno = err;
  return fd;
}

}  // namespace

bool File::Open(const std::wstring& path, unsigned flags) {
  // A File can be reused: the previous open is released first, even if the new one then fails.
  Close();
  throughLink_ = false;
  const int oflags = OpenFlagsOf(ModeOf(flags), flags);
  const bool creates = (oflags & O_CREAT) != 0;
  // A path that exists as written is opened as it is; the case-insensitive match is
  // looked for only when it does not. An open that may create resolves first, so that
  // it finds an existing file under another case instead of making a second one.
  std::string native = creates ? ResolveNativePath(path) : ToNativePath(path);
  if (native.empty()) {
    lastError_ = kErrorPathNotFound;
    return false;
  }
  int fd = ::open(native.c_str(), oflags, 0666);
  // Only a name that was not found is worth a second look in another letter case. A creating open
  // has been resolved already.
  if (fd < 0 && !creates && (errno == ENOENT || errno == ENOTDIR)) {
    const int err = errno;
    std::string resolved = ResolveCaseInsensitive(native);
    if (resolved != native) {
      native = std::move(resolved);
      fd = ::open(native.c_str(), oflags, 0666);
    } else {
      // The lookup may have changed errno, so the reason of the first open is put back for the
      // mapping below.
      errno = err;
    }
  }
  if (fd < 0) {
    // With kFileRegularOnly the open carries O_NOFOLLOW, which answers ELOOP for a link. That is
    // reported like the other entries which are not regular files.
    lastError_ = errno == ELOOP && (flags & kFileRegularOnly) ? kErrorAccessDenied : ErrorFromErrno(errno, native);
    return false;
  }
  return Admit(fd, native, flags);
}

bool File::OpenBelow(int dirFd, const std::string& relative, unsigned flags) {
  Close();
  // This way in is for existing files only, so creating or truncating flags are refused before
  // anything is looked up.
  if (flags & (kFileCreate | kFileTruncate | kFileMustNotExist)) {
    lastError_ = kErrorInvalidParameter;
    return false;
  }
  const int fd = OpenBelowFolder(dirFd, relative, OpenFlagsOf(ModeOf(flags), flags), throughLink_);
  if (fd < 0) {
    // No full path is at hand to test the parent folder, so ENOENT is always reported as a missing
    // file.
    lastError_ = errno == ENOENT ? kErrorFileNotFound : WinErrorFromErrno(errno);
    return false;
  }
  // The path may stay empty because Admit reads attributes through the descriptor.
  return Admit(fd, std::string(), flags);
}

// Takes the open descriptor in when the file, its attributes and the share modes of
// the other opens allow this open; closes it otherwise.
bool File::ReadFacts(int fd, OpenedFacts& out) {
  struct statx sx {};
  // Asking the descriptor itself, with an empty path, describes the file that was opened even if
  // its name has since moved to another one. A single call gives size, identity, type and times.
  if (::statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return false;
  out.size = sx.stx_size;
  out.dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
  out.ino = sx.stx_ino;
  out.mode = sx.stx_mode;
  out.times.lastWrite = FileTimeFromUnix(sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec);
  out.times.lastAccess = FileTimeFromUnix(sx.stx_atime.tv_sec, sx.stx_atime.tv_nsec);
  out.times.creation = (sx.stx_mask & STATX_BTIME) ? FileTimeFromUnix(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec)
                                                   : out.times.lastWrite;
  return true;
}

const File::OpenedFacts& File::Facts() const {
  // A brief read usually arrives without facts, so they are fetched on first use. Once known they
  // are a snapshot and do not follow later writes; Length asks the file anew.
  if (!factsKnown_ && fd_ >= 0) factsKnown_ = ReadFacts(fd_, facts_);
  return facts_;
}

bool File::Admit(int fd, const std::string& native, unsigned flags) {
  const Mode mode = ModeOf(flags);
  // Facts of an earlier file must not be served for this one.
  facts_ = OpenedFacts();
  factsKnown_ = false;
  if (IsBriefRead(flags)) {
    // Refused only by the deny-read opens of this process, looked for only while there
    // are any.
    if (g_denyReadOpens.load(std::memory_order_acquire) > 0) {
      OpenedFacts facts;
      // The table is keyed by identity, so without facts the check cannot be made and the open is
      // refused.
      if (!ReadFacts(fd, facts)) {
        ::close(fd);
        lastError_ = kErrorAccessDenied;
        return false;
      }
      bool conflict;
      {
        std::lock_guard<std::mutex> lock(g_shareMutex);
        auto it = g_shares.find(Key{facts.dev, facts.ino});
        conflict = it != g_shares.end() && it->second.denyRead > 0;
      }
      if (conflict) {
        ::close(fd);
        lastError_ = kErrorSharingViolation;
        return false;
      }
      facts_ = facts;
      factsKnown_ = true;
    }
    // Nothing enters g_shares and no lock byte is taken, so a later open that denies reading does
    // not notice this reader.
    fd_ = fd;
    flags_ = flags;
    lastError_ = 0;
    return true;
  }
  OpenedFacts facts;
  // Linux lets a folder be opened for reading, so it has to be refused here. The regular-only case
  // also catches pipes and devices, which the non-blocking open let through.
  if (!ReadFacts(fd, facts) || S_ISDIR(facts.mode) || ((flags & kFileRegularOnly) && !S_ISREG(facts.mode))) {
    ::close(fd);
    lastError_ = kErrorAccessDenied;
    return false;
  }
  facts_ = facts;
  factsKnown_ = true;
  // Only device, inode and type are filled in, which is enough for KeyOf and the attribute lookup.
  struct stat st {};
  st.st_dev = static_cast<dev_t>(facts.dev);
  st.st_ino = static_cast<ino_t>(facts.ino);
  st.st_mode = facts.mode;
  // The stored read-only bit is unknown to the kernel, so writing and truncating must be stopped
  // here.
  if ((mode.write || (flags & kFileTruncate)) && (ReadStoredAttributes(fd, native, st) & FILE_ATTRIBUTE_READONLY)) {
    ::close(fd);
    lastError_ = kErrorAccessDenied;
    return false;
  }
  const Key key = KeyOf(st);
  // OFD read locks need a readable descriptor.
  int lockFd = fd;
  int ownLockFd = -1;
  if (!mode.read) {
    // Reopening through /proc reaches the same file even if it was renamed. The locks belong to
    // this second descriptor, so it is kept in lockFd_ until Release; closing it earlier would
    // drop them. If the reopen fails, the test against other processes is skipped.
    ownLockFd = ::open(("/proc/self/fd/" + std::to_string(fd)).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    lockFd = ownLockFd;
  }
  {
    // Test and entry happen under one lock, so two threads with conflicting modes cannot both
    // pass.
    std::lock_guard<std::mutex> lock(g_shareMutex);
    auto it = g_shares.find(key);
    bool conflict = it != g_shares.end() && Conflicts(it->second, mode);
    if (!conflict) conflict = CrossProcessConflict(lockFd, mode);
    if (conflict) {
      if (ownLockFd >= 0) ::close(ownLockFd);
      ::close(fd);
      lastError_ = kErrorSharingViolation;
      return false;
    }
    // Creates a zeroed entry for the first open of the file. The mode flags add as 0 or 1, and
    // Release subtracts the same amounts.
    ShareCounts& c = g_shares[key];
    c.read += mode.read;
    c.write += mode.write;
    c.denyRead += mode.denyRead;
    c.denyWrite += mode.denyWrite;
    ++c.opens;
    if (mode.denyRead) g_denyReadOpens.fetch_add(1, std::memory_order_release);
  }
  // The members are set before the truncation below because its failure path calls Close, which
  // needs them to take the open out of the table.
  fd_ = fd;
  lockFd_ = ownLockFd;
  flags_ = flags;
  shareKey_[0] = key.first;
  shareKey_[1] = key.second;
  if ((flags & kFileTruncate) && ::ftruncate(fd, 0) != 0) {
    // Mapped before Close can change errno, and stored only after it.
    std::uint32_t err = WinErrorFromErrno(errno);
    Close();
    lastError_ = err;
    return false;
  }
  lastError_ = 0;
  return true;
}

void File::Release() {
  // A brief read never entered the table, so closing the descriptor is all there is to undo.
  if (IsBriefRead(flags_)) {
    ::close(fd_);
    return;
  }
  // Derived from the same flags as in Admit, so exactly what was added is subtracted.
  const Mode mode = ModeOf(flags_);
  std::lock_guard<std::mutex> lock(g_shareMutex);
  auto it = g_shares.find({shareKey_[0], shareKey_[1]});
  if (it != g_shares.end()) {
    ShareCounts& c = it->second;
    c.read -= mode.read;
    c.write -= mode.write;
    c.denyRead -= mode.denyRead;
    c.denyWrite -= mode.denyWrite;
    // The last open removes the entry; IsOpenAnywhere takes the mere presence of an entry as proof
    // that the file is open.
    if (--c.opens <= 0) g_shares.erase(it);
    if (mode.denyRead) g_denyReadOpens.fetch_sub(1, std::memory_order_release);
  }
  // Closing drops the OFD locks; done under the table's lock so that an open in this
  // process never sees the locks of an entry already gone from the table.
  if (lockFd_ >= 0) ::close(lockFd_);
  ::close(fd_);
}

// May be called repeatedly: once the descriptor is -1 there is nothing left to release.
void File::Close() {
  if (fd_ >= 0) Release();
  fd_ = -1;
  lockFd_ = -1;
}

std::int64_t File::Length() const {
  struct stat st {};
  // Asks the file each time, so growth or truncation since the open is seen. -1 stands for a
  // closed file or a failed query.
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return -1;
  return st.st_size;
}

bool File::Seek(std::int64_t pos) {
  // A position beyond the end is accepted by lseek; the file grows only when something is written
  // there.
  if (fd_ < 0 || ::lseek(fd_, pos, SEEK_SET) < 0) {
    lastError_ = fd_ < 0 ? kErrorInvalidHandle : WinErrorFromErrno(errno);
    return false;
  }
  return true;
}

bool File::SeekToEnd() {
  if (fd_ < 0 || ::lseek(fd_, 0, SEEK_END) < 0) {
    lastError_ = fd_ < 0 ? kErrorInvalidHandle : WinErrorFromErrno(errno);
    return false;
  }
  return true;
}

// Keeps reading until n bytes are there or the file ends. If an error comes after some bytes,
// their count is returned and lastError_ is set, so a short count alone does not prove the end of
// the file.
std::int64_t File::Read(void* buf, std::size_t n) {
  if (fd_ < 0) {
    lastError_ = kErrorInvalidHandle;
    return -1;
  }
  std::size_t done = 0;
  auto* p = static_cast<char*>(buf);
  while (done < n) {
    ssize_t r = ::read(fd_, p + done, n - done);
    if (r < 0) {
      if (errno == EINTR) continue;
      lastError_ = kErrorReadFault;
      return done > 0 ? static_cast<std::int64_t>(done) : -1;
    }
    if (r == 0) break;
    done += static_cast<std::size_t>(r);
  }
  return static_cast<std::int64_t>(done);
}

// The system may accept fewer bytes than asked, so the rest is offered again. After a failure, the
// bytes written before it stay in the file and the position has moved.
bool File::Write(const void* buf, std::size_t n) {
  if (fd_ < 0) {
    lastError_ = kErrorInvalidHandle;
    return false;
  }
  std::size_t done = 0;
  auto* p = static_cast<const char*>(buf);
  while (done < n) {
    ssize_t r = ::write(fd_, p + done, n - done);
    if (r < 0) {
      if (errno == EINTR) continue;
      lastError_ = WinErrorFromErrno(errno);
      return false;
    }
    done += static_cast<std::size_t>(r);
  }
  return true;
}

bool File::Flush() {
  if (fd_ < 0) return false;
  // fsync answers EINVAL or EROFS for objects that cannot be synchronised. There is nothing to
  // flush then, so this counts as success.
  if (::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) {
    lastError_ = WinErrorFromErrno(errno);
    return false;
  }
  return true;
}

bool File::SetLength(std::int64_t len) {
  // Growing the file fills the new part with zeros. The current position does not move, even if it
  // now lies beyond the end.
  if (fd_ < 0 || ::ftruncate(fd_, len) != 0) {
    lastError_ = fd_ < 0 ? kErrorInvalidHandle : WinErrorFromErrno(errno);
    return false;
  }
  return true;
}

bool File::IsFileAt(const std::wstring& path) const {
  if (fd_ < 0) return false;
  const std::string native = ResolveNativePath(path);
  struct stat open {}, named {};
  if (native.empty() || ::fstat(fd_, &open) != 0 || ::stat(native.c_str(), &named) != 0) return false;
  // Compares identities, not names. The answer turns false once another file has been renamed into
  // place at the path, although this descriptor still reads the old one.
  return open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

bool File::GetTimes(FileTimes& out) const {
  return fd_ >= 0 && TimesFromStatx(fd_, "", AT_EMPTY_PATH, out);
}

// ---- attributes, delete, move, existence, times ----

std::uint32_t GetFileAttributesW(const std::wstring& path) {
  std::string native = ResolveNativePath(path);
  struct stat lst {};
  if (native.empty() || ::lstat(native.c_str(), &lst) != 0) {
    SetLastError(native.empty() ? kErrorPathNotFound : ErrorFromErrno(errno, native));
    return INVALID_FILE_ATTRIBUTES;
  }
  // Attributes are taken from the target of a link, while the link bit comes from the entry
  // itself. A dangling link still exists and reports only the link bit.
  const bool link = S_ISLNK(lst.st_mode);
  struct stat st = lst;
  const bool target = !link || ::stat(native.c_str(), &st) == 0;
  std::uint32_t a = target ? ReadStoredAttributes(-1, native, st) : 0;
  if (S_ISDIR(st.st_mode)) a |= FILE_ATTRIBUTE_DIRECTORY;
  if (link) a |= FILE_ATTRIBUTE_REPARSE_POINT;
  // The normal attribute stands for the absence of all others, so it is never combined with them.
  if (a == 0) a = FILE_ATTRIBUTE_NORMAL;
  SetLastError(0);
  return a;
}

bool SetFileAttributesW(const std::wstring& path, std::uint32_t attributes) {
  std::string native = ResolveNativePath(path);
  struct stat st {};
  if (native.empty() || ::stat(native.c_str(), &st) != 0) {
    SetLastError(native.empty() ? kErrorPathNotFound : ErrorFromErrno(errno, native));
    return false;
  }
  // Bits that cannot be stored are dropped without an error. Passing only FILE_ATTRIBUTE_NORMAL
  // therefore clears the stored bits.
  if (int err = WriteStoredAttributes(-1, native, st, attributes)) {
    SetLastError(WinErrorFromErrno(err));
    return false;
  }
  SetLastError(0);
  return true;
}

bool DeleteFileW(const std::wstring& path) {
  std::string native = ResolveNativePath(path);
  struct stat st {};
  // lstat looks at the entry itself, so deleting a link removes the link and leaves its target
  // alone.
  if (native.empty() || ::lstat(native.c_str(), &st) != 0) {
    SetLastError(native.empty() ? kErrorPathNotFound : ErrorFromErrno(errno, native));
    return false;
  }
  // Folders are not deleted here, and a link is exempt from the read-only test because the bits
  // read would be those of its target.
  if (S_ISDIR(st.st_mode) ||
      (!S_ISLNK(st.st_mode) && (ReadStoredAttributes(-1, native, st) & FILE_ATTRIBUTE_READONLY))) {
    SetLastError(kErrorAccessDenied);
    return false;
  }
  // Linux would let an open file be unlinked, so the refusal that Windows gives has to be made
  // here.
  if (IsOpenAnywhere(native, st)) {
    SetLastError(kErrorSharingViolation);
    return false;
  }
  if (::unlink(native.c_str()) != 0) {
    SetLastError(ErrorFromErrno(errno, native));
    return false;
  }
  // The link count dates from before the unlink. With 1 the last name is gone; with more, the
  // other names still need the bits.
  if (st.st_nlink <= 1) ForgetFallbackAttributes(st);
  SetLastError(0);
  return true;
}

namespace {

std::string TempNameBeside(const std::string& target) {
  // The counter separates names within the process, and the random seed mixed with the process id
  // separates processes. The counter part repeats after 65536 names, which CreateTempBeside
  // handles by trying again.
  static std::atomic<unsigned> counter{0};
  static const unsigned seed = std::random_device{}();
  char suffix[40];
  std::snprintf(suffix, sizeof suffix, ".~kex%08x%04x.tmp", seed ^ static_cast<unsigned>(::getpid()),
                counter.fetch_add(1) & 0xFFFFu);
  // At most 64 bytes of the target's name (cut at a character boundary), so that the
  // temporary name stays within the file system's name limit whatever the target's.
  std::string base = BaseOf(target);
  if (base.size() > 64) {
    // A three-byte character at bytes 63 to 65 moves the cut back from 64 to 63, so no partial
    // character remains.
    std::size_t cut = 64;
    while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80) --cut;
    base.resize(cut);
  }
  // The file must lie in the target's folder, because rename and link work only within one file
  // system.
  return ParentOf(target) + "/." + base + suffix;
}

// The names TempNameBeside makes: "." + up to 64 bytes + ".~kex" + 12 hex digits + ".tmp".
bool IsTempFileName(const char* name) {
  std::string_view n(name);
  constexpr std::string_view kTail = ".tmp";
  constexpr std::size_t kSuffix = 5 + 12 + 4;  // ".~kex", the digits, ".tmp"
  // The shortest accepted name has 22 bytes: the leading dot and the 21 of the suffix. The check
  // is strict because RemoveStaleTempFiles deletes what passes it.
  if (n.size() < 1 + kSuffix || n[0] != '.' || n.substr(n.size() - kTail.size()) != kTail) return false;
  std::string_view suffix = n.substr(n.size() - kSuffix);
  if (suffix.substr(0, 5) != ".~kex") return false;
  for (char c : suffix.substr(5, 12))
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// Creates a fresh temporary file beside target with the given mode; fd or -1 (errno).
int CreateTempBeside(const std::string& target, mode_t mode, std::string& name) {
  for (int i = 0; i < 100; ++i) {
    name = TempNameBeside(target);
    // O_EXCL refuses a name that exists in any form, including a link, so an existing file is
    // never opened. Only such a clash leads to another name.
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Returns false with errno from the failed write; part of the data may have been written by then.
bool WriteAll(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    ssize_t r = ::write(fd, p, n);
    if (r < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += r;
    n -= static_cast<std::size_t>(r);
  }
  return true;
}

// A new or renamed entry survives a power failure only once its folder is synchronised too. The
// result is not reported because the file is already in place by then.
void SyncFolder(const std::string& folder) {
  int d = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (d >= 0) {
    ::fsync(d);
    ::close(d);
  }
}

// Copies the rest of the open source `in` (src, described by st) into `out`, the new
// file at temp, with the source's stored attributes and times, and syncs it. errno
// value, 0 on success.
int CopyContents(int in, const std::string& src, const struct stat& st, int out, const std::string& temp) {
  int err = 0;
  std::vector<char> buf(65536);
  for (;;) {
    ssize_t r = ::read(in, buf.data(), buf.size());
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return errno;
    if (r == 0) break;
    if (!WriteAll(out, buf.data(), static_cast<std::size_t>(r))) return errno;
  }
  // A new file carries no bits, so only a non-zero value has to be written.
  if (std::uint32_t bits = ReadStoredAttributes(in, src, st)) {
    struct stat ost {};
    ::fstat(out, &ost);
    WriteStoredAttributes(out, temp, ost, bits);
  }
  // Set after the last write, which would otherwise move the modification time to now.
  struct timespec times[2] = {st.st_atim, st.st_mtim};
  ::futimens(out, times);
  // Comes last so that contents, attributes and times are all covered. An error here makes the
  // callers throw the copy away.
  if (int e = InjectedFault("fsync")) err = e;
  else if (::fsync(out) != 0) err = errno;
  return err;
}

// Moves a file to another file system: copy beside the target, link it in place
// (which never replaces), then remove the source. errno value, 0 on success.
int CopyAcross(const std::string& src, const std::string& dst, const struct stat& st) {
  int in = ::open(src.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return errno;
  std::string temp;
  // The umask trims the mode given at creation, so the permission bits are set again on the open
  // file.
  int out = CreateTempBeside(dst, st.st_mode & 07777, temp);
  if (out < 0) {
    int err = errno;
    ::close(in);
    return err;
  }
  ::fchmod(out, st.st_mode & 07777);
  int err = CopyContents(in, src, st, out, temp);
  ::close(in);
  ::close(out);
  // If another file has taken the target name meanwhile, link fails with EEXIST and leaves that
  // file alone. After success the temporary name is only a second name of the copy, and removing
  // it leaves the target.
  if (!err && ::link(temp.c_str(), dst.c_str()) != 0) err = errno;
  ::unlink(temp.c_str());
  // Until this point the source is untouched, so a failed move loses nothing.
  if (err) return err;
  ::unlink(src.c_str());
  ForgetFallbackAttributes(st);
  return 0;
}

}  // namespace

bool MoveFileW(const std::wstring& from, const std::wstring& to) {
  std::string src = ResolveNativePath(from);
  struct stat st {};
  // The entry itself is examined, so a link is moved as a link.
  if (src.empty() || ::lstat(src.c_str(), &st) != 0) {
    SetLastError(src.empty() ? kErrorPathNotFound : ErrorFromErrno(errno, src));
    return false;
  }
  std::string dst = ResolveNativePath(to);
  if (dst.empty()) {
    SetLastError(kErrorPathNotFound);
    return false;
  }
  struct stat dt {};
  if (::lstat(dst.c_str(), &dt) == 0) {
    // Another file at the target is refused. The same identity means that the resolver found the
    // source itself, as when A.txt is moved to a.txt.
    if (KeyOf(dt) != KeyOf(st)) {
      SetLastError(kErrorAlreadyExists);
      return false;
    }
    // The target is the source under another case: a rename of the name's case.
    dst = ParentOf(dst) + "/" + BaseOf(ToNativePath(to));
    // The spelling is the same too, so there is nothing to rename.
    if (dst == src) {
      SetLastError(0);
      return true;
    }
  }
  // Share modes are tracked for files only, as Admit never lets a folder in.
  if (!S_ISDIR(st.st_mode) && IsOpenAnywhere(src, st)) {
    SetLastError(kErrorSharingViolation);
    return false;
  }
  // The kernel tests and renames in one step, so a file that appears after the lstat above is not
  // overwritten.
  int r = ::renameat2(AT_FDCWD, src.c_str(), AT_FDCWD, dst.c_str(), RENAME_NOREPLACE);
  int err = r == 0 ? 0 : errno;
  if (err == EINVAL || err == ENOSYS || err == ENOTSUP) {
    // No RENAME_NOREPLACE on this file system: a hard link never replaces; folders
    // (and file systems without links) fall back to test-then-rename.
    if (!S_ISDIR(st.st_mode) && ::link(src.c_str(), dst.c_str()) == 0) {
      ::unlink(src.c_str());
      err = 0;
    } else if (!S_ISDIR(st.st_mode) && errno == EEXIST) {
      // The failed link has shown that the name is taken; it is not tried again by other means.
      err = EEXIST;
    } else if (::lstat(dst.c_str(), &dt) == 0) {
      err = EEXIST;
    } else {
      err = ::rename(src.c_str(), dst.c_str()) == 0 ? 0 : errno;
    }
  }
  // Only regular files are copied to another file system. Folders and links keep EXDEV, which is
  // reported as kErrorNotSameDevice.
  if (err == EXDEV && !S_ISDIR(st.st_mode) && S_ISREG(st.st_mode)) err = CopyAcross(src, dst, st);
  if (err) {
    // The source was seen a moment ago, so ENOENT is judged by the target's path: if its folder is
    // missing, the result is path-not-found.
    SetLastError(err == EEXIST ? kErrorAlreadyExists : ErrorFromErrno(err, err == ENOENT ? dst : src));
    return false;
  }
  SetLastError(0);
  return true;
}

bool MoveFileExW(const std::wstring& from, const std::wstring& to, unsigned flags) {
  if (!(flags & MOVEFILE_REPLACE_EXISTING)) return MoveFileW(from, to);
  std::string src = ResolveNativePath(from);
  struct stat st {};
  if (src.empty() || ::lstat(src.c_str(), &st) != 0) {
    SetLastError(src.empty() ? kErrorPathNotFound : ErrorFromErrno(errno, src));
    return false;
  }
  std::string dst = ResolveNativePath(to);
  if (dst.empty()) {
    SetLastError(kErrorPathNotFound);
    return false;
  }
  struct stat dt {};
  // With nothing to replace, or when both names mean one file, the plain move does the work,
  // including a change of letter case.
  if (::lstat(dst.c_str(), &dt) != 0 || KeyOf(dt) == KeyOf(st)) return MoveFileW(from, to);
  // The two refusals differ on purpose: a source in use is a sharing violation, while a target in
  // use, read-only or a folder is reported as access denied.
  if (!S_ISDIR(st.st_mode) && IsOpenAnywhere(src, st)) {
    SetLastError(kErrorSharingViolation);
    return false;
  }
  if (S_ISDIR(st.st_mode) || S_ISDIR(dt.st_mode) ||
      (!S_ISLNK(dt.st_mode) && (ReadStoredAttributes(-1, dst, dt) & FILE_ATTRIBUTE_READONLY)) ||
      IsOpenAnywhere(dst, dt)) {
    SetLastError(kErrorAccessDenied);
    return false;
  }
  // rename swaps the target in one step, so a reader finds either the old file or the new one.
  int err = ::rename(src.c_str(), dst.c_str()) == 0 ? 0 : errno;
  if (err == EXDEV && S_ISREG(st.st_mode)) {
    // Crossing to another file system is a copy followed by a delete, so the caller must have
    // allowed it.
    if (!(flags & MOVEFILE_COPY_ALLOWED)) {
      SetLastError(kErrorNotSameDevice);
      return false;
    }
    // The copy links itself in and never replaces: make room first.
    err = ::unlink(dst.c_str()) == 0 ? CopyAcross(src, dst, st) : errno;
  }
  if (err) {
    SetLastError(ErrorFromErrno(err, src));
    return false;
  }
  // The replaced file has lost its last name, so bits remembered for its inode must go as well.
  if (dt.st_nlink <= 1) ForgetFallbackAttributes(dt);
  SetLastError(0);
  return true;
}

// An ordinary open that denies nothing. Its entry in the share table is the point: while it is
// held, DeleteFileW and the move functions refuse the file.
bool FileHold::Hold(const std::wstring& path) { return file_.Open(path, kFileRead | kShareDenyNone); }

bool FileExists(const std::wstring& path) {
  std::string native = ResolveNativePath(path);
  struct stat st {};
  // Links are followed, so a dangling link does not exist here, while a pipe or device does.
  return !native.empty() && ::stat(native.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool IsRegularFileNoFollow(const std::wstring& path) {
  std::string native = ResolveNativePath(path);
  struct stat st {};
  // Not the opposite of IsNonRegularEntry: both are false when nothing is at the path.
  return !native.empty() && ::lstat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsNonRegularEntry(const std::wstring& path) {
  std::string native = ResolveNativePath(path);
  struct stat st {};
  return !native.empty() && ::lstat(native.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

std::wstring WriteFailureReason(const std::wstring& path, std::uint32_t code) {
  // Code 0 means that no file operation failed, so the contents themselves could not be produced.
  if (code == 0) return L"저장할 내용을 만들지 못했습니다.";
  if (code == kErrorAccessDenied) {
    // The writers refuse what is not a regular file with this code; say which it is.
    const std::string native = ResolveNativePath(path);
    struct stat st {};
    // The entry is examined now, after the failure. If none of the cases fits, the general text
    // for access denied is used.
    if (!native.empty() && ::lstat(native.c_str(), &st) == 0) {
      if (S_ISLNK(st.st_mode)) return L"같은 이름의 심볼릭 링크가 있습니다.";
      if (S_ISDIR(st.st_mode)) return L"같은 이름의 폴더가 있습니다.";
      if (!S_ISREG(st.st_mode)) return L"같은 이름으로 파일이 아닌 항목(파이프나 장치)이 있습니다.";
      if (ReadStoredAttributes(-1, native, st) & FILE_ATTRIBUTE_READONLY) return L"읽기 전용 파일입니다.";
    }
  }
  return SystemMessageTextKo(code);
}

std::wstring WriteFailureMessage(const std::wstring& headline, const std::wstring& path, std::uint32_t code) {
  return headline + L"\n\n파일 경로: " + ShownPath(path) + L"\n\n오류 내용: " + WriteFailureReason(path, code);
}

std::uint32_t CopyFileNoReplace(const std::wstring& from, const std::wstring& to) {
  std::string src = ResolveNativePath(from);
  std::string dst = ResolveNativePath(to);
  if (src.empty() || dst.empty()) return kErrorPathNotFound;
  // O_NOFOLLOW refuses a link with ELOOP, and O_NONBLOCK keeps a pipe from stalling the open until
  // the type check below rejects it.
  int in = ::open(src.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (in < 0) return errno == ELOOP ? kErrorAccessDenied : ErrorFromErrno(errno, src);
  struct stat st {};
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(in);
    return kErrorAccessDenied;
  }
  struct stat dt {};
  // Spares a long copy when the name is already taken. The final decision is made by the link or
  // rename at the end, which also catches a name that appears during the copy.
  if (::lstat(dst.c_str(), &dt) == 0) {
    ::close(in);
    return kErrorAlreadyExists;
  }
  std::string temp;
  // Unlike a move, a copy keeps only the read and write permissions, further trimmed by the umask;
  // execute and set-id bits are dropped.
  int out = CreateTempBeside(dst, st.st_mode & 0666, temp);
  if (out < 0) {
    int err = errno;
    ::close(in);
    return ErrorFromErrno(err, dst);
  }
  int err = CopyContents(in, src, st, out, temp);
  ::close(in);
  ::close(out);
  // A link never replaces what is there, and never follows a link in its place; a file
  // system without links renames without replacing instead.
  if (!err && ::link(temp.c_str(), dst.c_str()) != 0) {
    err = errno;
    // After this rename the temporary name no longer exists, and the unlink below simply finds
    // nothing.
    if (err == EPERM || err == ENOTSUP || err == ENOSYS)
      err = ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, dst.c_str(), RENAME_NOREPLACE) == 0 ? 0 : errno;
  }
  ::unlink(temp.c_str());
  if (err) return err == EEXIST ? kErrorAlreadyExists : WinErrorFromErrno(err);
  SyncFolder(ParentOf(dst));
  return 0;
}

bool FolderExists(const std::wstring& path) {
  std::string native = ResolveNativePath(path);
  return !native.empty() && IsDir(native);
}

bool GetFileTimes(const std::wstring& path, FileTimes& out) {
  std::string native = ResolveNativePath(path);
  // Flag 0 follows links, so the times are those of the target.
  if (native.empty() || !TimesFromStatx(AT_FDCWD, native.c_str(), 0, out)) {
    SetLastError(native.empty() ? kErrorPathNotFound : ErrorFromErrno(errno, native));
    return false;
  }
  SetLastError(0);
  return true;
}

// ---- atomic replace ----

AtomicFileWriter::~AtomicFileWriter() { Discard(); }

std::uint32_t AtomicFileWriter::Open(const std::wstring& path, AtPath at) {
  // An unfinished write from an earlier Open is dropped together with its temporary file.
  Discard();
  error_ = 0;
  followLink_ = at == AtPath::kFollowLink;
  target_ = ResolveNativePath(path);
  if (target_.empty()) return error_ = kErrorPathNotFound;
  struct stat lst {};
  if (followLink_ && ::lstat(target_.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
    // Replace the file the link names, not the link.
    if (char* real = ::realpath(target_.c_str(), nullptr)) {
      target_ = real;
      std::free(real);
    }
  }
  // Zeroed so that an inode of 0 below means that no file was there whose owner should be kept.
  struct stat st {};
  mode_t mode = 0666;
  // With kFollowLink the target of a link is judged. Otherwise the link itself is seen, and is
  // refused because it is not a regular file.
  if ((followLink_ ? ::stat(target_.c_str(), &st) : ::lstat(target_.c_str(), &st)) == 0) {
    if (!followLink_ && !S_ISREG(st.st_mode)) return error_ = kErrorAccessDenied;
    if (S_ISDIR(st.st_mode)) return error_ = kErrorAccessDenied;
    if (ReadStoredAttributes(-1, target_, st) & FILE_ATTRIBUTE_READONLY) return error_ = kErrorAccessDenied;
    // The final rename goes past every open of the target, so an open that denies writing has to
    // be respected here.
    if (WriteWouldConflict(target_, st)) return error_ = kErrorSharingViolation;
    mode = st.st_mode & 07777;
  } else if (!IsDir(ParentOf(target_))) {
    // Without an existing file, the folder at least must be there to take the temporary file.
    return error_ = kErrorPathNotFound;
  }
  fd_ = CreateTempBeside(target_, mode, temp_);
  if (fd_ < 0) return error_ = WinErrorFromErrno(errno);
  // An existing file's permissions are restored in full after the umask trimmed them. A new file
  // keeps what the umask left.
  if (mode != 0666) ::fchmod(fd_, mode);
  // Keep the owner too where we may (as root); otherwise the file becomes ours.
  if (st.st_ino != 0 && ::fchown(fd_, st.st_uid, st.st_gid) != 0) errno = 0;
  return 0;
}

bool AtomicFileWriter::Write(const void* data, std::size_t n) {
  if (fd_ < 0) {
    if (!error_) error_ = kErrorInvalidHandle;
    return false;
  }
  // The first error sticks and later writes are refused, so a caller may ignore the results and
  // rely on Commit, which then does not replace the target.
  if (error_) return false;
  if (int err = InjectedFault("write")) {
    error_ = WinErrorFromErrno(err);
    return false;
  }
  if (!WriteAll(fd_, static_cast<const char*>(data), n)) {
    error_ = WinErrorFromErrno(errno);
    return false;
  }
  return true;
}

std::uint32_t AtomicFileWriter::Commit() {
  if (fd_ < 0) return error_ ? error_ : kErrorInvalidHandle;
  if (!error_) {
    int err = InjectedFault("fsync");
    // The data must reach the disk before the rename. In the other order, a crash could leave the
    // final name on a file with missing contents.
    if (!err && ::fsync(fd_) != 0) err = errno;
    if (err) error_ = WinErrorFromErrno(err);
  }
  if (!error_) {
    // As on Windows, a file of the name in another letter case is the one replaced:
    // one that appeared after Open (another writer committed it meanwhile) too, so two
    // writers of one name never leave two names that differ only by case.
    struct stat here {};
    if (::lstat(target_.c_str(), &here) != 0) target_ = ResolveCaseInsensitive(target_);
    // The new file keeps the attributes of the one it replaces.
    struct stat old {};
    if ((followLink_ ? ::stat(target_.c_str(), &old) : ::lstat(target_.c_str(), &old)) == 0 && !S_ISLNK(old.st_mode)) {
      // Read now and not in Open, so a change made to the bits in the meantime is kept. They are
      // written to the temporary file, so the new file never appears under its name without them.
      if (std::uint32_t bits = ReadStoredAttributes(-1, target_, old)) {
        struct stat cur {};
        ::fstat(fd_, &cur);
        WriteStoredAttributes(fd_, temp_, cur, bits);
      }
    }
  }
  if (error_) {
    Discard();
    return error_;
  }
  ::close(fd_);
  // Cleared before the rename, so that from here on only the temporary name is left to clean up.
  fd_ = -1;
  int err = InjectedFault("rename");
  if (!err && ::rename(temp_.c_str(), target_.c_str()) != 0) err = errno;
  if (err) {
    ::unlink(temp_.c_str());
    temp_.clear();
    return error_ = WinErrorFromErrno(err);
  }
  // Without this, the Discard in the destructor would try to unlink a name that no longer belongs
  // to this writer.
  temp_.clear();
  SyncFolder(ParentOf(target_));
  return 0;
}

// Removes the temporary file if there still is one and leaves the target alone. After a successful
// Commit it does nothing, and error_ is kept so that Commit can return it.
void AtomicFileWriter::Discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

std::uint32_t ReplaceFileAtomically(const std::wstring& path, std::string_view bytes) {
  AtomicFileWriter w;
  if (std::uint32_t err = w.Open(path)) return err;
  // The result is not checked here because a failed write is remembered in error_ and returned by
  // Commit.
  w.Write(bytes.data(), bytes.size());
  return w.Commit();
}

std::size_t RemoveStaleTempFiles(const std::wstring& folder, std::int64_t olderThanSeconds) {
  std::string native = ResolveNativePath(folder);
  if (native.empty()) return 0;
  DIR* dir = ::opendir(native.c_str());
  if (!dir) return 0;
  const std::int64_t now = static_cast<std::int64_t>(::time(nullptr));
  std::size_t removed = 0;
  while (dirent* e = ::readdir(dir)) {
    if (!IsTempFileName(e->d_name)) continue;
    std::string path = native + "/" + e->d_name;
    struct stat st {};
    // Only plain files, never a link of that name; one being written is recent.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    // The age comes from the last write, so a file still being filled stays young. With a limit of
    // 3600, one written 10 minutes ago is kept.
    if (now - static_cast<std::int64_t>(st.st_mtim.tv_sec) < olderThanSeconds) continue;
    // Only files actually removed are counted; one that cannot be unlinked is passed over.
    if (::unlink(path.c_str()) == 0) ++removed;
  }
  ::closedir(dir);
  return removed;
}

// ---- listing ----

namespace {

// '*' and '?' with A-Z folding; linear backtracking over the last '*'.
bool Glob(std::wstring_view s, std::wstring_view p) {
  // star is the place of the last '*' in the pattern, and mark is where the text it does not cover
  // begins. For "abcb" and "a*b" the 'b' first matches at index 1, text is left over, and mark
  // moves on until the 'b' at index 3 ends both.
  std::size_t si = 0, pi = 0, star = std::wstring_view::npos, mark = 0;
  while (si < s.size()) {
    if (pi < p.size() && (p[pi] == L'?' || FoldLowerAZ(p[pi]) == FoldLowerAZ(s[si]))) {
      ++si;
      ++pi;
    } else if (pi < p.size() && p[pi] == L'*') {
      star = pi++;
      mark = si;
    } else if (star != std::wstring_view::npos) {
      pi = star + 1;
      // The last '*' swallows one more character and matching resumes right after it. Earlier
      // stars need no second try, which keeps the search free of recursion.
      si = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == L'*') ++pi;
  return pi == p.size();
}

bool FillFindData(int dirfd, const std::string& folder, const char* name, FindData& out) {
  struct statx sx {};
  // The times are those of the entry itself, even for a link. False means that the entry vanished
  // after it was listed, and FindFiles then leaves it out.
  if (!TimesFromStatx(dirfd, name, AT_SYMLINK_NOFOLLOW, out.times, &sx)) return false;
  // Built by appending: GCC 12 warns falsely (-Wrestrict) on "literal" + string&&.
  std::string full = folder == "/" ? std::string() : folder;
  full.append("/").append(name);
  out.isSymlink = S_ISLNK(sx.stx_mode);
  struct stat st {};
  bool target = true;
  if (out.isSymlink) {
    // A second lookup is needed only for links, to learn the type and identity of the target; for
    // other entries the first answer is reused.
    target = ::fstatat(dirfd, name, &st, 0) == 0;
  } else {
    st.st_dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    st.st_ino = sx.stx_ino;
    st.st_mode = sx.stx_mode;
  }
  out.isFolder = target && S_ISDIR(st.st_mode);
  // Links and anything but regular files report 0, even when a link leads to a file with contents.
  out.size = (!out.isSymlink && S_ISREG(sx.stx_mode)) ? sx.stx_size : 0;
  std::uint32_t a = target ? ReadStoredAttributes(-1, full, st) : 0;
  if (out.isFolder) a |= FILE_ATTRIBUTE_DIRECTORY;
  if (out.isSymlink) a |= FILE_ATTRIBUTE_REPARSE_POINT;
  out.attributes = a ? a : FILE_ATTRIBUTE_NORMAL;
  return true;
}

}  // namespace

bool MatchesPattern(std::wstring_view name, std::wstring_view pattern) {
  // As on Windows, "*.*" means every name, including names without a dot.
  if (pattern == L"*" || pattern == L"*.*") return true;
  if (Glob(name, pattern)) return true;
  // "name.*" also finds "name" without any extension.
  return pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == L".*" && name.find(L'.') == std::wstring_view::npos &&
         Glob(name, pattern.substr(0, pattern.size() - 2));
}

std::uint32_t FindFiles(const std::wstring& pathAndPattern, std::vector<FindData>& out) {
  out.clear();
  std::size_t sep = pathAndPattern.find_last_of(L"\\/");
  std::wstring folderPart = sep == std::wstring::npos ? L"." : pathAndPattern.substr(0, sep);
  std::wstring pattern = sep == std::wstring::npos ? pathAndPattern : pathAndPattern.substr(sep + 1);
  // An empty folder part means that the separator came first, as in "/x" or "\x", so the root is
  // meant.
  if (folderPart.empty()) folderPart = pathAndPattern[0] == L'/' ? L"/" : L"\\";
  // "C:\*.kvd" is cut to "C:", which on its own would not name the root of the drive, so the
  // backslash is put back.
  if (folderPart.size() == 2 && folderPart[1] == L':') folderPart += L'\\';
  std::string folder = ResolveNativePath(folderPart);
  if (folder.empty()) return kErrorPathNotFound;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return errno == ENOENT || errno == ENOTDIR ? kErrorPathNotFound : WinErrorFromErrno(errno);
  // Without wildcards the name is compared whole, ignoring case. On a case-sensitive file system
  // that can still find more than one entry.
  const bool wildcard = pattern.find_first_of(L"*?") != std::wstring::npos;
  while (dirent* e = ::readdir(dir)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    std::wstring name = FromUtf8(e->d_name);
    if (wildcard ? !MatchesPattern(name, pattern) : !EqualsNoCaseAZ(name, pattern)) continue;
    FindData fd;
    // Names on disk are plain bytes. One that does not come back unchanged from the conversion is
    // not valid text, and its converted name would not lead to the file.
    fd.nameIsText = ToUtf8(name) == e->d_name;
    fd.name = std::move(name);
    if (FillFindData(::dirfd(dir), folder, e->d_name, fd)) out.push_back(std::move(fd));
  }
  ::closedir(dir);
  // readdir gives no useful order. Names that differ only by case are decided by the exact
  // comparison, so A.txt comes before a.txt on each run.
  std::sort(out.begin(), out.end(), [](const FindData& a, const FindData& b) {
    int c = CompareNoCaseAZ(a.name, b.name);
    return c != 0 ? c < 0 : a.name < b.name;
  });
  // An existing folder without a match gives file-not-found, whereas a missing folder was reported
  // above as path-not-found.
  return out.empty() ? kErrorFileNotFound : kErrorSuccess;
}

}  // namespace plat
