/*
 * Converts platform file times to Unix seconds and answers the folder queries from process-wide
 * overrides or fixed defaults, with one mutex guarding the override flag and both texts.
 */
#include "agent/inventory/AgentSystem.h"

#include <mutex>

#include "platform/file.h"

namespace agentsys {
namespace {

std::mutex g_foldersMutex;
// Kept apart from the texts because an empty text is itself a valid override and could not also
// mean "not set".
bool g_foldersSet = false;
std::wstring g_windowsFolder;
std::wstring g_systemFolder;

}  // namespace

bool GetFileTimes(const std::wstring& path, std::int64_t& created, std::int64_t& accessed) {
  plat::FileTimes times;
  // On failure both outputs keep the caller's values.
  if (!plat::GetFileTimes(path, times)) return false;
  created = plat::FileTimeToUnix(times.creation);
  accessed = plat::FileTimeToUnix(times.lastAccess);
  return true;
}

bool GetWindowsDirectory(std::wstring& folder) {
  std::lock_guard<std::mutex> lock(g_foldersMutex);
  folder = g_foldersSet ? g_windowsFolder : L"C:\\Windows";
  return !folder.empty();
}

bool GetSystemDirectory(std::wstring& folder) {
  std::lock_guard<std::mutex> lock(g_foldersMutex);
  folder = g_foldersSet ? g_systemFolder : L"C:\\Windows\\System32";
  return !folder.empty();
}

void SetSystemFoldersForTests(const std::wstring& windowsFolder, const std::wstring& systemFolder) {
  std::lock_guard<std::mutex> lock(g_foldersMutex);
  g_foldersSet = true;
  g_windowsFolder = windowsFolder;
  g_systemFolder = systemFolder;
}

void ResetSystemFolders() {
  std::lock_guard<std::mutex> lock(g_foldersMutex);
  // The override texts stay stored but are not read until the next set raises the flag.
  g_foldersSet = false;
}

}  // namespace agentsys
