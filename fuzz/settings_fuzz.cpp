// The settings files as the programs interpret them. The input is up to four parts
// split at zero bytes: KexSetting.ini, property.ini, a .reg file and the update
// server's module list (JSON). Each file is written into a folder of its own in
// memory-backed storage and read the way the programs read it, with an oracle each:
// - the file server's settings are always usable (a port in range, a positive time-out,
//   a size below the limit, networks whose address lies inside their mask), and the
//   network list reads back the same from its own text;
// - the collector's settings read, written and read again give the same numbers, with
//   IsFont and IsFontOnly never both set;
// - the company defaults name indexes inside their lists and survive their own row;
// - the data-file key taken from the file deciphers what it enciphers;
// - property.ini puts margins into the page set-up that read as numbers;
// - the user's part of the registry store, saved to its file, reads back the same;
// - a module entry found is the product asked for, and the version normalisation is
//   stable (normalising a normalised version changes nothing).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <string>
#include <vector>

#include "collector/data/codec/DataCodec.h"
#include "collector/shell/app/core/PageSetup.h"
#include "collector/shell/net/core/FileReceive.h"
#include "collector/shell/net/core/SettingValues.h"
#include "collector/shell/rst/core/CorpInfo.h"
#include "collector/shell/update/core/UpdateCheck.h"
#include "platform/registry.h"
#include "platform/text.h"

namespace {

// Kept for the whole process (never destroyed), so that the exit handler can remove it.
const std::string& Folder() {
  static const std::string* const folder = [] {
    auto* f = new std::string((::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
                              std::string("/kex_settings_fuzz_") + std::to_string(::getpid()));
    std::filesystem::create_directories(*f + "/user");
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(Folder(), ignored);
    });
    return f;
  }();
  return *folder;
}

std::wstring WriteFile(const std::string& name, const std::string& bytes) {
  const std::string path = Folder() + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  return plat::FromUtf8(path);
}

std::wstring NetworkText(const std::vector<Ipv4Network>& networks) {
  std::wstring text;
  for (const Ipv4Network& n : networks) {
    int bits = 0;
    for (std::uint32_t m = n.mask; m & 0x80000000u; m <<= 1) ++bits;
    if ((bits == 32 ? 0xFFFFFFFFu : bits == 0 ? 0u : ~(0xFFFFFFFFu >> bits)) != n.mask) std::abort();
    wchar_t item[40];
    std::swprintf(item, 40, L"%u.%u.%u.%u/%d,", n.address >> 24, (n.address >> 16) & 255, (n.address >> 8) & 255,
                  n.address & 255, bits);
    text += item;
  }
  return text;
}

bool SameNetworks(const std::vector<Ipv4Network>& a, const std::vector<Ipv4Network>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].address != b[i].address || a[i].mask != b[i].mask) return false;
  return true;
}

void CheckFileServer(const std::wstring& ini) {
  const FileServerConfig c = ReadFileServerConfig(ini);
  if (c.port < 1 || c.port > 65534 || c.receiveTimeoutSec < 1 || c.maxBytes == 0 || c.maxBytes >= kReceiveLengthLimit)
    std::abort();
  for (const Ipv4Network& n : c.allowed)
    if ((n.address & n.mask) != n.address) std::abort();
  if (!SameNetworks(ParseNetworkList(NetworkText(c.allowed)), c.allowed)) std::abort();
  // Reading again after a corrected port reads the corrected value.
  if (c.portCorrected && ReadFileServerConfig(ini).portCorrected) std::abort();
}

void CheckCollectorSettings(const std::wstring& ini) {
  SettingValues read;
  read.Read(ini);
  if (read.IsFont && read.IsFontOnly) std::abort();
  const std::wstring copy = WriteFile("copy.ini", "");
  read.Write(copy);
  SettingValues again;
  again.Read(copy);
  if (again.IsDetail != read.IsDetail || again.IsClose != read.IsClose || again.IsExist != read.IsExist ||
      again.Straight != read.Straight || again.Packaging != read.Packaging || again.IsFont != read.IsFont ||
      again.IsFontOnly != read.IsFontOnly || again.HashCompare != read.HashCompare ||
      again.MonitoringLog != read.MonitoringLog || again.Area != read.Area || again.ReguForm != read.ReguForm ||
      again.ReguOrgan != read.ReguOrgan)
    std::abort();
}

void CheckCompanyDefaults(const std::wstring& ini) {
  const plat::TimeT now = 1700000000;
  CorpInfo info = CorpDefaults(ini, now);
  auto inside = [](int index, const std::vector<std::wstring>& list) {
    return index >= -1 && index < static_cast<int>(list.size());
  };
  if (!inside(info.area, CorpRegions()) || !inside(info.reguOrgan, CorpAgencies()) ||
      !inside(info.reguForm, CorpForms()))
    std::abort();
  TrimCorpInfo(info);
  CorpCellText(info.regulator);
}

void CheckDataFileKey(const std::wstring& ini) {
  LoadDataFileKeySetting(ini);
  if (!g_pszDataFileKey) std::abort();
  const ByteArray plain = {'K', 'E', 'X', 0, 0xFF, 0x80, 1, 2, 3};
  ByteArray bytes = plain;
  EncipherBytes(bytes);
  DecipherBytes(bytes);
  if (bytes != plain) std::abort();
  SetDataFileKey("");
}

// Every key and value of the current user's part, as one text.
void Dump(const plat::RegKey& key, const std::wstring& path, int depth, std::wstring& out) {
  std::wstring name;
  for (std::uint32_t i = 0; key.EnumValue(i, name) == 0; ++i) {
    plat::RegValue v;
    if (key.GetValue(name, v) != 0) continue;
    out += path + L"|" + name + L"|" + std::to_wstring(v.type) + L"|";
    for (std::uint8_t b : v.data) out += static_cast<wchar_t>(L'0' + b);
    out += L"\n";
  }
  if (depth > 600) return;
  std::uint32_t subKeys = 0, longest = 0, values = 0;
  key.QueryInfo(&subKeys, &longest, &values);
  for (std::uint32_t i = 0; key.EnumKey(i, name, longest + 1) == 0; ++i) {
    plat::RegKey child;
    out += path + L"\\" + name + L"\n";
    if (plat::RegKey::Open(key, name, plat::KEY_READ, child) == 0) Dump(child, path + L"\\" + name, depth + 1, out);
  }
}

std::wstring DumpUser() {
  std::wstring out;
  plat::RegKey root;
  if (plat::RegKey::Open(plat::Hive::CurrentUser, L"", plat::KEY_READ, root) == 0) Dump(root, L"", 0, out);
  return out;
}

void CheckPageSetupAndRegistry(const std::string& property, const std::string& reg) {
  std::filesystem::remove(Folder() + "/user/user.reg");
  plat::Registry::Clear();
  plat::Registry::ImportBytes(reinterpret_cast<const std::uint8_t*>(reg.data()), reg.size());
  // The collector makes the page set-up key at start when the user has none.
  SeedPageSetupKey();
  WriteFile("property.ini", property);
  if (!ApplyPropertyIni(plat::FromUtf8(Folder() + "/"))) std::abort();
  const PageSetupValues values = ReadPageSetup();
  for (std::size_t i = 0; i < 4; ++i) {
    const std::wstring& t = values.texts[i];
    wchar_t* end = nullptr;
    std::wcstod(t.c_str(), &end);
    if (t.empty() || end != t.c_str() + t.size()) std::abort();
  }
  const std::wstring before = DumpUser();
  plat::Registry::Clear();
  if (DumpUser() != before) std::abort();
}

void CheckModuleList(const std::string& json) {
  const ModuleVersionInfo entry = ParseModuleList(json, kCollectorProductCode);
  if (!entry.type.empty() && entry.type != kCollectorProductCode) std::abort();
  const std::wstring normal = NormalizeVersion(entry.ver);
  if (NormalizeVersion(normal) != normal) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool init = [] {
    ::unsetenv("KEX_REGISTRY_FILES");
    plat::Registry::SetUserStoreFolder(plat::FromUtf8(Folder() + "/user"));
    return true;
  }();
  (void)init;
  std::vector<std::string> parts(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0 && parts.size() < 4)
      parts.emplace_back();
    else
      parts.back().push_back(static_cast<char>(data[i]));
  }
  parts.resize(4);

  const std::wstring ini = WriteFile("KexSetting.ini", parts[0]);
  CheckFileServer(ini);
  WriteFile("KexSetting.ini", parts[0]);
  CheckCollectorSettings(ini);
  CheckCompanyDefaults(ini);
  CheckDataFileKey(ini);
  CheckPageSetupAndRegistry(parts[1], parts[2]);
  CheckModuleList(parts[3]);
  return 0;
}
