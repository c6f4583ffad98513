#include "platform/direntry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdlib>

namespace plat {

bool EntrySizeAndAttributesAt(int dirFd, const std::string& name, std::uint64_t& size, std::uint32_t& attributes) {
  struct stat st {};
  if (::fstatat(dirFd, name.c_str(), &st, 0) != 0) return false;
  size = static_cast<std::uint64_t>(st.st_size);
  attributes = 0;
  // The attribute bits are kept as hexadecimal text in an extended attribute, as the
  // file layer stores them.
  const int fd = ::openat(dirFd, name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return true;
  char text[32];
  const ssize_t n = ::fgetxattr(fd, "user.kex.attrib", text, sizeof text - 1);
  ::close(fd);
  if (n > 0) {
    text[n] = 0;
    attributes = static_cast<std::uint32_t>(std::strtoul(text, nullptr, 16));
  }
  return true;
}

}  // namespace plat
