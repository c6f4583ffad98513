#include "collector/data/HoldingFolder.h"

#include "collector/data/CollectorUtil.h"
#include "platform/file.h"
#include "platform/filesafe.h"
#include "platform/paths.h"
#include "platform/timeutil.h"

namespace {

// Enough tries for every file one second can bring; a name still taken after them is
// reported as taken.
constexpr int kMaxGenerations = 1000;
// Times the plain name is cleared for the newcomer when others keep taking it.
constexpr int kMaxPlainTries = 4;

std::wstring EntryName(const std::wstring& path) {
  const std::wstring shown = plat::ToWindowsPath(plat::ResolveNativePath(path));
  const std::size_t cut = shown.find_last_of(L"\\/");
  return cut == std::wstring::npos ? shown : shown.substr(cut + 1);
}

// Moves the regular file at folder\name (under whatever letter case it has there) to its
// first free generation name of this stamp. 0 or the Windows error code.
std::uint32_t MoveAside(const std::wstring& folder, const std::wstring& name, const std::wstring& stamp) {
  const std::wstring from = folder + L"\\" + name;
  const std::wstring actual = EntryName(from);
  for (int n = 1; n < kMaxGenerations; ++n) {
    const std::wstring to = folder + L"\\" + HoldingGeneration(actual, stamp, n);
    if (plat::GetFileAttributesW(to) != plat::INVALID_FILE_ATTRIBUTES) continue;
    if (plat::MoveFileW(from, to)) return 0;
    const std::uint32_t err = plat::GetLastError();
    if (err != plat::kErrorAlreadyExists && err != plat::kErrorFileExists) return err ? err : plat::kErrorAccessDenied;
  }
  return plat::kErrorAlreadyExists;
}

// Places the file under the first free generation name of this stamp. 0 or the
// Windows error code; as gets the name used.
template <typename Place>
std::uint32_t PlaceUnderGeneration(const std::wstring& folder, const std::wstring& name, const std::wstring& stamp,
                                   Place place, std::wstring& as) {
  for (int n = 1; n < kMaxGenerations; ++n) {
    const std::wstring candidate = HoldingGeneration(name, stamp, n);
    // Taken in any form, a link or a folder included: the next generation.
    if (plat::GetFileAttributesW(folder + L"\\" + candidate) != plat::INVALID_FILE_ATTRIBUTES) continue;
    const std::uint32_t err = place(folder + L"\\" + candidate);
    if (err == plat::kErrorAlreadyExists || err == plat::kErrorFileExists) continue;  // taken meanwhile
    if (err == 0) as = candidate;
    return err;
  }
  return plat::kErrorAlreadyExists;
}

template <typename Place>
std::uint32_t PlaceUnderPlainName(const std::wstring& from, const std::wstring& folder, const std::wstring& name,
                                  std::wstring* keptAs, Place place) {
  if (!plat::IsRegularFileNoFollow(from)) {
    if (plat::GetFileAttributesW(from) != plat::INVALID_FILE_ATTRIBUTES) return plat::kErrorAccessDenied;
    const std::uint32_t err = plat::GetLastError();
    return err ? err : plat::kErrorFileNotFound;
  }
  if (!EnsureFolder(folder)) return plat::kErrorPathNotFound;
  const std::wstring stamp = plat::FormatLocalTime(L"%Y%m%d-%H%M%S", plat::Now());
  const std::wstring plain = folder + L"\\" + name;
  std::wstring as;
  // Nothing there changes until the file is in: it arrives under a generation name.
  if (plat::GetFileAttributesW(plain) == plat::INVALID_FILE_ATTRIBUTES) {
    const std::uint32_t err = place(plain);
    if (err == 0) as = name;
    else if (err != plat::kErrorAlreadyExists && err != plat::kErrorFileExists) return err;
  }
  if (as.empty()) {
    if (const std::uint32_t err = PlaceUnderGeneration(folder, name, stamp, place, as)) return err;
    // Then it takes the plain name, and the copy that held it moves aside to a
    // generation name stamped with this moment. A link, a folder or a device there
    // stays and keeps the name, as does a copy that cannot be moved (held open); the
    // newcomer then keeps its generation name. (A name taken in another letter case
    // counts as taken, as on the agents' system.)
    for (int tries = 0; tries < kMaxPlainTries; ++tries) {
      if (plat::GetFileAttributesW(plain) != plat::INVALID_FILE_ATTRIBUTES &&
          (!plat::IsRegularFileNoFollow(plain) || MoveAside(folder, name, stamp) != 0))
        break;
      if (plat::MoveFileW(folder + L"\\" + as, plain)) {
        as = name;
        break;
      }
      const std::uint32_t err = plat::GetLastError();
      if (err != plat::kErrorAlreadyExists && err != plat::kErrorFileExists) break;  // taken again meanwhile: retry
    }
  }
  if (keptAs) *keptAs = as;
  return 0;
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
  return PlaceUnderPlainName(from, folder, name, keptAs,
                            [&](const std::wstring& to) { return plat::CopyFileNoReplace(from, to); });
}

std::uint32_t MoveIntoHoldingFolder(const std::wstring& from, const std::wstring& folder, const std::wstring& name,
                                    std::wstring* keptAs) {
  return PlaceUnderPlainName(from, folder, name, keptAs, [&](const std::wstring& to) -> std::uint32_t {
    if (plat::MoveFileW(from, to)) return 0;
    const std::uint32_t err = plat::GetLastError();
    return err ? err : plat::kErrorAccessDenied;
  });
}
