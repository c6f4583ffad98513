// The drag-and-drop payloads that carry program rows between the collector's lists,
// without windows: the "KVD" payload (rows of a per-PC document) written and read, and
// the "CHECK" payload (items of the check-list window) read. Both are archives of the
// class library's form (plat::ArchiveWriter / plat::ArchiveReader).
//
// "KVD":   "FROM_KVD", a 32-bit row count, the format version "2", the source's
//          "#USERINFO" row (TAB-joined), then that many "#SWLIST" rows (TAB-joined).
// "CHECK": the check-list window's payload, read by ReadChecklistEntries
//          (collector/shell/checklist/core/ChecklistPayload.h).
//
// Payloads may come from any window of the desktop: reading never goes past the bytes
// and never trusts the count for anything but an upper bound.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "collector/shell/checklist/core/ChecklistPayload.h"

inline constexpr const wchar_t* kKvdPayloadMarker = L"FROM_KVD";

// The "KVD" payload of rows: the count written is the number of rows given, so a
// source collects its rows (leaving out empty ones) before encoding them.
std::string EncodeKvdPayload(const std::wstring& userInfo, const std::vector<std::wstring>& rows);

// What a dropped payload holds.
struct DropPayload {
  enum class Kind {
    Kvd,        // rows of a per-PC document
    Checklist,  // check-list items
    Other,      // a readable marker this list does not take: nothing to add
    Corrupt,    // unreadable: an element cut off or malformed; nothing is added
  };
  Kind kind = Kind::Corrupt;
  std::uint32_t count = 0;                   // the count the payload states
  std::vector<std::wstring> rows;            // Kvd: the rows present (at most count)
  std::vector<ChecklistEntry> items;         // Checklist: the items present (at most count)
  bool shortOfCount = false;                 // fewer elements than count before the end
};

// Reads a payload of either format. Elements past the stated count are ignored; a
// payload that ends cleanly before count elements keeps the elements it has
// (shortOfCount set); one that ends inside an element, or holds an element of the
// wrong form, is Corrupt as a whole.
DropPayload DecodeDropPayload(std::string_view bytes);
