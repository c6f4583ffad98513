/*
 * Writes small PDF files as strings. Objects lays out the header and the numbered bodies and notes
 * where each object starts; the two document functions then add a cross-reference table or a
 * cross-reference stream. The dictionary functions supply bodies to pass in.
 */
#include "PdfFixture.h"

#include <cstdio>

namespace pdffx {

namespace {

std::string Objects(const std::vector<std::string>& bodies, std::vector<std::size_t>& offsets, std::string& out) {
  out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + bodies[i] + "\nendobj\n";
  }
  return out;
}

}  // namespace

std::string Document(const std::vector<std::string>& bodies) {
  std::vector<std::size_t> offsets;
  std::string out;
  Objects(bodies, offsets, out);
  const std::size_t xref = out.size();
  // Object 0, the head of the free list, is counted too: three bodies give "0 4".
  out += "xref\n0 " + std::to_string(bodies.size() + 1) + "\n0000000000 65535 f \n";
  char line[32];
  for (std::size_t off : offsets) {
    // An entry must take exactly 20 bytes: 10 digits, a space, 5 digits, a space, the letter and a
    // two-byte line end.
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", off);
    out += line;
  }
  out += "trailer\n<< /Size " + std::to_string(bodies.size() + 1) + " /Root 1 0 R >>\n";
  out += "startxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return out;
}

std::string DocumentWithXrefStream(const std::vector<std::string>& bodies) {
  std::vector<std::size_t> offsets;
  std::string out;
  Objects(bodies, offsets, out);
  const std::size_t xref = out.size();
  // The stream is itself an object, numbered after the last body: three bodies make it 4 0 obj.
  out += std::to_string(bodies.size() + 1) +
         " 0 obj\n<< /Type /XRef /Size 9 /W [1 2 1] /Length 4 >>\nstream\n\x01\x02\x03\x04\nendstream\nendobj\n";
  out += "startxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return out;
}

std::string FontDict(const std::string& baseFont, const std::string& subtype) {
  return "<< /Type /Font /Subtype /" + subtype + " /BaseFont /" + baseFont +
         " /FirstChar 32 /LastChar 126 /FontDescriptor 9 0 R >>";
}

std::string DescriptorWithoutBaseFont(const std::string& fontName) {
  return "<< /Type /FontDescriptor /FontName /" + fontName + " /Flags 32 /ItalicAngle 0 >>";
}

}  // namespace pdffx
