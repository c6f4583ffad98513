#include <cstdint>

#include "agent/docfonts/HwpReader.h"
#include "agent/docfonts/StructuredStorage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto storage = StructuredStorage::OpenStorageInMemory(data, size);
  if (!storage) return 0;
  DocReadLimits limits;
  limits.maxDocumentBytes = 1 << 24;
  try {
    HwpDocument document;
    if (ReadHwpStorage(*storage, document, limits) == 0) {
      FontResultMap names;
      document.CollectFonts(names);
    }
  } catch (const StructuredStorage::ComException&) {
  }
  return 0;
}
