/*
 * Reads the size and the stored attribute bits of a file, either by full path or by name inside an
 * open folder. The folder variant tries the newer system call first and falls back to the path. A
 * UserAttributeSupport passed along by the caller collects the devices that refuse attributes, so
 * later entries on them cost one stat and nothing more.
 */
#include "platform/direntry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace plat {
namespace {

constexpr char kAttrName[] = "user.kex.attrib";

// The attribute bits are kept as hexadecimal text in an extended attribute, as the
// file layer stores them.
std::uint32_t ParseBits(char* text, ssize_t n) {
  // Writes the terminator at text[n], so the buffer must be one byte larger than the size given to
  // the read. A failed or empty read counts as no bits.
  if (n <= 0) return 0;
  text[n] = 0;
  return static_cast<std::uint32_t>(std::strtoul(text, nullptr, 16));
}

#if !defined(SYS_getxattrat) && (defined(__x86_64__) || defined(__aarch64__))
#define SYS_getxattrat 464
#endif

// getxattrat (Linux 6.13): the attribute of an entry looked up in its folder. -1 with
// ENOSYS where the kernel does not offer it.
ssize_t GetAttributeAt(int dirFd, const char* name, char* buf, std::size_t size) {
#ifdef SYS_getxattrat
  // Shared by the whole process: after the first ENOSYS the system call is not tried again.
  static std::atomic<bool> unavailable{false};
  if (!unavailable.load(std::memory_order_relaxed)) {
    struct {
      std::uint64_t value;
      std::uint32_t size;
      std::uint32_t flags;
    } args{reinterpret_cast<std::uintptr_t>(buf), static_cast<std::uint32_t>(size), 0};
    const long n = ::syscall(SYS_getxattrat, dirFd, name, 0, kAttrName, &args, sizeof args);
    // Other errors go back with errno intact, since the caller tells ENOSYS from the rest.
    if (n >= 0 || errno != ENOSYS) return n;
    unavailable = true;
  }
#else
  (void)dirFd;
  (void)name;
  (void)buf;
  (void)size;
#endif
  errno = ENOSYS;
  return -1;
}

}  // namespace

bool UserAttributeSupport::MayHave(std::uint64_t dev) const {
  // While no device is listed, the answer needs no lock.
  if (!any_.load(std::memory_order_acquire)) return true;
  std::lock_guard<std::mutex> lock(mutex_);
  for (std::uint64_t d : without_)
    if (d == dev) return false;
  return true;
}

void UserAttributeSupport::Note(std::uint64_t dev, int err) {
  if (err != EOPNOTSUPP) return;  // ENODATA and the like tell of the entry, not of its file system
  std::lock_guard<std::mutex> lock(mutex_);
  for (std::uint64_t d : without_)
    if (d == dev) return;
  // The device is added before any_ is set, so a reader that sees the flag finds the list filled.
  without_.push_back(dev);
  any_.store(true, std::memory_order_release);
}

void UserAttributeSupport::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  without_.clear();
  any_.store(false, std::memory_order_release);
}

bool EntrySizeAndAttributes(const std::string& native, std::uint64_t& size, std::uint32_t& attributes) {
  struct stat st {};
  if (::stat(native.c_str(), &st) != 0) return false;
  size = static_cast<std::uint64_t>(st.st_size);
  char text[32];
  attributes = ParseBits(text, ::getxattr(native.c_str(), kAttrName, text, sizeof text - 1));
  return true;
}

bool EntrySizeAndAttributesAt(int dirFd, const std::string& folderNative, const std::string& name,
                              std::uint64_t& size, std::uint32_t& attributes, UserAttributeSupport* support) {
  struct stat st {};
  // Flag 0 follows links, so size and device are those of the target, whose file system holds the
  // attribute.
  if (::fstatat(dirFd, name.c_str(), &st, 0) != 0) return false;
  size = static_cast<std::uint64_t>(st.st_size);
  const auto dev = static_cast<std::uint64_t>(st.st_dev);
  if (support && !support->MayHave(dev)) {
    attributes = 0;
    return true;
  }
  char text[32];
  ssize_t n = GetAttributeAt(dirFd, name.c_str(), text, sizeof text - 1);
  // Only a missing system call leads to the lookup by path; an entry without the attribute is
  // already answered.
  if (n < 0 && errno == ENOSYS) {
    const std::string native = (!folderNative.empty() && folderNative.back() == '/') ? folderNative + name
                                                                                      : folderNative + "/" + name;
    n = ::getxattr(native.c_str(), kAttrName, text, sizeof text - 1);
  }
  if (n < 0 && support) support->Note(dev, errno);
  attributes = ParseBits(text, n);
  return true;
}

}  // namespace plat
