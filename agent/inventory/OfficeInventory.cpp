/*
 * Finds Click-to-Run Office products in the registry, assigns program files to them and writes one
 * result row per product. GetPackages fills entries, a map keyed by display name, with year and
 * package id. MatchApplication then runs once per program file and adds executables, folders and
 * application flags to those entries. MatchEdition uses the collected flags and counts to rename
 * incomplete suites, so it has to follow the last MatchApplication call and precede
 * BuildResultRows, which only reads. With entries empty, MatchApplication passes every file on.
 */
#include "agent/inventory/OfficeInventory.h"

#include "agent/inventory/AgentLog.h"
#include "agent/inventory/AgentUtils.h"
#include "agent/inventory/InspectFs.h"
#include "agent/inventory/KeyLists.h"
#include "agent/inventory/RegUtils.h"
#include "platform/registry.h"
#include "platform/text.h"

namespace {

constexpr wchar_t kUninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
// The same key as the 32-bit view shows it, for the value readers that open keys in
// the 64-bit view.
constexpr wchar_t kUninstallKey32[] = L"Software\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// The executables of interest and the application each one marks (-1: none).
struct OfficeExecutable {
  const wchar_t* lowerName;
  int app;
};
// Names must be lower case, since they are compared with a lowered file name. Project and Visio
// have no application flag, but they are still matched and counted.
constexpr OfficeExecutable kExecutables[] = {
    {L"winword.exe", kOfficeWord},      {L"excel.exe", kOfficeExcel},
    {L"powerpnt.exe", kOfficePowerPoint}, {L"outlook.exe", kOfficeOutlook},
    {L"onenote.exe", kOfficeOneNote},   {L"mspub.exe", kOfficePublisher},
    {L"msaccess.exe", kOfficeAccess},   {L"winproj.exe", -1},
    {L"visio.exe", -1},                 {L"lync.exe", kOfficeSkypeForBusiness},
    {L"groove.exe", kOfficeOneDriveForBusiness},
};

// Returns a pointer into the static table, or nullptr for a name that is not listed, an empty one
// included.
const OfficeExecutable* FindExecutable(const std::wstring& lowerName) {
  for (const auto& e : kExecutables)
    if (lowerName == e.lowerName) return &e;
  return nullptr;
}

// Which executables a sub-key word admits; the first word found in the sub-key name
// decides.
struct AcceptRule {
  const wchar_t* word;
  std::vector<std::wstring> allowed;  // lower-case; empty with allExceptVisioProject
  bool allExceptVisioProject;
  bool package;
};

// The order is part of the logic, because the first word found decides. homebusiness and
// homestudent stand before home, which both contain: with home first, homebusiness2019retail would
// refuse outlook.exe. o365 stands before proplus and home for the same reason, so that
// o365proplusretail gets the wide rule.
const std::vector<AcceptRule>& AcceptRules() {
  static const std::vector<AcceptRule> rules = {
      {L"visio", {L"visio.exe"}, false, false},
      {L"project", {L"winproj.exe"}, false, false},
      {L"o365", {}, true, true},
      {L"homebusiness", {L"winword.exe", L"excel.exe", L"powerpnt.exe", L"outlook.exe", L"onenote.exe"}, false, true},
      {L"homestudent", {L"winword.exe", L"excel.exe", L"powerpnt.exe", L"onenote.exe"}, false, true},
      {L"personal", {L"winword.exe", L"excel.exe", L"outlook.exe"}, false, true},
      {L"professional",
       {L"winword.exe", L"excel.exe", L"powerpnt.exe", L"outlook.exe", L"onenote.exe", L"mspub.exe", L"msaccess.exe"},
       false,
       true},
      {L"proplus",
       {L"winword.exe", L"excel.exe", L"powerpnt.exe", L"outlook.exe", L"onenote.exe", L"mspub.exe", L"msaccess.exe",
        L"lync.exe", L"groove.exe"},
       false,
       true},
      {L"standard",
       {L"winword.exe", L"excel.exe", L"powerpnt.exe", L"outlook.exe", L"onenote.exe", L"mspub.exe", L"groove.exe"},
       false,
       true},
      {L"home", {L"winword.exe", L"excel.exe", L"powerpnt.exe", L"onenote.exe"}, false, true},
      {L"access", {L"msaccess.exe"}, false, false},
      {L"excel", {L"excel.exe"}, false, false},
      {L"onenote", {L"onenote.exe"}, false, false},
      {L"outlook", {L"outlook.exe"}, false, false},
      {L"powerpoint", {L"powerpnt.exe"}, false, false},
      {L"publisher", {L"mspub.exe"}, false, false},
      {L"word", {L"winword.exe"}, false, false},
  };
  return rules;
}

bool Contains(const std::wstring& text, const wchar_t* word) { return text.find(word) != std::wstring::npos; }

bool IsLowerLetter(wchar_t c) { return c >= L'a' && c <= L'z'; }

// Opens the uninstall key of one view with the log lines of the registry readers.
bool OpenUninstall(bool view64, plat::RegKey& key) {
  const int viewNumber = view64 ? 1 : 0;
  WriteLog(kLogTrace, L"[RegUtils] Get sub key(%d).", viewNumber);
  const plat::RegStatus rc = plat::RegKey::Open(plat::Hive::LocalMachine, kUninstallKey,
                                                plat::KEY_READ | (view64 ? plat::KEY_WOW64_64KEY : plat::KEY_WOW64_32KEY),
                                                key);
  if (rc != 0) {
    WriteLog(kLogError, L"[RegUtils] Failed to get sub key(%d): %d.", viewNumber, static_cast<int>(rc));
    return false;
  }
  WriteLog(kLogTrace, L"[RegUtils] Get sub key(%d) exit.", viewNumber);
  return true;
}

}  // namespace

// The parameters run 2016, 2019, 2021, 2024, and the ids array of GetPackages relies on that
// order. An id stays unchanged when there is no package list or no matching product.
int OfficeInventory::GetPackageId(std::wstring& id2016, std::wstring& id2019, std::wstring& id2021,
                                  std::wstring& id2024) const {
  WriteLog(kLogTrace, L"[MSOffice] Get MSOffice Pkg Id.");
  if (packageList_) {
    packageList_->GetPackageIdFromProduct(L"Microsoft Office 2016", id2016);
    packageList_->GetPackageIdFromProduct(L"Microsoft Office 2019", id2019);
    packageList_->GetPackageIdFromProduct(L"Microsoft Office 2021", id2021);
    packageList_->GetPackageIdFromProduct(L"Microsoft Office 2024", id2024);
  }
  WriteLog(kLogTrace, L"[MSOffice] Get MSOffice Pkg Id exit.");
  return 1;
}

// Accepts a name whose last word is a lower-case language tag: two letters, a hyphen, two letters.
// "Microsoft Office Standard 2019 - ko-kr" passes; a name ending in en-US fails because of its
// capitals, and one without a blank fails as well.
bool OfficeInventory::IsValidDisplayName(const std::wstring& name) {
  WriteLog(kLogTrace, L"[MSOffice] Check display name validation(%s).", name);
  const std::size_t blank = name.rfind(L' ');
  bool valid = false;
  if (blank != std::wstring::npos) {
    const std::wstring tag = name.substr(blank + 1);
    valid = tag.size() == 5 && IsLowerLetter(tag[0]) && IsLowerLetter(tag[1]) && tag[2] == L'-' &&
            IsLowerLetter(tag[3]) && IsLowerLetter(tag[4]);
  }
  if (valid)
    WriteLog(kLogTrace, L"[MSOffice] Check display name validation exit(%s).", name);
  else
    WriteLog(kLogTrace, L"[MSOffice] Failed check display name validation(%s).", name);
  return valid;
}

// Compares the text exactly, so 16.0.1 and 16.0.01 are different versions.
bool OfficeInventory::HasDisplayVersion(const std::wstring& version) const {
  for (const auto& [displayName, entry] : entries)
    if (entry.displayVersion == version) return true;
  return false;
}

// Keeps a sub-key only if it is not a system component, is published by Microsoft Corporation, is
// marked as Click-to-Run and has a display name with a language tag. Values start as 0 or empty,
// so one that is absent counts as not set.
void OfficeInventory::ReadView(bool view64, const std::vector<std::wstring>& subKeys, const std::wstring (&ids)[4]) {
  const std::wstring base = view64 ? kUninstallKey : kUninstallKey32;
  for (const auto& subKey : subKeys) {
    const std::wstring path = base + L"\\" + subKey;
    int systemComponent = 0;
    RegUtils::GetIntValue(plat::Hive::LocalMachine, path, L"SystemComponent", systemComponent);
    if (systemComponent == 1) continue;
    std::wstring publisher;
    RegUtils::GetStringValue(plat::Hive::LocalMachine, path, L"Publisher", publisher);
    int clickToRun = 0;
    RegUtils::GetIntValue(plat::Hive::LocalMachine, path, L"ClickToRunComponent", clickToRun);
    if (!plat::EqualsNoCaseAZ(publisher, L"Microsoft Corporation") || clickToRun != 1) continue;
    std::wstring displayName;
    RegUtils::GetStringValue(plat::Hive::LocalMachine, path, L"DisplayName", displayName);
    if (!IsValidDisplayName(displayName)) continue;
    std::wstring displayVersion;
    RegUtils::GetStringValue(plat::Hive::LocalMachine, path, L"DisplayVersion", displayVersion);

    OfficeEntry entry;
    entry.publisher = publisher;
    entry.displayName = displayName;
    const std::size_t dash = displayName.find(L" - ");
    // Cuts at the first " - ", which drops the language tag: "Microsoft Office Standard 2019 -
    // ko-kr" becomes "Microsoft Office Standard 2019". MatchEdition may replace this name later.
    entry.name = dash == std::wstring::npos ? displayName : displayName.substr(0, dash);
    entry.displayVersion = displayVersion;
    entry.subKeyName = subKey;
    // o365 products carry no release year, so neither year nor package id is set for them here.
    if (plat::LowerAZ(subKey).find(L"o365") == std::wstring::npos) {
      // Years in the order they are tried, with the index of their package id.
      static const struct {
        // The id column follows the parameter order of GetPackageId, not the order of this table:
        // 2019 is tried first but its id is in ids[1]. The year is searched in the display name,
        // not in the sub-key.
        const wchar_t* year;
        int id;
      } kYears[] = {{L"2019", 1}, {L"2021", 2}, {L"2016", 0}, {L"2024", 3}};
      bool found = false;
      for (const auto& y : kYears) {
        if (displayName.find(y.year) == std::wstring::npos) continue;
        entry.year = y.year;
        entry.packageId = ids[y.id];
        found = true;
        break;
      }
      if (!found)
        WriteLog(kLogTrace, L"[MSOffice] subkey_name other than 2016, 2019, 2021, 2024, o365: %s", displayName);
    }
    // The first entry of a display name stays. GetPackages reads the 64-bit view first, so that
    // view wins when both list the same product.
    entries.try_emplace(displayName, std::move(entry));
  }
}

int OfficeInventory::GetPackages() {
  WriteLog(kLogTrace, L"[MSOffice] Get package info from reg.");
  std::wstring ids[4];
  GetPackageId(ids[0], ids[1], ids[2], ids[3]);
  plat::RegKey key64, key32;
  // Both views must open before either is read; if one fails, no entry is added. The 32-bit view
  // is not tried once the 64-bit one has failed.
  if (OpenUninstall(true, key64) && OpenUninstall(false, key32)) {
    std::vector<std::wstring> names64, names32;
    RegUtils::GetSubKeyNames(key64, names64);
    RegUtils::GetSubKeyNames(key32, names32);
    ReadView(true, names64, ids);
    ReadView(false, names32, ids);
  }
  key64.Close();
  key32.Close();
  WriteLog(kLogTrace, L"[MSOffice] Get package info from reg exit.");
  return 1;
}

// passOn ends as 0 when at least one entry has accepted this executable, now or in an earlier
// call, and as 1 otherwise. The file is considered only if its company contains microsoft, its
// original name is in kExecutables and its product version equals the display version of some
// entry.
void OfficeInventory::MatchApplication(const std::wstring& companyName, const std::wstring& originalFilename,
                                       const std::wstring& fileName, const std::wstring& fullPath,
                                       const std::wstring& productVersion, int& passOn) {
  passOn = 1;
  if (plat::LowerAZ(companyName).find(L"microsoft") == std::wstring::npos || entries.empty()) return;
  const std::wstring lower = plat::LowerAZ(originalFilename);
  const OfficeExecutable* executable = FindExecutable(lower);
  if (!executable || !HasDisplayVersion(productVersion)) return;

  // Cuts the length of fileName off the end, so fullPath has to end with it. C:\Office\EXCEL.EXE
  // with EXCEL.EXE gives C:\Office\, keeping the backslash.
  const std::wstring folder =
      fullPath.size() >= fileName.size() ? fullPath.substr(0, fullPath.size() - fileName.size()) : std::wstring();
  const std::wstring date = GetFileCreationDate(plat::FromUtf8(invfs::NativePathOf(fullPath)));
  for (auto& [displayName, entry] : entries) {
    // A further copy of an accepted executable changes nothing in the entry, so count is the
    // number of different executables. A plain substring search is enough because no name in
    // kExecutables is contained in another.
    if (plat::LowerAZ(entry.executables).find(lower) != std::wstring::npos) {
      passOn = 0;
      continue;
    }
    // Date, flag and folder are recorded before the rule is looked up, so they do not depend on
    // its answer; executables and count do.
    entry.creationDate = date;
    if (executable->app >= 0) entry.apps[static_cast<std::size_t>(executable->app)] = true;
    entry.folders += folder + L";";
    const std::wstring subKey = plat::LowerAZ(entry.subKeyName);
    for (const auto& rule : AcceptRules()) {
      if (!Contains(subKey, rule.word)) continue;
      bool allowed = false;
      if (rule.allExceptVisioProject) {
        allowed = lower != L"visio.exe" && lower != L"winproj.exe";
      } else {
        for (const auto& name : rule.allowed)
          if (name == lower) allowed = true;
      }
      if (allowed) {
        // The original spelling is stored with a closing semicolon, which is why the search above
        // lowers the list first.
        entry.executables += originalFilename + L";";
        ++entry.count;
        // Becomes false for single products such as word or visio, and MatchEdition then leaves
        // the entry alone.
        entry.package = rule.package;
        passOn = 0;
      }
      // The first word found is final even if it refused: homestudent2019retail does not get
      // outlook.exe through a later rule.
      break;
    }
  }
}

// Renames suite entries by the applications found. A single application gives the product name of
// that application, a full count keeps the registry name, and anything between is named after the
// smallest edition that fits the flags. Only entry.name changes; the map key and displayName stay.
void OfficeInventory::MatchEdition() {
  // Sub-key words of complete suites and the number of applications each holds.
  static const struct {
    const wchar_t* word;
    int count;
  } kCompleteSuites[] = {
      {L"personal", 3},          {L"home", 4},
      {L"homestudent", 4},       {L"homebusiness", 5},
      {L"standard2019volume", 7}, {L"standard", 6},
      {L"professional2024", 6},  {L"professional", 7},
      {L"proplus2019volume", 9}, {L"proplus2021volume", 8},
      {L"proplusspla2021volume", 8}, {L"proplus2019retail", 9},
      {L"proplus2021retail", 7}, {L"proplus2024retail", 6},
      {L"proplus2024volume", 7},
  };
  // Single products by application, in the order in which a later one overrides.
  static const struct {
    int app;
    const wchar_t* name;
    bool withYear;
  } kSingles[] = {
      {kOfficeWord, L"Microsoft Word ", true},
      {kOfficeExcel, L"Microsoft Excel ", true},
      {kOfficePowerPoint, L"Microsoft PowerPoint ", true},
      {kOfficeOutlook, L"Microsoft Outlook ", true},
      {kOfficeOneNote, L"Microsoft OneNote ", true},
      {kOfficePublisher, L"Microsoft Publisher ", true},
      {kOfficeAccess, L"Microsoft Access ", true},
      {kOfficeSkypeForBusiness, L"Microsoft Skype for Business", false},
      {kOfficeOneDriveForBusiness, L"Microsoft OneDrive for Business", false},
  };

  for (auto& [displayName, entry] : entries) {
    const std::wstring subKey = plat::LowerAZ(entry.subKeyName);
    // Single products and o365 keep the name taken from the registry.
    if (!entry.package || subKey.find(L"o365") != std::wstring::npos) continue;
    if (entry.count == 0) continue;
    const auto& a = entry.apps;
    if (entry.count == 1) {
      // There is no break, so with several flags set the last one in the table gives the name.
      for (const auto& single : kSingles)
        if (a[static_cast<std::size_t>(single.app)])
          entry.name = single.withYear ? single.name + entry.year : std::wstring(single.name);
      continue;
    }
    bool complete = false;
    for (const auto& suite : kCompleteSuites)
      if (subKey.find(suite.word) != std::wstring::npos && entry.count == suite.count) complete = true;
    if (complete) continue;

    // From here the rarer applications are tested first, since each one rules out the smaller
    // editions. Skype for Business, or Access together with OneDrive for Business, keeps the
    // registry name.
    if (a[kOfficeSkypeForBusiness]) continue;
    if (a[kOfficeAccess] && a[kOfficeOneDriveForBusiness]) continue;
    if (a[kOfficeAccess]) {
      entry.name = L"Microsoft Office Professional " + entry.year;
    } else if (a[kOfficeOneDriveForBusiness]) {
      // This branch writes a fixed 2019 and does not use entry.year.
      entry.name = L"Microsoft Office Standard 2019";
    } else if (a[kOfficePublisher]) {
      entry.name = L"Microsoft Office Standard " + entry.year;
    } else if (a[kOfficePowerPoint]) {
      // For example, proplus2019volume with only Word, Excel and PowerPoint has count 3, fits no
      // complete suite and becomes "Microsoft Office Home and Student 2019".
      entry.name = (a[kOfficeOutlook] ? L"Microsoft Office Home and Business " : L"Microsoft Office Home and Student ") +
                   entry.year;
    } else if (a[kOfficeOutlook]) {
      // Without PowerPoint, OneNote decides: Outlook with OneNote gives Home and Business, Outlook
      // alone gives Personal.
      entry.name =
          (a[kOfficeOneNote] ? L"Microsoft Office Home and Business " : L"Microsoft Office Personal ") + entry.year;
    } else {
      entry.name =
          (a[kOfficeOneNote] ? L"Microsoft Office Home and Student " : L"Microsoft Office Personal ") + entry.year;
    }
  }
}

// Appends to rows without clearing them. Each row has 22 tab-separated columns, some of them
// constant or empty.
int OfficeInventory::BuildResultRows(std::vector<std::wstring>& rows) const {
  for (const auto& [displayName, e] : entries) {
    // A product for which no executable was accepted gives no row.
    if (e.executables.empty()) continue;
    // The 13 placeholders take the arguments strictly in order, and executables, publisher and
    // creationDate are each passed twice for different columns. The first column is 0 for a suite
    // and 1 for a single product. Executables and folders keep their closing semicolon, as in
    // WINWORD.EXE;EXCEL.EXE;.
    rows.push_back(plat::Format(
        L"%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t\t%s\t%s\t\t0\t-\t-\t-\t%s\t%s\t-\t-\t-", e.package ? L"0" : L"1",
        e.packageId, e.publisher, e.displayName, e.displayVersion, e.executables, e.executables, e.publisher, e.name,
        e.folders, e.creationDate, e.package ? L"패키지" : L"-", e.creationDate));
  }
  return 1;
}
