// Bounds that the document readers apply to outside files.
#pragma once

#include <cstddef>
#include <cstdint>

struct DocReadLimits {
  // A PDF file, or an HWP stream, larger than this is not read (the reader needs about
  // once this size in memory, the file's bytes).
  std::uint64_t maxDocumentBytes = std::uint64_t(512) << 20;
  // Distinct font names kept per document; names past this are dropped. HWP face ids
  // are 16-bit, so an HWP document never reaches it.
  std::size_t maxNames = 65536;
};
