#include "platform/version.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <optional>
#include <string_view>

#include "platform/file.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace plat {
namespace {

// A version resource is one VS_VERSIONINFO block, whose length is a 16-bit field.
constexpr std::size_t kMaxVersionBlock = 0xFFFF;
// Bounds on hostile headers: Windows loads at most a few dozen sections.
constexpr std::uint32_t kMaxSections = 1024;
constexpr std::uint32_t kRtVersion = 16;
constexpr std::uint32_t kFixedSignature = 0xFEEF04BD;
constexpr std::size_t kFixedSize = 52;
constexpr std::size_t kWindow = 4096;

std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t U32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Random access to the bytes of a file or of memory. Every read is checked against
// the size; out-of-range reads fail instead of being cut short.
class Source {
 public:
  virtual ~Source() = default;
  std::uint64_t size() const { return size_; }
  bool Read(std::uint64_t off, void* dst, std::size_t len) {
    if (off > size_ || len > size_ - off) return false;
    return ReadIn(off, dst, len);
  }

 protected:
  virtual bool ReadIn(std::uint64_t off, void* dst, std::size_t len) = 0;
  std::uint64_t size_ = 0;
};

class MemorySource : public Source {
 public:
  MemorySource(const std::uint8_t* data, std::size_t size) : data_(data) { size_ = size; }

 protected:
  bool ReadIn(std::uint64_t off, void* dst, std::size_t len) override {
    if (len) std::memcpy(dst, data_ + off, len);
    return true;
  }

 private:
  const std::uint8_t* data_;
};

// Reads through one page-sized window with pread: headers, the section table and the
// resource directories of a normal file take a handful of calls. The size is not asked
// of the file: a read that comes back short has found its end.
class FileSource : public Source {
 public:
  explicit FileSource(int fd) : fd_(fd) { size_ = UINT64_MAX; }

 protected:
  bool ReadIn(std::uint64_t off, void* dst, std::size_t len) override {
    if (len > kWindow) {
      const std::size_t got = PreadAll(off, static_cast<std::uint8_t*>(dst), len);
      if (got < len) size_ = off + got;
      return got == len;
    }
    if (!(winLen_ && off >= winOff_ && off + len <= winOff_ + winLen_)) {
      std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kWindow, size_ - off));
      winOff_ = off;
      winLen_ = PreadAll(off, win_, want);
      if (winLen_ < want) size_ = off + winLen_;
      if (winLen_ < len) {
        winLen_ = 0;
        return false;
      }
    }
    std::memcpy(dst, win_ + (off - winOff_), len);
    return true;
  }

 private:
  // A regular file reads short only at its end.
  std::size_t PreadAll(std::uint64_t off, std::uint8_t* dst, std::size_t len) {
    for (;;) {
      const ssize_t r = ::pread(fd_, dst, len, static_cast<off_t>(off));
      if (r >= 0) return static_cast<std::size_t>(r);
      if (errno != EINTR) return 0;
    }
  }

  int fd_;
  std::uint8_t win_[kWindow];
  std::uint64_t winOff_ = 0;
  std::size_t winLen_ = 0;
};

struct Section {
  std::uint32_t va, rawSize, rawPtr;
};

// Finds the version resource of a PE image and copies its bytes out.
class PeReader {
 public:
  explicit PeReader(Source& src) : src_(src) {}

  bool ReadVersionBlock(std::vector<std::uint8_t>& out) {
    std::uint8_t dos[64];
    if (!src_.Read(0, dos, sizeof dos) || dos[0] != 'M' || dos[1] != 'Z') return false;
    std::uint64_t pe = U32(dos + 0x3C);
    std::uint8_t coff[24];
    if (!src_.Read(pe, coff, sizeof coff) || std::memcmp(coff, "PE\0\0", 4) != 0) return false;
    std::uint32_t sectionCount = U16(coff + 6);
    std::uint32_t optSize = U16(coff + 20);
    std::uint64_t optOff = pe + 24;

    std::uint8_t opt[240] = {};
    std::size_t optRead = std::min<std::size_t>(optSize, sizeof opt);
    if (optRead < 2 || !src_.Read(optOff, opt, optRead)) return false;
    std::size_t countAt = 0, dirAt = 0;
    switch (U16(opt)) {
      case 0x10B: countAt = 92; dirAt = 96; break;    // PE32
      case 0x20B: countAt = 108; dirAt = 112; break;  // PE32+
      default: return false;
    }
    const std::size_t resourceAt = dirAt + 2 * 8;  // data directory 2: resources
    if (optRead < resourceAt + 8 || U32(opt + countAt) < 3) return false;
    sizeOfHeaders_ = optRead >= 64 ? U32(opt + 60) : 0;
    std::uint32_t resRva = U32(opt + resourceAt);
    if (resRva == 0) return false;

    if (sectionCount == 0 || sectionCount > kMaxSections) return false;
    std::vector<std::uint8_t> table(sectionCount * 40u);
    if (!src_.Read(optOff + optSize, table.data(), table.size())) return false;
    sections_.reserve(sectionCount);
    for (std::uint32_t i = 0; i < sectionCount; ++i) {
      const std::uint8_t* s = table.data() + i * 40u;
      sections_.push_back({U32(s + 12), U32(s + 16), U32(s + 20)});
    }

    // Type 16, then the first name, then the first language.
    std::optional<std::uint32_t> typeDir = FindEntry(resRva, 0, kRtVersion);
    if (!typeDir || !(*typeDir & 0x80000000u)) return false;
    std::optional<std::uint32_t> nameDir = FindEntry(resRva, *typeDir & 0x7FFFFFFFu, std::nullopt);
    if (!nameDir || !(*nameDir & 0x80000000u)) return false;
    std::optional<std::uint32_t> leaf = FindEntry(resRva, *nameDir & 0x7FFFFFFFu, std::nullopt);
    if (!leaf || (*leaf & 0x80000000u)) return false;  // a directory here: a loop or junk

    std::uint8_t entry[16];
    if (!ReadRva(static_cast<std::uint64_t>(resRva) + *leaf, entry, sizeof entry)) return false;
    std::uint32_t dataRva = U32(entry);
    std::uint32_t dataSize = U32(entry + 4);
    if (dataSize < 6) return false;
    out.resize(std::min<std::size_t>(dataSize, kMaxVersionBlock));
    return ReadRva(dataRva, out.data(), out.size());
  }

 private:
  // Reads len bytes at an RVA through the section that holds them (or the headers).
  bool ReadRva(std::uint64_t rva, void* dst, std::size_t len) {
    for (const auto& s : sections_) {
      if (rva < s.va) continue;
      std::uint64_t in = rva - s.va;
      if (in >= s.rawSize || len > s.rawSize - in) continue;
      return src_.Read(static_cast<std::uint64_t>(s.rawPtr) + in, dst, len);
    }
    if (rva + len <= sizeOfHeaders_) return src_.Read(rva, dst, len);
    return false;
  }

  // The OffsetToData of an entry of the resource directory at dirOff (relative to the
  // resource root): the entry with that ID, or the first entry when id is empty.
  std::optional<std::uint32_t> FindEntry(std::uint32_t resRva, std::uint32_t dirOff, std::optional<std::uint32_t> id) {
    std::uint64_t at = static_cast<std::uint64_t>(resRva) + dirOff;
    std::uint8_t head[16];
    if (!ReadRva(at, head, sizeof head)) return std::nullopt;
    std::uint32_t named = U16(head + 12);
    std::uint32_t count = named + U16(head + 14);
    if (count == 0) return std::nullopt;
    if (!id) {
      std::uint8_t e[8];
      if (!ReadRva(at + 16, e, sizeof e)) return std::nullopt;
      return U32(e + 4);
    }
    // ID entries follow the named ones; read them in one go.
    std::vector<std::uint8_t> entries(8u * count);
    if (!ReadRva(at + 16, entries.data(), entries.size())) return std::nullopt;
    for (std::uint32_t i = named; i < count; ++i) {
      const std::uint8_t* e = entries.data() + 8u * i;
      std::uint32_t name = U32(e);
      if (!(name & 0x80000000u) && name == *id) return U32(e + 4);
    }
    return std::nullopt;
  }

  Source& src_;
  std::vector<Section> sections_;
  std::uint32_t sizeOfHeaders_ = 0;
};

// One node of the VS_VERSIONINFO tree: wLength, wValueLength, wType, key, value,
// children, each part aligned to 32 bits from the start of the block.
struct VerNode {
  std::size_t start = 0, end = 0;  // end = start + wLength
  std::uint16_t valueLength = 0;
  std::size_t keyAt = 0, keyEnd = 0;  // the key's UTF-16 units, without the terminator
  std::size_t valueAt = 0;     // aligned start of the value
  std::size_t childrenAt = 0;  // aligned start of the first child
};

std::size_t Align4(std::size_t v) { return (v + 3) & ~static_cast<std::size_t>(3); }

// Parses the node header at start inside [0, limit); false when it does not fit.
bool ParseVerNode(const std::vector<std::uint8_t>& b, std::size_t start, std::size_t limit, bool binaryValue,
                  VerNode& n) {
  if (start + 6 > limit) return false;
  std::size_t len = U16(&b[start]);
  if (len < 6 || len > limit - start) return false;
  n.start = start;
  n.end = start + len;
  n.valueLength = U16(&b[start + 2]);
  n.keyAt = start + 6;
  std::size_t p = n.keyAt;
  for (;;) {
    if (p + 2 > n.end) return false;  // key without its terminator
    const std::uint16_t c = U16(&b[p]);
    p += 2;
    if (c == 0) break;
  }
  n.keyEnd = p - 2;
  n.valueAt = std::min(Align4(p), n.end);
  // Text values count UTF-16 units, binary ones bytes.
  std::size_t valueBytes = binaryValue ? n.valueLength : 2u * n.valueLength;
  n.childrenAt = std::min(Align4(n.valueAt + std::min(valueBytes, n.end - n.valueAt)), n.end);
  return true;
}

// The UTF-16LE text in b[at, end) up to its first NUL (as FromUtf16 reads it: a lone
// surrogate becomes U+FFFD).
std::wstring WideText(const std::vector<std::uint8_t>& b, std::size_t at, std::size_t end) {
  std::size_t units = 0;
  while (at + 2 * units + 2 <= end && U16(&b[at + 2 * units]) != 0) ++units;
  std::wstring out;
  out.reserve(units);
  for (std::size_t i = 0; i < units; ++i) {
    std::uint32_t c = U16(&b[at + 2 * i]);
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units) {
      const std::uint32_t low = U16(&b[at + 2 * i + 2]);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        ++i;
        out.push_back(static_cast<wchar_t>(c));
        continue;
      }
    }
    if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
    out.push_back(static_cast<wchar_t>(c));
  }
  return out;
}

std::wstring KeyText(const std::vector<std::uint8_t>& b, const VerNode& n) { return WideText(b, n.keyAt, n.keyEnd); }

// The key against an ASCII name, A-Z case ignored.
bool KeyIs(const std::vector<std::uint8_t>& b, const VerNode& n, std::wstring_view want) {
  if ((n.keyEnd - n.keyAt) / 2 != want.size()) return false;
  for (std::size_t i = 0; i < want.size(); ++i) {
    const std::uint32_t c = U16(&b[n.keyAt + 2 * i]);
    const auto fold = [](std::uint32_t x) { return x >= 'A' && x <= 'Z' ? x + 32 : x; };
    if (fold(c) != fold(static_cast<std::uint32_t>(want[i]))) return false;
  }
  return true;
}

std::mutex g_ownMutex;
std::optional<OwnVersionRecord> g_own;
// Identity of the running program's file, for recognising it under any path.
struct Identity {
  bool ok = false;
  dev_t dev = 0;
  ino_t ino = 0;
};
const Identity& OwnIdentity() {
  static const Identity id = [] {
    Identity i;
    struct stat st {};
    if (::stat("/proc/self/exe", &st) == 0) {
      i.ok = true;
      i.dev = st.st_dev;
      i.ino = st.st_ino;
    }
    return i;
  }();
  return id;
}

// ---- the version record of our own programs ----
// An ELF program of ours carries its record in the section ".kexver": the magic
// "KEXVER1" and a NUL, then UTF-8 lines "Name=value" (FileVersion as a.b.c.d), ended
// by a NUL. Only little-endian files are read; every offset is checked.
constexpr char kRecordSection[] = ".kexver";
constexpr char kRecordMagic[] = "KEXVER1";  // with its NUL: 8 bytes
constexpr std::uint64_t kMaxRecord = 64 * 1024;

std::uint64_t U64(const std::uint8_t* p) { return U32(p) | static_cast<std::uint64_t>(U32(p + 4)) << 32; }

bool ReadElfSection(Source& src, std::string_view wanted, std::vector<std::uint8_t>& out) {
  std::uint8_t eh[64];
  if (!src.Read(0, eh, 52) || eh[0] != 0x7F || eh[1] != 'E' || eh[2] != 'L' || eh[3] != 'F') return false;
  const bool is64 = eh[4] == 2;
  if ((eh[4] != 1 && !is64) || eh[5] != 1) return false;
  if (is64 && !src.Read(0, eh, 64)) return false;
  std::uint64_t shoff = is64 ? U64(eh + 0x28) : U32(eh + 0x20);
  std::uint16_t shentsize = U16(eh + (is64 ? 0x3A : 0x2E));
  std::uint16_t shnum = U16(eh + (is64 ? 0x3C : 0x30));
  std::uint16_t shstrndx = U16(eh + (is64 ? 0x3E : 0x32));
  const std::size_t need = is64 ? 64 : 40;
  if (shoff == 0 || shnum == 0 || shentsize < need || shstrndx >= shnum) return false;
  struct Sh {
    std::uint32_t name = 0, type = 0;
    std::uint64_t offset = 0, size = 0;
  };
  auto readSh = [&](std::uint32_t i, Sh& sh) {
    std::uint8_t b[64];
    if (!src.Read(shoff + static_cast<std::uint64_t>(i) * shentsize, b, need)) return false;
    sh.name = U32(b);
    sh.type = U32(b + 4);
    sh.offset = is64 ? U64(b + 0x18) : U32(b + 0x10);
    sh.size = is64 ? U64(b + 0x20) : U32(b + 0x14);
    return true;
  };
  Sh strtab;
  if (!readSh(shstrndx, strtab) || strtab.size > (1u << 24)) return false;
  std::vector<std::uint8_t> names(static_cast<std::size_t>(strtab.size));
  if (!names.empty() && !src.Read(strtab.offset, names.data(), names.size())) return false;
  for (std::uint32_t i = 1; i < shnum; ++i) {
    Sh sh;
    if (!readSh(i, sh)) return false;
    if (sh.name >= names.size()) continue;
    const char* n = reinterpret_cast<const char*>(names.data()) + sh.name;
    std::size_t len = strnlen(n, names.size() - sh.name);
    if (std::string_view(n, len) != wanted) continue;
    if (sh.type == 8 /* SHT_NOBITS */ || sh.size > kMaxRecord) return false;
    out.resize(static_cast<std::size_t>(sh.size));
    return out.empty() || src.Read(sh.offset, out.data(), out.size());
  }
  return false;
}

bool ParseRecordText(const std::vector<std::uint8_t>& bytes, OwnVersionRecord& rec) {
  const std::size_t magic = sizeof kRecordMagic;
  if (bytes.size() < magic || std::memcmp(bytes.data(), kRecordMagic, magic) != 0) return false;
  std::string_view text(reinterpret_cast<const char*>(bytes.data()) + magic, bytes.size() - magic);
  text = text.substr(0, text.find('\0'));
  rec = OwnVersionRecord();
  bool any = false;
  while (!text.empty()) {
    std::size_t eol = text.find('\n');
    std::string_view line = text.substr(0, eol);
    text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    std::string_view key = line.substr(0, eq);
    std::wstring value = FromUtf8(line.substr(eq + 1));
    if (key == "ProductName") rec.productName = value;
    else if (key == "FileDescription") rec.fileDescription = value;
    else if (key == "CompanyName") rec.companyName = value;
    else if (key == "OriginalFilename") rec.originalFilename = value;
    else if (key == "FileVersion") {
      unsigned v[4] = {0, 0, 0, 0};
      int n = std::swscanf(value.c_str(), L"%u.%u.%u.%u", &v[0], &v[1], &v[2], &v[3]);
      if (n != 4) continue;
      for (int i = 0; i < 4; ++i) rec.version[i] = static_cast<std::uint16_t>(std::min(v[i], 0xFFFFu));
    } else {
      continue;
    }
    any = true;
  }
  return any;
}

}  // namespace

bool VersionInfo::LoadFromBytes(const std::uint8_t* data, std::size_t size) {
  *this = VersionInfo();
  if (!data) return false;
  MemorySource src(data, size);
  PeReader pe(src);
  std::vector<std::uint8_t> block;
  if (!pe.ReadVersionBlock(block)) return false;
  return ParseBlock(block);
}

bool VersionInfo::Load(const std::wstring& path) {
  File f;
  // Reading a program's version leaves its last-access time (a date the agent records)
  // as it was, where the system allows it.
  if (!f.Open(path, kFileRead | kFileBriefRead | kFileNoAccessTime)) {
    // A file that cannot be read may still be the running program with a record set
    // at run time.
    *this = VersionInfo();
    return LoadOwnRecord(nullptr, [&path] { return path; });
  }
  return Load(f, [&path] { return path; });
}

bool VersionInfo::Load(const File& file, const std::function<std::wstring()>& path) {
  *this = VersionInfo();
  if (file.IsOpen()) {
    FileSource src(file.fd());
    PeReader pe(src);
    std::vector<std::uint8_t> block;
    if (pe.ReadVersionBlock(block) && ParseBlock(block)) return true;
    *this = VersionInfo();
    // Not a PE file: one of our ELF programs carries its record in a section.
    OwnVersionRecord rec;
    std::vector<std::uint8_t> section;
    if (ReadElfSection(src, kRecordSection, section) && ParseRecordText(section, rec)) {
      FromRecord(rec);
      return true;
    }
  }
  return LoadOwnRecord(file.IsOpen() ? &file : nullptr, path);
}

// The record the running program set at run time, when the file is that program
// (same identity, or else the same path as the program's own).
bool VersionInfo::LoadOwnRecord(const File* file, const std::function<std::wstring()>& path) {
  OwnVersionRecord rec;
  {
    std::lock_guard<std::mutex> lock(g_ownMutex);
    if (!g_own) return false;
    rec = *g_own;
  }
  const Identity& own = OwnIdentity();
  bool isOwn = file && own.ok && file->OpenedDevice() == static_cast<std::uint64_t>(own.dev) &&
               file->OpenedInode() == static_cast<std::uint64_t>(own.ino);
  if (!isOwn) isOwn = EqualsNoCaseAZ(path(), GetModuleFileNameW());
  if (!isOwn) return false;
  FromRecord(rec);
  return true;
}

void VersionInfo::FromRecord(const OwnVersionRecord& r) {
  hasFixed_ = true;
  fixed_ = FixedFileInfo();
  fixed_.fileVersionMS = fixed_.productVersionMS = static_cast<std::uint32_t>(r.version[0]) << 16 | r.version[1];
  fixed_.fileVersionLS = fixed_.productVersionLS = static_cast<std::uint32_t>(r.version[2]) << 16 | r.version[3];
  fixed_.fileOS = 0x00040004;  // VOS_NT_WINDOWS32
  fixed_.fileType = 1;         // VFT_APP
  translations_ = {0x041204B0};  // Korean, Unicode
  std::wstring version = Format(L"%u.%u.%u.%u", r.version[0], r.version[1], r.version[2], r.version[3]);
  Block b;
  b.name = L"041204b0";
  b.values = {{L"CompanyName", r.companyName},         {L"FileDescription", r.fileDescription},
              {L"FileVersion", version},               {L"OriginalFilename", r.originalFilename},
              {L"ProductName", r.productName},         {L"ProductVersion", version}};
  blocks_ = {std::move(b)};
}

bool VersionInfo::ParseBlock(const std::vector<std::uint8_t>& b) {
  VerNode root;
  if (!ParseVerNode(b, 0, b.size(), true, root) || !KeyIs(b, root, L"VS_VERSION_INFO")) return false;
  if (root.valueLength >= kFixedSize && root.valueAt + kFixedSize <= root.end &&
      U32(&b[root.valueAt]) == kFixedSignature) {
    const std::uint8_t* f = &b[root.valueAt];
    hasFixed_ = true;
    fixed_.fileVersionMS = U32(f + 8);
    fixed_.fileVersionLS = U32(f + 12);
    fixed_.productVersionMS = U32(f + 16);
    fixed_.productVersionLS = U32(f + 20);
    fixed_.fileFlags = U32(f + 28);
    fixed_.fileOS = U32(f + 32);
    fixed_.fileType = U32(f + 36);
  }
  // Children of the root; a malformed node ends its level, what came before stays.
  VerNode info;
  for (std::size_t at = root.childrenAt; ParseVerNode(b, at, root.end, true, info); at = Align4(info.end)) {
    if (KeyIs(b, info, L"StringFileInfo")) {
      VerNode table;
      for (std::size_t t = info.childrenAt; ParseVerNode(b, t, info.end, false, table); t = Align4(table.end)) {
        Block block;
        block.name = KeyText(b, table);
        VerNode str;
        for (std::size_t s = table.childrenAt; ParseVerNode(b, s, table.end, false, str); s = Align4(str.end)) {
          // The value runs to its terminator; some writers count wValueLength in bytes,
          // so the end of the node bounds it rather than the count.
          block.values.emplace_back(KeyText(b, str),
                                    str.valueLength != 0 ? WideText(b, str.valueAt, str.end) : std::wstring());
        }
        blocks_.push_back(std::move(block));
      }
    } else if (KeyIs(b, info, L"VarFileInfo")) {
      VerNode var;
      for (std::size_t v = info.childrenAt; ParseVerNode(b, v, info.end, true, var); v = Align4(var.end)) {
        if (!KeyIs(b, var, L"Translation")) continue;
        std::size_t bytes = std::min<std::size_t>(var.valueLength, var.end - var.valueAt);
        for (std::size_t p = var.valueAt; p + 4 <= var.valueAt + bytes; p += 4) {
          // Stored as language word then code page word.
          std::uint32_t lang = U16(&b[p]), cp = U16(&b[p + 2]);
          translations_.push_back(lang << 16 | cp);
        }
      }
    }
  }
  return true;
}

bool VersionInfo::QueryString(const std::wstring& block, const std::wstring& name, std::wstring& out) const {
  for (const auto& b : blocks_) {
    if (!EqualsNoCaseAZ(b.name, block)) continue;
    for (const auto& v : b.values)
      if (EqualsNoCaseAZ(v.first, name)) {
        out = v.second;
        return true;
      }
  }
  return false;
}

std::vector<std::wstring> VersionInfo::Blocks() const {
  std::vector<std::wstring> names;
  names.reserve(blocks_.size());
  for (const auto& b : blocks_) names.push_back(b.name);
  return names;
}

void SetOwnVersionRecord(const OwnVersionRecord& record) {
  std::lock_guard<std::mutex> lock(g_ownMutex);
  g_own = record;
}

}  // namespace plat
