/*
 * Holds the text queue that threads share, the retried window post and the tests that keep walks
 * out of certain folders. GetSkipFolders fills a set of lowered paths; IsSkippedPath and
 * IsUnderSkippedPath lower their input the same way before comparing. The list locks for each call
 * alone, so a count may be outdated by the time an item is read.
 */
#include "agent/inventory/WorkQueue.h"

#include "agent/inventory/AgentLog.h"
#include "agent/inventory/AgentPaths.h"
#include "agent/inventory/AgentSystem.h"
#include "agent/inventory/AgentUtils.h"
#include "agent/inventory/PcIdentity.h"
#include "platform/text.h"

void LockedStringList::Append(const std::wstring& text) {
  std::lock_guard<std::mutex> lock(lock_);
  items_.push_back(text);
}

void LockedStringList::Clear() {
  std::lock_guard<std::mutex> lock(lock_);
  items_.clear();
}

// Start at 0 and pass next back in: with two items the calls use 0, 1 and 2, and the last one sets
// next to -1. Test next and not the text, since a stored item may itself be empty.
std::wstring LockedStringList::GetAt(int index, int& next) const {
  std::lock_guard<std::mutex> lock(lock_);
  // Compared unsigned, so a negative index is past the end too.
  if (items_.empty() || static_cast<unsigned>(index) >= items_.size()) {
    next = -1;
    return L"";
  }
  next = index + 1;
  return items_[static_cast<std::size_t>(index)];
}

int LockedStringList::GetCount() const {
  std::lock_guard<std::mutex> lock(lock_);
  return static_cast<int>(items_.size());
}

void SetPostMsgTryCount(int count) { plat::SetPostTryCount(count); }

int GetPostMsgTryCount() { return plat::GetPostTryCount(); }

bool PostMessageWithRetry(const plat::WindowHandle& hwnd, std::uint32_t msg, plat::WPARAM wParam,
                          plat::LPARAM lParam) {
  return plat::PostMessageWithRetryRule(hwnd, msg, wParam, lParam, [&] {
    WriteLog(kLogError, L"[Util] Failed to post message(0x%X) after %d tries.", msg, GetPostMsgTryCount());
  });
}

bool GetSkipFolders(SkipFolderSet& set) {
  const std::wstring userName = GetCurrentUserName();
  const std::wstring profiles = GetProfileDirectory();
  SkipFolderSet profileFolders;
  ListProfileFolders(profiles, profileFolders);

  std::wstring windows;
  if (!agentsys::GetWindowsDirectory(windows)) {
    WriteLog(kLogError, L"[Util] Failed to get 'Windows' directory(%lu).", 2ul);
    return false;
  }
  // Set before the remaining checks, so it keeps the new value even when a later step returns
  // false.
  g_strWindowsFolder = windows;
  const std::size_t slash = windows.find(L'\\');
  if (slash == std::wstring::npos) {
    WriteLog(kLogError, L"[Util] Failed to find 'System drive'.");
    return false;
  }
  // "C:\Windows" has its first backslash at 2, which leaves "C:".
  const std::wstring systemDrive = windows.substr(0, slash);
  std::wstring system;
  if (!agentsys::GetSystemDirectory(system)) {
    WriteLog(kLogError, L"[Util] Failed to get 'System' directory(%lu).", 2ul);
    return false;
  }

  // Inserting starts only after every lookup that can fail, which is what keeps the set unchanged
  // on false.
  set.insert(plat::LowerAZ(windows));
  set.insert(plat::LowerAZ(system));
  set.insert(plat::LowerAZ(systemDrive + L"\\Program Files (x86)\\Windows Kits"));
  set.insert(plat::LowerAZ(systemDrive + L"\\Recovery"));
  set.insert(plat::LowerAZ(plat::Format(L"%s\\%s\\AppData\\Local\\Temp", profiles, userName)));
  for (const auto& folder : profileFolders) {
    set.insert(plat::LowerAZ(folder + L"\\OneDrive"));
    set.insert(plat::LowerAZ(folder + L"\\Dropbox"));
    set.insert(plat::LowerAZ(folder + L"\\iCloudDrive"));
  }
  return true;
}

bool IsSkippedPath(const std::wstring& path, const SkipFolderSet& set) {
  const std::wstring lower = plat::LowerAZ(path);
  if (lower.find(L"onedrive") != std::wstring::npos || lower.find(L"google") != std::wstring::npos ||
      lower.find(L"$windows") != std::wstring::npos)
    return true;
  // The set is matched by whole path: "C:\Windows" is skipped but "C:\Windows\Fonts" is not, so a
  // walk has to test each folder before it enters.
  return set.count(lower) != 0;
}

bool IsUnderSkippedPath(const std::wstring& path, const SkipFolderSet& set) {
  const std::wstring lower = plat::LowerAZ(path);
  for (const auto& member : set)
    if (lower.find(member) != std::wstring::npos) return true;
  // The words are looked for in the folder only: "D:\Apps\googleupdate.exe" is tested as "D:\Apps"
  // and is not left out for its file name.
  const std::size_t slash = path.rfind(L'\\');
  if (slash == std::wstring::npos) return false;
  return IsSkippedPath(path.substr(0, slash), set);
}
