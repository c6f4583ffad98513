#include "platform/memory.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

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
  // From the heap like every other block (so that the heap's own figures count it),
  // aligned so that its pages can be large ones.
  const std::size_t size = RoundUpToLargePage(bytes);
  void* p = ::operator new(size, std::align_val_t(kLargePageBytes), std::nothrow);
  if (p) AdviseLargePages(p, size);
  return p;
}

void FreeLargeBlock(void* p, std::size_t bytes) {
  (void)bytes;
  if (p) ::operator delete(p, std::align_val_t(kLargePageBytes));
}

}  // namespace plat
