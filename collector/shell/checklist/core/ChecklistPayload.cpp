#include "collector/shell/checklist/core/ChecklistPayload.h"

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

bool DecodeChecklistPayload(std::string_view bytes, std::vector<ChecklistEntry>& entries) {
  entries.clear();
  plat::ArchiveReader ar(bytes);
  std::wstring marker;
  std::uint32_t count = 0;
  if (!ar.ReadString(marker) || marker != kFromChecklist || !ar.ReadUInt32(count)) return false;
  // An entry takes at least 8 bytes (an empty word's 4 and the index's 4).
  if (count > ar.Remaining() / 8) return false;
  entries.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    ChecklistEntry e;
    std::uint32_t index = 0;
    if (!ar.ReadString(e.word) || !ar.ReadUInt32(index)) {
      entries.clear();
      return false;
    }
    e.index = static_cast<std::int32_t>(index);
    entries.push_back(std::move(e));
  }
  return true;
}
