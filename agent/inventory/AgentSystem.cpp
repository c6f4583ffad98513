#include "agent/inventory/AgentSystem.h"

#include <atomic>
#include <filesystem>
#include <mutex>

#include "platform/file.h"
#include "platform/paths.h"

namespace agentsys {
namespace {

std::mutex g_foldersMutex;
bool g_foldersSet = false;
std::wstring g_windowsFolder;
std::wstring g_systemFolder;

// The drives of the platform's drive table. The table keeps no volume names, so every
// drive reads as a volume without one.
class SystemDrives : public DriveQuery {
 public:
  std::uint32_t LogicalDrives(std::uint32_t& error) override {
    const std::uint32_t mask = plat::GetLogicalDrives();
    error = mask ? 0u : static_cast<std::uint32_t>(plat::kErrorPathNotFound);
    return mask;
  }
  std::uint32_t DriveTypeOf(const std::wstring& root) override { return plat::GetDriveTypeW(root); }
  bool VolumeName(const std::wstring& root, std::wstring& name) override {
    if (plat::GetDriveTypeW(root) == plat::DRIVE_NO_ROOT_DIR) return false;
    name.clear();
    return true;
  }
  bool TotalBytes(const std::wstring& root, std::uint64_t& bytes) override {
    const std::string native = plat::ToNativePath(root);
    if (native.empty()) return false;
    std::error_code ec;
    const auto info = std::filesystem::space(native, ec);
    if (ec) return false;
    bytes = info.capacity;
    return true;
  }
};

SystemDrives g_systemDrives;
std::atomic<DriveQuery*> g_driveQuery{nullptr};

}  // namespace

bool GetFileTimes(const std::wstring& path, std::int64_t& created, std::int64_t& accessed) {
  plat::FileTimes times;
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
  g_foldersSet = false;
}

DriveQuery& Drives() {
  DriveQuery* q = g_driveQuery.load();
  return q ? *q : g_systemDrives;
}

void SetDriveQuery(DriveQuery* query) { g_driveQuery.store(query); }

}  // namespace agentsys
