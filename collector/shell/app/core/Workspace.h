// The collector's workspace in the current user's registry: under
// Software\Kestralux2025\Kex2025\Workspace the look (ApplicationLook), the pane layout,
// the frame placement; the recent files under ...\Recent File List.
#pragma once

#include <string>
#include <vector>

inline constexpr const wchar_t* kWorkspaceKey = L"Software\\Kestralux2025\\Kex2025\\Workspace";
inline constexpr const wchar_t* kRecentFilesKey = L"Software\\Kestralux2025\\Kex2025\\Recent File List";

int ReadWorkspaceInt(const std::wstring& name, int def);
void WriteWorkspaceInt(const std::wstring& name, int value);
std::wstring ReadWorkspaceString(const std::wstring& name, const std::wstring& def);
void WriteWorkspaceString(const std::wstring& name, const std::wstring& value);
// At most max entries, File1 first.
std::vector<std::wstring> ReadRecentFiles(std::size_t max);
void WriteRecentFiles(const std::vector<std::wstring>& files);
