#include "platform/instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/file.h"
#include "platform/text.h"

namespace plat {
namespace {

// A mutex name may hold characters a file name cannot ("Global\..."): keep letters,
// digits and a few marks, replace the rest.
std::string LockFileName(const std::wstring& name) {
  std::string out;
  for (wchar_t c : name) {
    bool plain = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'_' ||
                 c == L'-' || c == L'.';
    if (plain) {
      out.push_back(static_cast<char>(c));
    } else if (c > 0x7F) {
      out += ToUtf8(std::wstring(1, c));
    } else {
      out.push_back('_');
    }
  }
  if (out.empty() || out[0] == '.') out.insert(out.begin(), '_');
  return out + ".lock";
}

// A real folder (not a link) of this user that nobody else may write into.
bool IsPrivateFolder(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
         (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

std::filesystem::path SingleInstanceLock::LockFolder() {
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  if (xdg && *xdg && IsPrivateFolder(xdg)) return xdg;
  return "/tmp/kex-" + std::to_string(::getuid());
}

SingleInstanceLock::SingleInstanceLock(const std::wstring& name) {
  std::string folder = LockFolder().string();
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    lastError_ = WinErrorFromErrno(errno);
    return;
  }
  // In /tmp another user could have made the folder first: use it only when it is
  // ours and nobody else may write into it.
  if (!IsPrivateFolder(folder)) {
    lastError_ = kErrorAccessDenied;
    return;
  }
  std::string path = folder + "/" + LockFileName(name);
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    lastError_ = WinErrorFromErrno(errno);
    return;
  }
  valid_ = true;
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc == 0) {
    fd_ = fd;
    return;
  }
  int err = errno;
  ::close(fd);
  if (err == EWOULDBLOCK) {
    alreadyExists_ = true;
    lastError_ = kErrorAlreadyExists;
  } else {
    valid_ = false;
    lastError_ = WinErrorFromErrno(err);
  }
}

SingleInstanceLock::~SingleInstanceLock() {
  // Closing the only descriptor releases the lock. The file stays: removing it could
  // let two later starters lock two different files of the same name.
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace plat
