/*
 * Reads and writes single named values under two fixed current-user keys, opening the key afresh
 * on each call, so no handle or cached value is shared between calls. Reads never create a key: a
 * missing key, a missing value or one of another type gives the caller's default, or ends the
 * recent file list. Writes create the key when needed and report no failure to the caller.
 */
#include "collector/shell/app/core/Workspace.h"

#include "platform/registry.h"
#include "platform/text.h"

namespace {
using plat::Hive;
using plat::RegKey;

bool OpenKey(const std::wstring& key, bool create, RegKey& out) {
  if (create) return RegKey::Create(Hive::CurrentUser, key, plat::KEY_ALL_ACCESS, out) == 0;
  return RegKey::Open(Hive::CurrentUser, key, plat::KEY_READ, out) == 0;
}
bool ReadString(const std::wstring& key, const std::wstring& name, std::wstring& out) {
  RegKey k;
  plat::RegValue v;
  if (!OpenKey(key, false, k) || k.GetValue(name, v) != 0 || v.type != plat::REG_SZ) return false;
  out = plat::RegStringFromData(v.data);
  return true;
}
void WriteString(const std::wstring& key, const std::wstring& name, const std::wstring& value) {
  RegKey k;
  if (!OpenKey(key, true, k)) return;
  auto data = plat::RegDataFromString(value);
  k.SetValue(name, plat::REG_SZ, data.data(), static_cast<std::uint32_t>(data.size()));
}
}  // namespace

int ReadWorkspaceInt(const std::wstring& name, int def) {
  RegKey k;
  plat::RegValue v;
  // The size is checked before the four bytes are indexed; they are joined lowest first, so 2C 01
  // 00 00 reads as 300.
  if (!OpenKey(kWorkspaceKey, false, k) || k.GetValue(name, v) != 0 || v.type != plat::REG_DWORD ||
      v.data.size() != 4)
    return def;
  return static_cast<int>(v.data[0] | v.data[1] << 8 | v.data[2] << 16 | static_cast<unsigned>(v.data[3]) << 24);
}

void WriteWorkspaceInt(const std::wstring& name, int value) {
  RegKey k;
  if (!OpenKey(kWorkspaceKey, true, k)) return;
  auto u = static_cast<std::uint32_t>(value);
  k.SetValue(name, plat::REG_DWORD, &u, 4);
}

std::wstring ReadWorkspaceString(const std::wstring& name, const std::wstring& def) {
  std::wstring out;
  return ReadString(kWorkspaceKey, name, out) ? out : def;
}

void WriteWorkspaceString(const std::wstring& name, const std::wstring& value) {
  WriteString(kWorkspaceKey, name, value);
}

std::vector<std::wstring> ReadRecentFiles(std::size_t max) {
  std::vector<std::wstring> files;
  for (std::size_t i = 1; i <= max; ++i) {
    std::wstring f;
    if (!ReadString(kRecentFilesKey, plat::Format(L"File%u", static_cast<unsigned>(i)), f) || f.empty()) break;
    files.push_back(f);
  }
  return files;
}

// All four slots are written each time, so a shorter list blanks the older entries: with two
// files, File3 and File4 become empty and ReadRecentFiles stops at File3.
void WriteRecentFiles(const std::vector<std::wstring>& files) {
  for (std::size_t i = 0; i < 4; ++i)
    WriteString(kRecentFilesKey, plat::Format(L"File%u", static_cast<unsigned>(i + 1)),
                i < files.size() ? files[i] : std::wstring());
}
