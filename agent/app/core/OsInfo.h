// The operating-system record of the main dialog and where its name and install date
// come from: the management query and the version functions of a Windows system (not
// present here: a source object answers for them, tests fake it), the registry store
// and, on this system, the release file /etc/os-release.
#pragma once

#include <cstdint>
#include <string>

class CheckList;

// What makes the operating-system line of a result.
struct OsRecord {
  std::wstring dbId = L"0";
  std::wstring swType = L"0";  // licence-type code
  std::wstring installDate;
  std::wstring lastUsedDate;
  std::wstring name;
  std::wstring company = L"Microsoft Corporation";
  std::wstring name2;          // second copy of the name
  std::wstring dispCompany = L"Microsoft Corporation";
  std::wstring price;
};

// Strips every "Microsoft", trims, and maps known Windows captions to the short names
// of the result files. recognised: a version word ("windows 10", "vista", ...) occurred.
std::wstring NormalizeOsName(const std::wstring& caption, bool& recognised);

// The version facts the version functions of Windows report.
struct OsVersionFacts {
  bool extended = true;            // the extended version structure could be read
  std::uint32_t platformId = 2;    // 0 Win32s, 1 Windows 9x, 2 NT
  std::uint32_t major = 0, minor = 0;
  std::wstring servicePackText;    // szCSDVersion
  std::uint16_t servicePackMajor = 0, servicePackMinor = 0;
  std::uint16_t suiteMask = 0;
  std::uint8_t productType = 1;    // 1 workstation, 2 domain controller, 3 server
  std::uint16_t architecture = 9;  // 0 x86, 6 Itanium, 9 x64
  std::uint32_t rtlMajor = 0, rtlBuild = 0;  // RtlGetVersion
  std::uint32_t productInfo = 0;   // GetProductInfo
  // ProductType of SYSTEM\CurrentControlSet\Control\ProductOptions (plain structure only).
  bool productTypeValueRead = false;
  std::wstring productTypeValue;
};

// The name that the version facts give. False when the facts give no name (the
// source then fails). message: set for an NT version the table does not know, the
// text Windows shows in a message box ("%d-%d-%d").
bool GetOsNameFromVersion(const OsVersionFacts& facts, std::wstring& name, std::wstring& message);

// The sources of the operating-system facts.
class OsInfoSources {
 public:
  virtual ~OsInfoSources() = default;
  // Win32_OperatingSystem: Caption and InstallDate ("yyyymmddhhmmss.xxxxxx+zzz").
  virtual bool QueryManagement(std::wstring& caption, std::wstring& installDate) { return false; }
  // The version functions.
  virtual bool QueryVersion(OsVersionFacts& facts) { return false; }
  // The release file's PRETTY_NAME (NAME when it has none).
  virtual bool QueryReleaseName(std::wstring& name);
  // Install date of the release-file source: the creation date of the root folder.
  virtual std::wstring ReleaseInstallDate();
  // A message box of the version source; shown by the caller's prompt service.
  virtual void ShowMessage(const std::wstring& text);

  std::string releaseFilePath = "/etc/os-release";
};

// Fills the record from the first source that succeeds (management query, version
// functions, registry 64-bit then 32-bit view, release file); then the last-used date
// and the check-list row of the name. False, record unchanged, when none succeeded.
bool GetOsInfo(OsRecord& record, const CheckList& checkList, OsInfoSources& sources);
// The last-used date: the last-access date of the Windows folder.
void UpdateOsLastUsedDate(OsRecord& record);
// "상용" 0, "쉐어웨어" 1, "프리웨어" 2, "폰트" 3, anything else "-".
std::wstring SwTypeCode(const std::wstring& swTypeText);
