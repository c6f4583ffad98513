/*
 * Builds a PE image in memory whose only section is .rsrc, then writes it out in one go. A spec
 * becomes a version block of nested, length-prefixed nodes; that block and an optional manifest
 * are wrapped in a resource directory tree, and the tree is placed behind 0x200 bytes of headers.
 * Each layer needs the finished size of the one inside it, so the work runs from the inside out.
 * Offsets inside the tree count from the section start, while data addresses are RVAs based on
 * kRsrcRva, which the section table must repeat.
 */
#include "tools/pewriter/PeWriter.h"

#include <cstdio>
#include <cstring>

#include "platform/text.h"

namespace pewriter {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kFileAlignment = 0x200;
constexpr std::uint32_t kSectionAlignment = 0x1000;
constexpr std::uint32_t kRsrcRva = 0x1000;
constexpr std::uint32_t kHeadersSize = 0x200;

// The Put functions overwrite little-endian bytes in place and never grow the buffer, so it must
// already reach past the field; the Add functions append.
void Put16(Bytes& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void Put64(Bytes& b, std::size_t at, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void Add16(Bytes& b, std::uint32_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Add32(Bytes& b, std::uint32_t v) {
  Add16(b, v & 0xFFFF);
  Add16(b, v >> 16);
}
void Pad4(Bytes& b) {
  while (b.size() % 4) b.push_back(0);
}
// Writes UTF-16 code units plus a terminating zero; a character beyond U+FFFF takes two units.
void AddText(Bytes& b, const std::wstring& text) {
  for (char16_t c : plat::ToUtf16(text)) Add16(b, c);
  Add16(b, 0);
}
// Rounds up to a multiple of a, which must not be 0: 0x2A4 with 0x200 gives 0x400, and exact
// multiples stay as they are.
std::uint32_t AlignUp(std::uint32_t v, std::uint32_t a) { return (v + a - 1) / a * a; }

// Starts a VS_VERSIONINFO node (wLength filled by EndNode); returns its offset.
std::size_t BeginNode(Bytes& b, const std::wstring& key, std::uint32_t valueLength, std::uint32_t type) {
  // Padding goes in before the start offset is taken, so it counts towards the parent's length but
  // not the previous sibling's. The second Pad4 aligns the value. valueLength is in UTF-16 units
  // for text (type 1) and in bytes for binary (type 0).
  Pad4(b);
  std::size_t start = b.size();
  Add16(b, 0);
  Add16(b, valueLength);
  Add16(b, type);
  AddText(b, key);
  Pad4(b);
  return start;
}
// Call this once all children are closed and before anything else is added. The length field has
// 16 bits, so a node must stay below 65536 bytes.
void EndNode(Bytes& b, std::size_t start) { Put16(b, start, static_cast<std::uint32_t>(b.size() - start)); }

struct Resource {
  std::uint32_t type;
  std::uint32_t id;
  Bytes data;
};

// Resource section at kRsrcRva: root directory, per type a name and a language
// directory, the data entries, then the data, each piece 4-aligned.
Bytes BuildResourceSection(const std::vector<Resource>& res, std::uint16_t language) {
  const std::uint32_t n = static_cast<std::uint32_t>(res.size());
  // A directory is a 16-byte header plus 8 bytes per entry, so one with a single entry takes 24.
  // For two resources the name directories start at 32, the language directories at 80, the data
  // entries at 128 and the data at 160.
  const std::uint32_t rootSize = 16 + 8 * n;
  const std::uint32_t nameDirs = rootSize;
  const std::uint32_t langDirs = nameDirs + 24 * n;
  const std::uint32_t entries = langDirs + 24 * n;
  std::uint32_t dataAt = entries + 16 * n;
  Bytes b(dataAt, 0);
  auto dirHeader = [&](std::uint32_t at, std::uint32_t idCount) { Put16(b, at + 14, idCount); };
  dirHeader(0, n);
  // Resource directories list their IDs in ascending order, so callers must pass res sorted by
  // type, each type once.
  for (std::uint32_t i = 0; i < n; ++i) {
    Put32(b, 16 + 8 * i, res[i].type);
    // The high bit marks an offset to another directory; the language entry below leaves it clear
    // because it points to a data entry.
    Put32(b, 16 + 8 * i + 4, 0x80000000u | (nameDirs + 24 * i));
    dirHeader(nameDirs + 24 * i, 1);
    Put32(b, nameDirs + 24 * i + 16, res[i].id);
    Put32(b, nameDirs + 24 * i + 20, 0x80000000u | (langDirs + 24 * i));
    dirHeader(langDirs + 24 * i, 1);
    Put32(b, langDirs + 24 * i + 16, language);
    Put32(b, langDirs + 24 * i + 20, entries + 16 * i);
  }
  for (std::uint32_t i = 0; i < n; ++i) {
    Pad4(b);
    std::uint32_t at = static_cast<std::uint32_t>(b.size());
    b.insert(b.end(), res[i].data.begin(), res[i].data.end());
    // Unlike the directory offsets, this is an RVA, hence the added section address.
    Put32(b, entries + 16 * i, kRsrcRva + at);
    Put32(b, entries + 16 * i + 4, static_cast<std::uint32_t>(res[i].data.size()));
  }
  return b;
}

}  // namespace

PeVersionSpec MakeSpec(const std::wstring& companyName, const std::wstring& productName,
                       const std::wstring& productVersion, const std::wstring& originalFilename,
                       std::uint32_t translation) {
  PeVersionSpec s;
  s.translations = {translation};
  wchar_t block[16];
  // The block name is the translation in eight hex digits, zero-padded: 0x041204B0 gives
  // "041204b0". Readers build the same name from the Translation value to find the strings.
  std::swprintf(block, 16, L"%08x", translation);
  s.tables.push_back({block,
                      {{L"CompanyName", companyName},
                       {L"FileDescription", productName},
                       {L"FileVersion", productVersion},
                       {L"OriginalFilename", originalFilename},
                       {L"ProductName", productName},
                       {L"ProductVersion", productVersion}}});
  return s;
}

Bytes BuildVersionBlock(const PeVersionSpec& spec) {
  Bytes b;
  // 52 is the size of the thirteen 32-bit fields added below; a field added or dropped there must
  // change it.
  std::size_t root = BeginNode(b, L"VS_VERSION_INFO", spec.withFixed ? 52 : 0, 0);
  if (spec.withFixed) {
    Add32(b, 0xFEEF04BD);
    Add32(b, 0x00010000);
    Add32(b, static_cast<std::uint32_t>(spec.fileVersion[0]) << 16 | spec.fileVersion[1]);
    Add32(b, static_cast<std::uint32_t>(spec.fileVersion[2]) << 16 | spec.fileVersion[3]);
    Add32(b, static_cast<std::uint32_t>(spec.productVersion[0]) << 16 | spec.productVersion[1]);
    Add32(b, static_cast<std::uint32_t>(spec.productVersion[2]) << 16 | spec.productVersion[3]);
    Add32(b, 0x3F);  // file flags mask
    Add32(b, spec.fileFlags);
    Add32(b, spec.fileOS);
    Add32(b, spec.fileType);
    Add32(b, 0);  // subtype
    Add32(b, 0);  // date
    Add32(b, 0);
  }
  if (!spec.tables.empty()) {
    std::size_t sfi = BeginNode(b, L"StringFileInfo", 0, 1);
    for (const auto& t : spec.tables) {
      std::size_t table = BeginNode(b, t.block, 0, 1);
      for (const auto& v : t.values) {
        // The length counts the terminator, so "1.0" gives 4.
        std::size_t str = BeginNode(b, v.first, static_cast<std::uint32_t>(plat::Utf16Length(v.second) + 1), 1);
        AddText(b, v.second);
        EndNode(b, str);
      }
      EndNode(b, table);
    }
    EndNode(b, sfi);
  }
  if (!spec.translations.empty()) {
    std::size_t vfi = BeginNode(b, L"VarFileInfo", 0, 1);
    std::size_t var = BeginNode(b, L"Translation", static_cast<std::uint32_t>(4 * spec.translations.size()), 0);
    for (std::uint32_t t : spec.translations) {
      // The language word comes first in the file, so the value can't be written with one Add32,
      // which would put the code page first.
      Add16(b, t >> 16);     // language
      Add16(b, t & 0xFFFF);  // code page
    }
    EndNode(b, var);
    EndNode(b, vfi);
  }
  EndNode(b, root);
  return b;
}

Bytes BuildPeWithVersion(const PeVersionSpec& spec) {
  std::vector<Resource> res;
  if (spec.withVersion) res.push_back({16, 1, BuildVersionBlock(spec)});
  // With no version resource the manifest goes in even if not asked for, so the section is never
  // empty. It comes second because its type, 24, sorts after 16.
  if (spec.withManifest || res.empty()) {
    static const char kManifest[] =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
        "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\"/>\r\n";
    res.push_back({24, 1, Bytes(kManifest, kManifest + sizeof kManifest - 1)});
  }
  Bytes rsrc = BuildResourceSection(res, spec.resourceLanguage);
  const std::uint32_t rsrcSize = static_cast<std::uint32_t>(rsrc.size());
  const std::uint32_t rawSize = AlignUp(rsrcSize, kFileAlignment);
  const std::uint32_t optSize = spec.pe32plus ? 240 : 224;

  Bytes b(kHeadersSize + rawSize, 0);
  // DOS header and stub.
  b[0] = 'M';
  b[1] = 'Z';
  Put16(b, 0x02, 0x90);
  Put16(b, 0x04, 3);
  Put16(b, 0x08, 4);
  Put16(b, 0x0C, 0xFFFF);
  Put16(b, 0x10, 0xB8);
  Put16(b, 0x18, 0x40);
  Put32(b, 0x3C, 0x80);
  static const std::uint8_t kStub[] = {0x0E, 0x1F, 0xBA, 0x0E, 0x00, 0xB4, 0x09, 0xCD, 0x21, 0xB8, 0x01, 0x4C, 0xCD, 0x21};
  std::memcpy(&b[0x40], kStub, sizeof kStub);
  static const char kStubText[] = "This program cannot be run in DOS mode.\r\r\n$";
  // The text ends at 0x79, just short of the PE signature at 0x80; a longer one would be
  // overwritten by it.
  std::memcpy(&b[0x40 + sizeof kStub], kStubText, sizeof kStubText - 1);

  // PE signature and COFF header.
  std::size_t pe = 0x80;
  std::memcpy(&b[pe], "PE\0\0", 4);
  Put16(b, pe + 4, spec.pe32plus ? 0x8664 : 0x14C);
  Put16(b, pe + 6, 1);
  Put16(b, pe + 20, optSize);
  Put16(b, pe + 22, spec.pe32plus ? 0x22 : 0x102);

  // Optional header.
  std::size_t o = pe + 24;
  Put16(b, o, spec.pe32plus ? 0x20B : 0x10B);
  b[o + 2] = 14;
  Put32(b, o + 8, rawSize);  // size of initialised data
  // PE32+ has a 64-bit image base at 24, where PE32 keeps another field and puts its 32-bit base
  // at 28.
  if (spec.pe32plus)
    Put64(b, o + 24, 0x140000000ull);
  else
    Put32(b, o + 28, 0x400000);
  Put32(b, o + 32, kSectionAlignment);
  Put32(b, o + 36, kFileAlignment);
  Put16(b, o + 40, 6);
  Put16(b, o + 48, 6);
  // The image size is counted in memory pages: 0x2A4 bytes of resources give 0x1000 + 0x1000 =
  // 0x2000.
  Put32(b, o + 56, kRsrcRva + AlignUp(rsrcSize, kSectionAlignment));
  Put32(b, o + 60, kHeadersSize);
  Put16(b, o + 68, 2);  // Windows GUI
  Put16(b, o + 70, 0x8160);
  std::size_t dirs;
  if (spec.pe32plus) {
    Put64(b, o + 72, 0x100000);
    Put64(b, o + 80, 0x1000);
    Put64(b, o + 88, 0x100000);
    Put64(b, o + 96, 0x1000);
    Put32(b, o + 108, 16);
    dirs = o + 112;
  } else {
    Put32(b, o + 72, 0x100000);
    Put32(b, o + 76, 0x1000);
    Put32(b, o + 80, 0x100000);
    Put32(b, o + 84, 0x1000);
    Put32(b, o + 92, 16);
    dirs = o + 96;
  }
  // Data directory entry 2, at 8 bytes each, is the resource table; it takes the unpadded size.
  Put32(b, dirs + 2 * 8, kRsrcRva);
  Put32(b, dirs + 2 * 8 + 4, rsrcSize);

  // Section table: one .rsrc section.
  std::size_t s = o + optSize;
  std::memcpy(&b[s], ".rsrc\0\0\0", 8);
  Put32(b, s + 8, rsrcSize);
  Put32(b, s + 12, kRsrcRva);
  Put32(b, s + 16, rawSize);
  Put32(b, s + 20, kHeadersSize);
  Put32(b, s + 36, 0x40000040);  // initialised data, readable

  std::memcpy(&b[kHeadersSize], rsrc.data(), rsrc.size());
  return b;
}

bool WritePeFile(const std::string& path, const PeVersionSpec& spec) {
  Bytes bytes = BuildPeWithVersion(spec);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Buffered bytes may reach the disk only at fclose, so its failure counts as a failed write too.
  if (std::fclose(f) != 0) ok = false;
  return ok;
}

}  // namespace pewriter
