// Version information of program files, read through the platform's version reader.
#include "agent/inventory/AgentLog.h"
#include "agent/inventory/AgentUtils.h"
#include "platform/text.h"
#include "platform/version.h"

namespace {
std::wstring FourPart(std::uint32_t ms, std::uint32_t ls) {
  return plat::Format(L"%d.%d.%d.%d", ms >> 16, ms & 0xFFFFu, ls >> 16, ls & 0xFFFFu);
}

// The fallback block of version resources without a matching translation.
constexpr const wchar_t* kFallbackBlock = L"040904E4";
}  // namespace

// Looks in the block named by the translation as eight hexadecimal digits, then in the fallback
// block. When neither has the name, value is "-" and the result false. A text that is present but
// empty also becomes "-", yet with true, so a caller that wants to know whether something usable
// was found has to compare with "-".
bool QueryVersionString(const plat::VersionInfo& versionBlock, std::uint32_t translation, const std::wstring& name,
                        std::wstring& value) {
  value = L"-";
  std::wstring text;
  if (!versionBlock.QueryString(plat::Format(L"%08lx", translation), name, text) &&
      !versionBlock.QueryString(kFallbackBlock, name, text))
    return false;
  if (text.empty()) text = L"-";
  // The pair has to go before the lone "\n": "a\r\nb" then becomes "a b", while the other order
  // would leave the "\r" in the text.
  plat::ReplaceAll(text, L"\r\n", L" ");
  plat::ReplaceAll(text, L"\t", L" ");
  plat::ReplaceAll(text, L"\n", L" ");
  value = text;
  return true;
}

bool ApplyRevitVersionRule(const std::wstring& companyName, const std::wstring& productName,
                           const std::wstring& originalFilename, const std::wstring& productVersion,
                           const std::wstring& fileVersion, std::wstring& result) {
  result = productVersion;
  if (!plat::EqualsNoCaseAZ(companyName, L"Autodesk, Inc.") || !plat::EqualsNoCaseAZ(productName, L"Autodesk Revit") ||
      !plat::EqualsNoCaseAZ(originalFilename, L"Revit.EXE"))
    return false;
  std::wstring major, minor, build, revision;
  SplitVersion(fileVersion, major, minor, build, revision);
  int majorNumber = 0;
  // A major part that StrToInt32 rejects is logged as an error and leaves result at the product
  // version.
  if (!StrToInt32(major, majorNumber)) {
    WriteLog(kLogError,
             L"[Util] Failed to convert string to integer in changing product-version to file-version(%s)(%s, %s, %s)",
             major, companyName, productName, originalFilename);
    return false;
  }
  constexpr int kFirstFileVersionRelease = 22;
  if (majorNumber < kFirstFileVersionRelease) {
    WriteLog(kLogInfo, L"[Util] Major version is under %d in changing product-version to file-version(%s)(%s, %s, %s)",
             kFirstFileVersionRelease, major, companyName, productName, originalFilename);
    return false;
  }
  WriteLog(kLogInfo, L"[Util] Use file-version for product-version(%s, %s, %s)", companyName, productName,
           originalFilename);
  result = fileVersion;
  return true;
}

// When the file cannot be loaded, the output texts are left untouched.
bool GetFileVersionStrings(const std::wstring& path, std::wstring& fixedProductVersion,
                           std::wstring& fixedFileVersion, std::wstring& companyName, std::wstring& productName,
                           std::wstring& productVersion, std::wstring& fileVersion, std::wstring& originalFilename) {
  plat::VersionInfo info;
  if (!info.Load(path)) return false;
  return GetFileVersionStrings(info, fixedProductVersion, fixedFileVersion, companyName, productName, productVersion,
                               fileVersion, originalFilename);
}

// On false the outputs may be partly filled: the two fixed versions are set before the
// translations are checked, and the texts before the tests on them. Callers have to go by the
// return value.
bool GetFileVersionStrings(const plat::VersionInfo& info, std::wstring& fixedProductVersion,
                           std::wstring& fixedFileVersion, std::wstring& companyName, std::wstring& productName,
                           std::wstring& productVersion, std::wstring& fileVersion, std::wstring& originalFilename) {
  if (!info.HasFixed()) return false;
  const plat::FixedFileInfo& fixed = info.Fixed();
  fixedProductVersion = FourPart(fixed.productVersionMS, fixed.productVersionLS);
  fixedFileVersion = FourPart(fixed.fileVersionMS, fixed.fileVersionLS);
  if (info.Translations().empty()) return false;
  // Only the first translation listed is asked; for a name it lacks, QueryVersionString turns to
  // the fallback block.
  const std::uint32_t translation = info.Translations().front();
  QueryVersionString(info, translation, L"CompanyName", companyName);
  QueryVersionString(info, translation, L"ProductName", productName);
  QueryVersionString(info, translation, L"ProductVersion", productVersion);
  QueryVersionString(info, translation, L"FileVersion", fileVersion);
  QueryVersionString(info, translation, L"OriginalFilename", originalFilename);
  // The file version is read but not counted. With only a company name present, the other three
  // are "-", dashes is 3 and the file is refused; two missing texts are still accepted.
  int dashes = 0;
  for (const std::wstring* v : {&companyName, &productName, &productVersion, &originalFilename})
    if (*v == L"-") ++dashes;
  if (dashes >= 3) return false;
  std::wstring company;
  if (!Utf8ToAscii(companyName, company)) return false;
  // Trimming comes before the Revit rule because the rule compares whole texts, so a trailing
  // space in a name would defeat the match.
  companyName = plat::TrimW(company);
  productName = plat::TrimW(productName);
  productVersion = plat::TrimW(productVersion);
  originalFilename = plat::TrimW(originalFilename);
  std::wstring version;
  if (ApplyRevitVersionRule(companyName, productName, originalFilename, productVersion, fileVersion, version))
    productVersion = version;
  return true;
}

namespace {
// An empty result means that there was no version information or no translation in it; "-" means
// that the information was there but not this value. The text is not trimmed here.
std::wstring OneValue(const std::wstring& path, const wchar_t* name) {
  plat::VersionInfo info;
  if (!info.Load(path) || info.Translations().empty()) return L"";
  std::wstring value;
  QueryVersionString(info, info.Translations().front(), name, value);
  return value;
}
}  // namespace

std::wstring GetProductVersion(const std::wstring& path) { return OneValue(path, L"ProductVersion"); }

std::wstring GetProductName(const std::wstring& path) { return OneValue(path, L"ProductName"); }
