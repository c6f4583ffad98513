// PDF font names. Small inputs are also checked against the literal model of the
// reader's machines kept with the tests, and every input is also read as a file, as
// the document-font run reads it.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "MemoryFile.h"
#include "PdfReference.h"
#include "SameFonts.h"
#include "agent/docfonts/PdfFontReader.h"

// The first byte chooses the size of the pieces the rest is parsed in (0: one piece),
// as a file is read piece by piece.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static MemoryFile file;
  const std::size_t pieceSize = data[0] % 32;
  ++data;
  --size;
  std::atomic<int> cancel{0};
  FontResultMap names;
  PdfFontReader().Parse(data, size, names, cancel, pieceSize);
  if (size <= 4096) {
    pdfref::Names model = pdfref::CollectFonts(std::string(reinterpret_cast<const char*>(data), size));
    if (model.size() != names.GetCount()) std::abort();
    for (const auto& [key, item] : names) {
      auto it = model.find(key);
      auto* font = static_cast<const nsHWP::FontResultItem*>(item.get());
      if (it == model.end() || it->second.first != font->Key() || it->second.second != font->name.Str())
        std::abort();
    }
  }
  file.Put(data, size);
  FontResultMap fromFile;
  if (!PdfFontReader().Read(file.Path(), fromFile, cancel) || !SameFonts(names, fromFile)) std::abort();
  return 0;
}
