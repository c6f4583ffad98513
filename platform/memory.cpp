#include "platform/memory.h"

#include <sys/mman.h>

#include <cstdint>

namespace plat {

namespace {
std::size_t RoundUpToLargePage(std::size_t bytes) { return (bytes + kLargePageBytes - 1) & ~(kLargePageBytes - 1); }
}  // namespace

void AdviseLargePages(void* p, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
  const auto begin = reinterpret_cast<std::uintptr_t>(p);
  const std::uintptr_t first = (begin + kLargePageBytes - 1) & ~std::uintptr_t(kLargePageBytes - 1);
  const std::uintptr_t last = (begin + bytes) & ~std::uintptr_t(kLargePageBytes - 1);
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)p;
  (void)bytes;
#endif
}

void* AllocateLargeBlock(std::size_t bytes) {
  const std::size_t size = RoundUpToLargePage(bytes);
  // Mapped one large page longer, so that an aligned start can be cut out of it.
  void* raw = ::mmap(nullptr, size + kLargePageBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const auto begin = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (begin + kLargePageBytes - 1) & ~std::uintptr_t(kLargePageBytes - 1);
  if (aligned > begin) ::munmap(raw, aligned - begin);
  const std::uintptr_t tail = begin + size + kLargePageBytes - (aligned + size);
  if (tail > 0) ::munmap(reinterpret_cast<void*>(aligned + size), tail);
  void* p = reinterpret_cast<void*>(aligned);
  AdviseLargePages(p, size);
  return p;
}

void FreeLargeBlock(void* p, std::size_t bytes) {
  if (p) ::munmap(p, RoundUpToLargePage(bytes));
}

}  // namespace plat
