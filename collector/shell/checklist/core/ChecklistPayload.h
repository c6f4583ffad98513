// The "CHECK" drag data of the check-list window: the marker "FROM_CHECKLIST", the
// number of entries as a 32-bit value, then per entry the product-type word ("단품",
// "Windows" or "패키지") and the key-file row index as a 32-bit value, all in the class
// library's archive layout (platform/archive.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat {
class ArchiveReader;
}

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

// Reads the entries that follow the marker and the stated count. Entries past the count
// are ignored; bytes that end cleanly before count entries keep the complete entries
// read (shortOfCount set when given); an entry cut off or malformed makes the whole
// payload unreadable: false, entries empty. The count is never trusted beyond what the
// bytes can hold. Every reader of the "CHECK" data goes through this one.
bool ReadChecklistEntries(plat::ArchiveReader& in, std::uint32_t count, std::vector<ChecklistEntry>& entries,
                          bool* shortOfCount = nullptr);

// Reads a payload: false (entries empty) when it does not start with the marker and a
// count, or when ReadChecklistEntries refuses what follows.
bool DecodeChecklistPayload(std::string_view bytes, std::vector<ChecklistEntry>& entries,
                            bool* shortOfCount = nullptr);
