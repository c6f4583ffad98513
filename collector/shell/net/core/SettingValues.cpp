/*
 * Carries the settings between a SettingValues object and an ini file, and supplies the lists that
 * the stored indexes point into. Read takes each field from the file or its default and may write
 * one key back to settle a conflict. Write stores the numbers unchecked, so an index outside its
 * list survives a round trip.
 */
#include "collector/shell/net/core/SettingValues.h"

#include "platform/ini.h"
#include "platform/text.h"

namespace {
constexpr wchar_t kSetting[] = L"Setting";
constexpr wchar_t kRst[] = L"RST";

void WriteInt(const wchar_t* section, const wchar_t* key, int value, const std::wstring& ini) {
  plat::WriteProfileText(section, key, std::to_wstring(value), ini);
}
}  // namespace

void SettingValues::Read(const std::wstring& ini) {
  auto get = [&](const wchar_t* section, const wchar_t* key, int def) {
    return plat::GetPrivateProfileIntW(section, key, def, ini);
  };
  IsDetail = get(kSetting, L"IsDetail", 0);
  IsClose = get(kSetting, L"IsClose", 0);
  IsExist = get(kSetting, L"IsExist", 1);
  Straight = get(kSetting, L"Straight", 0);
  Packaging = get(kSetting, L"Packaging", 0);
  IsFont = get(kSetting, L"IsFont", 0);
  IsFontOnly = get(kSetting, L"IsFontOnly", 0);
  HashCompare = get(kSetting, L"HashCompare", 0);
  MonitoringLog = get(kSetting, L"MonitoringLog", 1);
  Area = get(kRst, L"Area", 0);
  ReguForm = get(kRst, L"ReguForm", 0);
  ReguOrgan = get(kRst, L"ReguOrgan", 0);
  std::wstring text;
  // The limit of 256 leaves room for the 250 characters that Write stores at most.
  plat::GetPrivateProfileStringW(kRst, L"Regulator", L"", text, 256, ini);
  Regulator = text;
  // Any two non-zero values conflict: 1 and 1 become 1 and 0, and no other key in the file is
  // touched.
  if (IsFont && IsFontOnly) {
    IsFontOnly = 0;
    WriteInt(kSetting, L"IsFontOnly", 0, ini);
  }
}

void SettingValues::Write(const std::wstring& ini) const {
  WriteInt(kSetting, L"IsDetail", IsDetail, ini);
  WriteInt(kSetting, L"IsClose", IsClose, ini);
  WriteInt(kSetting, L"IsExist", IsExist, ini);
  WriteInt(kSetting, L"IsFont", IsFont, ini);
  WriteInt(kSetting, L"IsFontOnly", IsFontOnly, ini);
  WriteInt(kSetting, L"Straight", Straight, ini);
  WriteInt(kSetting, L"Packaging", Packaging, ini);
  WriteInt(kSetting, L"MonitoringLog", MonitoringLog, ini);
  WriteInt(kSetting, L"HashCompare", HashCompare, ini);
  WriteInt(kRst, L"Area", Area, ini);
  WriteInt(kRst, L"ReguForm", ReguForm, ini);
  WriteInt(kRst, L"ReguOrgan", ReguOrgan, ini);
  // The cut applies to the stored text; the field itself keeps its full length.
  plat::WriteProfileText(kRst, L"Regulator", plat::TruncateUtf16(Regulator, kRegulatorMaxChars), ini);
}

const std::vector<std::wstring>& ReguFormChoices() {
  static const std::vector<std::wstring> v = {L"(선택)", L"상시", L"신고", L"고소/고발", L"기타"};
  return v;
}

// The ini holds the position, not the name: 9 means 서울 and 17 is the last valid index. A name
// inserted in the middle would change the meaning of values already saved.
const std::vector<std::wstring>& AreaChoices() {
  static const std::vector<std::wstring> v = {L"(선택)", L"강원", L"경기", L"경남", L"경북", L"광주",
                                              L"대구",   L"대전", L"부산", L"서울", L"세종", L"울산",
                                              L"인천",   L"전남", L"전북", L"제주", L"충남", L"충북"};
  return v;
}

// Positions are stored here too, so 2 must stay 경찰. The list is built at the first call and the
// reference stays valid afterwards.
const std::vector<std::wstring>& ReguOrganChoices() {
  static const std::vector<std::wstring> v = {L"(선택)",        L"문체부(특사경)",         L"경찰",
                                              L"검찰",          L"경찰(차루담 단독지원)", L"검찰(차루담 단독지원)",
                                              L"차루담 단독지원"};
  return v;
}
