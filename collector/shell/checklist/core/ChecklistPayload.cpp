/*
 * Writes chosen check-list rows to a byte string and reads them back. Encoding and decoding must
 * keep the same field order: marker, count, then word and index per entry. DecodeChecklistPayload
 * checks the header and leaves the entries to ReadChecklistEntries.
 */
#include "collector/shell/checklist/core/ChecklistPayload.h"

#include <algorithm>

#include "platform/archive.h"

std::string EncodeChecklistPayload(const std::vector<ChecklistEntry>& entries) {
  plat::ArchiveWriter ar;
  ar.WriteString(kFromChecklist);
  ar.WriteUInt32(static_cast<std::uint32_t>(entries.size()));
  for (const auto& e : entries) {
    ar.WriteString(e.word);
    ar.WriteUInt32(static_cast<std::uint32_t>(e.index));
  }
  return ar.Take();
}

bool ReadChecklistEntries(plat::ArchiveReader& in, std::uint32_t count, std::vector<ChecklistEntry>& entries,
                          bool* shortOfCount) {
  entries.clear();
  if (shortOfCount) *shortOfCount = false;
  // An entry takes at least 8 bytes (an empty word's 4 and the index's 4).
  entries.reserve(std::min<std::size_t>(count, in.Remaining() / 8));
  for (std::uint32_t i = 0; i < count; ++i) {
    // With a count of 3 and bytes for two entries, the loop stops here and returns true with two;
    // a few stray bytes after them would fail the read below instead.
    if (in.Remaining() == 0) {
      if (shortOfCount) *shortOfCount = true;
      break;
    }
    ChecklistEntry e;
    std::uint32_t index = 0;
    if (!in.ReadString(e.word) || !in.ReadUInt32(index)) {
      entries.clear();
      return false;
    }
    // Undoes the unsigned cast of the encoder, so -1 survives the round trip.
    e.index = static_cast<std::int32_t>(index);
    entries.push_back(std::move(e));
  }
  return true;
}

bool DecodeChecklistPayload(std::string_view bytes, std::vector<ChecklistEntry>& entries, bool* shortOfCount) {
  entries.clear();
  plat::ArchiveReader ar(bytes);
  std::wstring marker;
  std::uint32_t count = 0;
  if (!ar.ReadString(marker) || marker != kFromChecklist || !ar.ReadUInt32(count)) return false;
  return ReadChecklistEntries(ar, count, entries, shortOfCount);
}
