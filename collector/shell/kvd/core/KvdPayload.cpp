/*
 * Writes and reads drag-and-drop payloads as a sequence of archive elements. Nothing labels the
 * elements, so the reader must take them in exactly the order the writer put them.
 */
#include "collector/shell/kvd/core/KvdPayload.h"

#include "collector/data/CollectorUtil.h"
#include "platform/archive.h"

std::string EncodeKvdPayload(const std::wstring& userInfo, const std::vector<std::wstring>& rows) {
  plat::ArchiveWriter out;
  out.WriteString(kKvdPayloadMarker);
  out.WriteUInt32(static_cast<std::uint32_t>(rows.size()));
  out.WriteString(LoadVersionResourceString());
  out.WriteString(userInfo);
  for (const auto& row : rows) out.WriteString(row);
  return out.Take();
}

DropPayload DecodeDropPayload(std::string_view bytes) {
  DropPayload result;
  plat::ArchiveReader in(bytes);
  std::wstring marker;
  // kind is still Corrupt here, and each early return relies on that; it is set only once a branch
  // has succeeded.
  if (!in.ReadString(marker) || !in.ReadUInt32(result.count)) return result;  // Corrupt
  if (marker == kKvdPayloadMarker) {
    std::wstring version, userInfo;
    if (!in.ReadString(version) || !in.ReadString(userInfo)) return result;
    for (std::uint32_t i = 0; i < result.count; ++i) {
      // Tested between rows, this tells a clean end from a cut-off row: count 5 with 3 whole rows
      // keeps those 3.
      if (in.Remaining() == 0) {
        result.shortOfCount = true;
        break;
      }
      std::wstring row;
      if (!in.ReadString(row)) {
        result.rows.clear();
        return result;
      }
      result.rows.push_back(std::move(row));
    }
    result.kind = DropPayload::Kind::Kvd;
  } else if (marker == kFromChecklist) {
    if (!ReadChecklistEntries(in, result.count, result.items, &result.shortOfCount)) return result;
    result.kind = DropPayload::Kind::Checklist;
  } else {
    result.kind = DropPayload::Kind::Other;
  }
  return result;
}
