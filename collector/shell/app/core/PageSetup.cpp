/*
 * Moves print page settings between the current user's registry, property.ini and a structure of
 * six texts. The arrays here run parallel to kPageSetupValues, with the four margins at 0 to 3,
 * the footer at 4 and the header at 5, so a change of that order must be made in every loop and
 * default list.
 */
#include "collector/shell/app/core/PageSetup.h"

#include <cstdlib>

#include "collector/shell/DataServices.h"
#include "platform/file.h"
#include "platform/ini.h"
#include "platform/registry.h"
#include "platform/text.h"

std::wstring MillimetresToInchesText(std::uint32_t millimetres) {
  float centimetres = static_cast<float>(millimetres) / 10.0f;
  return plat::Format(L"%.5f", centimetres / 2.54);
}

std::wstring InchesTextToMillimetresText(const std::wstring& inches) {
  // Text that does not start with a number reads as 0 and gives "0".
  float value = std::wcstof(inches.c_str(), nullptr);
  float tenths = value * 10.0f;
  return plat::Format(L"%.0f", tenths * 2.54);
}

PageSetupValues ReadPageSetup() {
  PageSetupValues v;
  for (std::size_t i = 0; i < kPageSetupValues.size(); ++i) {
    std::wstring text;
    if (RegGetUserString(kPageSetupKey, kPageSetupValues[i], text)) v.texts[i] = text;
  }
  return v;
}

bool SeedPageSetupKey() {
  plat::RegKey key;
  // A key that opens is left exactly as it is, even if some of its values are missing.
  if (plat::RegKey::Open(plat::Hive::CurrentUser, kPageSetupKey, plat::KEY_READ, key) == 0) return false;
  if (plat::RegKey::Create(plat::Hive::CurrentUser, kPageSetupKey, plat::KEY_ALL_ACCESS, key) != 0) return false;
  const wchar_t* defaults[] = {L"0.75", L"0.75", L"0.75", L"0.75", L"&u&b&d", L"&w&b페이지 &p / &P"};
  for (std::size_t i = 0; i < kPageSetupValues.size(); ++i) {
    auto data = plat::RegDataFromString(defaults[i]);
    key.SetValue(kPageSetupValues[i], plat::REG_SZ, data.data(), static_cast<std::uint32_t>(data.size()));
  }
  return true;
}

void WritePageSetup(const PageSetupValues& values) {
  for (std::size_t i = 0; i < kPageSetupValues.size(); ++i)
    RegSetUserString(kPageSetupKey, kPageSetupValues[i], values.texts[i], plat::REG_SZ);
}

bool ApplyPropertyIni(const std::wstring& programFolder) {
  const std::wstring ini = programFolder + kPropertyIni;
  if (!plat::FileExists(ini)) return false;
  for (std::size_t i = 0; i < 4; ++i) {
    // A margin missing from the file counts as 19 millimetres and is stored as "0.74803".
    auto mm = static_cast<std::uint32_t>(plat::GetPrivateProfileIntW(L"Print", kPageSetupValues[i], 19, ini));
    RegSetUserString(kPageSetupKey, kPageSetupValues[i], MillimetresToInchesText(mm), plat::REG_SZ);
  }
  for (std::size_t i = 4; i < 6; ++i)
    RegSetUserString(kPageSetupKey, kPageSetupValues[i],
                     plat::GetProfileText(L"Print", kPageSetupValues[i], L"", ini, 200), plat::REG_SZ);
  return true;
}
