// Test fixtures: small PDF files written as text.
#pragma once

#include <string>
#include <vector>

namespace pdffx {

// "%PDF-1.7" and a binary comment line, then each body as "n 0 obj\n<body>\nendobj\n"
// (n from 1), then a classic cross-reference table, trailer, startxref and %%EOF.
std::string Document(const std::vector<std::string>& bodies);
// The same ending with a cross-reference stream instead of a table.
std::string DocumentWithXrefStream(const std::vector<std::string>& bodies);
// A font dictionary with the given /BaseFont name text (as written, escapes included).
std::string FontDict(const std::string& baseFont, const std::string& subtype = "TrueType");
// A font descriptor naming the font by /FontName only.
std::string DescriptorWithoutBaseFont(const std::string& fontName);

}  // namespace pdffx
