// A literal model of the PDF font reader's byte machines: every machine of the
// reader (header, objects, dictionaries with their nested dictionaries, token matrix,
// cross-reference entries) kept in full, cutting tokens by writing zero bytes into a
// copy of the file, and every lookup made over the stored rows and columns afterwards.
// Slow and recursive; the tests compare the reader with it on small inputs.
#pragma once

#include <map>
#include <string>
#include <utility>

namespace pdfref {

// Map key -> (item key, item name), first object wins.
using Names = std::map<std::string, std::pair<std::string, std::string>>;
Names CollectFonts(const std::string& file);

}  // namespace pdfref
