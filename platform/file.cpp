#include "platform/file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/paths.h"

namespace plat {

std::uint32_t WinErrorFromErrno(int err) {
  switch (err) {
    case 0: return kErrorSuccess;
    case ENOENT: return kErrorFileNotFound;
    case ENOTDIR: return kErrorPathNotFound;
    case EACCES: case EPERM: case EROFS: case EISDIR: return kErrorAccessDenied;
    case EBADF: return kErrorInvalidHandle;
    case ENOMEM: return kErrorNotEnoughMemory;
    case ENOSPC: case EDQUOT: return kErrorDiskFull;
    case EEXIST: return kErrorFileExists;
    case EINVAL: return kErrorInvalidParameter;
    case EAGAIN: case EBUSY: return kErrorSharingViolation;
    case EIO: return kErrorWriteFault;
    default: return kErrorInvalidParameter;
  }
}

File::~File() { Close(); }

File::File(File&& o) noexcept : fd_(o.fd_), lastError_(o.lastError_), flags_(o.flags_) {
  shareKey_[0] = o.shareKey_[0];
  shareKey_[1] = o.shareKey_[1];
  o.fd_ = -1;
}

File& File::operator=(File&& o) noexcept {
  if (this != &o) {
    Close();
    fd_ = o.fd_;
    lastError_ = o.lastError_;
    flags_ = o.flags_;
    shareKey_[0] = o.shareKey_[0];
    shareKey_[1] = o.shareKey_[1];
    o.fd_ = -1;
  }
  return *this;
}

bool File::Open(const std::wstring& path, unsigned flags) {
  Close();
  int oflags = O_CLOEXEC;
  if ((flags & kFileReadWrite) == kFileReadWrite) oflags |= O_RDWR;
  else if (flags & kFileWrite) oflags |= O_WRONLY;
  else oflags |= O_RDONLY;
  if (flags & kFileCreate) oflags |= O_CREAT;
  if (flags & kFileTruncate) oflags |= O_TRUNC | O_CREAT;
  if (flags & kFileMustNotExist) oflags |= O_CREAT | O_EXCL;
  std::string native = ToNativePath(path);
  int fd = ::open(native.c_str(), oflags, 0666);
  if (fd < 0) {
    lastError_ = WinErrorFromErrno(errno);
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    lastError_ = kErrorAccessDenied;
    return false;
  }
  fd_ = fd;
  flags_ = flags;
  lastError_ = 0;
  return true;
}

void File::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

std::int64_t File::Length() const {
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return -1;
  return st.st_size;
}

bool File::Seek(std::int64_t pos) {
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
  if (::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) {
    lastError_ = WinErrorFromErrno(errno);
    return false;
  }
  return true;
}

bool File::SetLength(std::int64_t len) {
  if (fd_ < 0 || ::ftruncate(fd_, len) != 0) {
    lastError_ = fd_ < 0 ? kErrorInvalidHandle : WinErrorFromErrno(errno);
    return false;
  }
  return true;
}

}  // namespace plat
