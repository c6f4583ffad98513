// Reader of the font names that a PDF file declares: every indirect object whose
// top-level dictionary has /Type /Font or /Type /FontDescriptor gives its /BaseFont
// name, without the subset prefix and with #xx escapes expanded. No stream is decoded
// and no cross-reference table is needed: objects are read in file order.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "agent/docfonts/DocReadLimits.h"
#include "agent/docfonts/FontResultMap.h"
#include "agent/docfonts/NarrowBuffer.h"

// Matches one keyword in a byte stream. A byte that does not continue the keyword
// resets the match without being compared with the keyword's first byte again, so
// "eendobj" holds no "endobj".
class KeywordMatcher {
 public:
  explicit constexpr KeywordMatcher(std::string_view keyword)
      : keyword_(keyword.data()), length_(static_cast<std::uint8_t>(keyword.size())) {}
  // True when b completes the keyword (the match then starts over).
  bool Feed(std::uint8_t b) {
    if (position_ < length_ && static_cast<std::uint8_t>(keyword_[position_]) == b) {
      if (++position_ == length_) {
        position_ = 0;
        return true;
      }
      return false;
    }
    position_ = 0;
    return false;
  }
  std::uint8_t Position() const { return position_; }
  void Reset() { position_ = 0; }

 private:
  const char* keyword_;
  std::uint8_t length_;
  std::uint8_t position_ = 0;
};

// Expands the #xx escapes of a PDF name into out. Escapes of the bytes 0-31, ':' and
// 127, escapes whose two characters are not both hexadecimal, and a '#' with fewer
// than two bytes after it are kept as they are.
void DecodePdfName(std::string_view name, NarrowBuffer& out);

class PdfFontReader {
 public:
  explicit PdfFontReader(DocReadLimits limits = {}) : limits_(limits) {}

  // Reads the file at path (Windows form or native) whole and adds its font names to
  // names. False when the file cannot be opened or read whole, or is larger than the
  // limit. cancel is watched throughout: once it is non-zero the reading stops and
  // nothing is added. The file is read in pieces of a fixed size, so memory does not
  // grow with the file.
  bool Read(const std::wstring& path, FontResultMap& names, const std::atomic<int>& cancel);

  // The same over bytes in memory; the bytes are only read. pieceSize: parse them in
  // pieces of this size as Read does (0: in one piece).
  void Parse(const std::uint8_t* data, std::size_t size, FontResultMap& names, const std::atomic<int>& cancel,
             std::size_t pieceSize = 0) const;

 private:
  DocReadLimits limits_;
};
