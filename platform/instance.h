// One running copy per user: the named mutex of a Windows program ("KexA2015_Mutex",
// "Kex2015_Mutex") as a per-user lock file held with flock.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace plat {

// Like CreateMutexW + GetLastError(): the object holds the lock when it is the first
// of that name (in this or any other process of the user); otherwise AlreadyExists()
// is true, as GetLastError() == ERROR_ALREADY_EXISTS would be. The lock goes with the
// object, or with the process however it ends; programs started from this process do
// not inherit it.
class SingleInstanceLock {
 public:
  explicit SingleInstanceLock(const std::wstring& name);
  ~SingleInstanceLock();
  SingleInstanceLock(const SingleInstanceLock&) = delete;
  SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

  // False when the lock file could not be made at all (CreateMutexW returned NULL);
  // LastError() then tells why.
  bool IsValid() const { return valid_; }
  // Another holder of the same name exists.
  bool AlreadyExists() const { return alreadyExists_; }
  // Windows error code: 0, ERROR_ALREADY_EXISTS (183), or the cause of the failure.
  std::uint32_t LastError() const { return lastError_; }
  // Holds the lock (valid and not already existing).
  bool Owns() const { return fd_ >= 0; }

  // The per-user folder of the lock files: $XDG_RUNTIME_DIR when it names a folder of
  // this user that others cannot write into, else /tmp/kex-<uid> (made with mode 0700;
  // refused when it exists but is not such a folder).
  static std::filesystem::path LockFolder();

 private:
  int fd_ = -1;
  bool valid_ = false;
  bool alreadyExists_ = false;
  std::uint32_t lastError_ = 0;
};

}  // namespace plat
