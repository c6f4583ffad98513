#include "agent/inventory/AgentSystem.h"

#include <atomic>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>

#include "platform/paths.h"

namespace agentsys {
namespace {

std::mutex g_foldersMutex;
bool g_foldersSet = false;
std::wstring g_windowsFolder;
std::wstring g_systemFolder;

// Until the platform layer has a drive table, the system has one fixed drive, C:,
// which is the file-system root (the mapping ToNativePath uses).
class SystemDrives : public DriveQuery {
 public:
  std::uint32_t LogicalDrives(std::uint32_t& error) override {
    error = 0;
    return 1u << 2;
  }
  std::uint32_t DriveTypeOf(const std::wstring& root) override {
    if (root.size() >= 2 && (root[0] == L'C' || root[0] == L'c') && root[1] == L':') return kDriveFixed;
    return kDriveNoRootDir;
  }
  bool VolumeName(const std::wstring& root, std::wstring& name) override {
    if (DriveTypeOf(root) != kDriveFixed) return false;
    name.clear();
    return true;
  }
  bool TotalBytes(const std::wstring& root, std::uint64_t& bytes) override {
    std::error_code ec;
    const auto info = std::filesystem::space(plat::ToNativePath(root), ec);
    if (ec) return false;
    bytes = info.capacity;
    return true;
  }
};

SystemDrives g_systemDrives;
std::atomic<DriveQuery*> g_driveQuery{nullptr};

}  // namespace

bool GetFileTimes(const std::wstring& path, std::int64_t& created, std::int64_t& accessed) {
  const std::string native = plat::ToNativePath(path);
  struct statx sx {};
  if (::statx(AT_FDCWD, native.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return false;
  accessed = sx.stx_atime.tv_sec;
  created = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime.tv_sec : sx.stx_mtime.tv_sec;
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
