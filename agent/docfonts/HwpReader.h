// Reader of HWP 5.0 documents: the Hangul face names that the character-shape runs of
// the first section use. Uncompressed documents only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "agent/docfonts/DocReadLimits.h"
#include "agent/docfonts/FontResultMap.h"
#include "agent/docfonts/StructuredStorage.h"

namespace nsHWP {

// Record tags (HWPTAG_BEGIN = 0x10).
inline constexpr std::uint16_t kTagIdMappings = 17;
inline constexpr std::uint16_t kTagFaceName = 19;
inline constexpr std::uint16_t kTagCharShape = 21;
inline constexpr std::uint16_t kTagParaCharShape = 68;

// The walker's view of one record: header position, tag, level, data position and size.
// Only records that lie wholly inside their buffer are ever produced.
struct HwpRecord {
  std::size_t header = 0;
  std::uint16_t tag = 0;
  std::uint16_t level = 0;
  std::size_t data = 0;
  std::uint32_t size = 0;
};

// Calls f(const HwpRecord&) for each record of bytes[0, size) in order. The walk ends
// at a header that does not fit, or at a record whose data runs past the end.
template <class F>
void WalkHwpRecords(const std::uint8_t* bytes, std::size_t size, F&& f);

// One face (font) of DocInfo: its id and where its record data lies in DocInfo.
struct HwpFace {
  std::uint32_t id = 0;
  std::uint32_t data = 0;
  std::uint32_t size = 0;
};

// One character shape of DocInfo, kept as the DocInfo position of its Hangul face id;
// kNoFaceId when the record is too short to hold one.
struct HwpCharShape {
  static constexpr std::uint32_t kNoFaceId = 0xFFFFFFFFu;
  std::uint32_t faceIdAt = kNoFaceId;
};

// One section stream: its bytes. Its PARA_CHAR_SHAPE records are walked in place.
struct HwpSection {
  std::unique_ptr<std::uint8_t[]> bytes;  // size + 1 bytes, the last one 0
  std::size_t size = 0;
  std::size_t paraCharShapeCount = 0;
};

}  // namespace nsHWP

class HwpDocument {
 public:
  HwpDocument() = default;
  HwpDocument(const HwpDocument&) = delete;
  HwpDocument& operator=(const HwpDocument&) = delete;

  // Walks DocInfo (takes the buffer: size + 1 bytes, the last one 0).
  void ParseDocInfo(std::unique_ptr<std::uint8_t[]> bytes, std::size_t size);
  // Adds a section (takes the buffer) and counts its PARA_CHAR_SHAPE records.
  void ParseSection(std::unique_ptr<std::uint8_t[]> bytes, std::size_t size);
  // Adds the Hangul face of every character-shape run of every section to names, the
  // first face per key; runs whose shape or face does not exist are skipped.
  void CollectFonts(FontResultMap& names, std::size_t maxNames = DocReadLimits().maxNames) const;

  // Version bytes: major, minor, build, revision.
  std::array<std::uint8_t, 4> version{};
  std::uint8_t compressed = 0;
  std::uint8_t password = 0;
  int nextFaceId = 0;
  int nextCharShapeId = 0;
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t idMappings = kNone;  // DocInfo position of the ID_MAPPINGS data

  // Face ids are 16-bit, so faces past the 65536th can never be used and are not kept.
  std::vector<nsHWP::HwpFace> faces;
  std::vector<nsHWP::HwpCharShape> charShapes;
  std::unique_ptr<std::uint8_t[]> docInfo;
  std::size_t docInfoSize = 0;
  std::vector<nsHWP::HwpSection> sections;
  // The first 484 bytes read from FileHeader, zero-filled past what was read.
  std::array<std::uint8_t, 485> fileHeader{};
};

// Reads the document at path: 0 on success (also for a path containing "hwp.lnk",
// which is not read), -1 when it cannot be read (no compound file, no FileHeader,
// compressed, major version not 5, no DocInfo, no BodyText, a stream larger than the
// limit). A failing stream read throws StructuredStorage::ComException.
int ReadHwpFile(const std::wstring& path, HwpDocument& document, const DocReadLimits& limits = {});
// The same on an open compound file.
int ReadHwpStorage(const StructuredStorage::Storage& storage, HwpDocument& document,
                   const DocReadLimits& limits = {});

// ---- implementation of the template ----

namespace nsHWP {
inline std::uint32_t ReadLE32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
         (std::uint32_t(p[3]) << 24);
}
inline std::uint16_t ReadLE16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
}  // namespace nsHWP

template <class F>
void WalkHwpRecords(const std::uint8_t* bytes, std::size_t size, F&& f) {
  std::size_t pos = 0;
  while (pos < size) {
    if (size - pos < 4) return;
    nsHWP::HwpRecord rec;
    rec.header = pos;
    const std::uint32_t header = nsHWP::ReadLE32(bytes + pos);
    pos += 4;
    rec.tag = static_cast<std::uint16_t>(header & 0x3FF);
    rec.level = static_cast<std::uint16_t>((header >> 10) & 0x3FF);
    rec.size = header >> 20;
    if (rec.size == 0xFFF) {  // the size follows as a second word
      if (size - pos < 4) return;
      rec.size = nsHWP::ReadLE32(bytes + pos);
      pos += 4;
    }
    if (rec.size > size - pos) return;
    rec.data = pos;
    f(static_cast<const nsHWP::HwpRecord&>(rec));
    pos += rec.size;
  }
}
