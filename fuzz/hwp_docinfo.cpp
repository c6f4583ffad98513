// The input is parsed both as DocInfo and as the first section, so that its own
// character-shape runs refer to its own faces and shapes.
#include <cstdint>
#include <cstring>
#include <memory>

#include "agent/docfonts/HwpReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  HwpDocument document;
  auto info = std::make_unique<std::uint8_t[]>(size + 1);
  auto section = std::make_unique<std::uint8_t[]>(size + 1);
  if (size) {
    std::memcpy(info.get(), data, size);
    std::memcpy(section.get(), data, size);
  }
  document.ParseDocInfo(std::move(info), size);
  document.ParseSection(std::move(section), size);
  FontResultMap names;
  document.CollectFonts(names);
  return 0;
}
