// Large blocks of memory for tables and buffers that grow to hundreds of megabytes.
// Touching fresh memory costs one page fault per 4 KB page, which dominates filling
// such blocks; backed by 2 MB pages, the same memory costs a fault per 2 MB.
#pragma once

#include <cstddef>

namespace plat {

// The size of a large page (2 MB).
constexpr std::size_t kLargePageBytes = std::size_t(2) << 20;

// Asks the system to back the whole 2 MB pages inside [p, p + bytes) with large pages
// when they are first touched. Advice only: contents and sizes are unchanged, and a
// system without large pages ignores it. For blocks not yet touched (a fresh
// reservation), of at least a few megabytes.
void AdviseLargePages(void* p, std::size_t bytes);

// A block for a growing table (contents undefined), aligned to a large page and
// backed by large pages where the system offers them; bytes is rounded up to whole
// large pages. Null when there is no memory to give.
void* AllocateLargeBlock(std::size_t bytes);
// Frees a block of AllocateLargeBlock with the size it was asked for.
void FreeLargeBlock(void* p, std::size_t bytes);

}  // namespace plat
