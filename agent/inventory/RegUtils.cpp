/*
 * Reads text values, integers and sub-key names from the registry through the platform's key
 * wrapper. GetStringValue and GetIntValue share OpenAndQuery, which checks that the value exists
 * and gets its type and size before any data is read; both treat a missing value as a failure.
 * QueryStringValue opens the 64-bit view itself and reports a missing value apart from a real
 * error. Outputs that hold a single value are reset on entry, so a failed read never leaves an old
 * value behind, while GetSubKeyNames appends and leaves the caller's key open.
 */
#include "agent/inventory/RegUtils.h"

#include <cstdint>
#include <string_view>

#include "agent/inventory/AgentLog.h"
#include "platform/file.h"
#include "platform/text.h"

namespace RegUtils {
namespace {
// Closes the key on every path out of a reader.
struct KeyCloser {
  // A reference, so the closer must be declared after the key it closes; it is then destroyed
  // first, while the key still exists.
  plat::RegKey& key;
  ~KeyCloser() { key.Close(); }
};

// UTF-16LE data up to its first NUL unit or its end.
std::wstring TextFromData(const std::vector<std::uint8_t>& data) {
  // Halving drops an odd last byte, so only whole UTF-16 units are read.
  std::size_t units = data.size() / 2;
  for (std::size_t i = 0; i < units; ++i) {
    // Registry text may or may not end with a NUL, and data can follow one. The bytes 41 00 00 00
    // 42 00 give "A".
    if (data[2 * i] == 0 && data[2 * i + 1] == 0) {
      units = i;
      break;
    }
  }
  return plat::FromUtf16LE(std::string_view(reinterpret_cast<const char*>(data.data()), units * 2));
}

// Opens subKey for reading and asks for the type and size of valueName. On failure the
// key is closed and openFailed (with subKey) or queryFailed (with subKey and valueName)
// is logged.
bool OpenAndQuery(plat::Hive rootKey, const std::wstring& subKey, const std::wstring& valueName,
                  const wchar_t* openFailed, const wchar_t* queryFailed, plat::RegKey& key, plat::RegType& type,
                  std::uint32_t& size) {
  // No view flag is passed here, unlike in QueryStringValue, so the platform's default view
  // applies.
  if (plat::RegKey::Open(rootKey, subKey, plat::KEY_READ, key) != 0) {
    WriteLog(kLogTrace, openFailed, subKey);
    return false;
  }
  // The null data pointer asks for type and size only.
  if (key.QueryValue(valueName, &type, nullptr, &size) != 0) {
    WriteLog(kLogTrace, queryFailed, subKey, valueName);
    key.Close();
    return false;
  }
  return true;
}
}  // namespace

// Accepts REG_SZ only; REG_EXPAND_SZ and other types return false with an empty value. A value
// that exists but is empty returns true, so callers must use the result to tell the two apart.
bool GetStringValue(plat::Hive rootKey, const std::wstring& subKey, const std::wstring& valueName,
                    std::wstring& value) {
  WriteLog(kLogTrace, L"[RegUtils] Get string value.");
  value.clear();
  plat::RegKey key;
  plat::RegType type = plat::REG_NONE;
  std::uint32_t size = 0;
  if (!OpenAndQuery(rootKey, subKey, valueName, L"[RegUtils] Get string value exit(1). Failed to open(%s)",
                    L"[RegUtils] Get string value exit(1). Failed to query(%s: %s)", key, type, size))
    return false;
  // Created only after OpenAndQuery succeeds, since that function closes the key itself when the
  // query fails.
  KeyCloser closer{key};
  if (type != plat::REG_SZ) {
    WriteLog(kLogTrace, L"[RegUtils] Get string value exit(1). Invalid data type(%s: %d)", subKey,
             static_cast<int>(type));
    return false;
  }
  plat::RegValue data;
  if (key.GetValue(valueName, data) != 0) {
    WriteLog(kLogTrace, L"[RegUtils] Get string value exit(1). Failed to get value(%s: %s)", subKey, valueName);
    return false;
  }
  value = TextFromData(data.data);
  WriteLog(kLogTrace, L"[RegUtils] Get string value exit(0)(%s: %s).", subKey, valueName);
  return true;
}

// Decides by size, not by type: exactly four bytes of data are needed. A false result leaves value
// at 0, which can also be a stored number.
bool GetIntValue(plat::Hive rootKey, const std::wstring& subKey, const std::wstring& valueName, int& value) {
  WriteLog(kLogTrace, L"[RegUtils] Get int value.");
  value = 0;
  plat::RegKey key;
  plat::RegType type = plat::REG_NONE;
  std::uint32_t size = 0;
  if (!OpenAndQuery(rootKey, subKey, valueName, L"[RegUtils] Get int value exit(1). Failed to open(%s)",
                    L"[RegUtils] Get int value exit(1). Failed to query(%s: %s)", key, type, size))
    return false;
  KeyCloser closer{key};
  if (size != 4) {
    WriteLog(kLogTrace, L"[RegUtils] Get int value exit(1). Invalid size for int(%d)(%s: %s)", static_cast<int>(size),
             subKey, valueName);
    return false;
  }
  std::uint8_t bytes[4] = {};
  std::uint32_t got = sizeof bytes;
  // The size is checked again because the value can change between the two queries.
  if (key.QueryValue(valueName, &type, bytes, &got) != 0 || got != 4) {
    WriteLog(kLogTrace, L"[RegUtils] Get int value exit(1). Failed to get(%s: %s)", subKey, valueName);
    return false;
  }
  // Joins the bytes lowest first: 78 56 34 12 gives 0x12345678, and FF FF FF FF gives -1. Widening
  // to unsigned before the shift keeps a high top byte from overflowing a signed int.
  value = static_cast<int>(static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
                           (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24));
  WriteLog(kLogTrace, L"[RegUtils] Get int value exit(0)(%s: %s).", subKey, valueName);
  return true;
}

bool GetSubKeyNames(const plat::RegKey& key, std::vector<std::wstring>& names) {
  WriteLog(kLogTrace, L"[RegUtils] Get SubKey Names.");
  std::uint32_t subKeys = 0, longest = 0;
  const plat::RegStatus info = key.QueryInfo(&subKeys, &longest, nullptr);
  if (info != 0) {
    WriteLog(kLogTrace, L"[RegUtils] Failed get subkey names(%d).", static_cast<int>(info));
    return false;
  }
  // The longest length leaves out the closing NUL, so a longest name of 10 units needs room for
  // 11.
  const std::uint32_t bufferChars = longest + 1;
  // The store answers "no more items" past its last sub-key; the bound only keeps a
  // misbehaving store from looping for ever.
  const std::uint64_t bound = static_cast<std::uint64_t>(subKeys) + 65536;
  for (std::uint32_t index = 0; index < bound; ++index) {
    std::wstring name;
    const plat::RegStatus rc = key.EnumKey(index, name, bufferChars);
    if (rc == plat::kErrorNoMoreItems) break;
    // One entry that cannot be read is skipped and the index moves on, so the function can return
    // true with fewer names than the key has.
    if (rc != 0) continue;
    // Counted in UTF-16 units, the measure of the registry's longest length; wchar_t can be wider
    // than one unit on some platforms.
    const std::size_t length = plat::Utf16Length(name);
    if (length >= bufferChars) {
      WriteLog(kLogTrace, L"[RegUtils] Invalid buffer size(%d, %d).", static_cast<int>(length),
               static_cast<int>(bufferChars));
      continue;
    }
    names.push_back(name);
  }
  WriteLog(kLogTrace, L"[RegUtils] Get SubKey Names exit(arr: %d, subkeys: %d).", static_cast<int>(names.size()),
           static_cast<int>(subKeys));
  return true;
}

// The result and found answer different questions: true with found 0 means the key or value does
// not exist, true with 1 means it was read, and false means another error. Callers must check both
// before using value.
bool QueryStringValue(plat::Hive rootKey, const std::wstring& subKey, const std::wstring& valueName,
                      std::wstring& value, int& found) {
  value.clear();
  found = 0;
  plat::RegKey key;
  // The flag selects the 64-bit view even when the process is 32-bit.
  const plat::RegStatus open = plat::RegKey::Open(rootKey, subKey, plat::KEY_READ | plat::KEY_WOW64_64KEY, key);
  if (open == plat::kErrorFileNotFound) return true;
  if (open != 0) {
    WriteLog(kLogError, L"[RegUtils] Failed to get sub key(%d) for '%s'.", static_cast<int>(open), valueName);
    return false;
  }
  KeyCloser closer{key};
  plat::RegType type = plat::REG_NONE;
  std::uint32_t size = 0;
  const plat::RegStatus query = key.QueryValue(valueName, &type, nullptr, &size);
  if (query == plat::kErrorFileNotFound) return true;
  if (query != 0) {
    WriteLog(kLogTrace, L"[RegUtils] Get string value exit(1). Failed to query(%s: %s)", subKey, valueName);
    return false;
  }
  plat::RegValue data;
  const plat::RegStatus read = key.GetValue(valueName, data);
  // A value deleted after the query above counts as absent, not as an error.
  if (read == plat::kErrorFileNotFound) return true;
  if (read != 0) {
    WriteLog(kLogTrace, L"[RegUtils] Get string value exit(1). Failed to get value(%s: %s)", subKey, valueName);
    return false;
  }
  // Read as UTF-16 so that Hangul folders and names come through whole.
  value = TextFromData(data.data);
  found = 1;
  return true;
}

}  // namespace RegUtils
