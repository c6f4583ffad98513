// Windows-form paths over a drive table.
#pragma once

#include <string>

namespace plat {

// Turns a Windows-form path (C:\a\b, \\server\share\x) into a native path.
// A native path (beginning with '/') is returned unchanged.
std::string ToNativePath(const std::wstring& path);

}  // namespace plat

namespace plat {

// Full Windows-form path of the running program (GetModuleFileName), or the
// override set for tests.
std::wstring GetModuleFileNameW();
// Sets (non-empty) or clears (empty) the path GetModuleFileNameW reports.
void SetModuleFileNameOverride(const std::wstring& path);
// Turns a native absolute path into its Windows form.
std::wstring ToWindowsPath(const std::string& native);
// Creates the folder and any missing parents; true when it exists afterwards.
bool CreateFolderTree(const std::wstring& path);

}  // namespace plat
