// Searching the fixed drives for files by a name pattern: the pattern rules, the
// worker's walk (matches of a folder first, then its sub-folders depth first), pause
// and cancel, and the size texts of the result list.
//
// Found files are kept in the job, which the dialog and the worker share, and handed
// over in batches: the worker posts WM_SEARCH_FILE_FOUND only when the batch was empty,
// and the dialog takes the whole batch. A post that is lost, or a dialog that is gone,
// loses no memory: the batch belongs to the job.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "agent/inventory/InspectFs.h"
#include "platform/direntry.h"
#include "platform/post.h"
#include "platform/sync.h"

namespace invfs {
class Folder;
}

// Messages of the search worker to its dialog.
inline constexpr std::uint32_t WM_SEARCH_BEGIN = plat::WM_APP + 0x14;
// wParam 1: failed; wParam 0: lParam 1 cancelled, 0 completed.
inline constexpr std::uint32_t WM_SEARCH_END = plat::WM_APP + 0x15;
// wParam the number of first-level folders.
inline constexpr std::uint32_t WM_SEARCH_PROGRESS = plat::WM_APP + 0x16;
// Found files wait in the job (SearchFileJob::TakeFound).
inline constexpr std::uint32_t WM_SEARCH_FILE_FOUND = plat::WM_APP + 0x17;
inline constexpr std::uint32_t WM_SEARCH_STEP = plat::WM_APP + 0x18;

// The rules of a search pattern; false with the text of the first rule it breaks.
bool CheckFileNamePattern(const std::wstring& pattern, std::wstring& error);
// The pattern field's check: trims, removes blanks, applies the rules. True with the
// pattern; false with the message to show.
bool CheckSearchPatternText(const std::wstring& text, std::wstring& pattern, std::wstring& message);
// "%.1f KB" of bytes / 1024 when that is below 1024, else "%.1f MB".
std::wstring FormatFoundSize(std::uint64_t bytes);

// A file-name pattern with * and ?, matched ignoring A-Z case against UTF-8 names;
// ? stands for one character.
class NamePattern {
 public:
  explicit NamePattern(const std::wstring& pattern);
  bool Matches(std::string_view name) const;

 private:
  std::string pattern_;  // UTF-8, A-Z folded to a-z
};

struct FoundFile {
  std::uint64_t size = 0;
  std::wstring name;
  std::wstring folder;  // as searched, ending with a backslash
};

class SearchFileJob {
 public:
  // drives: the selected drive letters, in letter order.
  SearchFileJob(plat::WindowHandle dialog, std::wstring pattern, std::vector<wchar_t> drives);

  // The worker: 0 when completed or cancelled, 1 when failed.
  int Run();

  // ---- pause and cancel (UI thread) ----
  void RequestStop() { m_stopRequested = 1; }
  void SignalResume() { m_resumeEvent.Set(); }
  void SignalCancel() { m_cancelEvent.Set(); }

  // UI thread: the files found since the last call, in the order found.
  std::vector<FoundFile> TakeFound();

  // ---- test hooks ----
  // Called at every checkpoint (on the worker).
  std::function<void()> onCheckpoint;
  // Replaces the wait for the two events (returns a WaitForAny result).
  std::function<std::uint32_t()> waitOverride;

 private:
  bool Post(std::uint32_t msg, plat::WPARAM wParam = 0, plat::LPARAM lParam = 0);
  bool Checkpoint(int& cancelled);
  // Searches an open folder (its Windows-form path ends with a backslash) and its
  // sub-folders; false on failure.
  struct OpenFolder;
  bool SearchFolder(const std::shared_ptr<const OpenFolder>& folder, const std::shared_ptr<const std::wstring>& path,
                    bool isRoot, std::uint64_t rootDev, bool onMountOnly, int& cancelled);
  void AddFound(FoundFile&& file);
  // Examines the names that matched so far (size, attributes; several threads) and
  // adds those that count, in the order they were found.
  void Flush();

  // A name that matched, to be examined in its folder, which stays open until then.
  struct Candidate {
    std::shared_ptr<const OpenFolder> dir;
    std::string name;
    std::shared_ptr<const std::wstring> folder;
  };
  std::vector<Candidate> m_pending;
  std::size_t m_pendingFolders = 0;  // folders the pending names keep open
  class ExaminePool;
  ExaminePool* m_pool = nullptr;  // during Run
  plat::UserAttributeSupport m_userAttributes;  // file systems found to keep no stored attributes
  invfs::CloseBatch m_closed;                   // folders done with, closed a few at a time

  plat::WindowHandle m_dialog;
  NamePattern m_pattern;
  std::vector<wchar_t> m_drives;
  std::atomic<int> m_stopRequested{0};
  plat::Event m_resumeEvent;
  plat::Event m_cancelEvent;
  std::mutex m_foundLock;
  std::vector<FoundFile> m_found;
  bool m_notifyPending = false;
};
