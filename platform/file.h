// Files with the open and share modes of the Windows file API.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace plat {

// Open flags. Exactly one of the access bits; share bits default to deny-none.
enum FileFlags : unsigned {
  kFileRead = 1u << 0,
  kFileWrite = 1u << 1,
  kFileReadWrite = kFileRead | kFileWrite,
  kFileCreate = 1u << 2,        // create when missing (OPEN_ALWAYS)
  kFileTruncate = 1u << 3,      // with kFileCreate: CREATE_ALWAYS
  kFileMustNotExist = 1u << 4,  // CREATE_NEW
  kShareDenyNone = 0,
  kShareDenyWrite = 1u << 8,    // others may read but not write
  kShareDenyRead = 1u << 9,
  kShareExclusive = kShareDenyWrite | kShareDenyRead,
};

// Windows error codes that file operations report through LastError().
enum WinError : std::uint32_t {
  kErrorSuccess = 0,
  kErrorFileNotFound = 2,
  kErrorPathNotFound = 3,
  kErrorAccessDenied = 5,
  kErrorInvalidHandle = 6,
  kErrorNotEnoughMemory = 8,
  kErrorWriteFault = 29,
  kErrorReadFault = 30,
  kErrorSharingViolation = 32,
  kErrorHandleDiskFull = 39,
  kErrorFileExists = 80,
  kErrorInvalidParameter = 87,
  kErrorDiskFull = 112,
  kErrorAlreadyExists = 183,
  kErrorMoreData = 234,
  kErrorNoMoreItems = 259,
};

// Maps an errno value to the Windows error code a program on Windows would see.
std::uint32_t WinErrorFromErrno(int err);

class File {
 public:
  File() = default;
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;

  // path: a Windows-form path (mapped through the drive table) or a native one.
  bool Open(const std::wstring& path, unsigned flags);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  std::int64_t Length() const;  // -1 on failure
  bool Seek(std::int64_t pos);
  bool SeekToEnd();
  // Bytes read (0 at the end), -1 on failure.
  std::int64_t Read(void* buf, std::size_t n);
  // Writes all n bytes; false on failure (LastError tells why).
  bool Write(const void* buf, std::size_t n);
  bool Flush();
  bool SetLength(std::int64_t len);
  std::uint32_t LastError() const { return lastError_; }
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
  std::uint32_t lastError_ = 0;
  unsigned flags_ = 0;
  std::uint64_t shareKey_[2] = {0, 0};
};

}  // namespace plat
