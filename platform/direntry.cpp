#include "platform/direntry.h"

#include <sys/stat.h>
#include <sys/xattr.h>

#include <cstdlib>

namespace plat {

bool EntrySizeAndAttributes(const std::string& native, std::uint64_t& size, std::uint32_t& attributes) {
  struct stat st {};
  if (::stat(native.c_str(), &st) != 0) return false;
  size = static_cast<std::uint64_t>(st.st_size);
  attributes = 0;
  // The attribute bits are kept as hexadecimal text in an extended attribute, as the
  // file layer stores them.
  char text[32];
  const ssize_t n = ::getxattr(native.c_str(), "user.kex.attrib", text, sizeof text - 1);
  if (n > 0) {
    text[n] = 0;
    attributes = static_cast<std::uint32_t>(std::strtoul(text, nullptr, 16));
  }
  return true;
}

}  // namespace plat
