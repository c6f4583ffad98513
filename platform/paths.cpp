#include "platform/paths.h"

#include "platform/text.h"

namespace plat {

std::string ToNativePath(const std::wstring& path) {
  // Minimal mapping until the drive table exists: C:\ is the file-system root.
  std::wstring p = path;
  if (p.size() >= 2 && p[1] == L':') p = p.substr(2);
  for (auto& c : p)
    if (c == L'\\') c = L'/';
  return ToUtf8(p);
}

}  // namespace plat

#include <filesystem>
#include <mutex>
#include <unistd.h>

namespace plat {
namespace {
std::mutex g_moduleMutex;
std::wstring g_moduleOverride;
}  // namespace

std::wstring ToWindowsPath(const std::string& native) {
  std::wstring w = FromUtf8(native);
  for (auto& c : w)
    if (c == L'/') c = L'\\';
  return L"C:" + w;
}

std::wstring GetModuleFileNameW() {
  {
    std::lock_guard<std::mutex> lock(g_moduleMutex);
    if (!g_moduleOverride.empty()) return g_moduleOverride;
  }
  char buf[4096];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return L"";
  buf[n] = 0;
  return ToWindowsPath(buf);
}

void SetModuleFileNameOverride(const std::wstring& path) {
  std::lock_guard<std::mutex> lock(g_moduleMutex);
  g_moduleOverride = path;
}

bool CreateFolderTree(const std::wstring& path) {
  std::error_code ec;
  std::filesystem::path p(ToNativePath(path));
  std::filesystem::create_directories(p, ec);
  return std::filesystem::is_directory(p, ec);
}

}  // namespace plat
