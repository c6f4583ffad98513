/*
 * Builds HWP 5 test documents as bytes, in two layers. The record functions turn an HwpDoc into
 * the FileHeader, DocInfo and section streams, and HwpEntries arranges these as a tree of entries.
 * BuildCompound writes such a tree through libgsf into memory, and WriteCompound puts the same
 * bytes in a file. Record numbers are written byte by byte in little-endian order, so they do not
 * depend on the machine.
 */
#include "HwpFixture.h"

#include <fstream>
#include <stdexcept>

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-output.h>

namespace hwpfx {

Entry Stream(std::string name, std::string bytes) {
  Entry e;
  e.name = std::move(name);
  e.bytes = std::move(bytes);
  return e;
}

Entry Storage(std::string name, std::vector<Entry> children) {
  Entry e;
  e.name = std::move(name);
  e.storage = true;
  e.children = std::move(children);
  return e;
}

namespace {

// Recursive and depth first: a storage gets its own children before it is closed, and a child is
// closed and released before the next one is added.
void WriteChildren(GsfOutfile* dir, const std::vector<Entry>& entries) {
  for (const auto& e : entries) {
    GsfOutput* child = gsf_outfile_new_child(dir, e.name.c_str(), e.storage ? TRUE : FALSE);
    if (!child) throw std::runtime_error("cannot add " + e.name);
    if (e.storage) {
      WriteChildren(GSF_OUTFILE(child), e.children);
    } else if (!e.bytes.empty()) {
      // An empty stream skips the write but is still created and closed, so it appears in the file
      // with size 0.
      gsf_output_write(child, e.bytes.size(), reinterpret_cast<const guint8*>(e.bytes.data()));
    }
    gsf_output_close(child);
    g_object_unref(child);
  }
}

void Put16(std::string& s, std::uint16_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>(v >> 8));
}

void Put32(std::string& s, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace

std::vector<std::uint8_t> BuildCompound(const std::vector<Entry>& root) {
  GsfOutput* sink = gsf_output_memory_new();
  GsfOutfile* out = gsf_outfile_msole_new(sink);
  WriteChildren(out, root);
  // The directory and allocation tables are written on close, so the sink is complete only after
  // this.
  gsf_output_close(GSF_OUTPUT(out));
  g_object_unref(out);
  const guint8* bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink));
  const auto size = static_cast<std::size_t>(gsf_output_size(sink));
  // The bytes belong to the sink, so they are copied before it is released.
  std::vector<std::uint8_t> result(bytes, bytes + size);
  g_object_unref(sink);
  return result;
}

void WriteCompound(const std::filesystem::path& path, const std::vector<Entry>& root) {
  const auto bytes = BuildCompound(root);
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string Record(std::uint16_t tag, std::string_view data, std::uint16_t level, bool extended) {
  std::string r;
  // 0xFFF in the size field means that a size word follows, so data of exactly 4095 bytes needs
  // that word too.
  const bool ext = extended || data.size() >= 0xFFF;
  const std::uint32_t size = ext ? 0xFFFu : static_cast<std::uint32_t>(data.size());
  // Bits 0-9 hold the tag, 10-19 the level and 20-31 the size: tag 19, level 1 and 10 bytes give
  // 0xA00413.
  Put32(r, (tag & 0x3FFu) | ((level & 0x3FFu) << 10) | (size << 20));
  if (ext) Put32(r, static_cast<std::uint32_t>(data.size()));
  r.append(data);
  return r;
}

std::string FaceNameData(std::u16string_view name) {
  std::string d;
  d.push_back(static_cast<char>(0x21));  // has an alternative face and type information
  Put16(d, static_cast<std::uint16_t>(name.size()));
  for (char16_t u : name) Put16(d, static_cast<std::uint16_t>(u));
  d.push_back(static_cast<char>(1));  // alternative face kind: TrueType
  Put16(d, 3);
  for (char16_t u : std::u16string_view(u"Alt")) Put16(d, static_cast<std::uint16_t>(u));
  d.append(10, '\x02');  // type information
  return d;
}

std::string CharShapeData(std::uint16_t hangulFace, std::uint16_t latinFace) {
  std::string d;
  Put16(d, hangulFace);
  // The six slots after the Hangul one share a face. The whole shape takes 14 + 28 + 8 + 16 = 66
  // bytes.
  for (int i = 1; i < 7; ++i) Put16(d, latinFace);
  d.append(7 * 4, '\x64');  // ratios, spacings, relative sizes, positions
  Put32(d, 1000);           // base size
  Put32(d, 0);              // properties
  d.append(16, '\0');       // shadow, colours, border fill
  return d;
}

std::string ParaCharShapeData(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& runs) {
  std::string d;
  for (const auto& [position, shape] : runs) {
    Put32(d, position);
    Put32(d, shape);
  }
  return d;
}

std::string FileHeader(std::uint8_t major, std::uint8_t minor, std::uint32_t properties) {
  std::string h = "HWP Document File";
  h.resize(32, '\0');
  // The version is a little-endian word at offset 32, so its major number comes last: 5 and 0 give
  // 0x05000000.
  h.push_back(0);  // revision
  h.push_back(0);  // build
  h.push_back(static_cast<char>(minor));
  h.push_back(static_cast<char>(major));
  Put32(h, properties);
  h.resize(256, '\0');
  return h;
}

std::string DocInfoStream(const HwpDoc& doc) {
  std::string s;
  s += Record(kDocumentProperties, std::string(26, '\x01'));
  std::string mappings;
  // Sixteen 32-bit counts, 64 bytes in all; with three faces, count 1 is 3 and the others are 0.
  for (int i = 0; i < 16; ++i) Put32(mappings, i == 1 ? static_cast<std::uint32_t>(doc.faces.size()) : 0);
  s += Record(kIdMappings, mappings);
  for (const auto& face : doc.faces) s += Record(kFaceName, FaceNameData(face), 1);
  s += Record(kBorderFill, std::string(32, '\0'), 1);
  for (std::uint16_t f : doc.shapeFaces) s += Record(kCharShape, CharShapeData(f), 1);
  return s;
}

std::string SectionStream(const HwpDoc& doc) {
  std::string s;
  for (const auto& runs : doc.paragraphs) {
    s += Record(kParaHeader, std::string(22, '\0'), 0);
    std::string text;
    // Every paragraph has the same two units of text, U+AC00 and a paragraph end, whatever
    // positions its runs name.
    Put16(text, u'\xAC00');
    Put16(text, 13);
    s += Record(kParaText, text, 1);
    s += Record(kParaCharShape, ParaCharShapeData(runs), 1);
  }
  return s;
}

std::vector<Entry> HwpEntries(const HwpDoc& doc, std::uint32_t properties, std::uint8_t major) {
  return {Stream("FileHeader", FileHeader(major, 0, properties)), Stream("DocInfo", DocInfoStream(doc)),
          Storage("BodyText", {Stream("Section0", SectionStream(doc))})};
}

}  // namespace hwpfx
