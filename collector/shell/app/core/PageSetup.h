// The browser's print page set-up: six values of the current user's registry that the
// report printing uses, and their second store, section Print of property.ini in the
// program folder (margins in whole millimetres there, in inches in the registry).
#pragma once

#include <array>
#include <cstdint>
#include <string>

inline constexpr const wchar_t* kPageSetupKey = L"Software\\Microsoft\\Internet Explorer\\PageSetup";
// The six values in the order they are read and written.
inline constexpr std::array<const wchar_t*, 6> kPageSetupValues = {
    L"margin_top", L"margin_bottom", L"margin_left", L"margin_right", L"footer", L"header"};
inline constexpr const wchar_t* kPropertyIni = L"property.ini";

// property.ini to registry: millimetres / 10 (single precision) / 2.54 as "%.5f"
// (19 gives "0.74803").
std::wstring MillimetresToInchesText(std::uint32_t millimetres);
// Registry to property.ini: the text read as a single-precision number, times 10 in
// single precision, times 2.54, as "%.0f" (0.75 gives "19", 1 gives "25").
std::wstring InchesTextToMillimetresText(const std::wstring& inches);

// The six registry texts as found; empty where a value is missing or unreadable.
struct PageSetupValues {
  std::array<std::wstring, 6> texts;
};
PageSetupValues ReadPageSetup();
// Creates the page-set-up key with the browser's usual defaults (margins 0.75 inch,
// header "&w&b페이지 &p / &P", footer "&u&b&d") when the user has none yet, so that the
// page set-up has values to read and a key to write into. True when it was created.
bool SeedPageSetupKey();
// Writes the six texts back (REG_SZ, into the existing key only), empty ones too.
void WritePageSetup(const PageSetupValues& values);
// When property.ini exists in the program folder (ending in a backslash): the four
// margins converted and footer and header copied into the registry. False (registry
// untouched) when it does not exist.
bool ApplyPropertyIni(const std::wstring& programFolder);
