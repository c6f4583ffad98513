// The data-file key as a setting: key DataFileKey of section Setting of the
// program's KexSetting.ini. Absent or empty, it is the built-in key, so files written
// with the default are byte for byte what the format prescribes.
#include "collector/data/codec/DataCodec.h"

#include "platform/ini.h"
#include "platform/text.h"

void LoadDataFileKeySetting(const std::wstring& iniPath) {
  std::wstring key = plat::GetProfileText(L"Setting", L"DataFileKey", L"", iniPath, 256);
  SetDataFileKey(plat::ToCp949(key));
}
