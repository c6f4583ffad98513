/*
 * Chooses a document's kind from its file name and runs the matching reader. The HWP path parses
 * the whole document before it collects names, so a refused document adds none. Both paths turn a
 * lack of memory into a result, and the HWP path does the same for a failed stream read.
 */
#include "agent/docfonts/DocReaders.h"

#include <new>

#include "agent/docfonts/HwpReader.h"
#include "agent/docfonts/PdfFontReader.h"
#include "agent/docfonts/StructuredStorage.h"
#include "platform/text.h"

DocKind DocKindOf(std::wstring_view path) {
  const std::size_t slash = path.find_last_of(L"\\/");
  const std::wstring_view name = slash == std::wstring_view::npos ? path : path.substr(slash + 1);
  // Without this check size() - 4 below would wrap and substr would throw; a bare ".hwp" still
  // passes as Hwp.
  if (name.size() < 4) return DocKind::None;
  const std::wstring_view ext = name.substr(name.size() - 4);
  if (plat::EqualsNoCaseAZ(ext, L".hwp")) return DocKind::Hwp;
  if (plat::EqualsNoCaseAZ(ext, L".pdf")) return DocKind::Pdf;
  return DocKind::None;
}

HwpReadResult ReadHwpFonts(const std::wstring& path, FontResultMap& names, const DocReadLimits& limits) {
  try {
    HwpDocument document;
    if (ReadHwpFile(path, document, limits) < 0) return HwpReadResult::Rejected;
    document.CollectFonts(names, limits.maxNames);
    return HwpReadResult::Read;
  } catch (const StructuredStorage::ComException&) {
    return HwpReadResult::ReadFault;
  } catch (const std::bad_alloc&) {
    return HwpReadResult::ReadFault;
  }
}

bool ReadPdfFonts(const std::wstring& path, FontResultMap& names, const std::atomic<int>& cancel,
                  const DocReadLimits& limits) {
  try {
    PdfFontReader reader(limits);
    return reader.Read(path, names, cancel);
  } catch (const std::bad_alloc&) {
    return false;
  }
}
