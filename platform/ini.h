// Profile strings: GetPrivateProfileString / WritePrivateProfileString /
// GetPrivateProfileInt semantics over INI files in code page 949.
#pragma once

#include <cstdint>
#include <string>

namespace plat {

// Copies at most bufferChars-1 characters of the value (or of def when the file,
// section or key is missing) and returns the number copied, like
// GetPrivateProfileStringW with a buffer of bufferChars. Section and key names compare
// ignoring A-Z case; surrounding blanks of names and values are dropped; a value in
// matching quotes (" or ') loses them; only the first section of a name is searched.
// Files are code page 949, or UTF-16LE when they begin with FF FE, and are written
// back in the same encoding. iniPath: Windows-form or native.
std::uint32_t GetPrivateProfileStringW(const std::wstring& section, const std::wstring& key,
                                       const std::wstring& def, std::wstring& out,
                                       std::uint32_t bufferChars, const std::wstring& iniPath);
// Convenience: value or def, with a buffer of bufferChars characters.
std::wstring GetProfileText(const std::wstring& section, const std::wstring& key, const std::wstring& def,
                            const std::wstring& iniPath, std::uint32_t bufferChars = 1024);
// Like GetPrivateProfileIntW: leading number of the value (blanks, a sign, decimal
// digits, or 0x hexadecimal), 0 when it has no digits, def when the key is missing or
// its value empty.
std::int32_t GetPrivateProfileIntW(const std::wstring& section, const std::wstring& key, std::int32_t def,
                                   const std::wstring& iniPath);
// Writes key=value into section, creating the file, section or key as needed; keeps
// every other line as it was and rewrites nothing when the value is already there.
// The file is replaced atomically; a value ends at its first line break.
// value == nullptr deletes the key; key == nullptr deletes the section.
bool WritePrivateProfileStringW(const std::wstring& section, const std::wstring* key, const std::wstring* value,
                                const std::wstring& iniPath);
// Shorthand for the common case of writing one value.
bool WriteProfileText(const std::wstring& section, const std::wstring& key, const std::wstring& value,
                      const std::wstring& iniPath);

}  // namespace plat
