// Facts of one entry of an open folder, read through the folder's descriptor so a
// walk need not build a path per file.
#pragma once

#include <cstdint>
#include <string>

namespace plat {

// Size of the entry `name` of the folder open as dirFd (links followed), and the
// attribute bits stored with it (0 when none, or when it cannot be opened to read
// them). False when the entry cannot be examined (gone meanwhile).
bool EntrySizeAndAttributesAt(int dirFd, const std::string& name, std::uint64_t& size, std::uint32_t& attributes);

// The same by the native path of the entry.
bool EntrySizeAndAttributes(const std::string& native, std::uint64_t& size, std::uint32_t& attributes);

}  // namespace plat
