// A file in memory (memfd) that a fuzz target fills with each input, so that the
// readers which take a path read it the way the programs read a file on disk; nothing
// is written to any disk. One object per file a target needs, kept for the process.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

class MemoryFile {
 public:
  MemoryFile() {
    fd_ = ::memfd_create("kex-fuzz", MFD_CLOEXEC);
    if (fd_ < 0) std::abort();
    const std::string path = "/proc/self/fd/" + std::to_string(fd_);
    path_.assign(path.begin(), path.end());
  }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  // Makes the bytes the whole contents of the file.
  void Put(const void* data, std::size_t size) {
    if (::ftruncate(fd_, 0) != 0) std::abort();
    const auto* p = static_cast<const std::uint8_t*>(data);
    for (std::size_t done = 0; done < size;) {
      const ssize_t n = ::pwrite(fd_, p + done, size - done, static_cast<off_t>(done));
      if (n <= 0) std::abort();
      done += static_cast<std::size_t>(n);
    }
  }
  // Native path of the file, as the readers accept it.
  const std::wstring& Path() const { return path_; }

 private:
  int fd_ = -1;
  std::wstring path_;
};
