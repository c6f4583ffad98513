#include "collector/data/codec/KeyFileKind.h"

bool IsFontSwType(std::wstring_view swType) { return swType == L"폰트" || swType == L"3"; }
