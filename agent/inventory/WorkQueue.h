// What the agent's long-running work shares: the lock-guarded list of texts (folder
// and document queues), the rules that leave folders out of every walk, and the rule
// by which worker threads post messages to windows.
#pragma once

#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/post.h"

class LockedStringList {
 public:
  void Append(const std::wstring& text);
  void Clear();
  // A copy of item index and next = index + 1; an empty text and next = -1 past the
  // end.
  std::wstring GetAt(int index, int& next) const;
  int GetCount() const;

 private:
  mutable std::mutex lock_;
  std::vector<std::wstring> items_;
};

// Attempts of a worker post (PostMsgTryCount); held to 3..10 at each post; 5 until
// the start-up sets it from the settings.
void SetPostMsgTryCount(int count);
int GetPostMsgTryCount();

// Posts msg; on failure waits 10 ms and tries again, GetPostMsgTryCount() tries in
// all. A post that fails every try is logged and dropped; the worker goes on.
bool PostMessageWithRetry(const plat::WindowHandle& hwnd, std::uint32_t msg, plat::WPARAM wParam,
                          plat::LPARAM lParam);

using SkipFolderSet = std::set<std::wstring>;

// Fills the set with the lower-case folders that no walk enters (Windows and system
// folders, Windows Kits, Recovery, the user's Temp, the cloud folders of every
// profile) and sets g_strWindowsFolder. False, with the set unchanged, when a system
// folder cannot be determined.
bool GetSkipFolders(SkipFolderSet& set);
// True for a path holding "onedrive", "google" or "$windows" (any case), or equal to
// a member of the set ignoring case.
bool IsSkippedPath(const std::wstring& path, const SkipFolderSet& set);
// True for a path that contains a member of the set, or whose folder IsSkippedPath.
bool IsUnderSkippedPath(const std::wstring& path, const SkipFolderSet& set);
