// Facts of one file that a folder walk needs beside its name.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace plat {

// The file systems (by device) that answered an attribute read with "not supported":
// they keep no user extended attributes, so their entries carry no stored attribute
// bits and a walk asks them no more. Kept by one walk or search, not for the life of
// the process (a device number may later name another file system). Thread-safe.
class UserAttributeSupport {
 public:
  // False once an entry of the device answered that it keeps none.
  bool MayHave(std::uint64_t dev) const;
  // Notes the errno of a failed attribute read of an entry of the device.
  void Note(std::uint64_t dev, int err);
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<std::uint64_t> without_;
  std::atomic<bool> any_{false};
};

// Size of the file at the native path (links followed) and the attribute bits stored
// with it (0 when none). False when it cannot be examined (gone meanwhile).
bool EntrySizeAndAttributes(const std::string& native, std::uint64_t& size, std::uint32_t& attributes);
// The same for the entry `name` of the open folder dirFd, whose native path is
// folderNative: looked up in the folder, not along the whole path. With support, the
// attributes are not read on a file system known to keep none (and learned there).
bool EntrySizeAndAttributesAt(int dirFd, const std::string& folderNative, const std::string& name,
                              std::uint64_t& size, std::uint32_t& attributes,
                              UserAttributeSupport* support = nullptr);

}  // namespace plat
