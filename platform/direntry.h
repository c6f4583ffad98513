// Facts of one file that a folder walk needs beside its name.
#pragma once

#include <cstdint>
#include <string>

namespace plat {

// Size of the file at the native path (links followed) and the attribute bits stored
// with it (0 when none). False when it cannot be examined (gone meanwhile).
bool EntrySizeAndAttributes(const std::string& native, std::uint64_t& size, std::uint32_t& attributes);
// The same for the entry `name` of the open folder dirFd, whose native path is
// folderNative: looked up in the folder, not along the whole path.
bool EntrySizeAndAttributesAt(int dirFd, const std::string& folderNative, const std::string& name,
                              std::uint64_t& size, std::uint32_t& attributes);

}  // namespace plat
