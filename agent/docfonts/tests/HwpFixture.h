// Test fixtures: compound files written with libgsf, and HWP 5 documents built from
// their records.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace hwpfx {

// One entry of a compound file: a storage with children, or a stream with bytes.
struct Entry {
  std::string name;
  bool storage = false;
  std::string bytes;
  std::vector<Entry> children;
};
Entry Stream(std::string name, std::string bytes);
Entry Storage(std::string name, std::vector<Entry> children);

// The compound file holding the given root children.
std::vector<std::uint8_t> BuildCompound(const std::vector<Entry>& root);
void WriteCompound(const std::filesystem::path& path, const std::vector<Entry>& root);

// ---- HWP 5 records ----
inline constexpr std::uint16_t kDocumentProperties = 16, kIdMappings = 17, kFaceName = 19,
                               kBorderFill = 20, kCharShape = 21, kParaHeader = 66, kParaText = 67,
                               kParaCharShape = 68;

// One record: header word (with the extended size word when data is 0xFFF bytes or
// more, or when extended is set) followed by data.
std::string Record(std::uint16_t tag, std::string_view data, std::uint16_t level = 0, bool extended = false);
// FACE_NAME data: properties, length, UTF-16LE name, then an alternative-face tail.
std::string FaceNameData(std::u16string_view name);
// CHAR_SHAPE data: seven face ids (Hangul first), then the rest of a shape.
std::string CharShapeData(std::uint16_t hangulFace, std::uint16_t latinFace = 0);
// PARA_CHAR_SHAPE data: (text position, shape id) pairs.
std::string ParaCharShapeData(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& runs);
// FileHeader stream: signature, version 0xMMnnPPrr, properties.
std::string FileHeader(std::uint8_t major = 5, std::uint8_t minor = 0, std::uint32_t properties = 0);

// A small document described by its faces, shapes and paragraph runs.
struct HwpDoc {
  std::vector<std::u16string> faces;
  std::vector<std::uint16_t> shapeFaces;  // Hangul face id of each character shape
  std::vector<std::vector<std::pair<std::uint32_t, std::uint32_t>>> paragraphs;  // runs per paragraph
};
std::string DocInfoStream(const HwpDoc& doc);
std::string SectionStream(const HwpDoc& doc);
// FileHeader, DocInfo and BodyText/Section0 of doc.
std::vector<Entry> HwpEntries(const HwpDoc& doc, std::uint32_t properties = 0, std::uint8_t major = 5);

}  // namespace hwpfx
