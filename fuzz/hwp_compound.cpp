// A whole HWP document: compound file, streams, records. Read from memory and, as the
// document-font run reads it, from a file: both must give the same result.
#include <cstdint>
#include <cstdlib>

#include "MemoryFile.h"
#include "SameFonts.h"
#include "agent/docfonts/HwpReader.h"
#include "agent/docfonts/StructuredStorage.h"

namespace {

// ReadHwpStorage or ReadHwpFile with its fonts; a failed stream read counts as -2.
template <class Read>
int ReadFonts(Read&& read, FontResultMap& names) {
  try {
    HwpDocument document;
    const int result = read(document);
    if (result == 0) document.CollectFonts(names);
    return result;
  } catch (const StructuredStorage::ComException&) {
    return -2;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static MemoryFile file;
  DocReadLimits limits;
  limits.maxDocumentBytes = 1 << 24;

  FontResultMap inMemory;
  const int memoryResult = ReadFonts(
      [&](HwpDocument& document) {
        auto storage = StructuredStorage::OpenStorageInMemory(data, size);
        return storage ? ReadHwpStorage(*storage, document, limits) : -1;
      },
      inMemory);

  file.Put(data, size);
  FontResultMap fromFile;
  const int fileResult =
      ReadFonts([&](HwpDocument& document) { return ReadHwpFile(file.Path(), document, limits); }, fromFile);
  if (fileResult != memoryResult || !SameFonts(inMemory, fromFile)) std::abort();
  return 0;
}
