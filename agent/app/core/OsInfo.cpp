/*
 * Finds the name and install date of the operating system and completes the record with the
 * last-used date and the check-list data. GetOsInfo asks its sources in a fixed order and stops at
 * the first that succeeds. Captions from the management query, the registry and the release file
 * pass through NormalizeOsName and its tables, while version facts are turned into a name by
 * GetOsNameFromVersion. The resulting name is also the search key for the check list, so a changed
 * spelling in a table changes which row is looked for.
 */
#include "agent/app/core/OsInfo.h"

#include <fstream>
#include <sstream>

#include "agent/inventory/AgentLog.h"
#include "agent/inventory/AgentPaths.h"
#include "agent/inventory/AgentUtils.h"
#include "agent/inventory/CheckList.h"
#include "platform/paths.h"
#include "platform/prompt.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform/timeutil.h"

namespace {

// Text for a word search must be lower case, because it is looked up in a caption that is already
// lowered. Whole texts may have mixed case, as that comparison ignores it.
struct Branch {
  bool whole;            // compare the caption as a whole, else look for the word
  const wchar_t* text;
  const wchar_t* result;
};

// The branch tables differ in length, so each version carries its own count; word must be lower
// case as well.
struct Version {
  const wchar_t* word;
  const Branch* branches;
  std::size_t count;
};

constexpr Branch kXp[] = {{true, L"Windows XP Home", L"WindowsXP(Home)"},
                          {true, L"Windows XP Professional", L"WindowsXP(Pro)"}};
constexpr Branch kVista[] = {{false, L"home basic", L"Windows-Vista(Home-Basic)"},
                             {false, L"home premium", L"Windows-Vista(Home-Pre)"},
                             {false, L"business", L"Windows-Vista(Business)"},
                             {false, L"enterprise", L"Windows-Vista(Ent)"},
                             {false, L"ultimate", L"Windows-Vista(Ultimate)"}};
constexpr Branch k7[] = {{false, L"starter", L"Windows 7(Starter)"},
                         {false, L"home premium", L"Windows 7(Home-Pre)"},
                         {false, L"professional", L"Windows 7(Professional)"},
                         {false, L"enterprise", L"Windows 7(Ent)"},
                         {false, L"ultimate", L"Windows 7(Ultimate)"}};
// Compared as a whole because one caption can begin another: a search for "Windows 8.1 Pro" would
// also hit "Windows 8.1 Pro K".
constexpr Branch k81[] = {{true, L"Windows 8.1", L"Windows 8.1"},
                          {true, L"Windows 8.1 Pro", L"Windows 8.1 Pro"},
                          {true, L"Windows 8.1 K", L"Windows 8.1 K"},
                          {true, L"Windows 8.1 Pro K", L"Windows 8.1 Pro K"},
                          {true, L"Windows 8.1 Enterprise", L"Windows 8.1(Ent)"}};
constexpr Branch k8[] = {{true, L"Windows 8 Pro", L"Windows 8(Professional)"},
                         {true, L"Windows 8 Enterprise", L"Windows 8(Ent)"}};
constexpr Branch k10[] = {{true, L"Windows 10 Home", L"Windows 10 Home"},
                          {true, L"Windows 10 Pro", L"Windows 10(Professional)"},
                          {true, L"Windows 10 Enterprise", L"Windows 10(Enterprise)"}};
constexpr Branch k11[] = {{true, L"Windows 11 Home", L"Windows 11 Home"},
                          {true, L"Windows 11 Pro", L"Windows 11(Professional)"},
                          {true, L"Windows 11 Enterprise", L"Windows 11(Enterprise)"}};

#define KEX_BRANCHES(a) a, sizeof(a) / sizeof((a)[0])
// The first word found decides, so order matters: "windows 8.1" must stand before "windows 8",
// which every 8.1 caption contains too.
constexpr Version kVersions[] = {
    {L"windows xp", KEX_BRANCHES(kXp)},   {L"vista", KEX_BRANCHES(kVista)},
    {L"windows 7", KEX_BRANCHES(k7)},     {L"windows 8.1", KEX_BRANCHES(k81)},
    {L"windows 8", KEX_BRANCHES(k8)},     {L"windows 10", KEX_BRANCHES(k10)},
    {L"windows 11", KEX_BRANCHES(k11)},
};
#undef KEX_BRANCHES

// Suite mask bits.
constexpr std::uint16_t kSuiteEnterprise = 0x0002;
constexpr std::uint16_t kSuiteDatacenter = 0x0080;
constexpr std::uint16_t kSuitePersonal = 0x0200;
constexpr std::uint16_t kSuiteBlade = 0x0400;
constexpr std::uint16_t kArchX86 = 0;
constexpr std::uint16_t kArchIa64 = 6;
constexpr std::uint16_t kArchAmd64 = 9;

// Gives the edition ending that is appended to a base name. The Home ending brings its own space
// instead of parentheses, and an unlisted product adds nothing.
std::wstring ProductInfoSuffix(std::uint32_t product) {
  switch (product) {
    case 0x04: return L"(Ent)";
    case 0x01: return L"(Ultimate)";
    case 0x06: return L"(Business)";
    case 0x03: return L"(Home-Pre)";
    case 0x02: return L"(Home-Basic)";
    case 0x0B: return L"(Starter)";
    case 0x30: return L"(Professional)";
    case 0x65: return L" Home";
    default: return L"";
  }
}

// Yields a null character for texts shorter than two, so the letter comparisons of the callers
// simply fail.
wchar_t SecondChar(const std::wstring& text) { return text.size() > 1 ? text[1] : L'\0'; }

// Registry source in one view.
bool OsInfoFromRegistry(std::uint32_t view, std::wstring& name, std::wstring& installDate) {
  plat::RegKey key;
  if (plat::RegKey::Open(plat::Hive::LocalMachine, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion",
                         plat::KEY_READ | view, key) != 0)
    return false;
  std::uint32_t seconds = 0, size = sizeof seconds;
  plat::RegType type = plat::REG_NONE;
  // An install time of zero counts as no record, otherwise the date would come out as the start of
  // 1970.
  if (key.QueryValue(L"InstallDate", &type, &seconds, &size) != 0 || seconds == 0) return false;
  plat::RegValue product;
  if (key.GetValue(L"ProductName", product) != 0 || product.data.size() > 512) return false;
  bool recognised = false;
  // Both outputs are set only after every check has passed, so a failed view leaves them as they
  // were. The recognised flag is not consulted: any product name is accepted here.
  name = NormalizeOsName(plat::RegStringFromData(product.data), recognised);
  installDate = plat::FormatLocalTime(L"%Y-%m-%d", static_cast<plat::TimeT>(seconds));
  return true;
}

}  // namespace

// "Microsoft Windows 10 Pro" is stripped and trimmed to "Windows 10 Pro", lowered, matched by the
// word "windows 10" and then by its whole text, giving "Windows 10(Professional)".
std::wstring NormalizeOsName(const std::wstring& caption, bool& recognised) {
  std::wstring text = caption;
  plat::ReplaceAll(text, L"Microsoft", L"");
  const std::wstring trimmed = plat::TrimW(text);
  const std::wstring lower = plat::LowerAZ(trimmed);
  recognised = false;
  for (const auto& version : kVersions) {
    if (lower.find(version.word) == std::wstring::npos) continue;
    recognised = true;
    for (std::size_t i = 0; i < version.count; ++i) {
      const Branch& b = version.branches[i];
      if (b.whole ? plat::EqualsNoCaseAZ(lower, b.text) : lower.find(b.text) != std::wstring::npos) return b.result;
    }
    // The version is known but the edition is not: "Windows 10 Pro N" comes back trimmed, with
    // recognised still true. Later versions are not tried.
    return trimmed;
  }
  return trimmed;
}

// Works in two steps for NT systems: a base name from the version numbers, then an edition ending.
// Version 6.1 on a workstation with product 0x30 gives "Windows 7" and then "Windows
// 7(Professional)". Name may hold partial text when the result is false, so callers must go by the
// return value.
bool GetOsNameFromVersion(const OsVersionFacts& f, std::wstring& name, std::wstring& message) {
  name.clear();
  const bool workstation = f.productType == 1;
  if (f.platformId == 0) {
    name = L"Win32s";
    return true;
  }
  if (f.platformId == 1) {
    if (f.major == 4 && f.minor == 0) {
      name = L"Windows95";
      const wchar_t c = SecondChar(f.servicePackText);
      if (c == L'C' || c == L'B') name += L" OSR2";
    } else if (f.major == 4 && f.minor == 10) {
      name = L"Windows98";
      const wchar_t c = SecondChar(f.servicePackText);
      if (c == L'A' || c == L'B') name += L"(SE)";
    } else if (f.major == 4 && f.minor == 90) {
      name = L"WindowsME";
    }
    return !name.empty();
  }
  if (f.platformId != 2) return false;

  const std::uint32_t ma = f.major, mi = f.minor;
  if (ma == 10 && mi == 0) {
    // Windows 11 also reports major version 10, so the build tells them apart: 22000 gives Windows
    // 11, 19045 gives Windows 10.
    name = workstation ? ((f.rtlMajor == 10 && f.rtlBuild > 21999) ? L"Windows 11" : L"Windows 10")
                       : L"Windows Server 2016 Technical Preview";
  } else if (ma == 6 && mi <= 3) {
    static const wchar_t* const kWs[] = {L"Windows-Vista", L"Windows 7", L"Windows 8", L"Windows 8.1"};
    static const wchar_t* const kSrv[] = {L"Windows Server Longhorn", L"Windows Server 2008 R2",
                                          L"Windows Server 2012", L"Windows Server 2012 R2"};
    // The condition mi <= 3 keeps the index inside both four-entry tables; a new entry needs both
    // tables and the bound changed together.
    name = workstation ? kWs[mi] : kSrv[mi];
  } else if (ma == 5 && mi == 2) {
    name = (workstation && f.architecture == kArchAmd64) ? L"WindowsXP(Pro)" : L"Windows2003 Server";
  } else if (ma == 5 && mi == 1) {
    name = L"WindowsXP";
  } else if (ma == 5 && mi == 0) {
    name = L"Windows2000";
  } else if (ma <= 4) {
    name = L"Windows NT";
  } else {
    message = plat::Format(L"%d-%d-%d", static_cast<int>(ma), static_cast<int>(mi), static_cast<int>(f.productType));
  }

  if (f.extended) {
    if (workstation) {
      if (ma == 4 && mi == 0) name += L" 4.0(Workstation)";
      else if (ma >= 6) name += ProductInfoSuffix(f.productInfo);
      else if (ma == 5) name += (f.suiteMask & kSuitePersonal) ? L"(Home)" : L"(Pro)";
    } else if (ma == 5 && mi == 2) {
      // Datacenter is tested first and wins when both bits are set. The empty Itanium branch
      // leaves the name without an ending and keeps it from reaching "(Std)".
      if (f.suiteMask & kSuiteDatacenter) name += L"(Datacenter)";
      else if (f.suiteMask & kSuiteEnterprise) name += L"(Ent)";
      else if (f.architecture == kArchIa64) {
      } else if (f.architecture == kArchX86 && (f.suiteMask & kSuiteBlade)) name += L"(Web)";
      else name += L"(Std)";
    } else if (ma == 5 && mi == 0) {
      if (f.suiteMask & kSuiteDatacenter) name += L" Server(Datacenter)";
      else if (f.suiteMask & kSuiteEnterprise) name += L" Server(Adv)";
      else name += L" Server";
    } else if (ma <= 4) {
      name += (f.suiteMask & kSuiteEnterprise) ? L" Server 4.0(Ent)" : L" Server 4.0";
    }
  } else {
    // Without the extended structure the edition can come only from this registry value, so the
    // source fails when it was not read.
    if (!f.productTypeValueRead) return false;
    if (plat::EqualsNoCaseAZ(f.productTypeValue, L"WINNT")) name += L"(Workstation)";
    else if (plat::EqualsNoCaseAZ(f.productTypeValue, L"LANMANNT")) name += L" Server";
    else if (plat::EqualsNoCaseAZ(f.productTypeValue, L"SERVERNT")) name += L" Server(Adv)";
  }
  return !name.empty();
}

bool OsInfoSources::QueryReleaseName(std::wstring& name) {
  std::ifstream in(releaseFilePath);
  if (!in) return false;
  std::string line, pretty, plain;
  // Cuts off the key and removes one pair of matching quotes; a lone quote at either end stays.
  auto value = [](const std::string& l, std::size_t at) {
    std::string v = l.substr(at);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
    return v;
  };
  while (std::getline(in, line)) {
    // getline removes only the line feed; a carriage return left behind would hide the closing
    // quote from the check above.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Tests the start of the line, so "NAME=" does not match inside "PRETTY_NAME=". The offsets 12
    // and 5 are the lengths of the two keys, and a repeated key overwrites the earlier value.
    if (line.rfind("PRETTY_NAME=", 0) == 0) pretty = value(line, 12);
    else if (line.rfind("NAME=", 0) == 0) plain = value(line, 5);
  }
  name = plat::FromUtf8(pretty.empty() ? plain : pretty);
  return !name.empty();
}

std::wstring OsInfoSources::ReleaseInstallDate() { return GetFileCreationDate(plat::ToWindowsPath("/")); }

void OsInfoSources::ShowMessage(const std::wstring& text) { plat::Prompts().MessageBox(text, L"", plat::MB_OK); }

// Matches the exact text only; an empty text gives "-".
std::wstring SwTypeCode(const std::wstring& text) {
  if (text == L"상용") return L"0";
  if (text == L"쉐어웨어") return L"1";
  if (text == L"프리웨어") return L"2";
  if (text == L"폰트") return L"3";
  return L"-";
}

void UpdateOsLastUsedDate(OsRecord& record) { record.lastUsedDate = GetFileLastAccessDate(g_strWindowsFolder); }

// Collects into locals first, so the record stays untouched until a source has succeeded.
bool GetOsInfo(OsRecord& record, const CheckList& checkList, OsInfoSources& sources) {
  std::wstring name, installDate;
  bool found = false;

  std::wstring caption, wmiDate;
  if (sources.QueryManagement(caption, wmiDate)) {
    bool recognised = false;
    const std::wstring normalized = NormalizeOsName(caption, recognised);
    // A caption without a known version word does not count as success, and the version functions
    // are asked next.
    if (recognised) {
      name = normalized;
      // "20230415093000.000000+540" gives "2023-04-15". A text of 13 characters or fewer leaves
      // the date empty, but the name is still used.
      installDate = wmiDate.size() > 13
                        ? plat::Format(L"%s-%s-%s", wmiDate.substr(0, 4), wmiDate.substr(4, 2), wmiDate.substr(6, 2))
                        : std::wstring();
      found = true;
    }
  }
  if (!found) {
    OsVersionFacts facts;
    if (sources.QueryVersion(facts)) {
      std::wstring message;
      const bool ok = GetOsNameFromVersion(facts, name, message);
      // Shown whether or not the facts were accepted, before any later source is tried.
      if (!message.empty()) sources.ShowMessage(message);
      if (ok) {
        installDate = GetFileCreationDate(g_strWindowsFolder);
        found = true;
      }
    }
  }
  if (!found) found = OsInfoFromRegistry(plat::KEY_WOW64_64KEY, name, installDate) ||
                      OsInfoFromRegistry(plat::KEY_WOW64_32KEY, name, installDate);
  if (!found) {
    // This system's own record of itself, read when no registry store describes one.
    std::wstring release;
    if (sources.QueryReleaseName(release)) {
      bool recognised = false;
      // The flag is ignored because a release name need not contain a Windows version word; such a
      // name is kept as trimmed text.
      name = NormalizeOsName(release, recognised);
      installDate = sources.ReleaseInstallDate();
      found = true;
    }
  }
  if (!found) return false;

  record.name = name;
  record.name2 = name;
  record.installDate = installDate;
  UpdateOsLastUsedDate(record);
  std::wstring swTypeText;
  // swTypeText starts empty, so if the lookup leaves it that way the licence code becomes "-".
  checkList.FindByProductAndDispCompany(name, L"Microsoft Corporation", record.dbId, record.price, swTypeText);
  record.swType = SwTypeCode(swTypeText);
  return true;
}
