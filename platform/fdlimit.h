// The number of descriptors the process may open.
#pragma once

#include <cstdint>

namespace plat {

// Raises the soft limit of open descriptors to the hard limit, so that a server with
// many connections does not run out at the desktop session's usual 1,024. The soft
// limit now in force (the old one when it could not be raised).
std::uint64_t RaiseOpenFileLimit();
// The soft limit of open descriptors now in force (UINT64_MAX for none).
std::uint64_t OpenFileLimit();
// The descriptors this process has open now (0 when that cannot be read).
std::uint64_t OpenDescriptorCount();

}  // namespace plat
