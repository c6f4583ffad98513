/*
 * Checks how version information is read from program files, using PE and ELF images that the
 * tests build in memory. An image goes to VersionInfo as bytes or through a temporary file, and
 * the fixed numbers, translations and string blocks are then compared with what was put in.
 * Damaged images are made by patching or cutting a good one, which ties those tests to the exact
 * layout the PE writer produces. The test of the program's own record sets process-wide values
 * that outlast the VersionInfo objects reading them.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/paths.h"
#include "platform/testsupport/testsupport.h"
#include "platform/text.h"
#include "platform/version.h"
#include "tools/pewriter/PeWriter.h"

using namespace plat;
using pewriter::PeVersionSpec;

namespace {

// Relies on a failed lookup leaving out untouched, so the marker survives. This keeps an absent
// name apart from one whose value is empty.
std::wstring Query(const VersionInfo& v, const std::wstring& block, const std::wstring& name) {
  std::wstring out = L"<missing>";
  v.QueryString(block, name, out);
  return out;
}

TEST(VersionInfo, ReadsGeneratedFilesOfBothFormats) {
  kextest::TempDir tmp;
  for (bool plus : {true, false}) {
    PeVersionSpec spec = pewriter::MakeSpec(L"한빛소프트(주)", L"한빛 오피스", L"12.0.3 베타", L"HanOffice.exe");
    spec.pe32plus = plus;
    spec.fileVersion[0] = 12;
    spec.fileVersion[1] = 0;
    spec.fileVersion[2] = 3;
    spec.fileVersion[3] = 4567;
    spec.productVersion[0] = 12;
    spec.productVersion[3] = 65535;
    spec.fileFlags = 0x2;
    // Tabs and line breaks inside a value must come back unchanged.
    spec.tables[0].values.emplace_back(L"Comments", L"A\tB\r\nC");
    spec.tables[0].values.emplace_back(L"Empty", L"");
    // The manifest option is on for the x86 file only, so the version resource has to be found
    // both with and without it.
    spec.withManifest = !plus;
    auto bytes = pewriter::BuildPeWithVersion(spec);
    auto path = tmp / (plus ? "x64.exe" : "x86.exe");
    kextest::WriteFileBytes(path, bytes);

    VersionInfo fromFile, fromBytes;
    ASSERT_TRUE(fromFile.Load(path.wstring()));
    ASSERT_TRUE(fromBytes.LoadFromBytes(bytes.data(), bytes.size()));
    // The same image is read from disk and from memory, and both ways must give the same answers.
    for (const VersionInfo* v : {&fromFile, &fromBytes}) {
      ASSERT_TRUE(v->HasFixed());
      EXPECT_EQ(v->Fixed().fileVersionMS, 0x000C0000u);
      // Each 32-bit half packs two 16-bit parts, the earlier one on top: 3 and 4567 (0x11D7) give
      // 0x000311D7.
      EXPECT_EQ(v->Fixed().fileVersionLS, 0x000311D7u);
      EXPECT_EQ(v->Fixed().productVersionMS, 0x000C0000u);
      // 65535 is the largest value a part can hold; it must not spill into the part above it.
      EXPECT_EQ(v->Fixed().productVersionLS, 0x0000FFFFu);
      EXPECT_EQ(v->Fixed().fileFlags, 2u);
      EXPECT_EQ(v->Fixed().fileOS, 0x40004u);
      EXPECT_EQ(v->Fixed().fileType, 1u);
      EXPECT_EQ(v->Translations(), std::vector<std::uint32_t>{0x041204B0});
      // The block name is the translation value written as eight hex digits, and Blocks returns it
      // in the case stored in the file.
      EXPECT_EQ(v->Blocks(), std::vector<std::wstring>{L"041204b0"});
      // The block and the name match without regard to case, as VerQueryValue does.
      EXPECT_EQ(Query(*v, L"041204B0", L"companyname"), L"한빛소프트(주)");
      EXPECT_EQ(Query(*v, L"041204b0", L"ProductName"), L"한빛 오피스");
      EXPECT_EQ(Query(*v, L"041204b0", L"ProductVersion"), L"12.0.3 베타");
      EXPECT_EQ(Query(*v, L"041204b0", L"OriginalFilename"), L"HanOffice.exe");
      EXPECT_EQ(Query(*v, L"041204b0", L"Comments"), L"A\tB\r\nC");
      EXPECT_EQ(Query(*v, L"041204b0", L"Empty"), L"");
      EXPECT_EQ(Query(*v, L"041204b0", L"LegalCopyright"), L"<missing>");
      EXPECT_EQ(Query(*v, L"040904E4", L"ProductName"), L"<missing>");
    }
  }
}

TEST(VersionInfo, TranslationsAndFallbackBlock) {
  struct Case {
    std::vector<std::uint32_t> translations;
    std::vector<std::wstring> blocks;
  } cases[] = {
      {{}, {L"040904E4"}},
      {{0x04120000}, {L"040904E4"}},  // the translation's block is missing: callers fall back
      {{0x04090000, 0x040904E4, 0x041204B0}, {L"040904E4", L"041204B0"}},
  };
  for (const auto& c : cases) {
    PeVersionSpec spec;
    spec.translations = c.translations;
    // The value repeats its block's name, so a result shows which block it was read from.
    for (const auto& b : c.blocks) spec.tables.push_back({b, {{L"ProductName", L"Prod " + b}}});
    auto bytes = pewriter::BuildPeWithVersion(spec);
    VersionInfo v;
    ASSERT_TRUE(v.LoadFromBytes(bytes.data(), bytes.size()));
    EXPECT_EQ(v.Translations(), c.translations);
    EXPECT_EQ(v.Blocks(), c.blocks);
    EXPECT_EQ(Query(v, L"040904e4", L"ProductName"), L"Prod 040904E4");
    // In the second case this translation is listed but has no block. The lookup does not switch
    // to another block on its own; that is left to the caller.
    EXPECT_EQ(Query(v, L"04120000", L"ProductName"), L"<missing>");
  }
}

TEST(VersionInfo, WithoutFixedPartOrWithoutVersionResource) {
  PeVersionSpec spec = pewriter::MakeSpec(L"Co", L"Prod", L"1.0", L"p.exe");
  spec.withFixed = false;
  auto bytes = pewriter::BuildPeWithVersion(spec);
  VersionInfo v;
  ASSERT_TRUE(v.LoadFromBytes(bytes.data(), bytes.size()));
  // The fixed part is optional: loading succeeds without it and the strings stay readable.
  EXPECT_FALSE(v.HasFixed());
  EXPECT_EQ(Query(v, L"041204b0", L"ProductName"), L"Prod");

  spec.withVersion = false;
  bytes = pewriter::BuildPeWithVersion(spec);
  // The same object held a good file before. A failed load must also drop the old blocks, or
  // callers would see the previous file's data.
  EXPECT_FALSE(v.LoadFromBytes(bytes.data(), bytes.size()));
  EXPECT_TRUE(v.Blocks().empty());
}

TEST(VersionInfo, RefusesNonPeAndMissingFiles) {
  kextest::TempDir tmp;
  // Starts with the right two letters but ends before offset 0x3C, where the position of the PE
  // header is stored.
  kextest::WriteFileText(tmp / "text.exe", "MZ but nothing more");
  kextest::WriteFileText(tmp / "empty.exe", "");
  VersionInfo v;
  EXPECT_FALSE(v.Load((tmp / "text.exe").wstring()));
  EXPECT_FALSE(v.Load((tmp / "empty.exe").wstring()));
  EXPECT_FALSE(v.Load((tmp / "missing.exe").wstring()));
  EXPECT_FALSE(v.Load(tmp.path().wstring()));  // a folder
  EXPECT_FALSE(v.LoadFromBytes(nullptr, 0));
}

// Layout of a generated PE32+ file with one resource (see PeWriter.cpp).
constexpr std::size_t kOpt = 0x98;              // optional header
// In PE32+ the data directories start 112 bytes into the optional header and take 8 bytes each, so
// entry 2 lies 16 further on: 0x98 + 128 = 0x118.
constexpr std::size_t kResDir = kOpt + 112 + 16;  // data directory 2
// 240 is the 112 fixed bytes plus 16 directories of 8 bytes; the section table follows directly.
constexpr std::size_t kSections = kOpt + 240;
constexpr std::size_t kRsrc = 0x200;            // resource root, RVA 0x1000
// A resource directory has a 16-byte header followed by 8-byte entries. With one entry each, the
// three levels take 3 * 24 = 72 bytes, then comes the 16-byte data entry, and the version block
// starts at 88.
constexpr std::size_t kTypeEntry = kRsrc + 16;
constexpr std::size_t kNameDir = kRsrc + 24;
constexpr std::size_t kDataEntry = kRsrc + 72;
constexpr std::size_t kVersion = kRsrc + 88;

// Writes low byte first, as PE files store numbers. There is no bounds check, so at + 4 must not
// exceed the size of b.
void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void Put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
// The top byte is made unsigned before the shift, because a value of 0x80 or more shifted by 24
// does not fit in an int.
std::uint32_t Get32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

TEST(VersionInfo, RefusesHostileFiles) {
  PeVersionSpec spec = pewriter::MakeSpec(L"Co", L"Prod", L"1.0", L"p.exe");
  const auto good = pewriter::BuildPeWithVersion(spec);
  // The layout this test patches.
  ASSERT_EQ(Get32(good, kResDir), 0x1000u);
  ASSERT_EQ(Get32(good, kTypeEntry), 16u);
  // The data entry holds an RVA, not a file offset. The section starts at RVA 0x1000 and at file
  // offset 0x200, so the block 88 bytes in has RVA 0x1058.
  ASSERT_EQ(Get32(good, kDataEntry), 0x1000u + (kVersion - kRsrc));
  VersionInfo v;
  // The unpatched image must load, otherwise the refusals below would prove nothing.
  ASSERT_TRUE(v.LoadFromBytes(good.data(), good.size()));

  // Every cut before the end of the version block fails cleanly.
  const std::size_t versionEnd = kVersion + Get32(good, kDataEntry + 4);
  // The data entry's second field is the block's size, so each length tried here, from zero up,
  // lacks at least the last byte of the block.
  for (std::size_t n = 0; n < versionEnd; ++n) EXPECT_FALSE(v.LoadFromBytes(good.data(), n)) << n;

  // In a resource entry the top bit of the second field marks a subdirectory, and the rest is an
  // offset from the resource root. So 0x80000000 leads back to the root and 0x80000018 (24) to the
  // name directory itself, both loops that the reader has to end. 0x48 (72) without the bit is the
  // data entry, met two levels too early.
  struct Case {
    const char* what;
    std::size_t at;
    std::uint32_t value;
    // True patches four bytes, false two. The 16-bit header fields need the narrow form so that
    // their neighbours stay intact.
    bool wide;
  } cases[] = {
      {"e_lfanew past the end", 0x3C, 0xFFFFFFF0, true},
      {"e_lfanew at the last bytes", 0x3C, static_cast<std::uint32_t>(good.size() - 8), true},
      {"unknown optional header", kOpt, 0x1234, false},
      {"optional header too small for the data directories", 0x80 + 20, 64, false},
      {"too few data directories", kOpt + 108, 2, true},
      {"no resources", kResDir, 0, true},
      {"resource RVA outside every section", kResDir, 0x7FFF0000, true},
      {"absurd section count", 0x80 + 6, 0xFFFF, false},
      {"section table past the end", 0x80 + 20, 0xFFF0, false},
      {"section raw data past the end", kSections + 20, 0x7FFFFF00, true},
      {"type entry points back at the root", kTypeEntry + 4, 0x80000000u, true},
      {"name directory points at itself", kNameDir + 20, 0x80000018u, true},
      {"type entry is a leaf", kTypeEntry + 4, 0x48, true},
      {"huge entry counts", kRsrc + 12, 0xFFFFFFFF, true},
      {"data RVA past the end", kDataEntry, 0x00FF0000, true},
      {"huge data size", kDataEntry + 4, 0xFFFFFFFF, true},
      {"tiny data size", kDataEntry + 4, 4, true},
      {"root block longer than the data", kVersion, 0xFFFF, false},
      {"root block shorter than its header", kVersion, 4, false},
      {"root key is not VS_VERSION_INFO", kVersion + 6, 'X', false},
  };
  for (const auto& c : cases) {
    // Starts from a fresh copy, so that each case has exactly one damaged field.
    auto bytes = good;
    if (c.wide)
      Put32(bytes, c.at, c.value);
    else
      Put16(bytes, c.at, c.value);
    EXPECT_FALSE(v.LoadFromBytes(bytes.data(), bytes.size())) << c.what;
  }

  // Broken children end their level; what came before them stays.
  PeVersionSpec two;
  two.translations = {0x041204B0};
  two.tables = {{L"041204b0", {{L"A", L"1"}, {L"B", L"2"}}}};
  auto bytes = pewriter::BuildPeWithVersion(two);
  // Root header, key "VS_VERSION_INFO" (32 bytes) and the fixed part lead to
  // StringFileInfo, its table and then the first string.
  std::size_t sfi = kVersion + 92;
  // The 92 before this is a 6-byte node header plus the 32-byte key, padded from 38 to 40, plus 52
  // bytes of fixed data. StringFileInfo takes 6 + 30 = 36 bytes with its terminator, and the
  // table's eight-digit key makes 6 + 18 = 24.
  std::size_t table = sfi + 36;
  std::size_t firstString = table + 24;
  // A node begins with its 16-bit length, followed by the 16-bit value length. The remainder drops
  // the upper half, leaving the node's length.
  std::size_t secondString = firstString + Get32(bytes, firstString) % 0x10000;
  // Nodes start on 4-byte boundaries, so the end of the first string is rounded up: 762 would
  // become 764.
  secondString = (secondString + 3) & ~std::size_t(3);
  // The second string now claims to reach far beyond its table. Only the rest of that level is
  // lost: A was read before it, and the translations sit in a separate branch of the block.
  Put16(bytes, secondString, 0xFFF0);
  ASSERT_TRUE(v.LoadFromBytes(bytes.data(), bytes.size()));
  EXPECT_EQ(Query(v, L"041204b0", L"A"), L"1");
  EXPECT_EQ(Query(v, L"041204b0", L"B"), L"<missing>");
  EXPECT_EQ(v.Translations(), std::vector<std::uint32_t>{0x041204B0});
  // A value length past the end of its node: the text still ends at its terminator.
  bytes = pewriter::BuildPeWithVersion(two);
  // The value length is the second 16-bit field, hence the offset of 2; the node's own length
  // stays correct.
  Put16(bytes, firstString + 2, 0x7FFF);
  ASSERT_TRUE(v.LoadFromBytes(bytes.data(), bytes.size()));
  EXPECT_EQ(Query(v, L"041204b0", L"A"), L"1");
}

TEST(VersionInfo, OwnProgramGivesItsRecord) {
  OwnVersionRecord rec;
  rec.productName = L"케스트랄럭스 2025 - 점검용";
  rec.fileDescription = L"점검 프로그램";
  rec.companyName = L"Kex";
  rec.originalFilename = L"Kex2025A.exe";
  rec.version[0] = 2025;
  rec.version[1] = 1;
  rec.version[2] = 0;
  rec.version[3] = 7;
  // The record is held for the whole process, and loading the program's own path is answered from
  // it.
  SetOwnVersionRecord(rec);

  // On Linux the second path is a link to the running program, so both names must lead to the same
  // record.
  for (const std::wstring& path : {GetModuleFileNameW(), std::wstring(L"/proc/self/exe")}) {
    VersionInfo v;
    ASSERT_TRUE(v.Load(path)) << ToUtf8(path);
    EXPECT_TRUE(v.HasFixed());
    // The four version numbers fill both the file and the product version: 2025 and 1 form the
    // upper half, 0 and 7 the lower.
    EXPECT_EQ(v.Fixed().fileVersionMS, (2025u << 16) | 1u);
    EXPECT_EQ(v.Fixed().productVersionLS, 7u);
    EXPECT_EQ(v.Translations(), std::vector<std::uint32_t>{0x041204B0});
    EXPECT_EQ(Query(v, L"041204B0", L"OriginalFilename"), L"Kex2025A.exe");
    EXPECT_EQ(Query(v, L"041204b0", L"ProductName"), L"케스트랄럭스 2025 - 점검용");
    EXPECT_EQ(Query(v, L"041204b0", L"FileDescription"), L"점검 프로그램");
    EXPECT_EQ(Query(v, L"041204b0", L"CompanyName"), L"Kex");
    EXPECT_EQ(Query(v, L"041204b0", L"ProductVersion"), L"2025.1.0.7");
    EXPECT_EQ(Query(v, L"041204b0", L"FileVersion"), L"2025.1.0.7");
  }

  // The path the program reports for itself, even where no file answers to it.
  SetModuleFileNameOverride(L"C:\\Kex\\Kex2025A.exe");
  VersionInfo v;
  // The path is compared without regard to case.
  EXPECT_TRUE(v.Load(L"c:\\kex\\KEX2025A.EXE"));
  // Sharing the folder is not enough; the file name must match too.
  EXPECT_FALSE(v.Load(L"C:\\Kex\\Other.exe"));
  SetModuleFileNameOverride(L"");
}

}  // namespace

namespace {

// A little-endian ELF64 file with the sections "", ".shstrtab" and `name` holding
// `content`; the record reader needs nothing else of an ELF file.
std::vector<std::uint8_t> MakeElf(const std::string& name, const std::string& content) {
  // The length of 11 keeps the zero bytes: one for the empty name, nine characters and a
  // terminator. So .shstrtab starts at offset 1 and the caller's name at offset 11, the values
  // passed to section below.
  std::string strtab = std::string("\0.shstrtab\0", 11) + name + '\0';
  // The first 64 bytes are the ELF header; fields not filled in later stay zero.
  std::vector<std::uint8_t> b(64, 0);
  auto put16 = [&](std::size_t at, std::uint16_t v) { b[at] = v & 0xFF; b[at + 1] = v >> 8; };
  auto put64 = [&](std::size_t at, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  // Magic bytes, then 64-bit class, little-endian data and format version 1.
  b[0] = 0x7F; b[1] = 'E'; b[2] = 'L'; b[3] = 'F'; b[4] = 2; b[5] = 1; b[6] = 1;
  std::size_t strAt = b.size();
  b.insert(b.end(), strtab.begin(), strtab.end());
  std::size_t dataAt = b.size();
  b.insert(b.end(), content.begin(), content.end());
  while (b.size() % 8) b.push_back(0);
  std::size_t shAt = b.size();
  // Room for three section headers of 64 bytes. The first stays all zero, as ELF reserves index 0.
  b.resize(shAt + 3 * 64, 0);
  auto section = [&](int i, std::uint32_t nameOff, std::uint64_t off, std::uint64_t size) {
    std::size_t at = shAt + 64 * i;
    b[at] = nameOff & 0xFF; b[at + 1] = (nameOff >> 8) & 0xFF;
    b[at + 4] = i == 1 ? 3 : 1;  // SHT_STRTAB, SHT_PROGBITS
    // Offset 0x18 of a section header is the position of its data in the file, and 0x20 is the
    // size.
    put64(at + 0x18, off);
    put64(at + 0x20, size);
  };
  section(1, 1, strAt, strtab.size());
  section(2, 11, dataAt, content.size());
  // Links the header to the table: its position, the entry size, the entry count and the index of
  // the section holding the names. The table's place is known only now, after the contents have
  // been added.
  put64(0x28, shAt);
  put16(0x3A, 64);
  put16(0x3C, 3);
  put16(0x3E, 1);
  return b;
}

TEST(VersionInfo, ElfProgramCarriesItsRecordUnderAnyName) {
  kextest::TempDir tmp;
  // The explicit length of 8 keeps the zero byte that ends the magic; the text lines follow
  // straight after it.
  std::string record = std::string("KEXVER1\0", 8) +
                       "ProductName=케스트랄럭스 2025 - 점검용\nOriginalFilename=Kex2025A.exe\nFileVersion=25.0.0.3\n";
  kextest::WriteFileBytes(tmp / "renamed", MakeElf(".kexver", record + std::string(1, '\0')));
  VersionInfo v;
  ASSERT_TRUE(v.Load(FromUtf8((tmp / "renamed").string())));
  EXPECT_EQ(Query(v, L"041204b0", L"OriginalFilename"), L"Kex2025A.exe");
  EXPECT_EQ(Query(v, L"041204b0", L"ProductName"), L"케스트랄럭스 2025 - 점검용");
  EXPECT_EQ(v.Fixed().fileVersionMS, (25u << 16) | 0u);
  EXPECT_EQ(v.Fixed().fileVersionLS, 3u);

  // Other sections, no magic, a truncated file, a section beyond the end: no record.
  std::vector<std::vector<std::uint8_t>> bad = {MakeElf(".other", record), MakeElf(".kexver", "KEXVER2\n")};
  auto cut = MakeElf(".kexver", record);
  // The section headers are the last 192 bytes, so cutting 70 removes the record section's header
  // and 6 bytes of the one before it.
  cut.resize(cut.size() - 70);
  bad.push_back(cut);
  auto far = MakeElf(".kexver", record);
  // The record section's header is the last 64 bytes of the file. Byte 7 of its offset field is
  // the highest one, so the offset jumps far past the end while the rest of the file stays valid.
  far[far.size() - 64 + 0x18 + 7] = 0x7F;  // offset of the record section
  bad.push_back(far);
  for (std::size_t i = 0; i < bad.size(); ++i) {
    kextest::WriteFileBytes(tmp / "bad", bad[i]);
    EXPECT_FALSE(v.Load(FromUtf8((tmp / "bad").string()))) << i;
  }
}

}  // namespace
