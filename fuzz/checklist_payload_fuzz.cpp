// Fuzzes the reader of the check-list window's "CHECK" drag data: any bytes either
// decode into entries that encode back to the same bytes' prefix, or are refused.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "collector/shell/checklist/core/ChecklistPayload.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::vector<ChecklistEntry> entries;
  if (DecodeChecklistPayload(bytes, entries)) {
    // What was read is what a writer of these entries would have written (a string
    // written in a longer length form than needed reads back alike, so only the
    // entries are compared).
    std::vector<ChecklistEntry> again;
    if (!DecodeChecklistPayload(EncodeChecklistPayload(entries), again) || again != entries) std::abort();
  } else if (!entries.empty()) {
    std::abort();
  }
  return 0;
}
