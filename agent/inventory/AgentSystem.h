// System facts of the agent that tests replace: file times and the Windows and system
// folders. Drives come from the platform's drive table (platform/paths.h).
#pragma once

#include <cstdint>
#include <string>

namespace agentsys {

// Creation time (birth time where the file system records it, else the last
// modification) and last-access time, in seconds since 1970 UTC. False when the
// path's attributes cannot be read.
bool GetFileTimes(const std::wstring& path, std::int64_t& created, std::int64_t& accessed);

// GetWindowsDirectory / GetSystemDirectory: Windows-form folders, C:\Windows and
// C:\Windows\System32 unless set. An override of "" makes the query fail.
bool GetWindowsDirectory(std::wstring& folder);
bool GetSystemDirectory(std::wstring& folder);
// Sets both folders for tests; reset restores the defaults.
void SetSystemFoldersForTests(const std::wstring& windowsFolder, const std::wstring& systemFolder);
void ResetSystemFolders();

}  // namespace agentsys
