/*
 * Builds small HWP compound files or bare record streams, reads them, and compares the collected
 * fonts with what the fixture put in. A font is reached by a chain: a run in Section0 names a
 * character shape, the shape names a face, and the face's name gives both the map key and the
 * CP949 name. The tests break each link of that chain in turn, as well as the container around it,
 * and check how ReadHwpFile and ReadHwpFonts report the outcome. The fault hook is shared by the
 * whole process, so the test that sets it also clears it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "HwpFixture.h"
#include "agent/docfonts/DocReaders.h"
#include "agent/docfonts/HwpReader.h"
#include "platform/testsupport/testsupport.h"

namespace {

using hwpfx::HwpDoc;
using Runs = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

// key -> CP949 name of every collected item, in key order.
std::vector<std::pair<std::string, std::string>> Items(const FontResultMap& names) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& [key, item] : names) {
    auto* font = dynamic_cast<const nsHWP::FontResultItem*>(item.get());
    EXPECT_NE(font, nullptr);
    // The key is held twice, by the map and by the item, and the two must agree.
    EXPECT_EQ(font->Key(), key);
    out.emplace_back(key, font->name.Str());
  }
  return out;
}

// "함초롬바탕" and "함초롬돋움" in UTF-16 and CP949.
const std::u16string kBatang = u"\uD568\uCD08\uB86C\uBC14\uD0D5";
const std::u16string kDotum = u"\uD568\uCD08\uB86C\uB3CB\uC6C0";
const std::string kBatang949 = "\xC7\xD4\xC3\xCA\xB7\xD2\xB9\xD9\xC5\xC1";
const std::string kDotum949 = "\xC7\xD4\xC3\xCA\xB7\xD2\xB5\xB8\xBF\xF2";
// The low bytes of their units: 68 08 6C 14 D5 / 68 08 6C CB C0.
const std::string kBatangKey = "\x68\x08\x6C\x14\xD5";
const std::string kDotumKey = "\x68\x08\x6C\xCB\xC0";

// Gives each test its own folder; gtest builds a new fixture object per test, so several tests can
// use the name a.hwp.
class HwpReaderTest : public ::testing::Test {
 protected:
  std::wstring Write(const std::string& name, const std::vector<hwpfx::Entry>& entries) {
    const auto p = dir_ / name;
    hwpfx::WriteCompound(p, entries);
    return p.wstring();
  }
  kextest::TempDir dir_;
};

TEST_F(HwpReaderTest, CollectsTheHangulFacesOfTheFirstSectionsRuns) {
  HwpDoc doc;
  doc.faces = {u"Arial", kBatang, kDotum, u"Unused"};
  doc.shapeFaces = {1, 2, 1, 3, 0};
  // Shapes 0, 1 and 2 are used: faces 1, 2, 1. Shape 3 (face 3) and 4 (face 0) are not.
  doc.paragraphs = {{{0, 0}, {5, 1}}, {{0, 2}}, {{0, 0}}};
  const auto path = Write("a.hwp", hwpfx::HwpEntries(doc));

  HwpDocument document;
  ASSERT_EQ(ReadHwpFile(path, document), 0);
  EXPECT_EQ(document.version, (std::array<std::uint8_t, 4>{5, 0, 0, 0}));
  // Parsing keeps all faces and shapes, used or not; CollectFonts does the choosing.
  EXPECT_EQ(document.faces.size(), 4u);
  EXPECT_EQ(document.charShapes.size(), 5u);
  EXPECT_NE(document.idMappings, HwpDocument::kNone);
  ASSERT_EQ(document.sections.size(), 1u);
  // Counts records, not runs: three paragraphs give three records, though they hold four runs.
  EXPECT_EQ(document.sections[0].paraCharShapeCount, 3u);

  FontResultMap names;
  document.CollectFonts(names);
  // Shapes 0 and 2 both lead to face 1, so three used shapes give two items. The keys first differ
  // at their fourth byte, 0x14 against 0xCB, which puts kBatangKey first.
  EXPECT_EQ(Items(names), (std::vector<std::pair<std::string, std::string>>{{kBatangKey, kBatang949},
                                                                           {kDotumKey, kDotum949}}));
  auto* item = names.FindAs<nsHWP::FontResultItem>(kBatangKey);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->WideName(), L"\uD568\uCD08\uB86C\uBC14\uD0D5");
}

TEST_F(HwpReaderTest, RejectsWhatItCannotRead) {
  HwpDoc doc;
  doc.faces = {kBatang};
  doc.shapeFaces = {0};
  doc.paragraphs = {{{0, 0}}};
  // The three valid parts of a document; the cases below leave one out or replace one, so that a
  // single defect explains each rejection.
  const auto fileHeader = hwpfx::Stream("FileHeader", hwpfx::FileHeader());
  const auto docInfo = hwpfx::Stream("DocInfo", hwpfx::DocInfoStream(doc));
  const auto body = hwpfx::Storage("BodyText", {hwpfx::Stream("Section0", hwpfx::SectionStream(doc))});
  kextest::WriteFileText(dir_ / "pdf.hwp", "%PDF-1.4\n1 0 obj\n<< >>\nendobj\n");
  const struct {
    const char* what;
    std::wstring path;
  } cases[] = {
      {"compressed", Write("c.hwp", hwpfx::HwpEntries(doc, 1))},
      {"major version 4", Write("v4.hwp", hwpfx::HwpEntries(doc, 0, 4))},
      {"not a compound file", (dir_ / "pdf.hwp").wstring()},
      {"no such file", (dir_ / "missing.hwp").wstring()},
      {"no FileHeader", Write("nofh.hwp", {docInfo, body})},
      {"no DocInfo", Write("nodi.hwp", {fileHeader, body})},
      {"no BodyText", Write("nobt.hwp", {fileHeader, docInfo})},
      {"BodyText is a stream", Write("bts.hwp", {fileHeader, docInfo, hwpfx::Stream("BodyText", "x")})},
      {"short FileHeader", Write("short.hwp", {hwpfx::Stream("FileHeader", hwpfx::FileHeader().substr(0, 35)),
                                               docInfo, body})},
  };
  // Both entry points must refuse the file: ReadHwpFile with -1, ReadHwpFonts with Rejected and an
  // untouched map. Each round starts with a new document and map so that nothing carries over.
  for (const auto& c : cases) {
    HwpDocument document;
    EXPECT_EQ(ReadHwpFile(c.path, document), -1) << c.what;
    FontResultMap names;
    EXPECT_EQ(ReadHwpFonts(c.path, names), HwpReadResult::Rejected) << c.what;
    EXPECT_TRUE(names.Empty());
  }
}

TEST_F(HwpReaderTest, AcceptedVariants) {
  HwpDoc doc;
  doc.faces = {kBatang};
  doc.shapeFaces = {0};
  doc.paragraphs = {{{0, 0}}};
  // Password flag without compression: read as any other.
  FontResultMap names;
  EXPECT_EQ(ReadHwpFonts(Write("pw.hwp", hwpfx::HwpEntries(doc, 2)), names), HwpReadResult::Read);
  EXPECT_EQ(names.GetCount(), 1u);
  // No Section0 (only Section1): success without fonts.
  names.Clear();
  EXPECT_EQ(ReadHwpFonts(Write("s1.hwp", {hwpfx::Stream("FileHeader", hwpfx::FileHeader()),
                                          hwpfx::Stream("DocInfo", hwpfx::DocInfoStream(doc)),
                                          hwpfx::Storage("BodyText", {hwpfx::Stream("Section1", hwpfx::SectionStream(doc))})}),
                         names),
            HwpReadResult::Read);
  EXPECT_TRUE(names.Empty());
  // A path with "hwp.lnk" is not read at all and counts as read.
  EXPECT_EQ(ReadHwpFonts((dir_ / "x.hwp.lnk" / "a.hwp").wstring(), names), HwpReadResult::Read);
  // The file was never created, and a missing file is otherwise Rejected, so the result Read shows
  // that the path alone decided.
  EXPECT_TRUE(names.Empty());
}

TEST_F(HwpReaderTest, SkipsRunsAndShapesThatPointNowhere) {
  HwpDoc doc;
  doc.faces = {u"", u"\uAC00\uAC01", u"\uB000", kDotum};
  doc.shapeFaces = {0, 1, 2, 9, 3};
  // Shape 5 equals the shape count; shape 3 names face 9 of 4. Face 0 has an empty
  // name; faces 1 and 2 both start with a unit whose low byte is 0.
  doc.paragraphs = {{{0, 5}, {0, 3}, {0, 0}, {0, 1}, {0, 2}, {0, 0xFFFFFFFF}, {0, 4}}};
  // A key ends at the first unit whose low byte is zero: U+AC00 and U+B000 both give 00 at once,
  // hence the empty key. The run with shape 4 comes last, so finding kDotum shows that the bad ids
  // before it are skipped and do not end the walk.
  FontResultMap names;
  ASSERT_EQ(ReadHwpFonts(Write("a.hwp", hwpfx::HwpEntries(doc)), names), HwpReadResult::Read);
  // Faces 0, 1 and 2 share the empty key: the first (the empty name) is kept.
  EXPECT_EQ(Items(names), (std::vector<std::pair<std::string, std::string>>{{"", ""}, {kDotumKey, kDotum949}}));
}

TEST(HwpRecords, ExtendedSizesAndBoundsOfTheWalk) {
  HwpDocument document;
  // A face whose data is 5000 bytes (extended size), a normal face, a shape.
  std::string big = hwpfx::FaceNameData(std::u16string(2400, u'A'));
  // The first face's 2400 units alone take 4800 bytes, beyond the 12-bit size field. The shape
  // names face 1, so "B" is found only if the walk steps over the big record exactly.
  std::string info = hwpfx::Record(hwpfx::kFaceName, big) + hwpfx::Record(hwpfx::kFaceName, hwpfx::FaceNameData(u"B"), 0, true) +
                     hwpfx::Record(hwpfx::kCharShape, hwpfx::CharShapeData(1));
  std::string section = hwpfx::Record(hwpfx::kParaCharShape, hwpfx::ParaCharShapeData({{0, 0}}));
  // Makes a heap copy that the parser takes over. The buffer has one spare zero byte, which the
  // size passed along does not count.
  auto copy = [](const std::string& s) {
    auto b = std::make_unique<std::uint8_t[]>(s.size() + 1);
    std::memcpy(b.get(), s.data(), s.size());
    return b;
  };
  document.ParseDocInfo(copy(info), info.size());
  document.ParseSection(copy(section), section.size());
  ASSERT_EQ(document.faces.size(), 2u);
  // The size covers the data alone, without the record header or the extended size word.
  EXPECT_EQ(document.faces[0].size, big.size());
  FontResultMap names;
  document.CollectFonts(names);
  EXPECT_EQ(Items(names), (std::vector<std::pair<std::string, std::string>>{{"B", "B"}}));

  // Records that do not fit end the walk; a face name is cut at its record's end.
  struct Case {
    // Printed on failure, and also compared below to pick out the one case whose names are
    // checked.
    const char* what;
    std::string docInfo;
    std::size_t faces, shapes;
  };
  std::string face = hwpfx::Record(hwpfx::kFaceName, hwpfx::FaceNameData(u"Gulim"));
  // The length field says 0xFFFF units but only two follow, so the name must come out as "Gu". The
  // explicit count of 7 is needed because the literal contains zero bytes.
  std::string longName = hwpfx::Record(hwpfx::kFaceName, std::string("\x00\xFF\xFF" "G\0u\0", 7));
  // Headers are little-endian with the size in the top 12 bits. 13 00 00 10 is 0x10000013, a size
  // of 0x100 or 256 bytes with only 3 present. 13 00 F0 FF has all size bits set, so the real size
  // follows in four bytes: one case supplies a single byte of it, another gives 0x7FFFFFFF. The
  // good face in front must survive each broken tail.
  const Case cases[] = {
      {"header cut", face + std::string("\x13\x00", 2), 1, 0},
      {"extended size word cut", face + std::string("\x13\x00\xF0\xFF\x01", 5), 1, 0},
      {"record runs past the end", face + std::string("\x13\x00\x00\x10", 4) + "abc", 1, 0},
      {"extended size past the end", face + std::string("\x13\x00\xF0\xFF\xFF\xFF\xFF\x7F", 8), 1, 0},
      {"name longer than its record", longName + hwpfx::Record(hwpfx::kCharShape, std::string("\0\0", 2)), 1, 1},
      {"shape without a face id", face + hwpfx::Record(hwpfx::kCharShape, std::string("\0", 1)), 1, 1},
  };
  for (const auto& c : cases) {
    HwpDocument d;
    d.ParseDocInfo(copy(c.docInfo), c.docInfo.size());
    d.ParseSection(copy(section), section.size());
    EXPECT_EQ(d.faces.size(), c.faces) << c.what;
    EXPECT_EQ(d.charShapes.size(), c.shapes) << c.what;
    FontResultMap n;
    // Runs for all cases, so that collecting also meets a missing shape 0 and a shape too short to
    // hold a face id.
    d.CollectFonts(n);
    if (std::string(c.what) == "name longer than its record") {
      EXPECT_EQ(Items(n), (std::vector<std::pair<std::string, std::string>>{{"Gu", "Gu"}}));
    }
  }
}

TEST_F(HwpReaderTest, StreamReadFailureIsAFaultNotACrash) {
  HwpDoc doc;
  doc.faces = {kBatang};
  doc.shapeFaces = {0};
  doc.paragraphs = {{{0, 0}}};
  const auto path = Write("a.hwp", hwpfx::HwpEntries(doc));
  // Fails one stream at a time, so a fault is seen at each of the three reads.
  for (const wchar_t* failing : {L"FileHeader", L"DocInfo", L"Section0"}) {
    StructuredStorage::SetReadFaultHook([failing](const std::wstring& p, const std::wstring& stream) {
      return stream == failing ? StructuredStorage::kReadFault : StructuredStorage::kOk;
    });
    HwpDocument document;
    try {
      ReadHwpFile(path, document);
      // Reached only if ReadHwpFile returns normally; it has to let the exception through to its
      // caller.
      ADD_FAILURE() << "no exception";
    } catch (const StructuredStorage::ComException& e) {
      EXPECT_EQ(e.GetHResult(), StructuredStorage::kReadFault);
    }
    FontResultMap names;
    // ReadHwpFonts turns the same exception into a result of its own, so callers can tell a failed
    // read from a Rejected document.
    EXPECT_EQ(ReadHwpFonts(path, names), HwpReadResult::ReadFault);
  }
  // The hook is static and would otherwise go on failing Section0 in later tests.
  StructuredStorage::SetReadFaultHook(nullptr);
}

TEST_F(HwpReaderTest, StreamsOverTheLimitAreNotRead) {
  HwpDoc doc;
  doc.faces = {kBatang};
  doc.shapeFaces = {0};
  doc.paragraphs = {{{0, 0}}};
  const auto path = Write("a.hwp", hwpfx::HwpEntries(doc));
  DocReadLimits limits;
  // A document of this form is read under the default limits, so the 64-byte limit alone causes
  // the rejection.
  limits.maxDocumentBytes = 64;
  FontResultMap names;
  EXPECT_EQ(ReadHwpFonts(path, names, limits), HwpReadResult::Rejected);
}

// Random damage to a whole document's bytes and to its streams never reads out of
// bounds (the sanitizer build checks) and never throws past ReadHwpFonts.
TEST(HwpRobustness, DamagedDocumentsAndStreams) {
  HwpDoc doc;
  doc.faces = {kBatang, kDotum, u"Arial"};
  doc.shapeFaces = {0, 1, 2, 1};
  doc.paragraphs = {{{0, 0}, {3, 1}}, {{0, 3}, {1, 2}}};
  const std::string info = hwpfx::DocInfoStream(doc), section = hwpfx::SectionStream(doc);
  const auto whole = hwpfx::BuildCompound(hwpfx::HwpEntries(doc));
  // The fixed seed makes every run draw the same damage, so a failing round can be repeated.
  // Adding or removing a draw changes all the rounds after it.
  std::mt19937 rng(7);
  auto damage = [&](std::string s) {
    const int edits = 1 + static_cast<int>(rng() % 8);
    // Cutting at position 0 empties the string; the check then ends the loop before rng() % 0 is
    // computed.
    for (int i = 0; i < edits && !s.empty(); ++i) {
      const std::size_t at = rng() % s.size();
      switch (rng() % 4) {
        case 0: s[at] = static_cast<char>(rng()); break;
        case 1: s.resize(at); break;
        case 2: s.insert(at, 1, static_cast<char>(rng())); break;
        // 0xFF bytes push sizes, lengths and ids towards their largest values.
        default: s[at] = static_cast<char>(0xFF); break;
      }
    }
    return s;
  };
  // Damages the record streams directly, so the record walk is exercised without a container that
  // might refuse the input first.
  for (int round = 0; round < 400; ++round) {
    const std::string i = damage(info), s = damage(section);
    HwpDocument d;
    auto bi = std::make_unique<std::uint8_t[]>(i.size() + 1);
    std::copy(i.begin(), i.end(), bi.get());
    auto bs = std::make_unique<std::uint8_t[]>(s.size() + 1);
    std::copy(s.begin(), s.end(), bs.get());
    d.ParseDocInfo(std::move(bi), i.size());
    d.ParseSection(std::move(bs), s.size());
    FontResultMap names;
    d.CollectFonts(names);
  }
  for (int round = 0; round < 200; ++round) {
    std::string bytes(whole.begin(), whole.end());
    bytes = damage(bytes);
    // Here the damage can also hit the container's own structures. bytes is declared before
    // storage and so outlives it.
    auto storage = StructuredStorage::OpenStorageInMemory(bytes.data(), bytes.size());
    // A container too damaged to open is an acceptable outcome.
    if (!storage) continue;
    HwpDocument d;
    // A ComException is accepted as a read fault; any other exception type leaves the test body
    // and fails the test.
    try {
      if (ReadHwpStorage(*storage, d) == 0) {
        FontResultMap names;
        d.CollectFonts(names);
      }
    } catch (const StructuredStorage::ComException&) {
    }
  }
}

}  // namespace
