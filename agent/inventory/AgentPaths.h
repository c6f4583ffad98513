// The agent's program folder, its CheckOut work tree and the paths of its key files,
// computed once at start-up, plus three small splitters of path texts.
#pragma once

#include <string>

// Windows-form texts without a trailing backslash; empty until InitProgramPaths ran.
extern std::wstring g_strModulePath;
extern std::wstring g_strProgramFolder;
extern std::wstring g_strCheckOutFolder;
extern std::wstring g_strKvdFolder;
extern std::wstring g_strTlsFolder;
extern std::wstring g_strRstFolder;
extern std::wstring g_strLogsFolder;
extern std::wstring g_strTempFolder;
extern std::wstring g_strTmpKvdFolder;
extern std::wstring g_strTmpTlsFolder;
extern std::wstring g_strTmpRstFolder;
extern std::wstring g_strCheckListPath;
extern std::wstring g_strPackageListPath;
extern std::wstring g_strFilterListPath;
extern std::wstring g_strFontListPath;
// Filled by GetSkipFolders (the Windows folder, case kept).
extern std::wstring g_strWindowsFolder;

// Fills every text above except g_strWindowsFolder from the running program's path.
// False when that path cannot be had, is 1024 characters or longer, or has no '\'.
bool InitProgramPaths();

// InitProgramPaths, then, when localRun is non-zero, creates the nine work folders
// one level each (an existing folder is fine). False at the first failure.
bool CreateProgramFolders(const int& localRun);

// True when all nine work folders exist; appends one line per missing folder to
// missing (which it never clears).
bool CheckProgramFolders(std::wstring& missing);

// Text after the last '.', empty when there is none.
std::wstring GetFileExtension(const std::wstring& path);
// Text after the last '\', empty when there is none.
std::wstring GetFileName(const std::wstring& path);
// Text before the last '\' when it stands at position 1 or later, else empty.
std::wstring GetFolderPath(const std::wstring& path);
