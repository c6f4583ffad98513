/*
 * Builds the result rows for the AutoCAD toolsets that the registry lists, in steps that share the
 * products map. Collect refills that map from the AutoCAD key, then completes its products with
 * the uninstall entry, the check-list id, the program folder and the last access date of acad.exe;
 * BuildResultRows formats what the map holds by then. The release table has to be filled before
 * loading, because the year becomes part of the product text that both later lookups search for. A
 * check list must be set before Collect, or no product is completed.
 */
#include "agent/inventory/AutoCadInventory.h"

#include <sys/stat.h>

#include "agent/inventory/AgentLog.h"
#include "agent/inventory/AgentUtils.h"
#include "agent/inventory/CheckList.h"
#include "agent/inventory/InspectFs.h"
#include "agent/inventory/RegUtils.h"
#include "platform/registry.h"
#include "platform/text.h"

namespace {

constexpr wchar_t kAutoCadKey[] = L"SOFTWARE\\Autodesk\\AutoCAD";
constexpr wchar_t kUninstallKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
// Releases below this one are left to the file scan and the check list.
constexpr wchar_t kFirstRegistryRelease[] = L"r24.1";

// The index is the key in a release's product map: it sets the row order within the release and
// must be unique, since try_emplace drops a second product with the same index.
struct ToolSet {
  int index;
  const wchar_t* code;
  const wchar_t* name;
};
constexpr ToolSet kToolSets[] = {
    {1, L"ACA", L"AutoCAD Architecture"}, {2, L"ACAD", L"AutoCAD"},
    {3, L"ACADE", L"AutoCAD Electrical"}, {4, L"ACADM", L"AutoCAD Mechanical"},
    {5, L"MAP", L"AutoCAD Map 3D"},       {6, L"MEP", L"AutoCAD MEP"},
    {7, L"PLNT3D", L"AutoCAD Plant 3D"},
};
// Kept out of kToolSets because it is recognised by a phrase in a sub-key name of the release, not
// by a code under InstalledProducts; index 8 puts it last in its release.
constexpr ToolSet kRasterDesign = {8, L"ARD", L"AutoCAD Raster Design"};

// Opens a key of the 64-bit view with the registry readers' log lines.
bool OpenKey64(const std::wstring& path, plat::RegKey& key) {
  WriteLog(kLogTrace, L"[RegUtils] Get sub key(%d).", 1);
  // KEY_WOW64_64KEY asks for the 64-bit view explicitly; without it a 32-bit process would be
  // redirected to WOW6432Node for keys under SOFTWARE.
  const plat::RegStatus rc =
      plat::RegKey::Open(plat::Hive::LocalMachine, path, plat::KEY_READ | plat::KEY_WOW64_64KEY, key);
  if (rc != 0) {
    WriteLog(kLogError, L"[RegUtils] Failed to get sub key(%d): %d.", 1, static_cast<int>(rc));
    return false;
  }
  WriteLog(kLogTrace, L"[RegUtils] Get sub key(%d) exit.", 1);
  return true;
}

// The sub-key names of a key of the 64-bit view; false when it cannot be opened or listed.
bool ListSubKeys(const std::wstring& path, std::vector<std::wstring>& names) {
  plat::RegKey key;
  if (!OpenKey64(path, key)) return false;
  const bool listed = RegUtils::GetSubKeyNames(key, names);
  key.Close();
  return listed;
}

AutoCadProduct MakeProduct(const ToolSet& toolSet, const std::wstring& release, const std::wstring& year) {
  AutoCadProduct p;
  p.code = toolSet.code;
  p.name = toolSet.name;
  p.release = release;
  p.year = year;
  return p;
}

}  // namespace

AutoCadInventory::AutoCadInventory(const CheckList* checkList) : checkList_(checkList) { InitReleaseTable(); }

int AutoCadInventory::InitReleaseTable() {
  releaseTable.clear();
  static const wchar_t* const kReleases[][2] = {
      {L"R16.0", L"2004"}, {L"R16.1", L"2005"}, {L"R16.2", L"2006"}, {L"R17.0", L"2007"}, {L"R17.1", L"2008"},
      {L"R17.2", L"2009"}, {L"R18.0", L"2010"}, {L"R18.1", L"2011"}, {L"R18.2", L"2012"}, {L"R19.0", L"2013"},
      {L"R19.1", L"2014"}, {L"R20.0", L"2015"}, {L"R20.1", L"2016"}, {L"R21.0", L"2017"}, {L"R22.0", L"2018"},
      {L"R23.0", L"2019"}, {L"R23.1", L"2020"}, {L"R24.0", L"2021"}, {L"R24.1", L"2022"}, {L"R24.2", L"2023"},
      {L"R24.3", L"2024"}, {L"R25.0", L"2025"},
  };
  for (const auto& pair : kReleases) releaseTable.emplace(pair[0], pair[1]);
  return 1;
}

int AutoCadInventory::DestroyKeyMap() {
  products.clear();
  return 1;
}

int AutoCadInventory::DestroyReleaseTable() {
  releaseTable.clear();
  return 1;
}

std::wstring AutoCadInventory::GetReleaseYear(const std::wstring& release) const {
  const auto it = releaseTable.find(release);
  return it == releaseTable.end() ? std::wstring(L"????") : it->second;
}

bool AutoCadInventory::AddToolSet(const std::wstring& release, const std::wstring& name,
                                  AutoCadProductMap& productMap) const {
  for (const auto& toolSet : kToolSets) {
    // The whole code has to match, so ACAD is not also taken for ACA. A code whose index is
    // already in the map still returns true, and the first product stays.
    if (!plat::EqualsNoCaseAZ(name, toolSet.code)) continue;
    productMap.try_emplace(toolSet.index, MakeProduct(toolSet, release, GetReleaseYear(release)));
    return true;
  }
  return false;
}

// Gathers the products in a local map and stores it only when it holds something, so a release
// without a known toolset costs no later lookups and gives no rows. The result is 1 even when the
// release key cannot be listed. emplace keeps an entry that is already there, so a reload depends
// on LoadFromRegistry clearing products first.
int AutoCadInventory::GetToolSetInfos(const std::wstring& release) {
  WriteLog(kLogTrace, L"[AutoCAD] GetToolSetInfos(sub_key: %s).", release);
  AutoCadProductMap productMap;
  const std::wstring releaseKey = std::wstring(kAutoCadKey) + L"\\" + release;
  std::vector<std::wstring> names;
  if (ListSubKeys(releaseKey, names)) {
    for (std::size_t i = 0; i < names.size(); ++i) {
      const std::wstring& name = names[i];
      WriteLog(kLogTrace, L"[AutoCAD] ToolSet[%d]: %s", static_cast<int>(i), name);
      // The name is lower-cased before the search, so the phrase must stay in lower case here. If
      // several sub-keys contain it, the first one adds the product.
      if (plat::LowerAZ(name).find(L"autocad raster design") != std::wstring::npos)
        productMap.try_emplace(kRasterDesign.index, MakeProduct(kRasterDesign, release, GetReleaseYear(release)));
      if (plat::EqualsNoCaseAZ(name, L"InstalledProducts")) {
        std::vector<std::wstring> codes;
        if (ListSubKeys(releaseKey + L"\\" + name, codes))
          for (const auto& code : codes) AddToolSet(release, code, productMap);
      }
    }
  }
  if (!productMap.empty()) products.emplace(release, std::move(productMap));
  WriteLog(kLogTrace, L"[AutoCAD] GetToolSetInfos(sub_key: %s) exit.", release);
  return 1;
}

int AutoCadInventory::LoadFromRegistry() {
  WriteLog(kLogTrace, L"[AutoCAD] Load from registry.");
  products.clear();
  std::vector<std::wstring> releases;
  if (ListSubKeys(kAutoCadKey, releases)) {
    for (std::size_t i = 0; i < releases.size(); ++i) {
      const std::wstring& release = releases[i];
      // This compares text character by character, not numbers: r24.0 is skipped, r24.1 and r25.0
      // are loaded. CheckList::FindInstalledProduct uses the same limit to leave these releases
      // out of the file scan; change both together, or a release is reported twice or not at all.
      if (plat::LowerAZ(release).compare(kFirstRegistryRelease) < 0) {
        WriteLog(kLogTrace, L"[AutoCAD] Skip sub-key of AutoCADs.(%s)", release);
        continue;
      }
      WriteLog(kLogTrace, L"[AutoCAD] SubKey[%d]: %s", static_cast<int>(i), release);
      GetToolSetInfos(release);
    }
  }
  WriteLog(kLogTrace, L"[AutoCAD] Load from registry exit.");
  return 1;
}

// The first sub-key that has an AcadLocation value decides, even if the value is empty. When no
// sub-key has one the result is still 1, with location empty; 0 means only that the release key
// could not be listed.
int AutoCadInventory::FindAcadLocation(const std::wstring& release, std::wstring& location) const {
  location.clear();
  const std::wstring releaseKey = std::wstring(kAutoCadKey) + L"\\" + release;
  std::vector<std::wstring> names;
  if (!ListSubKeys(releaseKey, names)) return 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    WriteLog(kLogTrace, L"[AutoCAD] ProductID[%d]: %s", static_cast<int>(i), names[i]);
    std::wstring value;
    int found = 0;
    if (!RegUtils::QueryStringValue(plat::Hive::LocalMachine, releaseKey + L"\\" + names[i], L"AcadLocation", value,
                                    found) ||
        !found)
      continue;
    // "C:\CAD\" becomes "C:\CAD", so that appending "\acad.exe" later gives a single backslash.
    if (!value.empty() && value.back() == L'\\') value.pop_back();
    location = value;
    break;
  }
  return 1;
}

std::wstring AutoCadInventory::GetAcadLastAccessDate(const std::wstring& location) const {
  const std::wstring path = plat::Format(L"%s\\acad.exe", location);
  const std::string native = invfs::ResolveNativePathOf(path);
  struct stat st {};
  // An unresolved path, a missing file and a folder of that name all end in the dash text instead
  // of an error, so the row's date cell is still filled.
  if (native.empty() || ::stat(native.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return FormatDateDash();
  std::wstring created, accessed;
  invfs::GetFileDates(native, created, accessed);
  WriteLog(kLogTrace, L"[AutoCAD] Get last access-date of %s: %s", path, accessed);
  return accessed;
}

// Cuts at the last dash only, so a dash inside the product name survives: "Autodesk AutoCAD 2022 -
// English" gives "Autodesk AutoCAD 2022".
std::wstring AutoCadInventory::StripDashSuffix(const std::wstring& text) {
  const std::size_t dash = text.rfind(L'-');
  return plat::TrimW(dash == std::wstring::npos ? text : text.substr(0, dash));
}

std::wstring AutoCadInventory::FormatInstallDate(const std::wstring& text) {
  // Only the length is tested, not whether the characters are digits: "20220315" gives
  // "2022-03-15".
  if (text.size() != 8) return text;
  return plat::Format(L"%s-%s-%s", text.substr(0, 4), text.substr(4, 2), text.substr(6, 2));
}

int AutoCadInventory::FindUninstallInfo(const std::wstring& soughtName, std::wstring& displayVersion,
                                        std::wstring& installDate, int& found) const {
  found = 0;
  std::vector<std::wstring> names;
  if (!ListSubKeys(kUninstallKey, names)) return 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    WriteLog(kLogTrace, L"[AutoCAD] ProductCode[%d]: %s", static_cast<int>(i), names[i]);
    const std::wstring key = std::wstring(kUninstallKey) + L"\\" + names[i];
    std::wstring displayName, version, date, publisher, systemComponent;
    int hasName = 0, hasVersion = 0, hasDate = 0, hasPublisher = 0, hasSystem = 0;
    RegUtils::QueryStringValue(plat::Hive::LocalMachine, key, L"DisplayName", displayName, hasName);
    RegUtils::QueryStringValue(plat::Hive::LocalMachine, key, L"DisplayVersion", version, hasVersion);
    RegUtils::QueryStringValue(plat::Hive::LocalMachine, key, L"InstallDate", date, hasDate);
    RegUtils::QueryStringValue(plat::Hive::LocalMachine, key, L"Publisher", publisher, hasPublisher);
    RegUtils::QueryStringValue(plat::Hive::LocalMachine, key, L"SystemComponent", systemComponent, hasSystem);
    // An entry counts only when all four values are present and SystemComponent is not found; that
    // value's content plays no part.
    if (!hasName || !hasVersion || !hasDate || !hasPublisher || hasSystem) continue;
    if (!plat::EqualsNoCaseAZ(publisher, L"Autodesk, Inc.")) continue;
    // Two tests work together. This one wants the sought text inside the name, case included; the
    // next one allows nothing beyond it except a dash suffix. For "Autodesk AutoCAD 2022", the
    // name "Autodesk AutoCAD 2022 - English" passes both, while "Autodesk AutoCAD 2022.1 Update"
    // passes here and fails there.
    if (displayName.find(soughtName) == std::wstring::npos) continue;
    if (!plat::EqualsNoCaseAZ(StripDashSuffix(displayName), soughtName)) continue;
    displayVersion = version;
    installDate = FormatInstallDate(date);
    found = 1;
    break;
  }
  return 1;
}

int AutoCadInventory::SetValuesFromRegistry() {
  WriteLog(kLogTrace, L"[AutoCAD] SetValuesFromRegistry.");
  for (auto& [release, productMap] : products) {
    std::wstring location;
    if (!FindAcadLocation(release, location)) {
      WriteLog(kLogError, L"[AutoCAD] Failed to find acad locatiion of %s.", release);
      continue;
    }
    // Read once per release, since the toolsets of a release share one folder and one acad.exe.
    const std::wstring lastAccess = GetAcadLastAccessDate(location);
    for (auto& [index, product] : productMap) {
      const std::wstring productText = plat::Format(L"%s %s", product.name, product.year);
      const std::wstring sought = L"Autodesk " + productText;
      std::wstring displayVersion, installDate;
      int found = 0;
      // A result of 0 means the uninstall key could not be read. When it was read but no entry
      // matched, both texts stay empty and the check list is still asked.
      if (!FindUninstallInfo(sought, displayVersion, installDate, found)) {
        WriteLog(kLogError, L"[AutoCAD] Failed to get disp-version and install-date of %s.", sought);
        continue;
      }
      int dbId = 0;
      // The release sub-key serves as the version part of the key, so the check-list row must
      // carry "R24.1" as its version and, for example, "AutoCAD 2022" as its product.
      if (!checkList_ || !checkList_->FindProductIdByKey(L"Autodesk, Inc.", productText, release, L"acad.exe", dbId)) {
        WriteLog(kLogError, L"[AutoCAD] Failed to get db_id of %s.", sought);
        continue;
      }
      // The fields are set together, after both lookups have succeeded. A product skipped above
      // stays in the map with id 0 and empty texts, and BuildResultRows still writes a row for it.
      product.displayVersion = displayVersion;
      product.installDate = installDate;
      product.dbId = dbId;
      product.location = location;
      product.lastAccessDate = lastAccess;
    }
  }
  WriteLog(kLogTrace, L"[AutoCAD] SetValuesFromRegistry exit.");
  return 1;
}

int AutoCadInventory::Collect() {
  LoadFromRegistry();
  SetValuesFromRegistry();
  WriteLog(kLogTrace, L"[AutoCAD]......................................");
  for (const auto& [release, productMap] : products) {
    WriteLog(kLogTrace, L"[%s]", release);
    for (const auto& [index, p] : productMap)
      WriteLog(kLogTrace, L"\t%s %s(installed: %s, version: %s)-[%d]%s", p.name, p.year, p.installDate,
               p.displayVersion, p.dbId, p.location);
  }
  WriteLog(kLogTrace, L"[AutoCAD]......................................");
  return 1;
}

int AutoCadInventory::BuildResultRows(std::vector<std::wstring>& rows) const {
  for (const auto& [release, productMap] : products) {
    for (const auto& [index, p] : productMap) {
      const std::wstring productText = plat::Format(L"%s %s", p.name, p.year);
      // The seven arguments fill cells 2, 4, 5, 9, 11, 12 and 19 of the 22, counted from 1; the
      // others are fixed or empty. One tab more or less would shift every later cell. Rows are
      // appended, so those already in the vector stay.
      rows.push_back(plat::Format(
          L"1\t%d\tAutodesk, Inc.\t%s\t%s\tacad.exe\tacad.exe\tAutodesk Inc.\t%s\t\t%s\t%s\t\t0\t-\t-\t-\t-\t%s\t-\t-\t-",
          p.dbId, productText, p.release, productText, p.location, p.lastAccessDate, p.installDate));
    }
  }
  return 1;
}
