/*
 * Derives the agent's folder and file paths from the location of the running program and keeps
 * them in global texts. InitProgramPaths has to run before anything reads them;
 * CreateProgramFolders does so itself, while CheckProgramFolders relies on it having been done.
 * Creation and check walk the same table of work folders, so a folder added there is covered by
 * both.
 */
#include "agent/inventory/AgentPaths.h"

#include <filesystem>
#include <system_error>

#include "agent/inventory/AgentLog.h"
#include "platform/file.h"
#include "platform/paths.h"
#include "platform/text.h"

std::wstring g_strModulePath;
std::wstring g_strProgramFolder;
std::wstring g_strCheckOutFolder;
std::wstring g_strKvdFolder;
std::wstring g_strTlsFolder;
std::wstring g_strRstFolder;
std::wstring g_strLogsFolder;
std::wstring g_strTempFolder;
std::wstring g_strTmpKvdFolder;
std::wstring g_strTmpTlsFolder;
std::wstring g_strTmpRstFolder;
std::wstring g_strCheckListPath;
std::wstring g_strPackageListPath;
std::wstring g_strFilterListPath;
std::wstring g_strFontListPath;
std::wstring g_strWindowsFolder;

namespace {
// The buffer the program path is asked into; a path that does not fit fails.
constexpr std::size_t kModulePathChars = 1024;

// Holds pointers to the global texts, not copies, so the table can be built while they are still
// empty and sees the values filled in later.
struct WorkFolder {
  const std::wstring* path;
  const wchar_t* label;         // in the creation failure log line
  const wchar_t* missingLine;   // appended by CheckProgramFolders
};

// The nine folders in their fixed order.
const WorkFolder kWorkFolders[] = {
    {&g_strCheckOutFolder, L"app data home", L"- Checkout 폴더가 없습니다.\n"},
    {&g_strKvdFolder, L"kvd", L"- KVD 폴더가 없습니다.\n"},
    {&g_strTlsFolder, L"tls", L"- TLS 폴더가 없습니다.\n"},
    {&g_strRstFolder, L"rst", L"- RST 폴더가 없습니다.\n"},
    {&g_strLogsFolder, L"logs", L"- LOGS 폴더가 없습니다.\n"},
    {&g_strTempFolder, L"temp", L"- TEMP 폴더가 없습니다.\n"},
    {&g_strTmpKvdFolder, L"tmp kvd", L"- TMP_KVD 폴더가 없습니다.\n"},
    {&g_strTmpTlsFolder, L"tmp tls", L"- TMP_TLS 폴더가 없습니다.\n"},
    {&g_strTmpRstFolder, L"tmp rst", L"- TMP_RST 폴더가 없습니다.\n"},
};

// With the program folder "C:\Agent", Sub(L"KVD") gives "C:\Agent\CheckOut\KVD" and
// InProgram(L"CheckOut") gives "C:\Agent\CheckOut". Both read g_strProgramFolder, so it must be
// set first.
std::wstring Sub(const wchar_t* name) { return plat::Format(L"%s\\%s\\%s", g_strProgramFolder, L"CheckOut", name); }
std::wstring InProgram(const wchar_t* name) { return plat::Format(L"%s\\%s", g_strProgramFolder, name); }
}  // namespace

bool InitProgramPaths() {
  const std::wstring module = plat::GetModuleFileNameW();
  // The length is counted in UTF-16 units, as Windows counts it, so 1023 units pass and 1024 fail.
  if (module.empty() || plat::Utf16Length(module) >= kModulePathChars) return false;
  g_strModulePath = module;
  const std::size_t slash = module.rfind(L'\\');
  if (slash == std::wstring::npos) return false;
  // The backslash itself is dropped: "C:\Agent\agent.exe" gives "C:\Agent". The lines below depend
  // on this value.
  g_strProgramFolder = module.substr(0, slash);
  g_strCheckOutFolder = InProgram(L"CheckOut");
  g_strKvdFolder = Sub(L"KVD");
  g_strTlsFolder = Sub(L"TLS");
  g_strRstFolder = Sub(L"RST");
  g_strLogsFolder = Sub(L"LOGS");
  g_strTempFolder = Sub(L"TEMP");
  g_strTmpKvdFolder = Sub(L"TMP_KVD");
  g_strTmpTlsFolder = Sub(L"TMP_TLS");
  g_strTmpRstFolder = Sub(L"TMP_RST");
  g_strCheckListPath = InProgram(L"windowchecklist.dat");
  g_strPackageListPath = InProgram(L"windowpcklist.dat");
  g_strFilterListPath = InProgram(L"windowfilterlist.dat");
  g_strFontListPath = InProgram(L"fontchecklist.dat");
  return true;
}

bool CreateProgramFolders(const int& localRun) {
  if (!InitProgramPaths()) return false;
  // A program folder on a network share is never written by the agent.
  if (localRun == 0) return true;
  // The order of the table matters: CheckOut comes first because the other eight folders lie
  // inside it and creation makes one level only. Folders made before a failure are left in place.
  for (const auto& folder : kWorkFolders) {
    std::error_code ec;
    // One level only, as CreateDirectory does; an existing entry counts as success
    // (error 183 on Windows).
    std::filesystem::create_directory(plat::ResolveNativePath(*folder.path), ec);
    if (ec && ec != std::errc::file_exists) {
      // The system's error is turned into a Windows error number so that the log line reads the
      // same on other platforms.
      const unsigned long code = plat::WinErrorFromErrno(ec.value());
      WriteLog(kLogError, L"[Dir Manager] Failed to create directory(%lu: %s).", code, folder.label);
      return false;
    }
  }
  return true;
}

bool CheckProgramFolders(std::wstring& missing) {
  bool all = true;
  for (const auto& folder : kWorkFolders) {
    const std::uint32_t attributes = plat::GetFileAttributesW(*folder.path);
    // A plain file that bears the folder's name counts as missing too.
    if (attributes == plat::INVALID_FILE_ATTRIBUTES || !(attributes & plat::FILE_ATTRIBUTE_DIRECTORY)) {
      // The loop goes on after a missing folder, so the caller can show the whole list at once.
      missing += folder.missingLine;
      all = false;
    }
  }
  return all;
}

// The last dot decides: "report.final.pdf" gives "pdf", without the dot and with its case kept.
std::wstring GetFileExtension(const std::wstring& path) {
  const std::size_t dot = path.rfind(L'.');
  if (dot == std::wstring::npos) {
    WriteLog(kLogTrace, L"[Utils] Not found delimiter file extension.");
    return L"";
  }
  return path.substr(dot + 1);
}

// Only the backslash separates, so the path must be in Windows form. "C:\docs\a.pdf" gives
// "a.pdf", and a path that ends in a backslash gives an empty text.
std::wstring GetFileName(const std::wstring& path) {
  const std::size_t slash = path.rfind(L'\\');
  if (slash == std::wstring::npos) {
    WriteLog(kLogTrace, L"[Utils] Not found delimiter for file name.");
    return L"";
  }
  return path.substr(slash + 1);
}

std::wstring GetFolderPath(const std::wstring& path) {
  const std::size_t slash = path.rfind(L'\\');
  // "C:\docs" gives "C:", while "\docs" gives an empty text because nothing stands before its
  // backslash.
  if (slash == std::wstring::npos || slash == 0) return L"";
  return path.substr(0, slash);
}
