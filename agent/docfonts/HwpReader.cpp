/*
 * Turns an HWP compound file into the set of face names its text uses. ReadHwpFile opens the
 * storage, and ReadHwpStorage loads the header, DocInfo and the first section, returning -1 to
 * refuse a document and throwing when a stream read fails. Faces and shapes are kept as positions
 * into the DocInfo buffer, so that buffer must live as long as they do. CollectFonts comes last
 * and follows each run from shape id to face id to name.
 */
#include "agent/docfonts/HwpReader.h"

#include <cstring>

#include "agent/docfonts/NarrowBuffer.h"
#include "platform/text.h"

using nsHWP::ReadLE16;
using nsHWP::ReadLE32;

namespace {

constexpr std::size_t kFileHeaderRead = 484;
constexpr std::size_t kMaxFaces = 65536;

// A stream read that failed becomes the exception the callers expect.
void CheckRead(std::int32_t hr) {
  if (hr < 0) throw StructuredStorage::ComException(hr);
}

// Reads the whole stream into size + 1 zero-filled bytes. False when the stream is
// larger than the limit (the document is then not read).
bool ReadWholeStream(StructuredStorage::Stream& stream, const DocReadLimits& limits,
                     std::unique_ptr<std::uint8_t[]>& bytes, std::size_t& size) {
  const std::uint64_t full = stream.GetSize64();
  // Refusing 0xFFFFFFFF and above lets every position fit in 32 bits and keeps kNoFaceId from
  // matching a real one.
  if (full > limits.maxDocumentBytes || full >= 0xFFFFFFFFu) return false;
  size = stream.GetSize();
  bytes = std::make_unique<std::uint8_t[]>(size + 1);  // zero-filled
  std::size_t done = 0;
  while (done < size) {
    std::uint32_t got = 0;
    CheckRead(stream.Read(bytes.get() + done, static_cast<std::uint32_t>(size - done), &got));
    // A read that succeeds with no bytes would otherwise repeat forever.
    if (got == 0) break;  // a short stream leaves zero bytes behind
    done += got;
  }
  return true;
}

}  // namespace

void HwpDocument::ParseDocInfo(std::unique_ptr<std::uint8_t[]> bytes, std::size_t size) {
  docInfo = std::move(bytes);
  docInfoSize = size;
  const std::uint8_t* base = docInfo.get();
  WalkHwpRecords(base, size, [&](const nsHWP::HwpRecord& rec) {
    switch (rec.tag) {
      case nsHWP::kTagIdMappings:
        idMappings = rec.data;
        break;
      case nsHWP::kTagFaceName:
        // A face's index in this list is its id, so records must be added in stream order;
        // nextFaceId goes on counting past the cap.
        if (faces.size() < kMaxFaces)
          faces.push_back({static_cast<std::uint32_t>(nextFaceId), static_cast<std::uint32_t>(rec.data),
                           rec.size});
        ++nextFaceId;
        break;
      case nsHWP::kTagCharShape: {
        nsHWP::HwpCharShape shape;
        if (rec.size >= 2) shape.faceIdAt = static_cast<std::uint32_t>(rec.data);
        // A record too short for a face id is still added, because runs refer to shapes by index
        // and a gap would shift every later id.
        charShapes.push_back(shape);
        ++nextCharShapeId;
        break;
      }
      default:
        break;
    }
  });
}

void HwpDocument::ParseSection(std::unique_ptr<std::uint8_t[]> bytes, std::size_t size) {
  nsHWP::HwpSection section;
  section.bytes = std::move(bytes);
  section.size = size;
  WalkHwpRecords(section.bytes.get(), size, [&](const nsHWP::HwpRecord& rec) {
    if (rec.tag == nsHWP::kTagParaCharShape) ++section.paraCharShapeCount;
  });
  sections.push_back(std::move(section));
}

void HwpDocument::CollectFonts(FontResultMap& names, std::size_t maxNames) const {
  // Null when DocInfo was never parsed, but then charShapes is empty and every run is skipped
  // before info is read.
  const std::uint8_t* info = docInfo.get();
  std::string key, nameBytes;
  for (const auto& section : sections) {
    WalkHwpRecords(section.bytes.get(), section.size, [&](const nsHWP::HwpRecord& rec) {
      if (rec.tag != nsHWP::kTagParaCharShape) return;
      const std::uint8_t* pairs = section.bytes.get() + rec.data;
      // Each entry takes 8 bytes and its second word is the shape id; a 20-byte record gives 2
      // entries and its last 4 bytes are ignored.
      const std::uint32_t count = rec.size >> 3;
      for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t shapeId = ReadLE32(pairs + 8 * std::size_t(i) + 4);
        if (shapeId >= charShapes.size()) continue;
        const std::uint32_t faceIdAt = charShapes[shapeId].faceIdAt;
        if (faceIdAt == nsHWP::HwpCharShape::kNoFaceId) continue;
        const std::uint16_t faceId = ReadLE16(info + faceIdAt);
        if (faceId >= faces.size()) continue;
        const nsHWP::HwpFace& face = faces[faceId];
        // The name's length is the 16-bit word at offset 1 and its text starts at offset 3.
        if (face.size < 3) continue;  // no room for the name's length
        std::size_t units = ReadLE16(info + face.data + 1);
        const std::size_t room = (face.size - 3) / 2;
        // A 9-byte record has room for (9 - 3) / 2 = 3 units, so a stated length of 10 is cut to
        // 3.
        if (units > room) units = room;  // a name never reaches past its record
        const std::uint8_t* name = info + face.data + 3;
        // Key: the low byte of each unit up to the first unit whose low byte is 0.
        key.clear();
        // The bytes 41 00 42 00 give the key "AB".
        for (std::size_t u = 0; u < units && name[2 * u] != 0; ++u) key.push_back(static_cast<char>(name[2 * u]));
        if (names.Find(std::string_view(key))) continue;
        if (names.GetCount() >= maxNames) continue;
        // The name as a C string of UTF-16 units: it ends at a zero unit.
        std::size_t len = 0;
        while (len < units && (name[2 * len] | name[2 * len + 1]) != 0) ++len;
        nameBytes.assign(reinterpret_cast<const char*>(name), 2 * len);
        const std::string ansi = plat::ToCp949(plat::FromUtf16LE(nameBytes));
        names.Insert(std::string_view(key), std::make_unique<nsHWP::FontResultItem>(key, ansi));
      }
    });
  }
}

int ReadHwpStorage(const StructuredStorage::Storage& storage, HwpDocument& document,
                   const DocReadLimits& limits) {
  auto header = StructuredStorage::OpenStream(storage, L"FileHeader");
  if (!header) return -1;
  std::uint32_t got = 0;
  // A header cut short before byte 35 leaves the major version 0, which the test below refuses.
  document.fileHeader.fill(0);
  CheckRead(header->Read(document.fileHeader.data(), kFileHeaderRead, &got));
  header.reset();
  const auto& fh = document.fileHeader;
  document.compressed = fh[36] & 1;
  document.password = (fh[36] >> 1) & 1;
  // The version is stored lowest part first: bytes 04 03 00 05 at 32 to 35 become {5, 0, 3, 4}.
  document.version = {fh[35], fh[34], fh[33], fh[32]};
  if (document.compressed || document.version[0] != 5) return -1;

  auto docInfo = StructuredStorage::OpenStream(storage, L"DocInfo");
  if (!docInfo) return -1;
  std::unique_ptr<std::uint8_t[]> bytes;
  std::size_t size = 0;
  if (!ReadWholeStream(*docInfo, limits, bytes, size)) return -1;
  docInfo.reset();
  document.ParseDocInfo(std::move(bytes), size);

  auto body = StructuredStorage::OpenSubStorage(storage, L"BodyText");
  if (!body) return -1;
  NarrowBuffer sectionName;
  FormatText(sectionName, "Section%d", {0});
  auto section = StructuredStorage::OpenStream(*body, plat::Widen(sectionName.View()));
  // A missing Section0 is no failure: the document then has no runs and yields no names.
  if (section) {
    if (!ReadWholeStream(*section, limits, bytes, size)) return -1;
    document.ParseSection(std::move(bytes), size);
  }
  return 0;
}

int ReadHwpFile(const std::wstring& path, HwpDocument& document, const DocReadLimits& limits) {
  // The document stays empty, so CollectFonts finds no section and the caller sees a successful
  // read without names.
  if (path.find(L"hwp.lnk") != std::wstring::npos) return 0;
  auto storage = StructuredStorage::OpenStorage(path);
  if (!storage) return -1;
  return ReadHwpStorage(*storage, document, limits);
}
