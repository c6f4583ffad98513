#include "collector/data/SharedFile.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "platform/paths.h"
#include "platform/text.h"

namespace datafile {
namespace {

enum : unsigned { kAccessRead = 1, kAccessWrite = 2 };

struct Claim {
  std::uint64_t id;
  unsigned access;
  unsigned share;
};

using FileKey = std::pair<std::uint64_t, std::uint64_t>;

struct ShareTable {
  std::mutex mutex;
  std::map<FileKey, std::vector<Claim>> claims;
  std::uint64_t nextId = 1;
};

// Never destroyed: data-file objects living in other statics close their files during
// exit, possibly after this table's own destructor would have run.
ShareTable& Table() {
  static ShareTable* table = new ShareTable;
  return *table;
}

unsigned AccessOf(unsigned flags) {
  unsigned a = 0;
  if (flags & plat::kFileRead) a |= kAccessRead;
  if (flags & plat::kFileWrite) a |= kAccessWrite;
  return a;
}

unsigned ShareOf(unsigned flags) {
  unsigned s = kAccessRead | kAccessWrite;
  if (flags & plat::kShareDenyRead) s &= ~kAccessRead;
  if (flags & plat::kShareDenyWrite) s &= ~kAccessWrite;
  return s;
}

bool KeyOf(int fd, FileKey& key) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  key = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
  return true;
}

// Caller holds the table's mutex.
bool Compatible(const ShareTable& t, const FileKey& key, unsigned access, unsigned share) {
  auto it = t.claims.find(key);
  if (it == t.claims.end()) return true;
  for (const Claim& c : it->second)
    if ((access & ~c.share) != 0 || (c.access & ~share) != 0) return false;
  return true;
}

// Caller holds the table's mutex.
void RemoveClaim(ShareTable& t, const FileKey& key, std::uint64_t id) {
  auto it = t.claims.find(key);
  if (it == t.claims.end()) return;
  auto& v = it->second;
  for (auto c = v.begin(); c != v.end(); ++c)
    if (c->id == id) {
      v.erase(c);
      break;
    }
  if (v.empty()) t.claims.erase(it);
}

std::uint32_t ErrorFromErrno(int err, bool creating) {
  if (err == EFBIG) return plat::kErrorDiskFull;  // file size limit: what a full disk reports
  if (creating && err == ENOENT) return plat::kErrorPathNotFound;
  return plat::WinErrorFromErrno(err);
}

void SplitNative(const std::string& native, std::string& dir, std::string& base) {
  std::size_t slash = native.rfind('/');
  if (slash == std::string::npos) {
    dir = ".";
    base = native;
  } else {
    dir = slash == 0 ? "/" : native.substr(0, slash);
    base = native.substr(slash + 1);
  }
}

void SyncFolder(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Writes bytes to a new file beside native and flushes it. creating tells whether the
// failure happened while creating the file (the open step) or while writing it.
bool WriteTemporary(const std::string& native, const ByteArray& bytes, const struct stat* modeFrom,
                    std::string& temp, std::uint32_t& error, bool& creating) {
  static std::atomic<unsigned> counter{0};
  std::string dir, base;
  SplitNative(native, dir, base);
  // The temporary name keeps at most 64 bytes of the file's name, so it stays within
  // the file system's name limit whatever the name's length.
  std::string stem = base.substr(0, 64);
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = (dir == "/" ? std::string() : dir) + "/." + stem + "." + std::to_string(::getpid()) + "-" +
           std::to_string(counter.fetch_add(1)) + ".part";
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    creating = true;
    error = ErrorFromErrno(errno, true);
    return false;
  }
  creating = false;
  if (modeFrom) ::fchmod(fd, modeFrom->st_mode & 07777);
  std::size_t done = 0;
  const auto* p = reinterpret_cast<const char*>(bytes.data());
  int err = 0;
  while (done < bytes.size()) {
    ssize_t w = ::write(fd, p + done, bytes.size() - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    done += static_cast<std::size_t>(w);
  }
  if (err == 0 && ::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) err = errno;
  if (::close(fd) != 0 && err == 0 && errno != EINTR) err = errno;
  if (err != 0) {
    ::unlink(temp.c_str());
    error = ErrorFromErrno(err, false);
    return false;
  }
  return true;
}

}  // namespace

SharedFile::~SharedFile() { Close(); }

bool SharedFile::Open(const std::wstring& path, unsigned flags) {
  Close();
  unsigned openFlags = flags & ~plat::kFileTruncate;
  if (flags & plat::kFileTruncate) openFlags |= plat::kFileCreate;
  if (!file_.Open(path, openFlags)) {
    lastError_ = file_.LastError();
    return false;
  }
  FileKey key;
  if (!KeyOf(file_.fd(), key)) {
    lastError_ = plat::WinErrorFromErrno(errno);
    file_.Close();
    return false;
  }
  ShareTable& t = Table();
  {
    std::lock_guard<std::mutex> lock(t.mutex);
    if (!Compatible(t, key, AccessOf(flags), ShareOf(flags))) {
      file_.Close();
      lastError_ = plat::kErrorSharingViolation;
      return false;
    }
    claim_ = t.nextId++;
    t.claims[key].push_back({claim_, AccessOf(flags), ShareOf(flags)});
  }
  path_ = path;
  flags_ = flags;
  lastError_ = 0;
  if ((flags & plat::kFileTruncate) && !file_.SetLength(0)) {
    std::uint32_t e = file_.LastError();
    Close();
    lastError_ = e;
    return false;
  }
  return true;
}

void SharedFile::Close() {
  if (!file_.IsOpen()) return;
  FileKey key;
  bool haveKey = KeyOf(file_.fd(), key);
  ShareTable& t = Table();
  {
    std::lock_guard<std::mutex> lock(t.mutex);
    if (haveKey) RemoveClaim(t, key, claim_);
    file_.Close();
  }
  claim_ = 0;
}

bool SharedFile::ReplaceContents(const ByteArray& bytes) {
  if (!file_.IsOpen()) {
    lastError_ = plat::kErrorInvalidHandle;
    return false;
  }
  std::string native = plat::ToNativePath(path_);
  struct stat old {};
  const struct stat* modeFrom = ::fstat(file_.fd(), &old) == 0 ? &old : nullptr;
  std::string temp;
  std::uint32_t error = 0;
  bool creating = false;
  if (!WriteTemporary(native, bytes, modeFrom, temp, error, creating)) {
    lastError_ = error;
    return false;
  }
  ShareTable& t = Table();
  {
    // Rename and take over the new file under the table's lock, so that no other open
    // of this process sees the new file unclaimed.
    std::lock_guard<std::mutex> lock(t.mutex);
    if (::rename(temp.c_str(), native.c_str()) != 0) {
      lastError_ = ErrorFromErrno(errno, false);
      ::unlink(temp.c_str());
      return false;
    }
    plat::File fresh;
    FileKey oldKey, newKey;
    unsigned reopen = flags_ & ~(plat::kFileCreate | plat::kFileTruncate | plat::kFileMustNotExist);
    if (fresh.Open(path_, reopen) && KeyOf(fresh.fd(), newKey) && KeyOf(file_.fd(), oldKey)) {
      RemoveClaim(t, oldKey, claim_);
      t.claims[newKey].push_back({claim_, AccessOf(flags_), ShareOf(flags_)});
      file_ = std::move(fresh);
    }
    // When the new file cannot be opened again the contents are in place all the same;
    // a later replacement goes by the path.
  }
  std::string dir, base;
  SplitNative(native, dir, base);
  SyncFolder(dir);
  lastError_ = 0;
  return true;
}

WriteResult ReplaceFile(const std::wstring& path, unsigned flags, const ByteArray& bytes) {
  std::string native = plat::ToNativePath(path);
  SharedFile holder;
  struct stat st {};
  const struct stat* modeFrom = nullptr;
  if (::stat(native.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return {WriteStage::Open, plat::kErrorAccessDenied};
    // Claim the existing file as the create-or-truncate open would, so that a file
    // held with conflicting modes refuses the save before anything is written.
    if (!holder.Open(path, flags & ~(plat::kFileCreate | plat::kFileTruncate | plat::kFileMustNotExist)))
      return {WriteStage::Open, holder.LastError()};
    modeFrom = &st;
  } else if (errno != ENOENT) {
    return {WriteStage::Open, ErrorFromErrno(errno, true)};
  }
  std::string temp;
  std::uint32_t error = 0;
  bool creating = false;
  if (!WriteTemporary(native, bytes, modeFrom, temp, error, creating))
    return {creating ? WriteStage::Open : WriteStage::Write, error};
  if (::rename(temp.c_str(), native.c_str()) != 0) {
    std::uint32_t e = ErrorFromErrno(errno, false);
    ::unlink(temp.c_str());
    return {WriteStage::Write, e};
  }
  std::string dir, base;
  SplitNative(native, dir, base);
  SyncFolder(dir);
  return {};
}

std::wstring SystemMessageText(std::uint32_t code) {
  switch (code) {
    case plat::kErrorSuccess: return L"The operation completed successfully.";
    case plat::kErrorFileNotFound: return L"The system cannot find the file specified.";
    case plat::kErrorPathNotFound: return L"The system cannot find the path specified.";
    case plat::kErrorAccessDenied: return L"Access is denied.";
    case plat::kErrorInvalidHandle: return L"The handle is invalid.";
    case plat::kErrorNotEnoughMemory: return L"Not enough memory resources are available to process this command.";
    case plat::kErrorWriteFault: return L"The system cannot write to the specified device.";
    case plat::kErrorReadFault: return L"The system cannot read from the specified device.";
    case plat::kErrorSharingViolation:
      return L"The process cannot access the file because it is being used by another process.";
    case plat::kErrorHandleDiskFull: return L"The disk is full.";
    case plat::kErrorFileExists: return L"The file exists.";
    case plat::kErrorInvalidParameter: return L"The parameter is incorrect.";
    case plat::kErrorDiskFull: return L"There is not enough space on the disk.";
    case plat::kErrorAlreadyExists: return L"Cannot create a file when that file already exists.";
    default: return plat::Format(L"Unknown error %u.", code);
  }
}

}  // namespace datafile
