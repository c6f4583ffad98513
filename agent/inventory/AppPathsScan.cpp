/*
 * Walks the App Paths registry key and turns its sub-keys into result rows for installed program
 * files. Scan enumerates the names and hands those not passed over to AddEntry, which reads the
 * path value, expands an environment variable in it, and checks drive, skipped folders, the file
 * itself and the filter list before adding a row. An entry that fails a step is dropped and the
 * walk goes on; registry and variable failures are logged as well. Scan returns 0 only when the
 * parent key cannot be opened.
 */
#include "agent/inventory/AppPathsScan.h"

#include <sys/stat.h>

#include <cstdint>

#include "agent/inventory/AgentLog.h"
#include "agent/inventory/AgentUtils.h"
#include "agent/inventory/InspectFs.h"
#include "agent/inventory/KeyLists.h"
#include "agent/inventory/ResultList.h"
#include "platform/file.h"
#include "platform/registry.h"
#include "platform/text.h"

extern char** environ;

namespace AppPathsScan {
namespace {

constexpr wchar_t kAppPathsKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths";
// The agent is a 32-bit program: without a view flag it sees the 32-bit view.
constexpr std::uint32_t kAccess = plat::KEY_READ | plat::KEY_WOW64_32KEY;
// Value buffer of 260 characters.
constexpr std::uint32_t kValueBufferBytes = 520;
constexpr std::uint32_t kEnvBufferChars = 260;
constexpr unsigned long kErrorEnvVarNotFound = 203;

// Office programs belong to the Office inventory and the check list.
const wchar_t* const kPassedOver[] = {L"excel.exe",   L"msaccess.exe", L"mspub.exe",   L"onenote.exe", L"outlook.exe",
                                      L"powerpnt.exe", L"winword.exe",  L"winproj.exe", L"visio.exe"};

// The whole name has to match, A-Z case aside: Excel.EXE is passed over, excel2.exe is not.
bool IsPassedOver(const std::wstring& name) {
  for (const wchar_t* n : kPassedOver)
    if (plat::EqualsNoCaseAZ(name, n)) return true;
  return false;
}

// Reads a string value into the fixed buffer: 0 and the text, or the error (or the
// invalid type, reported through type).
plat::RegStatus ReadPathValue(const plat::RegKey& key, const std::wstring& valueName, std::wstring& text,
                              plat::RegType& type) {
  std::uint8_t buffer[kValueBufferBytes];
  // In and out: the buffer's capacity goes in, and the byte count of the data is used below.
  std::uint32_t size = sizeof buffer;
  const plat::RegStatus rc = key.QueryValue(valueName, &type, buffer, &size);
  if (rc != 0) return rc;
  // A wrong type returns 0 just like a success, with text untouched, so the caller has to test
  // type after the status.
  if (type != plat::REG_SZ && type != plat::REG_EXPAND_SZ) return 0;
  // The data as stored, its last character (the terminator) dropped. Windows texts end
  // at a NUL, so anything after an inner NUL is not part of the path either. A value
  // without any bytes reads as an empty text (which then fails the drive test).
  std::wstring data = plat::FromUtf16LE(std::string_view(reinterpret_cast<const char*>(buffer), size & ~1u));
  if (!data.empty()) data.pop_back();
  const std::size_t nul = data.find(L'\0');
  if (nul != std::wstring::npos) data.resize(nul);
  text = data;
  return 0;
}

}  // namespace

bool GetEnvironmentValue(const std::wstring& name, std::wstring& value) {
  const std::string wanted = plat::ToUtf8(name);
  // Walks the block itself because getenv compares case exactly, while Windows variable names
  // ignore case. The first match wins.
  for (char** e = environ; e && *e; ++e) {
    const std::string_view entry(*e);
    const std::size_t eq = entry.find('=');
    // Comparing lengths first keeps PATH from matching PATHEXT. The length is in UTF-8 bytes, the
    // same unit as the entry.
    if (eq == std::string_view::npos || eq != wanted.size()) continue;
    if (plat::LowerAZ(entry.substr(0, eq)) != plat::LowerAZ(std::string_view(wanted))) continue;
    value = plat::FromUtf8(entry.substr(eq + 1));
    return true;
  }
  // A variable that exists but is empty also gives an empty value; only the return value tells the
  // two apart.
  value.clear();
  return false;
}

bool IsOnSelectedDrive(const std::wstring& path, const DriveMap& drives) {
  // Relative and UNC paths contain no ":\" and are refused here. Empty text is refused too, so
  // path[0] below exists.
  if (path.find(L":\\") == std::wstring::npos || path.empty()) return false;
  const wchar_t first = plat::FoldUpperAZ(path[0]);
  for (const auto& [letter, drive] : drives)
    if (drive.selected && static_cast<wchar_t>(plat::FoldUpperAZ(static_cast<wchar_t>(letter))) == first) return true;
  return false;
}

// Adds at most one row; every early return leaves resultList unchanged, and no result tells the
// caller which case occurred.
void AddEntry(const std::wstring& entryName, int isExist, const FilterList& filterList,
              const PackageList& /*packageList*/, ResultList& resultList, const SkipFolderSet& skipFolders,
              const DriveMap& drives) {
  plat::RegKey key;
  const plat::RegStatus opened =
      plat::RegKey::Open(plat::Hive::LocalMachine, std::wstring(kAppPathsKey) + L"\\" + entryName, kAccess, key);
  if (opened != 0) {
    WriteLog(kLogError, L"[Reg Search] Failed to open registry sub-key(%s)(%ld).", entryName, static_cast<long>(opened));
    return;
  }
  // Closes the key on each of the returns below. It is declared after key and so destroyed before
  // it.
  struct Closer {
    plat::RegKey& k;
    ~Closer() { k.Close(); }
  } closer{key};

  std::wstring text;
  plat::RegType type = plat::REG_NONE;
  bool fromPath = true;
  plat::RegStatus rc = ReadPathValue(key, L"Path", text, type);
  // Only a missing Path value leads to the unnamed one; other errors are logged below. fromPath
  // records the difference in meaning: Path holds a folder, the unnamed value the full file path.
  if (rc == plat::kErrorFileNotFound) {
    WriteLog(kLogTrace, L"[Reg Search] Path is not found. Try get it again from unnamed or default(%s).", entryName);
    fromPath = false;
    rc = ReadPathValue(key, L"", text, type);
  }
  if (rc != 0) {
    WriteLog(kLogError, L"[Reg Search] Failed to get value(%s)(%ld).", entryName, static_cast<long>(rc));
    return;
  }
  if (type != plat::REG_SZ && type != plat::REG_EXPAND_SZ) {
    WriteLog(kLogError, L"[Reg Search] Failed to get value(%s)(Invalid type: %lu).", entryName,
             static_cast<unsigned long>(type));
    return;
  }
  // Quotes go before the join, or a quoted folder would end up with its closing quote in the
  // middle of the path.
  plat::ReplaceAll(text, L"\"", L"");
  if (fromPath) text += (!text.empty() && text.back() == L'\\') ? entryName : L"\\" + entryName;

  const std::size_t open = text.find(L'%');
  const std::size_t close = open == std::wstring::npos ? std::wstring::npos : text.find(L'%', open + 1);
  // Only the first pair of percent signs is expanded, for both string types; a lone percent sign
  // leaves the text as it is.
  if (close != std::wstring::npos) {
    const std::wstring variable = text.substr(open + 1, close - open - 1);
    std::wstring value;
    const bool exists = GetEnvironmentValue(variable, value);
    if (value.empty()) {
      // A logged code of 0 means the variable exists but is empty.
      WriteLog(kLogError, L"[Reg Search] Failed to get env-value(%s)(%s)(%lu).", variable, entryName,
               exists ? 0ul : kErrorEnvVarNotFound);
      return;
    }
    if (plat::Utf16Length(value) >= kEnvBufferChars) {
      // The first buffer was too small; the lookup is repeated with the size it asked for.
      std::wstring again;
      const bool stillThere = GetEnvironmentValue(variable, again);
      if (again.empty()) {
        WriteLog(kLogError, L"[Reg Search] Failed to get env-value(2)(%s)(%s)(%lu).", variable, entryName,
                 stillThere ? 0ul : kErrorEnvVarNotFound);
        return;
      }
      value = again;
    }
    // The value replaces everything up to the second percent sign: %ProgramFiles%\A\a.exe becomes
    // C:\Program Files\A\a.exe when the variable holds C:\Program Files.
    text = value + text.substr(close + 1);
  }

  // Has to follow the expansion, since a path that starts with a variable has no drive letter
  // before it.
  if (!IsOnSelectedDrive(text, drives) || IsUnderSkippedPath(text, skipFolders)) return;

  // The file itself, found as Windows finds a path (A-Z case ignored); folders, pipes
  // and devices are no program files.
  const std::string native = invfs::ResolveNativePathOf(text);
  struct stat st {};
  // stat follows symbolic links, so a link to a regular file passes.
  if (native.empty() || ::stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  std::wstring creationDate, lastAccessDate;
  invfs::GetFileDates(native, creationDate, lastAccessDate);
  if (invfs::StoredAttributesOf(native) & (invfs::kAttrSystem | invfs::kAttrTemporary)) return;
  // The drive test has already required ":\", so a backslash is always found. The folder keeps the
  // registry's spelling, while the file name is taken from the resolved native path.
  const std::size_t slash = text.rfind(L'\\');
  const std::wstring folder = text.substr(0, slash);
  const std::size_t nativeSlash = native.rfind('/');
  const std::wstring fileName = plat::FromUtf8(native.substr(nativeSlash + 1));

  std::wstring fixedProduct, fixedFile, company, product, productVersion, fileVersion, originalFile;
  if (!GetFileVersionStrings(plat::FromUtf8(native), fixedProduct, fixedFile, company, product, productVersion,
                             fileVersion, originalFile))
    return;
  int position = 0;
  if (filterList.Contains(company, product, productVersion, originalFile, position)) return;

  // The template has 22 cells for ten arguments; company and product each fill two of them, and
  // the last access date comes before the creation date.
  const std::wstring line =
      plat::Format(L"2\t0\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t0\t%s\t%s\t-\t-\t0\t-\t0\t-\t%s\t-\t-\t-", company, product,
                   productVersion, originalFile, fileName, company, product, folder, lastAccessDate, creationDate);
  // Existing rows are looked up only when isExist is non-zero; with 0 a program already listed
  // gets another row.
  if (isExist && resultList.ContainsRowByKey(company, product, productVersion, originalFile)) return;
  resultList.AddNumbered(line);
}

int Scan(int isExist, const FilterList& filterList, const PackageList& packageList, ResultList& resultList,
         const SkipFolderSet& skipFolders, const DriveMap& drives) {
  plat::RegKey key;
  const plat::RegStatus opened = plat::RegKey::Open(plat::Hive::LocalMachine, kAppPathsKey, kAccess, key);
  if (opened != 0) {
    WriteLog(kLogError, L"[Reg Search] Failed to open registry key(%ld).", static_cast<long>(opened));
    return 0;
  }
  plat::RegStatus rc = 0;
  for (std::uint32_t index = 0;; ++index) {
    std::wstring name;
    rc = key.EnumKey(index, name, 260);
    if (rc != 0) break;
    // continue still advances index, which counts the sub-keys of the registry and not the rows
    // added.
    if (IsPassedOver(name)) continue;
    AddEntry(name, isExist, filterList, packageList, resultList, skipFolders, drives);
  }
  // Running out of sub-keys is the normal end. Any other error also ends the walk, but is logged,
  // and the rows gathered so far stay with a return value of 1.
  if (rc != plat::kErrorNoMoreItems)
    WriteLog(kLogError, L"[Reg Search] Failed to enum registry key(%ld).", static_cast<long>(rc));
  key.Close();
  return 1;
}

}  // namespace AppPathsScan
