#include "collector/data/HoldingFolder.h"

#include "collector/data/CollectorUtil.h"
#include "platform/file.h"
#include "platform/filesafe.h"
#include "platform/timeutil.h"

namespace {

// Enough tries for every file one second can bring; a name still taken after them is
// reported as taken.
constexpr int kMaxGenerations = 1000;

template <typename Place>
std::uint32_t PlaceUnderFreeName(const std::wstring& from, const std::wstring& folder, const std::wstring& name,
                                 std::wstring* keptAs, Place place) {
  if (!plat::IsRegularFileNoFollow(from)) {
    if (plat::GetFileAttributesW(from) != plat::INVALID_FILE_ATTRIBUTES) return plat::kErrorAccessDenied;
    const std::uint32_t err = plat::GetLastError();
    return err ? err : plat::kErrorFileNotFound;
  }
  if (!EnsureFolder(folder)) return plat::kErrorPathNotFound;
  const std::wstring stamp = plat::FormatLocalTime(L"%Y%m%d-%H%M%S", plat::Now());
  for (int n = 0; n < kMaxGenerations; ++n) {
    const std::wstring candidate = HoldingGeneration(name, stamp, n);
    // Taken in any form, a link or a folder included: the next generation.
    if (plat::GetFileAttributesW(folder + L"\\" + candidate) != plat::INVALID_FILE_ATTRIBUTES) continue;
    const std::uint32_t err = place(folder + L"\\" + candidate);
    if (err == plat::kErrorAlreadyExists || err == plat::kErrorFileExists) continue;  // taken meanwhile
    if (err == 0 && keptAs) *keptAs = candidate;
    return err;
  }
  return plat::kErrorAlreadyExists;
}

}  // namespace

std::wstring HoldingGeneration(const std::wstring& name, const std::wstring& stamp, int n) {
  if (n == 0) return name;
  const std::size_t dot = name.rfind(L'.');
  const std::wstring stem = dot == std::wstring::npos || dot == 0 ? name : name.substr(0, dot);
  const std::wstring ext = dot == std::wstring::npos || dot == 0 ? std::wstring() : name.substr(dot);
  return stem + L"." + stamp + (n > 1 ? L"-" + std::to_wstring(n - 1) : std::wstring()) + ext;
}

std::uint32_t CopyIntoHoldingFolder(const std::wstring& from, const std::wstring& folder, const std::wstring& name,
                                    std::wstring* keptAs) {
  return PlaceUnderFreeName(from, folder, name, keptAs,
                            [&](const std::wstring& to) { return plat::CopyFileNoReplace(from, to); });
}

std::uint32_t MoveIntoHoldingFolder(const std::wstring& from, const std::wstring& folder, const std::wstring& name,
                                    std::wstring* keptAs) {
  return PlaceUnderFreeName(from, folder, name, keptAs, [&](const std::wstring& to) -> std::uint32_t {
    if (plat::MoveFileW(from, to)) return 0;
    const std::uint32_t err = plat::GetLastError();
    return err ? err : plat::kErrorAccessDenied;
  });
}
