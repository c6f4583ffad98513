// Writes the seed corpora of the document-reader fuzz targets:
//   docfonts_make_corpus <fuzz/corpus folder>
// hwp_docinfo: raw record streams; hwp_compound: whole HWP compound files;
// pdf_fonts: small PDF files.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../HwpFixture.h"
#include "../PdfFixture.h"

namespace {

// Binary mode keeps the line ends and zero bytes of the seeds exact on every platform; trunc
// replaces a seed left by an earlier run.
void Write(const std::filesystem::path& p, const std::string& bytes) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Str(const std::vector<std::uint8_t>& b) { return std::string(b.begin(), b.end()); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path root = argv[1];
  using namespace hwpfx;

  // Shapes 0 and 4 share face 0, and face 3 has an empty name. The last run, {9, 7}, names shape 7
  // although there are only five, so the seeds also hold an id out of range.
  HwpDoc doc;
  doc.faces = {u"\uD568\uCD08\uB86C\uBC14\uD0D5", u"\uD568\uCD08\uB86C\uB3CB\uC6C0", u"Arial", u""};
  doc.shapeFaces = {0, 1, 2, 3, 0};
  doc.paragraphs = {{{0, 0}, {4, 1}}, {{0, 2}, {2, 3}, {9, 7}}};
  // The DocInfo target parses its input as DocInfo and as a section at once.
  const std::string info = DocInfoStream(doc), section = SectionStream(doc);
  Write(root / "hwp_docinfo" / "docinfo_and_section", info + section);
  // 2100 units take 4200 bytes, more than the 4095 that a record header's 12-bit size can state,
  // so the size needs the extra word.
  Write(root / "hwp_docinfo" / "extended_size",
        Record(kFaceName, FaceNameData(std::u16string(2100, u'\uAC00'))) + Record(kCharShape, CharShapeData(0)) +
            Record(kParaCharShape, ParaCharShapeData({{0, 0}}), 0, true));
  Write(root / "hwp_docinfo" / "truncated", (info + section).substr(0, 150));

  Write(root / "hwp_compound" / "document", Str(BuildCompound(HwpEntries(doc))));
  Write(root / "hwp_compound" / "compressed", Str(BuildCompound(HwpEntries(doc, 1))));
  // The compound file format keeps streams under 4096 bytes in a mini stream. The 5000 zero bytes
  // lift both streams over that limit, so they are stored in ordinary sectors instead.
  Write(root / "hwp_compound" / "large_streams",
        Str(BuildCompound({Stream("FileHeader", FileHeader()), Stream("DocInfo", info + std::string(5000, '\0')),
                           Storage("BodyText", {Stream("Section0", section + std::string(5000, '\0'))})})));

  // The PDF target's first byte is the size of the pieces the rest is parsed in.
  using namespace pdffx;
  // The piece size goes in as a raw byte, not a digit; the count constructor of std::string keeps
  // it even when it is zero.
  const auto pdf = [&](const char* name, char pieces, const std::string& bytes) {
    Write(root / "pdf_fonts" / name, std::string(1, pieces) + bytes);
  };
  const std::string fonts = Document({FontDict("ABCDEF+Arial#20Bold"), FontDict("Batang#3A1"),
                                      DescriptorWithoutBaseFont("Dotum"),
                                      "<< /Type /FontDescriptor /BaseFont /\xB1\xBC\xB8\xB2 >>"});
  // Covers a nested dictionary ahead of the outer keys, a name on the line after its key, and
  // stream data that resembles a font dictionary.
  const std::string nested = Document({"<< /Resources << /Font << /F1 1 0 R >> >> /Type /Font /BaseFont /Hidden >>",
                                       "<< /Type /Font /BaseFont\r\n/NextRow /W [1 2] >>",
                                       "<< /Length 20 >>\nstream\n<<>><</Type/Font/BaseFont/S\nendstream"});
  pdf("fonts", 0, fonts);
  pdf("fonts_in_pieces", 5, fonts);
  pdf("nested", 0, nested);
  pdf("nested_in_pieces", 7, nested);
  pdf("xref_stream", 0, DocumentWithXrefStream({FontDict("Before")}) + "9 0 obj\n" + FontDict("After") + "\nendobj\n");
  // Ends inside a name, right after the # that should be followed by two hex digits.
  pdf("cut", 0, "%PDF-1.7\n%x\n1 0 obj\n<< /Type /Font /BaseFont /End#");
  return 0;
}
