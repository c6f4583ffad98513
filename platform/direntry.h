// Facts of one file that a folder walk needs beside its name.
#pragma once

#include <cstdint>
#include <string>

namespace plat {

// Size of the file at the native path (links followed) and the attribute bits stored
// with it (0 when none). False when it cannot be examined (gone meanwhile).
bool EntrySizeAndAttributes(const std::string& native, std::uint64_t& size, std::uint32_t& attributes);

}  // namespace plat
