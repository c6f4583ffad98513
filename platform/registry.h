// A registry store with the Windows API's shape: hives, keys, typed values, 32- and
// 64-bit views, enumeration and Windows error codes. The machine part is loaded from
// .reg text files named by configuration; the current user's part is kept in the
// user's configuration folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plat {

enum class Hive { ClassesRoot, CurrentUser, LocalMachine, Users };

enum RegType : std::uint32_t {
  REG_NONE = 0, REG_SZ = 1, REG_EXPAND_SZ = 2, REG_BINARY = 3, REG_DWORD = 4, REG_MULTI_SZ = 7, REG_QWORD = 11,
};

// Access and view flags (KEY_*). Without a view flag the 64-bit view is used, as a
// 64-bit program sees it.
enum : std::uint32_t {
  KEY_READ = 0x20019, KEY_WRITE = 0x20006, KEY_ALL_ACCESS = 0xF003F,
  KEY_WOW64_64KEY = 0x0100, KEY_WOW64_32KEY = 0x0200,
};

// Error codes are Windows ones: 0 success, 2 not found, 5 access denied, 234 more
// data, 259 no more items.
using RegStatus = std::uint32_t;

// Codes beyond the file ones of platform/file.h (2, 5, 6, 87, 234, 259 are there).
enum : RegStatus {
  kRegErrorIoFailed = 1016,   // ERROR_REGISTRY_IO_FAILED: the user's part could not be saved
  kRegErrorKeyDeleted = 1018, // ERROR_KEY_DELETED: the open key was deleted meanwhile
  kRegErrorNoResources = 1450 // ERROR_NO_SYSTEM_RESOURCES: the store holds its largest number of keys
};

struct RegValue {
  std::wstring name;
  RegType type = REG_NONE;
  std::vector<std::uint8_t> data;  // as Windows stores it (strings: UTF-16LE with terminator)
};

// An open key. Copyable handle; invalid when default-constructed or after a failed open.
class RegKey {
 public:
  RegKey() = default;
  bool valid() const { return id_ != 0; }
  // Opens root\subKey ("" opens the root itself).
  static RegStatus Open(Hive root, const std::wstring& subKey, std::uint32_t access, RegKey& out);
  static RegStatus Open(const RegKey& parent, const std::wstring& subKey, std::uint32_t access, RegKey& out);
  static RegStatus Create(Hive root, const std::wstring& subKey, std::uint32_t access, RegKey& out);

  // RegQueryValueEx: type and size in bytes; data filled when buffer large enough
  // (kErrorMoreData otherwise, size set to what is needed). buffer may be null.
  RegStatus QueryValue(const std::wstring& name, RegType* type, void* buffer, std::uint32_t* size) const;
  // Convenience: the whole value.
  RegStatus GetValue(const std::wstring& name, RegValue& out) const;
  RegStatus SetValue(const std::wstring& name, RegType type, const void* data, std::uint32_t size);
  RegStatus DeleteValue(const std::wstring& name);
  // RegQueryInfoKey: number of sub-keys and the longest sub-key name (UTF-16 units).
  RegStatus QueryInfo(std::uint32_t* subKeyCount, std::uint32_t* maxSubKeyLen, std::uint32_t* valueCount) const;
  // RegEnumKeyEx: sub-key name at index; kErrorNoMoreItems past the end; kErrorMoreData
  // when the name does not fit nameChars units (name then left empty).
  RegStatus EnumKey(std::uint32_t index, std::wstring& name, std::uint32_t nameChars = 256) const;
  RegStatus EnumValue(std::uint32_t index, std::wstring& name) const;
  void Close();

 private:
  std::uint64_t id_ = 0;
  std::uint32_t access_ = 0;
  friend class Registry;
};

// Typed helpers on top of RegKey.
std::wstring RegStringFromData(const std::vector<std::uint8_t>& data);  // UTF-16LE to first NUL
std::vector<std::uint8_t> RegDataFromString(const std::wstring& text);  // UTF-16LE + NUL

// The store itself. Tests and start-up load machine data from .reg files.
class Registry {
 public:
  // Loads a .reg text file ("Windows Registry Editor Version 5.00" in UTF-16LE or
  // UTF-8, or "REGEDIT4" in code page 949) into the store. False on a file that is
  // not a registry export; a bad line is skipped.
  // Keys of the current user in an imported file change the user's part and are saved.
  static bool ImportFile(const std::wstring& path);
  static bool ImportText(const std::wstring& text);
  // The bytes of a .reg file: UTF-16LE with BOM, UTF-8 (BOM optional) or, for
  // "REGEDIT4", code page 949.
  static bool ImportBytes(const std::uint8_t* data, std::size_t size);
  // Empties the store (tests). The next use reads the configured machine files
  // (KEX_REGISTRY_FILES: paths separated by ':'; every hive but the current user's,
  // which only its own folder holds) and the user's part again.
  static void Clear();
  // Folder where the current user's part is kept (default: $XDG_CONFIG_HOME/kex or
  // ~/.config/kex); set for tests. The current user's part is loaded from there on
  // first use and saved after every change. An empty folder keeps the current user's
  // part in memory only.
  static void SetUserStoreFolder(const std::wstring& folder);
  // When the current user's file was no registry export: the native path where it was
  // set aside (its name + ".unreadable"); the part starts empty. Else empty.
  static std::wstring UserStoreProblem();
};

}  // namespace plat
