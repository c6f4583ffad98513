// What the collector's fuzz targets share: data files made from plain text, and a
// history log that is never written.
#pragma once

#include <cstddef>
#include <cstdint>

#include "MemoryFile.h"
#include "collector/data/codec/DataCodec.h"
#include "platform/paths.h"

// Makes the plain text the file's whole contents, enciphered as a data file holds it,
// so that the fuzzer works on the text.
inline void PutEnciphered(MemoryFile& file, ByteArray bytes) {
  EncipherBytes(bytes);
  file.Put(bytes.data(), bytes.size());
}

// The history log goes beside the program file: that is put where no folder can be
// made (below a device), so that nothing is written. Called at the start of each input.
inline void KeepHistoryLogUnwritten() {
  static const bool once = (plat::SetModuleFileNameOverride(L"C:\\dev\\null\\kex-fuzz\\Kex2025"), true);
  (void)once;
}

// The length of the input's first part: up to its first zero byte, or all of it.
inline std::size_t FirstPartSize(const std::uint8_t* data, std::size_t size) {
  std::size_t n = 0;
  while (n < size && data[n] != 0) ++n;
  return n;
}
