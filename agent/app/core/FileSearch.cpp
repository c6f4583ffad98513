/*
 * Checks a file-name pattern and walks the chosen drives for files that match it. Run first counts
 * the first-level folders for the progress bar, then SearchFolder goes down each drive and
 * collects matching names in m_pending. Flush examines such a batch, with helper threads if there
 * are any, and AddFound puts the results in m_found, where TakeFound fetches them under
 * m_foundLock. Checkpoint, called for each entry, is where the worker notices a stop request and
 * waits for resume or cancel. A failure travels up as a false return, a cancel as true with
 * cancelled set.
 */
#include "agent/app/core/FileSearch.h"

#include <cerrno>
#include <algorithm>
#include <cstdio>
#include <condition_variable>
#include <exception>
#include <thread>

#include "agent/inventory/AgentLog.h"
#include "agent/inventory/InspectFs.h"
#include "platform/direntry.h"
#include "platform/text.h"

// The result is read from error.empty() on several paths, so error has to be empty on entry; text
// left in it would make a good pattern fail.
bool CheckFileNamePattern(const std::wstring& pattern, std::wstring& error) {
  for (wchar_t c : std::wstring(L"<>:\"/\\|")) {
    if (pattern.find(c) != std::wstring::npos) {
      error = std::wstring(1, c) + L" 는 사용할 수 없습니다.";
      return false;
    }
  }
  auto has = [](const std::wstring& s, wchar_t c) { return s.find(c) != std::wstring::npos; };
  // Also true for an empty string, so an empty pattern is refused here with the message about '*'.
  auto only = [](const std::wstring& s, wchar_t c) { return s.find_first_not_of(c) == std::wstring::npos; };
  auto wild = [&](const std::wstring& s) { return has(s, L'*') || has(s, L'?'); };
  const std::size_t dot = pattern.find(L'.');
  if (dot == std::wstring::npos) {
    if (has(pattern, L'*') && has(pattern, L'?')) error = L"파일명에서 *와 ?를 동시에 사용할 수 없습니다.";
    else if (only(pattern, L'*')) error = L"파일명에서 *만 사용할 수 없습니다.";
    else if (only(pattern, L'?')) error = L"파일명에서 ?만 사용할 수 없습니다.";
    return error.empty();
  }
  if (dot == 0) {
    error = L"파일명을 입력하세요.";
    return false;
  }
  if (dot == pattern.size() - 1) {
    error = L"파일 확장자를 입력하세요.";
    return false;
  }
  // The split is at the first dot: "a.tar.gz" gives name "a" and extension "tar.gz". Wildcards may
  // stand on one side only, so "*.txt" and "report.*" pass while "*.*" is refused.
  const std::wstring name = pattern.substr(0, dot), ext = pattern.substr(dot + 1);
  if (has(name, L'*') && has(name, L'?')) error = L"파일명에서 *와 ?를 동시에 사용할 수 없습니다.";
  else if (has(ext, L'*') && has(ext, L'?')) error = L"파일 확장자에서 *와 ?를 동시에 사용할 수 없습니다.";
  else if (wild(name) && wild(ext)) error = L"*와 ?는 파일명이나 확장자에서 동시에 사용할 수 없습니다.";
  return error.empty();
}

bool CheckSearchPatternText(const std::wstring& text, std::wstring& pattern, std::wstring& message) {
  const std::wstring blanks = L" \t\r\n";
  std::wstring cleaned;
  const std::size_t first = text.find_first_not_of(blanks);
  if (first != std::wstring::npos) {
    const std::size_t last = text.find_last_not_of(blanks);
    for (wchar_t c : text.substr(first, last - first + 1))
      if (c != L' ') cleaned += c;
  }
  if (cleaned.empty()) {
    message = L"검색할 파일명을 입력하세요.";
    return false;
  }
  // The cleaned copy is a test rather than a correction: if anything was dropped, the user is
  // asked to remove the blanks. A pattern that is accepted thus equals the typed text.
  if (cleaned.size() != text.size()) {
    message = L"검색할 파일명에서 공백을 제거하세요.";
    return false;
  }
  std::wstring error;
  if (!CheckFileNamePattern(cleaned, error)) {
    message = plat::Format(L"파일명이 잘못되었습니다.\n\n%s", error);
    return false;
  }
  pattern = cleaned;
  return true;
}

std::wstring FormatFoundSize(std::uint64_t bytes) {
  const double kb = static_cast<double>(bytes) / 1024.0;
  char text[64];
  // 1536 bytes give "1.5 KB" and 1572864 bytes give "1.5 MB". MB is the largest unit, so 5 GB
  // reads "5120.0 MB".
  if (kb < 1024.0) std::snprintf(text, sizeof text, "%.1f KB", kb);
  else std::snprintf(text, sizeof text, "%.1f MB", kb / 1024.0);
  return plat::FromUtf8(text);
}

// ---------------------------------------------------------------- pattern

namespace {
// Bytes outside A-Z pass unchanged, which leaves the bytes of multi-byte UTF-8 characters intact.
char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Length of the UTF-8 sequence that begins with byte c (1 for stray bytes).
std::size_t Utf8Length(unsigned char c) {
  if (c >= 0xF0) return 4;
  if (c >= 0xE0) return 3;
  if (c >= 0xC0) return 2;
  return 1;
}
}  // namespace

NamePattern::NamePattern(const std::wstring& pattern) {
  for (char c : plat::ToUtf8(pattern)) pattern_ += FoldAscii(c);
}

bool NamePattern::Matches(std::string_view name) const {
  // Iterative wildcard match with one back-tracking point for the last '*'.
  std::size_t p = 0, n = 0, starP = std::string::npos, starN = 0;
  const std::string& pat = pattern_;
  while (n < name.size()) {
    if (p < pat.size() && pat[p] == '*') {
      // Remembers the place after the star and lets the star stand for nothing at first. A later
      // mismatch returns here and gives it one more character. For "a*c" on "abcbc", the first 'c'
      // matches too early, and the retries move on until the last 'c' ends both strings.
      starP = ++p;
      starN = n;
      continue;
    }
    if (p < pat.size() && pat[p] == '?') {
      ++p;
      // Steps over a whole character, so '?' takes all three bytes of a Hangul syllable. A name
      // cut off inside a sequence can push n past its end; the final comparison then fails.
      n += Utf8Length(static_cast<unsigned char>(name[n]));
      continue;
    }
    if (p < pat.size() && pat[p] == FoldAscii(name[n])) {
      ++p;
      ++n;
      continue;
    }
    if (starP == std::string::npos) return false;
    p = starP;
    starN += Utf8Length(static_cast<unsigned char>(name[starN]));
    n = starN;
  }
  while (p < pat.size() && pat[p] == '*') ++p;
  return p == pat.size() && n == name.size();
}

// ---------------------------------------------------------------- job

SearchFileJob::SearchFileJob(plat::WindowHandle dialog, std::wstring pattern, std::vector<wchar_t> drives)
    : m_dialog(std::move(dialog)), m_pattern(pattern), m_drives(std::move(drives)) {}

bool SearchFileJob::Post(std::uint32_t msg, plat::WPARAM wParam, plat::LPARAM lParam) {
  return plat::PostMessageWithRetryRule(m_dialog, msg, wParam, lParam);
}

std::vector<FoundFile> SearchFileJob::TakeFound() {
  std::lock_guard<std::mutex> lock(m_foundLock);
  // Cleared under the same lock as the swap, so a file added right after it finds the flag down
  // and causes a new message.
  m_notifyPending = false;
  std::vector<FoundFile> out;
  out.swap(m_found);
  return out;
}

void SearchFileJob::AddFound(FoundFile&& file) {
  bool notify = false;
  {
    std::lock_guard<std::mutex> lock(m_foundLock);
    m_found.push_back(std::move(file));
    // The flag stays up until the dialog takes the batch, so many files cost one message. The post
    // itself is made after the lock is released.
    if (!m_notifyPending) m_notifyPending = notify = true;
  }
  if (notify && !Post(WM_SEARCH_FILE_FOUND)) {
    // Lost: the next file asks again; the batch stays in the job meanwhile.
    std::lock_guard<std::mutex> lock(m_foundLock);
    m_notifyPending = false;
  }
}

bool SearchFileJob::Checkpoint(int& cancelled) {
  if (onCheckpoint) onCheckpoint();
  // The exchange uses up the request, so one stop leads to one wait. False is returned only when
  // the wait fails; a cancel returns true and is told by cancelled.
  if (!m_stopRequested.exchange(0)) return true;
  Flush();  // what was found before the stop is shown while the question waits
  WriteLog(kLogDebug, L"[Search File] Stopped.");
  plat::Event* events[] = {&m_resumeEvent, &m_cancelEvent};
  const std::uint32_t result = waitOverride ? waitOverride() : plat::WaitForAny(events, 2, plat::kInfinite);
  if (result == plat::kWaitObject0) {
    WriteLog(kLogDebug, L"[Search File] Resumed.");
    return true;
  }
  if (result == plat::kWaitObject0 + 1) {
    cancelled = 1;
    WriteLog(kLogDebug, L"[Search File] Canceled.");
    return true;
  }
  WriteLog(kLogError, L"[Search File] Waiting error.");
  return false;
}

namespace {

bool Skipped(std::uint32_t attributes) {
  return (attributes & (invfs::kAttrSystem | invfs::kAttrTemporary)) != 0;
}

std::wstring DriveRoot(wchar_t letter) { return std::wstring(1, letter) + L":\\"; }

// A sub-folder the walk enters: a real folder on the drive's own file system (no link,
// no mount point), with a name that can be shown, and neither system nor temporary.
bool OpenSubFolder(const invfs::Folder& parent, const invfs::DirEntry& entry, std::uint64_t rootDev,
                   bool onMountOnly, plat::UserAttributeSupport& support, invfs::Folder& child) {
  if (entry.kind != invfs::EntryKind::Folder || !invfs::IsUsableName(entry.name)) return false;
  if (!child.OpenChild(parent, entry.name, onMountOnly)) return false;
  // A child not known to be on the parent's mount has to prove it by its id; without an id it is
  // left out. This keeps the walk from crossing into another file system.
  if (!child.OnParentMount() && (!child.HasId() || child.IsMountRoot() || child.Id().dev != rootDev)) return false;
  return !Skipped(child.Attributes(&support));
}

}  // namespace

// Helper threads that examine the matched names of a batch beside the worker.
class SearchFileJob::ExaminePool {
 public:
  explicit ExaminePool(unsigned helpers) {
    for (unsigned i = 0; i < helpers; ++i) threads_.emplace_back([this] { Serve(); });
  }
  ~ExaminePool() {
    {
      // Set under the lock so that no helper can miss it between testing its condition and going
      // to sleep.
      std::lock_guard<std::mutex> lock(m_);
      stop_ = true;
    }
    cv_.notify_all();
    for (auto& t : threads_) t.join();
  }
  // Runs work(0..count-1) on the helpers and the calling thread; returns when all ran.
  void Run(std::size_t count, const std::function<void(std::size_t)>& work) {
    auto task = std::make_shared<Task>();
    task->work = &work;
    task->count = count;
    {
      std::lock_guard<std::mutex> lock(m_);
      task_ = task;
    }
    cv_.notify_all();
    // The caller takes indices as well, so a pool without helpers still finishes the work.
    Work(*task);
    while (task->done.load() < count) std::this_thread::yield();
    std::lock_guard<std::mutex> lock(m_);
    task_.reset();
  }

 private:
  struct Task {
    const std::function<void(std::size_t)>* work = nullptr;
    std::size_t count = 0;
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> done{0};
  };
  static void Work(Task& task) {
    // Each index is handed out once. A helper that comes late gets an index of at least count and
    // never touches work, which may be gone once Run has returned; the shared pointer keeps the
    // Task itself alive.
    for (std::size_t i; (i = task.next.fetch_add(1)) < task.count;) {
      (*task.work)(i);
      // Counted after the work, so when Run sees done reach count, every result has been written
      // and is visible to it.
      task.done.fetch_add(1);
    }
  }
  void Serve() {
    // Keeps a helper from taking a finished task again while it is still posted. Holding the
    // pointer also stops a new Task from getting the same address and being mistaken for the old
    // one.
    std::shared_ptr<Task> seen;
    for (;;) {
      std::shared_ptr<Task> task;
      {
        std::unique_lock<std::mutex> lock(m_);
        cv_.wait(lock, [&] { return stop_ || (task_ && task_ != seen); });
        if (stop_) return;
        task = seen = task_;
      }
      Work(*task);
    }
  }
  std::mutex m_;
  std::condition_variable cv_;
  std::shared_ptr<Task> task_;
  bool stop_ = false;
  std::vector<std::thread> threads_;
};

namespace {
constexpr std::size_t kBatch = 512;
// Folders that the names of one batch may keep open.
constexpr std::size_t kBatchFolders = 64;
std::string JoinNative(const std::string& folder, const std::string& name) {
  return (!folder.empty() && folder.back() == '/') ? folder + name : folder + "/" + name;
}
}  // namespace

// A folder being searched and its native path.
struct SearchFileJob::OpenFolder {
  explicit OpenFolder(invfs::CloseBatch& closer) : closer(closer) {}
  ~OpenFolder() { folder.CloseInto(closer); }
  invfs::Folder folder;
  std::string native;
  invfs::CloseBatch& closer;  // on the worker, where the last holder lets go
};

void SearchFileJob::Flush() {
  if (m_pending.empty()) return;
  struct Facts {
    bool ok = false;
    std::uint64_t size = 0;
    std::uint32_t attributes = 0;
  };
  // Sized beforehand, so each thread writes only its own element and needs no lock. The results
  // are added in a second pass by index, which keeps the order found whatever thread finished
  // first.
  std::vector<Facts> facts(m_pending.size());
  const std::function<void(std::size_t)> examine = [this, &facts](std::size_t i) {
    const Candidate& c = m_pending[i];
    facts[i].ok =
        plat::EntrySizeAndAttributesAt(c.dir->folder.fd(), c.dir->native, c.name, facts[i].size, facts[i].attributes,
                                       &m_userAttributes);
  };
  if (m_pool && m_pending.size() > 1) m_pool->Run(m_pending.size(), examine);
  else for (std::size_t i = 0; i < m_pending.size(); ++i) examine(i);
  for (std::size_t i = 0; i < m_pending.size(); ++i) {
    // Gone meanwhile, or a system or temporary file: not shown.
    if (!facts[i].ok || Skipped(facts[i].attributes)) continue;
    AddFound(FoundFile{facts[i].size, plat::FromUtf8(m_pending[i].name), *m_pending[i].folder});
  }
  // Drops the candidates' hold on their folders; a folder whose last holder this was goes to the
  // close batch.
  m_pending.clear();
  m_pendingFolders = 0;
}

bool SearchFileJob::SearchFolder(const std::shared_ptr<const OpenFolder>& folder,
                                 const std::shared_ptr<const std::wstring>& path, bool isRoot, std::uint64_t rootDev,
                                 bool onMountOnly, int& cancelled) {
  std::vector<invfs::DirEntry> entries;
  try {
    // Returning true lets the walk go on with the next folder instead of ending the whole search.
    if (!folder->folder.List(entries)) return true;  // a folder that cannot be read has no matches
    // The matches of this folder first.
    bool held = false;
    for (auto& entry : entries) {
      if (cancelled) return true;
      if (!Checkpoint(cancelled)) return false;
      if (cancelled) return true;
      if (entry.kind != invfs::EntryKind::File || !m_pattern.Matches(entry.name) || !invfs::IsUsableName(entry.name))
        continue;
      if (!held) {
        held = true;
        ++m_pendingFolders;
      }
      m_pending.push_back(Candidate{folder, std::move(entry.name), path});
      // The second limit bounds open folders: when matches are thinly spread, 64 folders with one
      // match each cause a flush long before 512 names are reached.
      if (m_pending.size() >= kBatch || m_pendingFolders >= kBatchFolders) {
        Flush();
        // The flush set the folder count back to 0, so a further match in this folder has to count
        // it again.
        held = false;
      }
    }
    // Then every sub-folder, depth first.
    for (const auto& entry : entries) {
      if (cancelled) return true;
      if (!Checkpoint(cancelled)) return false;
      if (cancelled) return true;
      if (entry.name.empty()) continue;  // a matched file (its name moved to the batch)
      auto child = std::make_shared<OpenFolder>(m_closed);
      if (!OpenSubFolder(folder->folder, entry, rootDev, onMountOnly, m_userAttributes, child->folder)) continue;
      child->native = JoinNative(folder->native, entry.name);
      // Sent only for first-level folders that passed OpenSubFolder, the same test Run uses for
      // the total, so steps and total are measured alike.
      if (isRoot) Post(WM_SEARCH_STEP);
      auto childPath = std::make_shared<const std::wstring>(*path + plat::FromUtf8(entry.name) + L"\\");
      if (!SearchFolder(child, childPath, false, rootDev, onMountOnly, cancelled)) return false;
    }
  } catch (const std::exception&) {
    WriteLog(kLogError, L"[Search File] Error(%lu - %s).", static_cast<unsigned long>(errno), *path);
    // The exception stops here and the callers only pass false on, so one failure is logged once,
    // with the folder where it arose.
    return false;
  }
  return true;
}

int SearchFileJob::Run() {
  WriteLog(kLogInfo, L"[Search File] Started(%lu).", plat::CurrentThreadId());
  Post(WM_SEARCH_BEGIN);

  // First-level folders of the selected drives: the unit of the progress bar.
  unsigned long count = 0;
  for (wchar_t letter : m_drives) {
    invfs::Folder root;
    if (!root.Open(invfs::NativePathOf(DriveRoot(letter)))) continue;
    std::vector<invfs::DirEntry> entries;
    if (!root.List(entries, invfs::ListFilter{true, invfs::ListFilter::Files::None})) continue;
    const bool onMountOnly = invfs::MountKeepsOneDevice(root);
    for (const auto& entry : entries) {
      invfs::Folder child;
      if (OpenSubFolder(root, entry, root.Id().dev, onMountOnly, m_userAttributes, child)) ++count;
    }
  }
  Post(WM_SEARCH_PROGRESS, count);

  int failed = 0, cancelled = 0;
  {
    const unsigned cores = plat::ProcessorsOfThisProcess();
    // The worker examines too, so one processor is left for it: 8 give 3 helpers, 2 give 1, and 1
    // gives none.
    ExaminePool pool(cores > 1 ? std::min(3u, cores - 1) : 0u);
    m_pool = &pool;
    for (wchar_t letter : m_drives) {
      auto root = std::make_shared<OpenFolder>(m_closed);
      root->native = invfs::NativePathOf(DriveRoot(letter));
      // A drive that cannot be opened (gone meanwhile) has nothing to find.
      if (!root->folder.Open(root->native)) continue;
      const std::uint64_t rootDev = root->folder.Id().dev;
      if (!SearchFolder(root, std::make_shared<const std::wstring>(DriveRoot(letter)), true, rootDev,
                        invfs::MountKeepsOneDevice(root->folder), cancelled)) {
        failed = 1;
        break;
      }
      if (cancelled) break;
    }
    // Has to come while m_pool is still set, and before the close batch is flushed, because
    // letting go of the last candidates can add folders to that batch.
    Flush();  // what was found before a failure or a cancel is kept
    m_closed.Flush();
    // The pool is local to this block, so the pointer must not outlive it.
    m_pool = nullptr;
  }
  // A failure takes precedence: lParam is then 0 even if a cancel was noted.
  Post(WM_SEARCH_END, failed, failed ? 0 : cancelled);
  WriteLog(kLogInfo, L"[Search File] Exit(%s).", failed ? L"failed" : (cancelled ? L"canceled" : L"completed"));
  return failed;
}
