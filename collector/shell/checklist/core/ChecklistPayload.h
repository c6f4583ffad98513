// The "CHECK" drag data of the check-list window: the marker "FROM_CHECKLIST", the
// number of entries as a 32-bit value, then per entry the product-type word ("단품",
// "Windows" or "패키지") and the key-file row index as a 32-bit value, all in the class
// library's archive layout (platform/archive.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr const wchar_t* kFromChecklist = L"FROM_CHECKLIST";
// The clipboard format name the data travels under.
inline constexpr const wchar_t* kCheckFormatName = L"CHECK";

// One chosen row: its product-type word and its row index in the key file (the
// "#CHECKLIST" row for "단품" and "Windows", the "#SUB" row for "패키지").
struct ChecklistEntry {
  std::wstring word;
  std::int32_t index = -1;
  bool operator==(const ChecklistEntry& o) const { return word == o.word && index == o.index; }
};

// The payload bytes for the entries, in their order.
std::string EncodeChecklistPayload(const std::vector<ChecklistEntry>& entries);

// Reads a payload. False (entries empty) when it does not start with the marker or its
// count is not followed by that many complete entries; the count is never trusted
// beyond what the bytes can hold.
bool DecodeChecklistPayload(std::string_view bytes, std::vector<ChecklistEntry>& entries);
