/*
 * Checks the PDF font-name reader against fixed answers, a second implementation and random
 * damage. Document texts go through Parse, which turns the reader's result map into plain text
 * pairs. Expect compares those pairs with a hand-written answer, with the result of feeding the
 * same bytes in small pieces, and with pdfref::CollectFonts. The random test has no written
 * answers and relies on the two implementations agreeing. Other tests cover reading from disk
 * through ReadPdfFonts, the size and count limits, and a cancel flag that is already set.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "PdfFixture.h"
#include "PdfReference.h"
#include "agent/docfonts/DocReaders.h"
#include "agent/docfonts/PdfFontReader.h"
#include "platform/testsupport/testsupport.h"

namespace {

using Names = pdfref::Names;

// pieceSize 0: the whole input at once.
Names Parse(const std::string& bytes, std::size_t pieceSize = 0) {
  // Stays zero for the whole call, so a result from this helper is never one cut short by
  // cancellation.
  std::atomic<int> cancel{0};
  FontResultMap names;
  PdfFontReader().Parse(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), names, cancel,
                        pieceSize);
  // Copied into plain strings so that a whole result compares with a single == and needs no item
  // pointers afterwards.
  Names out;
  for (const auto& [key, item] : names) {
    auto* font = dynamic_cast<const nsHWP::FontResultItem*>(item.get());
    EXPECT_NE(font, nullptr);
    out.emplace(key, std::make_pair(font->Key(), font->name.Str()));
  }
  return out;
}

// The reader and the literal model agree, and give expected.
void Expect(const std::string& what, const std::string& bytes, const Names& expected) {
  SCOPED_TRACE(what);
  EXPECT_EQ(Parse(bytes), expected);
  // Small pieces cut tokens at changing places: "/FontDescriptor" has 15 bytes, so even the
  // largest size, 13, cannot deliver it in one piece. The reader must carry its state over each
  // cut to give the same answer.
  for (std::size_t piece : {1, 2, 3, 5, 7, 13}) EXPECT_EQ(Parse(bytes, piece), expected) << "pieces of " << piece;
  EXPECT_EQ(pdfref::CollectFonts(bytes), expected);
}

// The key is the name as written, less its subset prefix; the pair holds the decoded name twice.
// "ABCDEF+Arial#20Bold" gives the key "Arial#20Bold" and the pair "Arial Bold", "Arial Bold".
Names One(const std::string& key, const std::string& name) { return {{key, {name, name}}}; }

TEST(PdfReader, FontNamesOfTheDocumentTable) {
  using pdffx::Document;
  using pdffx::FontDict;
  Expect("subset prefix and escape", Document({FontDict("ABCDEF+Arial#20Bold")}), One("Arial#20Bold", "Arial Bold"));
  // #3A is the code of ':', and the decoder leaves it alone, so the decoded text equals the raw
  // one here.
  Expect("colon stays escaped", Document({FontDict("Batang#3A1")}), One("Batang#3A1", "Batang#3A1"));
  // The cut is made at the first '+' whatever stands before it, here two letters instead of the
  // usual six; the second '+' stays in the name.
  Expect("long prefix, only the first + counts", Document({FontDict("AB+CD+Gulim")}), One("CD+Gulim", "CD+Gulim"));
  Expect("descriptor with BaseFont", Document({"<< /Type /FontDescriptor /BaseFont /Dotum /Flags 4 >>"}),
         One("Dotum", "Dotum"));
  Expect("descriptor without BaseFont", Document({pdffx::DescriptorWithoutBaseFont("Dotum")}), {});
  Expect("other types", Document({"<< /Type /FontX /BaseFont /A >>", "<< /Type /Page /BaseFont /B >>",
                                  "<< /Subtype /Type1 /BaseFont /C >>"}),
         {});
  // The next two cases differ in order alone: keys before a nested dictionary count, while keys
  // after it are lost even though they belong to the outer dictionary.
  Expect("keys after a nested dictionary are not seen",
         Document({"<< /Resources << /ProcSet [/PDF] >> /Type /Font /BaseFont /Hidden >>"}), {});
  Expect("nested dictionary after the keys", Document({"<< /Type /Font /BaseFont /Shown /Widths << /A 1 >> >>"}),
         One("Shown", "Shown"));
  Expect("value on the next row", Document({"<< /Type /Font /BaseFont\r\n/NextLine /Subtype /Type1 >>"}),
         One("NextLine", "NextLine"));
  // Without their prefixes the three names share one map key, so the result has a single entry.
  Expect("duplicate font objects give one item", Document({FontDict("XYZABC+Gulim"), FontDict("Gulim"),
                                                           FontDict("QWERTY+Gulim")}),
         One("Gulim", "Gulim"));
  // The result is ordered by key and not by place in the file: "Arial#2DBold" comes first although
  // its object is the second.
  Expect("two fonts in key order", Document({FontDict("Myungjo"), FontDict("Arial#2DBold")}),
         {{"Arial#2DBold", {"Arial-Bold", "Arial-Bold"}}, {"Myungjo", {"Myungjo", "Myungjo"}}});
  Expect("CP949 bytes stay as they are", Document({FontDict("\xB1\xBC\xB8\xB2#20Pro")}),
         One("\xB1\xBC\xB8\xB2#20Pro", "\xB1\xBC\xB8\xB2 Pro"));
  // The column after BaseFont is Type, which gives the name. That same column is also the first
  // one equal to the key Type, and Font follows it, so the dictionary still counts as a font.
  Expect("the first column equal to the key wins",
         Document({"<< /BaseFont /Type /Font /Subtype /TrueType >>"}), One("Type", "Type"));
  // After the dictionary's own ">>" its tokens go on to "endob" (the 'j' ends the object),
  // which is no name.
  Expect("a key as the last column of the dictionary", Document({"<< /Type /Font /BaseFont>>"}), {});
  Expect("a key as the last column of the file", "%PDF-1.7\n%x\n1 0 obj\n<< /Type /Font /BaseFont", {});
  // Both objects are lost, not just the one directly below the header. This is why the other
  // hand-made inputs here put a comment line such as "%x" after the header.
  Expect("object on the line after the header line is not parsed",
         "%PDF-1.4\n1 0 obj\n" + FontDict("Lost") + "\nendobj\n2 0 obj\n" + FontDict("AlsoLost") + "\nendobj\n", {});
  Expect("objects after the binary comment line", "%PDF-1.4\n%comment\n1 0 obj\n" + FontDict("Found") + "\nendobj\n",
         One("Found", "Found"));
  Expect("cross-reference stream: objects after startxref are not parsed",
         pdffx::DocumentWithXrefStream({FontDict("Before")}) + "9 0 obj\n" + FontDict("After") + "\nendobj\n",
         One("Before", "Before"));
  // Unlike the cross-reference stream case above, reading goes on past the end marker, so the
  // names of both parts are reported.
  Expect("incremental update after %%EOF", Document({FontDict("First")}) + "5 0 obj\n" + FontDict("Update") + "\nendobj\n",
         {{"First", {"First", "First"}}, {"Update", {"Update", "Update"}}});
  // There is no delimiter, ">>" or "endobj" here: the end of the input must itself finish the
  // pending name and object.
  Expect("the file ends inside a name", "%PDF-1.7\n%x\n1 0 obj\n<< /Type /Font /BaseFont /Trunc", One("Trunc", "Trunc"));
  Expect("a '#' at the very end", "%PDF-1.7\n%x\n1 0 obj\n<< /Type /Font /BaseFont /End#", One("End#", "End#"));
  Expect("'#' with one byte after it", Document({FontDict("A#4")}), One("A#4", "A#4"));
  // The length is given because the text holds a zero byte: the constructor without it would stop
  // after "/Cut", at 29 of the 36 bytes.
  Expect("a zero byte cuts a name", Document({std::string("<< /Type /Font /BaseFont /Cut\0ted >>", 36)}),
         One("Cut", "Cut"));
  // The second 'e' breaks the match and is not tried as a new start, so object 1 stays open and
  // swallows object 2 up to the real "endobj". See KeywordMatcherDoesNotRecompareTheFailingByte.
  Expect("eendobj holds no endobj",
         "%PDF-1.7\n%x\n1 0 obj\n<< /Length 1 >>\neendobj\n2 0 obj\n" + FontDict("Inside") + "\nendobj\n", {});
  Expect("stream bytes after the dictionary reach its tokens",
         Document({"<< /Length 30 >>\nstream\n/Type /Font /BaseFont /InStream\nendstream"}),
         One("InStream", "InStream"));
  Expect("empty file", "", {});
  Expect("no header line", "1 0 obj\n" + FontDict("NoHeader") + "\nendobj\n", {});
}

// A /BaseFont value that is no name gives no font, unless it refers to a plain name
// object read earlier in the file.
TEST(PdfReader, BaseFontByReference) {
  using pdffx::Document;
  // Points at object 1, generation 0. Document numbers its bodies from 1, so the first body in
  // each list is the target.
  const std::string refFont = "<< /Type /Font /Subtype /TrueType /BaseFont 1 0 R >>";
  // The name reached through the reference loses its prefix and is decoded just like a direct one.
  Expect("reference to a name object before it", Document({"/ABCDEF+Malgun#20Gothic", refFont}),
         One("Malgun#20Gothic", "Malgun Gothic"));
  Expect("reference split over rows", Document({"/Gulim", "<< /Type /Font /BaseFont 1\r\n0\nR >>"}),
         One("Gulim", "Gulim"));
  // A reference is looked up when the font is read; there is no second pass for targets that come
  // later.
  Expect("reference to a name object after it", Document({refFont, "/Gulim"}), {});
  Expect("reference to an object that is no name",
         Document({"(Gulim)", refFont, "<< /Type /Font /BaseFont 4 0 R >>", "<< /Length 0 >>"}), {});
  // The object is written as "1 0 obj", so the number matches but generation 1 does not.
  Expect("reference to another generation", Document({"/Gulim", "<< /Type /Font /BaseFont 1 1 R >>"}), {});
  Expect("reference to a missing object", Document({"<< /Type /Font /BaseFont 107 0 R >>"}), {});
  // The later object 1 is no name, so the remembered "/Gulim" must be dropped. Keeping it would
  // give the font a name that its number no longer stands for.
  Expect("a name object replaced by a later object of its number",
         Document({"/Gulim"}) + "1 0 obj\n<< /Length 0 >>\nendobj\n2 0 obj\n" + refFont + "\nendobj\n", {});
  // An object serves as a name object when it holds one name and nothing else.
  Expect("a name object with more than a name", Document({"/Gulim /Dotum", refFont}), {});
  // A number, a string, an array, a hexadecimal string and an incomplete reference; "1 0 X" begins
  // like a reference but does not end in R.
  Expect("values that are no names",
         Document({"<< /Type /Font /BaseFont 107 >>", "<< /Type /Font /BaseFont (Batang) >>",
                   "<< /Type /Font /BaseFont [/Arial] >>", "<< /Type /Font /BaseFont <417269616c> >>",
                   "<< /Type /Font /BaseFont 1 0 X >>"}),
         {});
  Expect("a name right after the key", Document({"<< /Type /Font /BaseFont/Dotum>>"}), One("Dotum", "Dotum"));
}

// A PDF written by hand with both forms: a name, a reference to a name object that
// stands before the font, one to an object that holds a stream, one to a name object
// that stands after the font, and a string.
TEST(PdfReader, HandWrittenFileWithBothForms) {
  std::atomic<int> cancel{0};
  FontResultMap names;
  const auto file = kextest::SourceDir() / "agent/docfonts/tests/data/basefont-forms.pdf";
  // Goes through the file-level entry point, so opening and reading the file are covered along
  // with the parsing.
  ASSERT_TRUE(ReadPdfFonts(file.wstring(), names, cancel));
  Names found;
  for (const auto& [key, item] : names) {
    auto* font = dynamic_cast<const nsHWP::FontResultItem*>(item.get());
    ASSERT_NE(font, nullptr);
    found.emplace(key, std::make_pair(font->Key(), font->name.Str()));
  }
  // Two of the five forms give a name: the direct one and the reference to an earlier name object.
  // The stream, the later object and the string add nothing.
  EXPECT_EQ(found, (Names{{"Malgun#20Gothic", {"Malgun Gothic", "Malgun Gothic"}},
                          {"NanumGothic", {"NanumGothic", "NanumGothic"}}}));
}

TEST(PdfReader, DecodePdfNameTable) {
  // Escapes for control codes, for 7F and for the colon stay as written, while 20, 7E and FF are
  // decoded. In "##41" the first '#' fails on the second, which is not tried again as a start, so
  // the result is not "#A".
  const std::pair<std::string, std::string> cases[] = {
      {"A#20B", "A B"},   {"#41#62", "Ab"},     {"#3a", "#3a"},   {"#1F#7F", "#1F#7F"}, {"#7E", "~"},
      {"#G1", "#G1"},     {"#2", "#2"},         {"#", "#"},       {"x#", "x#"},         {"#FF", "\xFF"},
      {"#20#", " #"},     {"##41", "##41"},     {"", ""},
  };
  for (const auto& [in, out] : cases) {
    NarrowBuffer b;
    DecodePdfName(in, b);
    EXPECT_EQ(b.Str(), out) << in;
  }
}

TEST(PdfReader, KeywordMatcherDoesNotRecompareTheFailingByte) {
  KeywordMatcher m("endobj");
  int matches = 0;
  // The second 'e' resets the matcher, and the following "ndobj" cannot match from the start, so
  // the first word counts nothing. The separate "endobj" gives the one match; retrying the failing
  // byte would give two.
  for (char c : std::string("eendobj endobj")) matches += m.Feed(static_cast<std::uint8_t>(c));
  EXPECT_EQ(matches, 1);
}

// Random documents built from PDF-like pieces, and damaged fixture documents: the
// reader answers what the literal model answers.
TEST(PdfReader, AgreesWithTheLiteralModel) {
  // Tokens, fragments of keywords, bare delimiters and whole small objects, so that random joins
  // form both valid and nearly valid syntax.
  const std::vector<std::string> pieces = {
      "1 0 obj", " ", "\n", "\r\n", "\r", "\t", std::string(1, '\0'), "<<", ">>", "<", ">", "/Type", "/Font",
      "/FontDescriptor", "/BaseFont", "/AB+X#20Y", "/Gulim", "Type", "Font", "BaseFont", "endobj", "endob", "j",
      "obj", "xref", "x", "e", "trailer", "startxref", "%%EOF", "%PDF-1.7\n", "stream", "0 1\n", "12 0 obj\n",
      "-", "[", "]", "(", "#", "#3A", "ABCDEF+", "\xB1\xBC", "7", "R", "1 0 R", "2 0 R", "0", "/BaseFont 1 0 R",
      "1 0 obj /N1 endobj\n", "2 0 obj\n/AB+N#202\nendobj\n", "/Gulim endobj"};
  // The fixed seed makes a failing round come back on the next run of the same build.
  std::mt19937 rng(2025);
  for (int round = 0; round < 3000; ++round) {
    // Every fifth round starts without a header, which tests agreement on input that mostly yields
    // nothing.
    std::string doc = round % 5 ? "%PDF-1.7\n%\xE2\xE3\n" : "";
    const int objects = 1 + static_cast<int>(rng() % 4);
    for (int o = 0; o < objects; ++o) {
      doc += std::to_string(o + 1) + " 0 obj\n<< ";
      const int count = static_cast<int>(rng() % 24);
      for (int i = 0; i < count; ++i) doc += pieces[rng() % pieces.size()] + (rng() % 2 ? " " : "");
      // Purely random pieces seldom form a font entry, so about half of the objects get a complete
      // one with a direct name, and about a quarter one by reference.
      if (rng() % 2) doc += "/Type /Font /BaseFont /N" + std::to_string(rng() % 3);
      else if (rng() % 2) doc += "/Type /Font /BaseFont " + std::to_string(rng() % 2 ? 10 + rng() % 3 : 1 + rng() % 4) + " 0 R";
      // About one object in four is left without ">>" and "endobj", so it runs on into what
      // follows.
      doc += rng() % 4 ? " >>\nendobj\n" : "\n";
      // Plain name objects for the references (numbers apart from the other objects').
      if (rng() % 2) doc += std::to_string(10 + rng() % 3) + " 0 obj\n/Name" + std::to_string(o) + "\nendobj\n";
    }
    const Names model = pdfref::CollectFonts(doc);
    ASSERT_EQ(Parse(doc), model) << testing::PrintToString(doc);
    // A random piece size from 1 to 11 bytes, checked against the same model answer as the whole
    // input.
    ASSERT_EQ(Parse(doc, 1 + rng() % 11), model) << testing::PrintToString(doc);
  }
  // Objects 7 and 9 refer back to the name objects 6 and 8, the latter with a line break inside
  // the reference, so that edits can also damage the reference handling.
  const std::string base = pdffx::Document({pdffx::FontDict("ABCDEF+Arial#20Bold"), pdffx::FontDict("Gulim"),
                                            "<< /Resources << /Font << /F1 1 0 R >> >> /Type /Page >>",
                                            "<< /Length 12 >>\nstream\n<<>>x\0y/z\nendstream",
                                            pdffx::DescriptorWithoutBaseFont("Dotum"), "/Batang",
                                            "<< /Type /Font /BaseFont 6 0 R >>", "/AB+Dotum#20X",
                                            "<< /Type /FontDescriptor /BaseFont 8\n0 R >>"});
  for (int round = 0; round < 3000; ++round) {
    std::string doc = base;
    const int edits = 1 + static_cast<int>(rng() % 6);
    for (int i = 0; i < edits; ++i) {
      const std::size_t at = rng() % doc.size();
      switch (rng() % 3) {
        case 0: doc[at] = static_cast<char>(rng()); break;
        case 1: doc.erase(at, 1 + rng() % 8); break;
        default: doc.insert(at, pieces[rng() % pieces.size()]); break;
      }
      // The next edit takes a remainder by doc.size(), which must not be zero after an erase.
      if (doc.empty()) doc = "x";
    }
    const Names model = pdfref::CollectFonts(doc);
    ASSERT_EQ(Parse(doc), model) << testing::PrintToString(doc);
    ASSERT_EQ(Parse(doc, 1 + rng() % 11), model) << testing::PrintToString(doc);
  }
}

// One stack frame per "<<" would overflow the stack at this depth. Outer is found because its keys
// stand before the nesting, Inner is not reported, and Next shows that the reader recovers for the
// following object.
TEST(PdfReader, DeepNestingNeedsNoRecursion) {
  std::string doc = "%PDF-1.7\n%x\n1 0 obj\n<< /Type /Font /BaseFont /Outer ";
  for (int i = 0; i < 1000000; ++i) doc += "<<";
  doc += "/Type /Font /BaseFont /Inner";
  for (int i = 0; i < 1000000; ++i) doc += ">>";
  doc += "\nendobj\n2 0 obj\n" + pdffx::FontDict("Next") + "\nendobj\n";
  EXPECT_EQ(Parse(doc), (Names{{"Next", {"Next", "Next"}}, {"Outer", {"Outer", "Outer"}}}));
  // Unbalanced: a million openings and nothing else.
  EXPECT_EQ(Parse("%PDF-1.7\n%x\n1 0 obj\n<< " + std::string(2000000, '<')), Names{});
}

TEST(PdfReader, ReadsFilesAndSkipsWhatItCannot) {
  kextest::TempDir dir;
  const std::string doc = pdffx::Document({pdffx::FontDict("ABCDEF+Arial")});
  kextest::WriteFileText(dir / "a.pdf", doc);
  kextest::WriteFileText(dir / "empty.pdf", "");
  std::atomic<int> cancel{0};
  FontResultMap names;
  EXPECT_TRUE(ReadPdfFonts((dir / "a.pdf").wstring(), names, cancel));
  EXPECT_NE(names.Find("Arial"), nullptr);
  names.Clear();
  // An empty file is a successful read without names, whereas a missing file or a folder is a
  // failure.
  EXPECT_TRUE(ReadPdfFonts((dir / "empty.pdf").wstring(), names, cancel));
  EXPECT_TRUE(names.Empty());
  EXPECT_FALSE(ReadPdfFonts((dir / "missing.pdf").wstring(), names, cancel));
  EXPECT_FALSE(ReadPdfFonts(dir.path().wstring(), names, cancel));  // a folder
  DocReadLimits limits;
  // The limit is inclusive: one byte less than the file's size refuses it and leaves the names
  // empty, the exact size accepts it.
  limits.maxDocumentBytes = doc.size() - 1;
  EXPECT_FALSE(ReadPdfFonts((dir / "a.pdf").wstring(), names, cancel, limits));
  EXPECT_TRUE(names.Empty());
  limits.maxDocumentBytes = doc.size();
  EXPECT_TRUE(ReadPdfFonts((dir / "a.pdf").wstring(), names, cancel, limits));
  EXPECT_EQ(names.GetCount(), 1u);
}

TEST(PdfReader, CancelStopsWithoutNames) {
  const std::string doc = pdffx::Document({pdffx::FontDict("A"), pdffx::FontDict("B")});
  // Set before the call, so even the first font must not reach the map.
  std::atomic<int> cancel{1};
  FontResultMap names;
  PdfFontReader().Parse(reinterpret_cast<const std::uint8_t*>(doc.data()), doc.size(), names, cancel);
  EXPECT_TRUE(names.Empty());
}

TEST(PdfReader, NamesPastTheLimitAreDropped) {
  std::vector<std::string> bodies;
  // Appended: GCC 12 warns falsely (-Wrestrict) on "literal" + string&&.
  for (int i = 0; i < 10; ++i) bodies.push_back(pdffx::FontDict(std::string("F").append(std::to_string(i))));
  const std::string doc = pdffx::Document(bodies);
  DocReadLimits limits;
  // Ten distinct names against a limit of four: the surplus is dropped without an error, and F0,
  // the first in the file, is among those kept.
  limits.maxNames = 4;
  std::atomic<int> cancel{0};
  FontResultMap names;
  PdfFontReader(limits).Parse(reinterpret_cast<const std::uint8_t*>(doc.data()), doc.size(), names, cancel);
  EXPECT_EQ(names.GetCount(), 4u);
  EXPECT_NE(names.Find("F0"), nullptr);
}

}  // namespace
