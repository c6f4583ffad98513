// Readers of the registry store used by the check list and the inventories. Every
// sub-key is opened for reading only.
#pragma once

#include <string>
#include <vector>

#include "platform/registry.h"

namespace RegUtils {

// A plain string value (REG_SZ) of rootKey\subKey.
bool GetStringValue(plat::Hive rootKey, const std::wstring& subKey, const std::wstring& valueName,
                    std::wstring& value);
// A 4-byte value of rootKey\subKey, whatever its type.
bool GetIntValue(plat::Hive rootKey, const std::wstring& subKey, const std::wstring& valueName, int& value);
// Appends the names of the key's sub-keys in enumeration order.
bool GetSubKeyNames(const plat::RegKey& key, std::vector<std::wstring>& names);
// A value of any type of rootKey\subKey in the 64-bit view, read as UTF-16 text up to
// its first NUL. A missing key or value is no error: true with found 0.
bool QueryStringValue(plat::Hive rootKey, const std::wstring& subKey, const std::wstring& valueName,
                      std::wstring& value, int& found);

}  // namespace RegUtils
