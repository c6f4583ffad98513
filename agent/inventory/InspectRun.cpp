#include "agent/inventory/InspectRun.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>

#include "agent/inventory/AgentLog.h"
#include "agent/inventory/AgentMessages.h"
#include "agent/inventory/AgentSettings.h"
#include "agent/inventory/AgentUtils.h"
#include "agent/inventory/CheckList.h"
#include "agent/inventory/InspectFs.h"
#include "agent/inventory/OfficeInventory.h"
#include "agent/inventory/ResultList.h"
#include "platform/fdlimit.h"
#include "platform/file.h"
#include "platform/text.h"
#include "platform/version.h"

namespace {

// Deeper folders are not entered: a walk keeps one open folder per level.
constexpr std::size_t kMaxFolderLevels = 256;
// The descriptors one thread of the walk may hold at most: a folder per level, those
// its close batch keeps, and the handed-over folder, file and link it opens meanwhile.
constexpr std::uint64_t kWalkerDescriptors = kMaxFolderLevels + 16 + 8;
// Left to the rest of the agent while a run goes on (its windows and fonts, the log).
constexpr std::uint64_t kOtherDescriptors = 64;
// How long an open waits for a descriptor to come free before the run gives up.
constexpr int kDescriptorWaitMs = 2000;
constexpr int kDescriptorPauseMs = 10;
// A path below an anchor longer than this starts again from a folder opened on the way
// (the system takes paths of 4,096 bytes at most; a name adds up to 255 to it).
constexpr std::size_t kAnchorPathBytes = 2048;

// Helpers the descriptors left under the open-file limit can carry, each walking as
// deep as the walk goes, beside the worker's own walk.
unsigned AffordableHelpers(std::uint64_t& limit) {
  limit = plat::OpenFileLimit();
  const std::uint64_t used = plat::OpenDescriptorCount() + kOtherDescriptors + kWalkerDescriptors;
  if (limit <= used) return 0;
  return static_cast<unsigned>(std::min<std::uint64_t>((limit - used) / kWalkerDescriptors, 64));
}

std::wstring JoinPath(const std::wstring& folder, const std::wstring& name) {
  if (!folder.empty() && folder.back() == L'\\') return folder + name;
  return folder + L"\\" + name;
}

bool IsFileEntry(const invfs::DirEntry& e) { return e.kind == invfs::EntryKind::File; }

bool IsFolderEntry(const invfs::DirEntry& e) {
  return e.kind == invfs::EntryKind::Folder || e.kind == invfs::EntryKind::LinkedFolder;
}

}  // namespace

// The folders a walk is inside of: the device of the walk's start and the identity
// of every folder from there down to the current one.
struct InspectRun::Walk {
  dev_t rootDev = 0;
  std::vector<invfs::FolderId> ancestors;
  // The file system keeps one device per mount: folders are opened on the walk's
  // mount only and need no identity.
  bool onMountOnly = false;
  // Folders the walk is done with are closed in runs.
  invfs::CloseBatch closed;
};

void InspectRun::SetSkipFolders(const SkipFolderSet& folders) {
  for (const auto& f : folders) m_skipFolders.insert(f);
}

void InspectRun::RequestStop() {
  m_csStop.Lock();
  m_bStopRequested = 1;
  m_csStop.Unlock();
}

bool InspectRun::IsStopRequested() {
  m_csStop.Lock();
  const bool requested = m_bStopRequested != 0;
  m_csStop.Unlock();
  return requested;
}

int InspectRun::FolderDepth(const std::wstring& path) {
  return static_cast<int>(std::count(path.begin(), path.end(), L'\\'));
}

std::wstring InspectRun::SwTypeCode(const std::wstring& swTypeText) {
  if (swTypeText == L"상용") return L"0";
  if (swTypeText.find(L"쉐어") != std::wstring::npos) return L"1";
  if (swTypeText.find(L"프리") != std::wstring::npos) return L"2";
  if (swTypeText.find(L"폰트") != std::wstring::npos) return L"3";
  return L"-";
}

InspectTexts InspectRun::NormalizeKnownVersions(const std::wstring& lowerName, const std::wstring& company,
                                                const std::wstring& product, const std::wstring& version,
                                                const std::wstring& originalFile) {
  InspectTexts t{company, product, version, originalFile};
  if (plat::EqualsNoCaseAZ(originalFile, L"hwp.exe")) {
    if (t.version.find(L"9.6") != std::wstring::npos) t.version = L"9.6.1.6189";
    return t;
  }
  if (t.company.find(L"Office") != std::wstring::npos) {
    if (t.version.find(L"16.0.14332") != std::wstring::npos)
      t.version = L"16.0.14332.20110";
    else if (t.version.find(L"16.0.10395") != std::wstring::npos)
      t.version = L"16.0.10395.20020";
    else if (t.version.find(L"16.0.10387") != std::wstring::npos)
      t.version = L"16.0.10387.20023";
  }
  if (lowerName == L"nsroad.exe" && t.version == L"1, 0, 0, 1") t.company = L"Namosoft, Inc.";
  if (lowerName == L"alias.exe" && t.version == L"2018 (24.0.60.0) ") {
    t.originalFile = L"alias.exe";
    t.version = L"2018(24.0.60.0)";
  }
  return t;
}

bool InspectRun::Post(std::uint32_t msg, plat::WPARAM wParam, plat::LPARAM lParam) {
  return PostMessageWithRetry(m_dialogWindow, msg, wParam, lParam);
}

int InspectRun::CheckPauseOrCancel(int& cancel) {
  if (onCheckpoint) onCheckpoint(m_phase);
  m_csStop.Lock();
  if (!m_bStopRequested) {
    m_csStop.Unlock();
    return 1;
  }
  m_bStopRequested = 0;
  m_csStop.Unlock();
  WriteLog(kLogDebug, L"[Inspect] Stopped.");
  // Helpers of the counting walk hold while the answer is awaited, and end with any
  // answer but resume.
  if (m_walkPool) m_walkPool->Hold(true);
  plat::Event* events[] = {&m_resumeEvent, &m_cancelEvent};
  const std::uint32_t result = waitOverride ? waitOverride() : plat::WaitForAny(events, 2, plat::kInfinite);
  if (m_walkPool && result != plat::kWaitObject0) m_walkPool->Abort();
  if (m_walkPool) m_walkPool->Hold(false);
  if (result == plat::kWaitObject0) {
    WriteLog(kLogDebug, L"[Inspect] Resumed.");
    return 1;
  }
  if (result == plat::kWaitObject0 + 1) {
    cancel = 1;
    WriteLog(kLogDebug, L"[Inspect] Canceled.");
    return 1;
  }
  WriteLog(kLogDebug, L"[Inspect] Waiting error.");
  return 0;
}

InspectRun::Follow InspectRun::FollowFolder(const Walk& walk, const invfs::Folder& parent,
                                            const std::wstring& parentPath, const invfs::DirEntry& entry,
                                            invfs::Folder& child, std::wstring& childPath,
                                            std::size_t ancestorCount) const {
  // A link to a folder is never entered, so a link back to an ancestor cannot
  // multiply the walk.
  if (entry.kind != invfs::EntryKind::Folder) return Follow::Passed;
  if (!invfs::IsUsableName(entry.name)) {
    WriteLog(kLogDebug, L"[Inspect] Name that is not valid text passed over in %s.", parentPath);
    return Follow::Passed;
  }
  childPath = JoinPath(parentPath, plat::FromUtf8(entry.name));
  if (IsSkippedPath(childPath, m_skipFolders)) return Follow::Passed;
  const std::size_t ancestors = std::min(ancestorCount, walk.ancestors.size());
  if (ancestors >= kMaxFolderLevels) return Follow::Passed;
  const auto ancestorsEnd = walk.ancestors.begin() + static_cast<std::ptrdiff_t>(ancestors);
  child.OpenChild(parent, entry.name, walk.onMountOnly);
  // A folder left out for want of a descriptor would lose its files without a word.
  if (!child.IsOpen() && child.OutOfDescriptors()) return Follow::NoDescriptor;
  if (!child.OnParentMount()) {
    if (!child.HasId()) return Follow::Passed;  // gone meanwhile
    // Mount points (other file systems, bind mounts) and folders that repeat an ancestor
    // are linked folders too.
    if (child.IsMountRoot() || child.Id().dev != walk.rootDev) return Follow::Passed;
    if (std::find(walk.ancestors.begin(), ancestorsEnd, child.Id()) != ancestorsEnd) return Follow::Passed;
  }
  if (child.IsOpen() && (child.Attributes(&m_userAttributes) & invfs::kAttrWalkSkipped)) return Follow::Passed;
  return Follow::Entered;
}

int InspectRun::AwaitDescriptor(int& waitedMs, int* cancel, const std::wstring& what) {
  if (m_outOfDescriptors.load(std::memory_order_relaxed)) return 0;
  if (waitedMs >= kDescriptorWaitMs) {
    // Once: the first thread to give up names the cause.
    if (!m_outOfDescriptors.exchange(true)) {
      const std::uint64_t limit = plat::OpenFileLimit();
      WriteLog(kLogError, L"[Inspect] No file descriptor left to open %s (limit %llu, %llu open).", what,
               static_cast<unsigned long long>(limit),
               static_cast<unsigned long long>(plat::OpenDescriptorCount()));
    }
    return 0;
  }
  plat::SleepMs(kDescriptorPauseMs);
  waitedMs += kDescriptorPauseMs;
  if (cancel) return CheckPauseOrCancel(*cancel);
  // A helper ends when the walk does.
  return !m_walkPool || m_walkPool->Checkpoint() ? 1 : 0;
}

// What reading one candidate file found.
struct InspectRun::FileRead {
  bool examined = false;  // counted as examined
  bool hasTexts = false;  // it has version information, and texts holds it
  bool noDescriptor = false;  // not read for want of a descriptor: to be read again
  FileTimes times;
  VersionTexts texts;
};

// The reads of one queued folder's files, made ahead of the scan (see ScanReadAhead).
class InspectRun::ItemReads {
 public:
  void Add(const std::string& name, FileRead read) {
    names_.push_back(name);
    reads_.push_back(std::move(read));
  }
  // The read of the next file of the folder; false when it is not the file expected
  // (the scan then reads it itself).
  bool Next(const std::string& name, FileRead& read) {
    if (next_ >= reads_.size() || names_[next_] != name) return false;
    read = std::move(reads_[next_++]);
    return true;
  }

 private:
  std::vector<std::string> names_;
  std::vector<FileRead> reads_;
  std::size_t next_ = 0;
};

InspectRun::InspectRun() = default;
InspectRun::~InspectRun() = default;

// ---- the counting walk ----
// The walk can spread over helper threads. Each thread walks a sub-tree into a
// fragment of its own: the folders it followed, in its own order, each with its
// candidate files and sub-folders in the order of the listing; a sub-folder handed to
// another thread is a reference to that thread's fragment. The fragments are joined
// into the plan afterwards, in the order a single walk would have met the folders.

struct InspectRun::WalkNode {
  std::string name;
  // A candidate file (child -1), a sub-folder of this fragment (child >= 0) or the
  // handed-over sub-folder whose fragment is handed[-2 - child].
  std::vector<PlannedEntry> entries;
  std::size_t otherFiles = 0;
  bool queued = false;  // of depth 1 .. CountDirDepth: queued, under this path
  std::wstring queuedPath;
};

struct InspectRun::Fragment {
  std::vector<WalkNode> nodes;  // [0]: the sub-tree's folder (or the drive's root)
  std::vector<std::unique_ptr<Fragment>> handed;
  unsigned long count = 0;  // folders followed by this fragment's walker
  bool driveRoot = false;   // nodes[0] is a drive's root: never planned itself
  bool filesDropped = false;
};

// One folder being listed by a walker, for hand-overs of the entries still ahead.
struct InspectRun::WalkFrame {
  const invfs::Folder& folder;
  const std::wstring& path;
  const std::vector<invfs::DirEntry>& entries;
  std::size_t ancestors;  // the walk's ancestors while inside this folder
  std::size_t current = 0;
  std::size_t lookedTo = 0;  // entries before it have been looked at ahead
  // Per entry looked at ahead: kPassed, or the index of the fragment handed over.
  std::vector<int> ahead;
};

struct InspectRun::Walker {
  Fragment* fragment;
  bool onHelper;
  int* cancel;  // the run's on its own thread; the helper's own on a helper
  std::vector<WalkFrame*> frames;
};

class InspectRun::SubTreeTask : public WalkPool::Task {
 public:
  SubTreeTask(InspectRun& run, const Walk& walk) : run(run), rootDev(walk.rootDev), onMountOnly(walk.onMountOnly) {}
  bool Run(bool onHelper) override { return run.WalkSubTree(*this, onHelper); }

  InspectRun& run;
  dev_t rootDev;
  bool onMountOnly;
  std::vector<invfs::FolderId> ancestors;  // down to the folder itself
  std::unique_ptr<invfs::Folder> folder;
  std::wstring path;
  Fragment* fragment = nullptr;
};

namespace {
constexpr int kNotAhead = -1, kPassed = -2;
}

InspectRun::WalkNode InspectRun::NewWalkNode(const std::string& name, const std::wstring& path) const {
  WalkNode node;
  node.name = name;
  if (FolderDepth(path) <= m_countDirDepth) {
    node.queued = true;
    node.queuedPath = path;
  }
  return node;
}

int InspectRun::WalkCheckpoint(Walker& w) {
  // A thread that ran out of descriptors ends the walk.
  if (m_outOfDescriptors.load(std::memory_order_relaxed)) return 0;
  if (!w.onHelper) return CheckPauseOrCancel(*w.cancel);
  if (!m_walkPool->Checkpoint()) *w.cancel = 1;
  return 1;
}

void InspectRun::StartWalkHelpersWhenDue() {
  if (m_walkHelpersTried || ++m_walkFollowed < walkHelpersAfterFolders) return;
  m_walkHelpersTried = true;
  const unsigned processors = plat::ProcessorsOfThisProcess();
  std::uint64_t limit = 0;
  const unsigned affordable = AffordableHelpers(limit);
  const unsigned helpers = std::min({maxWalkHelpers, processors - 1, affordable});
  if (helpers < std::min(maxWalkHelpers, processors - 1))
    WriteLog(kLogDebug, L"[Inspect] %u helper(s) within the open-file limit(%llu).", helpers,
             static_cast<unsigned long long>(limit));
  if (helpers == 0) return;
  m_walkPool = std::make_unique<WalkPool>(helpers);
  m_helpers = m_walkPool->Helpers();
  if (m_helpers == 0) m_walkPool.reset();
}

int InspectRun::CountSubFolders(Walker& w, Walk& walk, const invfs::Folder& folder, const std::wstring& path,
                                int node) {
  // The folder is read once, here: its sub-folders are counted and its candidate
  // files kept for the scan (a drive's root is never scanned).
  std::vector<invfs::DirEntry> entries;
  std::size_t otherFiles = 0;
  folder.List(entries, invfs::ListFilter{true, CandidateFiles()}, &otherFiles);  // unreadable: nothing
  Fragment& fragment = *w.fragment;
  const bool keepFiles = node != 0 || !fragment.driveRoot;
  if (keepFiles && m_planHasFiles.load(std::memory_order_relaxed))
    fragment.nodes[static_cast<std::size_t>(node)].otherFiles = otherFiles;
  WalkFrame frame{folder, path, entries, walk.ancestors.size(), 0, 0, {}};
  w.frames.push_back(&frame);
  int result = 1;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const invfs::DirEntry& entry = entries[i];
    frame.current = i;
    if (*w.cancel) break;
    if (!WalkCheckpoint(w)) {
      result = 0;
      break;
    }
    if (*w.cancel) break;
    if (IsFileEntry(entry)) {
      if (keepFiles) KeepPlannedFile(fragment, node, entry.name);
      continue;
    }
    const int ahead = frame.ahead.empty() ? kNotAhead : frame.ahead[i];
    if (ahead == kPassed) continue;
    if (ahead >= 0) {
      fragment.nodes[static_cast<std::size_t>(node)].entries.push_back({{}, -2 - ahead});
      continue;
    }
    invfs::Folder child;
    std::wstring childPath;
    Follow follow;
    for (int waited = 0;;) {
      follow = FollowFolder(walk, folder, path, entry, child, childPath);
      if (follow != Follow::NoDescriptor) break;
      // What this walk closed but still holds goes first.
      walk.closed.Flush();
      if (!AwaitDescriptor(waited, w.onHelper ? nullptr : w.cancel, childPath)) break;
      if (*w.cancel) break;
    }
    if (follow == Follow::NoDescriptor) {
      if (!*w.cancel) result = 0;
      break;
    }
    if (follow == Follow::Passed) continue;
    ++fragment.count;
    const int childNode = static_cast<int>(fragment.nodes.size());
    fragment.nodes.push_back(NewWalkNode(entry.name, childPath));
    fragment.nodes[static_cast<std::size_t>(node)].entries.push_back({{}, childNode});
    if (!w.onHelper) StartWalkHelpersWhenDue();
    if (m_walkPool && m_walkPool->WantsWork()) HandOffAhead(w, walk);
    walk.ancestors.push_back(child.Id());
    const int counted = CountSubFolders(w, walk, child, childPath, childNode);
    walk.ancestors.pop_back();
    child.CloseInto(walk.closed);
    if (!counted) {
      result = 0;
      break;
    }
    if (*w.cancel) break;
  }
  w.frames.pop_back();
  return result;
}

void InspectRun::HandOffAhead(Walker& w, const Walk& walk) {
  // The shallowest folder not yet begun holds the most work still to do.
  for (WalkFrame* frame : w.frames) {
    for (std::size_t i = std::max(frame->lookedTo, frame->current + 1); i < frame->entries.size(); ++i) {
      if (!m_walkPool->WantsWork()) return;
      frame->lookedTo = i + 1;
      const invfs::DirEntry& entry = frame->entries[i];
      if (!IsFolderEntry(entry)) continue;
      if (frame->ahead.empty()) frame->ahead.assign(frame->entries.size(), kNotAhead);
      auto task = std::make_unique<SubTreeTask>(*this, walk);
      task->folder = std::make_unique<invfs::Folder>();
      const Follow follow =
          FollowFolder(walk, frame->folder, frame->path, entry, *task->folder, task->path, frame->ancestors);
      if (follow == Follow::NoDescriptor) {
        // Not handed over: the walker meets it in its turn.
        frame->lookedTo = i;
        return;
      }
      if (follow == Follow::Passed) {
        frame->ahead[i] = kPassed;
        continue;
      }
      Fragment& fragment = *w.fragment;
      ++fragment.count;
      auto handed = std::make_unique<Fragment>();
      handed->nodes.push_back(NewWalkNode(entry.name, task->path));
      task->fragment = handed.get();
      const auto ancestorsEnd = walk.ancestors.begin() + static_cast<std::ptrdiff_t>(frame->ancestors);
      task->ancestors.assign(walk.ancestors.begin(), ancestorsEnd);
      task->ancestors.push_back(task->folder->Id());
      frame->ahead[i] = static_cast<int>(fragment.handed.size());
      fragment.handed.push_back(std::move(handed));
      m_walkPool->Hand(std::move(task));
      return;  // the next thread that waits finds the next
    }
  }
}

bool InspectRun::WalkSubTree(SubTreeTask& task, bool onHelper) {
  Walk walk;
  walk.rootDev = task.rootDev;
  walk.onMountOnly = task.onMountOnly;
  walk.ancestors = std::move(task.ancestors);
  int helperCancel = 0;
  Walker w{task.fragment, onHelper, onHelper ? &helperCancel : m_countCancel, {}};
  const int counted = CountSubFolders(w, walk, *task.folder, task.path, 0);
  task.folder->CloseInto(walk.closed);
  if (onHelper) return true;
  if (!counted && !m_outOfDescriptors) m_walkFailed = true;
  return counted && !*m_countCancel;
}

void InspectRun::KeepPlannedFile(Fragment& fragment, int node, const std::string& name) {
  if (!m_planHasFiles.load(std::memory_order_relaxed) ||
      m_plannedFiles.fetch_add(1, std::memory_order_relaxed) + 1 > maxPlannedFiles) {
    // Too many to keep: the scan reads the folders again instead.
    m_planHasFiles = false;
    if (!fragment.filesDropped) {
      fragment.filesDropped = true;
      for (auto& planned : fragment.nodes) {
        std::erase_if(planned.entries, [](const PlannedEntry& e) { return e.child == -1; });
        planned.entries.shrink_to_fit();
        planned.otherFiles = 0;
      }
    }
    return;
  }
  fragment.nodes[static_cast<std::size_t>(node)].entries.push_back({name, -1});
}

int InspectRun::PlanFolder(Fragment& fragment, int local) {
  WalkNode& walked = fragment.nodes[static_cast<std::size_t>(local)];
  const int node = static_cast<int>(m_plan.size());
  m_plan.push_back(PlannedFolder{std::move(walked.name), {}, m_planHasFiles ? walked.otherFiles : 0});
  if (walked.queued) m_plannedQueue.push_back({std::move(walked.queuedPath), node});
  PlanEntries(fragment, local, node);
  return node;
}

void InspectRun::PlanEntries(Fragment& fragment, int local, int node) {
  std::vector<PlannedEntry> entries = std::move(fragment.nodes[static_cast<std::size_t>(local)].entries);
  const bool keep = node >= 0 && m_planHasFiles;
  for (auto& entry : entries) {
    if (entry.child == -1) {
      if (keep) m_plan[static_cast<std::size_t>(node)].entries.push_back(std::move(entry));
      continue;
    }
    const int child = entry.child >= 0 ? PlanFolder(fragment, entry.child)
                                       : PlanFolder(*fragment.handed[static_cast<std::size_t>(-2 - entry.child)], 0);
    if (keep) m_plan[static_cast<std::size_t>(node)].entries.push_back({{}, child});
  }
}

unsigned long InspectRun::FollowedIn(const Fragment& fragment) {
  unsigned long count = fragment.count;
  for (const auto& handed : fragment.handed) count += FollowedIn(*handed);
  return count;
}

int InspectRun::CountFolders(int& cancel) {
  m_phase = InspectPhase::Counting;
  DriveMap drives;
  m_pRunConfig->CopyDriveMap(drives);
  Post(WM_COUNT_FOLDERS_BEGIN, 0, 0);
  m_plannedQueue.clear();
  m_plan.clear();
  m_driveRoots.clear();
  m_planHasFiles = true;
  m_plannedFiles = 0;
  m_walkFollowed = 0;
  m_walkHelpersTried = false;
  m_walkFailed = false;
  m_helpers = 0;
  m_countCancel = &cancel;
  int result = 1;
  unsigned long total = 0;
  for (const auto& [letter, drive] : drives) {
    if (!drive.selected) continue;
    unsigned long count = 0;
    auto root = std::make_unique<invfs::Folder>();
    std::string rootNative = invfs::NativePathOf(drive.root);
    bool opened = false;
    for (int waited = 0;;) {
      opened = root->Open(rootNative) && root->HasId();
      if (opened || !root->OutOfDescriptors()) break;
      if (!AwaitDescriptor(waited, &cancel, drive.root) || cancel) break;
    }
    if (!opened && root->OutOfDescriptors()) {
      if (!cancel) result = 0;
      break;
    }
    if (opened) {
      Walk walk;
      walk.rootDev = root->Id().dev;
      walk.ancestors.push_back(root->Id());
      walk.onMountOnly = invfs::MountKeepsOneDevice(*root);
      Fragment fragment;
      fragment.driveRoot = true;
      fragment.nodes.emplace_back();
      Walker w{&fragment, false, &cancel, {}};
      int counted = CountSubFolders(w, walk, *root, drive.root, 0);
      if (m_walkPool) {
        // What the helpers still walk is waited for here; the pause and cancel
        // requests are still answered meanwhile.
        if (!counted || cancel) m_walkPool->Abort();
        m_walkPool->Drain([&] {
          if (!CheckPauseOrCancel(cancel)) m_walkFailed = true;
          return !m_walkFailed && !cancel && !m_outOfDescriptors;
        });
        if (m_walkFailed) counted = 0;
      }
      // A helper that found no descriptor left its sub-tree unwalked.
      if (m_outOfDescriptors) counted = 0;
      count = FollowedIn(fragment);
      m_plan.reserve(m_plan.size() + count);
      m_plannedQueue.reserve(m_plannedQueue.size() + count);
      PlanEntries(fragment, 0, -1);
      if (!drive.root.empty()) {
        DriveRoot& kept = m_driveRoots[plat::FoldUpperAZ(drive.root[0])];
        kept.links.From(root->fd());  // when it cannot be read, no link is followed
        kept.folder = std::move(root);
        kept.native = std::move(rootNative);
      }
      if (!counted) {
        result = 0;
        break;
      }
    }
    if (cancel) break;
    total += count;
  }
  m_walkPool.reset();
  m_countCancel = nullptr;
  m_pRunConfig->m_nFolderCount = static_cast<int>(total);
  Post(WM_COUNT_FOLDERS_END, total, cancel);
  return result;
}

int InspectRun::CollectFolders(int& cancel) {
  m_phase = InspectPhase::Collecting;
  Post(WM_COLLECT_FOLDERS_BEGIN, 0, 0);
  // The counting walk met the same folders in the same depth-first order; the queue
  // takes those of depth 1 .. CountDirDepth without walking the drives again.
  int result = 1;
  m_queueBase = m_pFolderQueue->GetCount();
  m_queuedNodes.clear();
  for (const auto& [path, node] : m_plannedQueue) {
    if (!CheckPauseOrCancel(cancel)) {
      result = 0;
      break;
    }
    if (cancel) break;
    m_pFolderQueue->Append(path);
    m_queuedNodes.push_back(node);
  }
  m_plannedQueue.clear();
  m_plannedQueue.shrink_to_fit();
  Post(WM_COLLECT_FOLDERS_END, static_cast<plat::WPARAM>(m_pFolderQueue->GetCount()), cancel);
  return result;
}

invfs::ListFilter::Files InspectRun::CandidateFiles() const {
  if (!m_includeAll) return invfs::ListFilter::Files::Exe;
  return m_detail ? invfs::ListFilter::Files::All : invfs::ListFilter::Files::ExeDll;
}

int InspectRun::HandleFile(const std::wstring& folderPath, const FolderAt& at, const std::string& name, int& cancel) {
  if (!invfs::IsUsableName(name)) {
    WriteLog(kLogDebug, L"[Inspect] Name that is not valid text passed over in %s.", folderPath);
    return 1;
  }
  // Only the files that are inspected have their stored attributes read; the others
  // were counted as examined when their folder was listed.
  if (!timing.inspectFiles) {
    ++m_pRunConfig->m_nFilesExamined;
    return 1;
  }
  FileRead read;
  if (!m_itemReads || !m_itemReads->Next(name, read) || read.noDescriptor) {
    for (int waited = 0;;) {
      read = ReadCandidate(at, name, folderPath);
      if (!read.noDescriptor) break;
      if (!AwaitDescriptor(waited, &cancel, JoinPath(folderPath, plat::FromUtf8(name)))) return 0;
      if (cancel) return 1;
    }
  }
  if (read.examined) ++m_pRunConfig->m_nFilesExamined;
  if (read.hasTexts) InspectCandidate(folderPath, read.texts, plat::FromUtf8(name), read.times);
  return 1;
}

InspectRun::FileTimes InspectRun::FirstTimes(std::uint64_t dev, std::uint64_t ino, const FileTimes& seen) const {
  std::lock_guard<std::mutex> lock(m_timesLock);
  return m_firstTimes.try_emplace({dev, ino}, seen).first->second;
}

bool InspectRun::Reanchor(FolderAt& at, bool& noDescriptor) const {
  noDescriptor = false;
  if (!at.base) return false;
  auto anchor = std::make_shared<invfs::Folder>();
  if (!anchor->OpenBelow(*at.base, at.relative)) {
    noDescriptor = anchor->OutOfDescriptors();
    return false;
  }
  at.base = anchor.get();
  at.relative.clear();
  at.anchor = std::move(anchor);
  return true;
}

InspectRun::FileRead InspectRun::ReadCandidate(const FolderAt& at, const std::string& name,
                                               const std::wstring& folderPath) const {
  FileRead read;
  // Nothing is opened but below a drive's root.
  if (!at.drive || !at.base) return read;
  const std::string relative = at.relative.empty() ? name : at.relative + "/" + name;
  if (onFileRead) onFileRead(name);
  // The file is opened below the folder it was listed in, so that the kernel does not
  // look its whole path up again and no link put on the way since is followed; a link
  // that is the file itself is followed only to a file on the same drive. The open
  // never waits on a pipe or a device, and reading leaves the last-access time as it
  // was where the system allows it: the inspection changes nothing it records.
  plat::File file;
  if (!file.OpenBelow(at.base->fd(), relative, plat::kFileRead | plat::kFileBriefRead | plat::kFileNoAccessTime,
                      &at.drive->links)) {
    if (file.LastError() == plat::kErrorTooManyOpenFiles) {
      read.noDescriptor = true;
      return read;
    }
    // Gone meanwhile, no file any more, or held so that it cannot be read: a file (or a
    // link) still there was examined, nothing more, unless its stored attributes leave
    // it out. Looked at in its folder, below the drive's root.
    const invfs::EntryLook look = invfs::LookAtEntry(at.base->fd(), relative);
    read.noDescriptor = look.noDescriptor;
    read.examined = look.fileOrLink && !(look.attributes & invfs::kAttrWalkSkipped);
    return read;
  }
  // The times as the folder search reports them: as the open found them, before the
  // file is read. They are read first, with the device that tells whether the file
  // system keeps stored attributes.
  const plat::FileTimes& openedTimes = file.OpenedTimes();
  // The stored attributes are those of the entry itself: a link has none.
  if (!file.OpenedThroughLink() &&
      (invfs::StoredAttributes(file.fd(), file.OpenedDevice(), m_userAttributes) & invfs::kAttrWalkSkipped))
    return read;
  read.examined = true;
  read.times.valid = true;
  read.times.created = plat::FileTimeToUnix(openedTimes.creation);
  read.times.accessed = plat::FileTimeToUnix(openedTimes.lastAccess);
  // A file with several names: the times the run first saw, whichever name was read
  // first.
  if (file.OpenedLinkCount() > 1 || file.OpenedThroughLink())
    read.times = FirstTimes(file.OpenedDevice(), file.OpenedInode(), read.times);
  plat::VersionInfo info;
  if (!info.Load(file, [&] { return JoinPath(folderPath, plat::FromUtf8(name)); })) return read;
  VersionTexts& t = read.texts;
  read.hasTexts = GetFileVersionStrings(info, t.fixedProduct, t.fixedFile, t.company, t.product, t.productVersion,
                                        t.fileVersion, t.originalFile);
  return read;
}

// ---- the scan's reads ahead ----
// On a large tree, helper threads read the candidate files of the queued folders a
// little ahead of the scan: a helper claims a queued folder, reads its files in the
// order the scan will take them and hands the reads over whole. The scan takes a
// folder's reads when a helper claimed it first, else reads the folder's files itself.
// Rows, their order and the counts are the scan's own; only the reads move.

class InspectRun::ScanReadAhead {
 public:
  // Folders a helper reads ahead of the scan's position, at most.
  static constexpr int kAhead = 256;

  ScanReadAhead(InspectRun& run, unsigned helpers, int items)
      : run_(run), claims_(static_cast<std::size_t>(items)), slots_(kAhead + 1) {
    for (unsigned i = 0; i < helpers; ++i) {
      try {
        threads_.emplace_back([this] { Serve(); });
      } catch (const std::system_error&) {
        break;
      }
    }
  }
  ~ScanReadAhead() {
    {
      std::lock_guard<std::mutex> lock(m_);
      stop_.store(true);
    }
    cv_.notify_all();
    for (auto& t : threads_) t.join();
  }
  unsigned Helpers() const { return static_cast<unsigned>(threads_.size()); }
  // The scan is at queued folder `position`: its reads when a helper claimed it (waited
  // for), else null and the scan reads the folder itself. While it waits, goOn (the
  // scan's checkpoint) is asked about every 20 ms and before each file the scan reads
  // ahead itself; once it says no, null.
  ItemReads* Take(int position, const std::function<bool()>& goOn) {
    if (position < 0 || position >= static_cast<int>(claims_.size())) return nullptr;
    position_.store(position);
    if (waiting_.load() > 0 && position >= resumeAt_.load()) {
      std::lock_guard<std::mutex> lock(m_);
      cv_.notify_all();
    }
    auto& claim = claims_[static_cast<std::size_t>(position)];
    std::uint8_t free = kFree;
    if (claim.compare_exchange_strong(free, kScan)) return nullptr;
    Slot& slot = SlotOf(position);
    for (;;) {
      if (slot.done.load(std::memory_order_acquire)) return &slot.reads;
      // While a helper still reads this folder, the scan reads the next one nobody took.
      int item = next_.load();
      if (item < static_cast<int>(claims_.size()) && item <= position + kAhead &&
          next_.compare_exchange_strong(item, item + 1)) {
        bool going = true;
        ReadItem(item, [&] { return going = going && goOn(); });
        if (!going) return nullptr;
        continue;
      }
      // The helper is usually within microseconds of done: a sleep would cost more.
      const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(50);
      while (!slot.done.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < until) {
      }
      std::unique_lock<std::mutex> lock(m_);
      scanWaitsFor_ = position;
      while (!cv_.wait_for(lock, std::chrono::milliseconds(20), [&] { return slot.done.load(); })) {
        // A helper may read long (a large tree below the folder): pause and cancel are
        // answered meanwhile.
        lock.unlock();
        const bool going = goOn();
        lock.lock();
        if (!going) {
          scanWaitsFor_ = -1;
          return nullptr;
        }
      }
      scanWaitsFor_ = -1;
      return &slot.reads;
    }
  }
  // The reads of a folder once the scan is past it.
  void Release(int position) {
    if (position < 0 || position >= static_cast<int>(claims_.size())) return;
    // No helper writes the slot again before the scan has moved past this position.
    Slot& slot = SlotOf(position);
    if (!slot.done.load(std::memory_order_acquire)) return;
    slot.reads = ItemReads();
    slot.done.store(false, std::memory_order_relaxed);
  }

 private:
  enum : std::uint8_t { kFree, kScan, kHelper };
  struct Slot {
    ItemReads reads;
    std::atomic<bool> done{false};  // set under m_
  };
  Slot& SlotOf(int position) { return slots_[static_cast<std::size_t>(position) % slots_.size()]; }

  void Serve() {
    for (;;) {
      const int item = next_.fetch_add(1);
      if (item >= static_cast<int>(claims_.size())) return;
      if (item > position_.load() + kAhead) {
        // Far enough ahead: on again once the scan has taken half of what was read.
        std::unique_lock<std::mutex> lock(m_);
        resumeAt_.store(item - kAhead / 2);
        waiting_.fetch_add(1);
        cv_.wait(lock, [&] { return stop_.load() || item <= position_.load() + kAhead / 2; });
        waiting_.fetch_sub(1);
      }
      if (stop_.load()) return;
      ReadItem(item, [this] { return !stop_.load(std::memory_order_relaxed); });
    }
  }
  // Reads the queued folder `item` into its slot, unless the scan took it first.
  void ReadItem(int item, const std::function<bool()>& goOn) {
    std::uint8_t free = kFree;
    if (!claims_[static_cast<std::size_t>(item)].compare_exchange_strong(free, kHelper)) return;
    Slot& slot = SlotOf(item);
    run_.ReadQueuedItem(item, slot.reads, goOn);
    bool awaited = false;
    {
      std::lock_guard<std::mutex> lock(m_);
      slot.done.store(true, std::memory_order_release);
      awaited = scanWaitsFor_ == item;
    }
    if (awaited) cv_.notify_all();
  }

  InspectRun& run_;
  std::vector<std::atomic<std::uint8_t>> claims_;
  // The reads of the folders from the scan's position to kAhead past it, each in the
  // slot of its position modulo kAhead + 1: a slot is free again once the scan has
  // released the folder before.
  std::vector<Slot> slots_;
  std::atomic<int> next_{0};
  std::atomic<int> position_{0};
  std::atomic<int> waiting_{0};   // helpers far enough ahead
  std::atomic<int> resumeAt_{0};  // the scan's position at which they go on
  std::mutex m_;
  int scanWaitsFor_ = -1;  // under m_
  std::condition_variable cv_;
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

void InspectRun::ReadQueuedItem(int position, ItemReads& reads, const std::function<bool()>& goOn) const {
  // The files of the queued folder, in the order ScanPlannedFlat / ScanPlannedTree take
  // them. A read that found no descriptor, or a folder that could not be opened on
  // the way, ends the reads here: the scan reads the rest itself.
  const int node = m_queuedNodes[static_cast<std::size_t>(position)];
  const auto& entries = m_plan[static_cast<std::size_t>(node)].entries;
  if (entries.empty()) return;
  int next = 0;
  const std::wstring item = m_pFolderQueue->GetAt(m_queueBase + position, next);
  const bool flat = FolderDepth(item) < m_countDirDepth;
  if (flat && std::none_of(entries.begin(), entries.end(), [](const PlannedEntry& e) { return e.child < 0; })) return;
  FolderAt top;
  top.drive = FindDriveRoot(item, invfs::NativePathOf(item), top.relative);
  if (top.drive) top.base = top.drive->folder.get();
  std::function<bool(int, FolderAt, const std::wstring&)> readFolder = [&](int at, FolderAt where,
                                                                            const std::wstring& path) {
    bool noDescriptor = false;
    if (where.relative.size() > kAnchorPathBytes && !Reanchor(where, noDescriptor)) return false;
    for (const auto& entry : m_plan[static_cast<std::size_t>(at)].entries) {
      if (!goOn()) return false;
      if (entry.child < 0) {
        if (!invfs::IsUsableName(entry.name)) continue;
        FileRead read = ReadCandidate(where, entry.name, path);
        const bool stop = read.noDescriptor;
        reads.Add(entry.name, std::move(read));
        if (stop) return false;
      } else if (!flat) {
        const std::string& name = m_plan[static_cast<std::size_t>(entry.child)].name;
        FolderAt child = where;
        child.relative = where.relative.empty() ? name : where.relative + "/" + name;
        if (!readFolder(entry.child, std::move(child), JoinPath(path, plat::FromUtf8(name)))) return false;
      }
    }
    return true;
  };
  readFolder(node, std::move(top), item);
}

void InspectRun::InspectCandidate(const std::wstring& folderPath, const VersionTexts& texts,
                                  const std::wstring& name, const FileTimes& times) {
  const std::wstring lowerName = plat::LowerAZ(name);
  int passOn = 1;
  if (m_pOffice)
    m_pOffice->MatchApplication(texts.company, texts.originalFile, lowerName, JoinPath(folderPath, name),
                                texts.productVersion, passOn);
  if (passOn)
    InspectFile(times, lowerName, name, folderPath, texts.company, texts.product, texts.productVersion,
                texts.originalFile);
}

void InspectRun::InspectFile(const FileTimes& times, const std::wstring& lowerName, const std::wstring& name,
                             const std::wstring& folderPath, const std::wstring& company, const std::wstring& product,
                             const std::wstring& version, const std::wstring& originalFile) {
  InspectTexts t = NormalizeKnownVersions(lowerName, company, product, version, originalFile);
  plat::ReplaceAll(t.version, L" ", L"");
  plat::ReplaceAll(t.version, L",", L".");
  int dbId = 0;
  if (!m_pCheckList->FindInstalledProduct(folderPath, lowerName, t.company, t.product, t.version, t.originalFile,
                                          dbId))
    return;
  std::wstring dispCompany, dispProduct, price, swType, regPath;
  m_pCheckList->GetRowDetails(dbId, dispCompany, dispProduct, price, swType, regPath);
  const std::wstring swCode = SwTypeCode(swType);
  if (!m_pRunConfig->m_selectedCompanies.empty() && !m_pRunConfig->IsCompanySelected(dispCompany)) return;
  const std::wstring creationDate = times.valid ? invfs::LocalDateText(times.created) : L"0000-00-00";
  const std::wstring lastAccessDate = times.valid ? invfs::LocalDateText(times.accessed) : L"0000-00-00";

  const int n = m_pResults->GetCount();
  const std::wstring id = std::to_wstring(dbId);
  // number, 1, id, then the texts, tab-separated
  std::wstring row = std::to_wstring(n + 1) + L"\t1\t" + id;
  static const std::wstring dash = L"-";
  const std::initializer_list<const std::wstring*> cells = {
      &t.company, &t.product, &t.version,  &t.originalFile, &name, &dispCompany, &dispProduct,
      &price,     &folderPath, &lastAccessDate, &dash, &swCode, &dash, &dash,
      &dash,      &dash,       &creationDate,   &dash, &dash, &dash};
  for (const std::wstring* cell : cells) {
    row += L'\t';
    row += *cell;
  }
  if (m_isExist && m_pResults->ContainsRow(L"1", id, dispProduct, price)) return;
  m_pResults->Add(row);
  PostMessageWithRetry(m_ownerWindow, WM_REFRESH_RESULT_LIST, 0, 0);
}

int InspectRun::OpenQueuedFolder(const std::wstring& item, invfs::Folder& folder, const DriveRoot*& drive,
                                 std::vector<invfs::FolderId>* ids, int& cancel) {
  // Below the drive's root, with no link and no mount on the way: a folder swapped for
  // a link since the walk leads nowhere outside the drive.
  std::string relative;
  drive = FindDriveRoot(item, invfs::NativePathOf(item), relative);
  if (!drive) return 2;
  for (int waited = 0;;) {
    if (ids) ids->clear();
    if (folder.OpenBelow(*drive->folder, relative, ids)) return 1;
    if (!folder.OutOfDescriptors()) return 2;  // cannot be searched: yields nothing
    if (!AwaitDescriptor(waited, &cancel, item)) return 0;
    if (cancel) return 2;
  }
}

int InspectRun::ScanFolderFlat(const std::wstring& folderPath, int& cancel) {
  invfs::Folder folder;
  const DriveRoot* drive = nullptr;
  const int opened = OpenQueuedFolder(folderPath, folder, drive, nullptr, cancel);
  if (opened != 1) return opened ? 1 : 0;
  // The programs-only search asks for "*.exe" and sees nothing else; the others see
  // every file and examine the candidates.
  std::vector<invfs::DirEntry> entries;
  std::size_t otherFiles = 0;
  folder.List(entries, invfs::ListFilter{false, CandidateFiles()}, &otherFiles);
  if (m_includeAll) m_pRunConfig->m_nFilesExamined += static_cast<int>(otherFiles);
  const FolderAt at{drive, &folder, {}, {}};
  for (const auto& entry : entries) {
    if (cancel) break;
    if (!CheckPauseOrCancel(cancel)) return 0;
    if (cancel) break;
    if (IsFileEntry(entry) && !HandleFile(folderPath, at, entry.name, cancel)) return 0;
  }
  return 1;
}

int InspectRun::ScanFolderTree(Walk& walk, const invfs::Folder& folder, const std::wstring& path,
                               const DriveRoot& drive, int index, int& subFolderNumber, int& cancel) {
  std::vector<invfs::DirEntry> entries;
  std::size_t otherFiles = 0;
  folder.List(entries, invfs::ListFilter{true, CandidateFiles()}, &otherFiles);
  m_pRunConfig->m_nFilesExamined += static_cast<int>(otherFiles);
  const FolderAt at{&drive, &folder, {}, {}};
  for (const auto& entry : entries) {
    if (cancel) break;
    if (!CheckPauseOrCancel(cancel)) return 0;
    if (cancel) break;
    if (IsFolderEntry(entry)) {
      invfs::Folder child;
      std::wstring childPath;
      Follow follow;
      for (int waited = 0;;) {
        follow = FollowFolder(walk, folder, path, entry, child, childPath);
        if (follow != Follow::NoDescriptor) break;
        if (!AwaitDescriptor(waited, &cancel, childPath)) return 0;
        if (cancel) return 1;
      }
      if (follow == Follow::Passed) continue;
      ++subFolderNumber;
      Post(WM_SCAN_SUBFOLDER, static_cast<plat::WPARAM>(index), subFolderNumber);
      if (m_dispProgMsg && m_dispProgMsgDetail && timing.subFolderPauseMs) plat::SleepMs(timing.subFolderPauseMs);
      walk.ancestors.push_back(child.Id());
      const int result = ScanFolderTree(walk, child, childPath, drive, index, subFolderNumber, cancel);
      walk.ancestors.pop_back();
      if (!result) return 0;
      if (cancel) break;
    } else if (IsFileEntry(entry)) {
      if (!HandleFile(path, at, entry.name, cancel)) return 0;
    }
  }
  return 1;
}

int InspectRun::ScanPlannedFlat(int node, const std::wstring& folderPath, int& cancel) {
  const PlannedFolder& planned = m_plan[static_cast<std::size_t>(node)];
  // The programs-only search asks for "*.exe" and sees nothing else; the others see
  // every file and examine the candidates.
  if (m_includeAll) m_pRunConfig->m_nFilesExamined += static_cast<int>(planned.otherFiles);
  // Where the files lie: found at the first (most queued folders have none).
  bool located = false;
  FolderAt at;
  for (const auto& entry : planned.entries) {
    if (entry.child >= 0) continue;  // sub-folders are queued themselves
    if (cancel) break;
    if (!CheckPauseOrCancel(cancel)) return 0;
    if (cancel) break;
    if (!located) {
      at.drive = FindDriveRoot(folderPath, invfs::NativePathOf(folderPath), at.relative);
      if (at.drive) at.base = at.drive->folder.get();
      located = true;
    }
    if (!HandleFile(folderPath, at, entry.name, cancel)) return 0;
  }
  return 1;
}

int InspectRun::ScanPlannedTree(int node, const std::wstring& path, FolderAt at, int index, int& subFolderNumber,
                                int& cancel) {
  const PlannedFolder& planned = m_plan[static_cast<std::size_t>(node)];
  m_pRunConfig->m_nFilesExamined += static_cast<int>(planned.otherFiles);
  if (at.relative.size() > kAnchorPathBytes) {
    // A deep folder: its files and those below are opened from here on. One that
    // cannot be opened (swapped meanwhile) yields nothing.
    for (int waited = 0;;) {
      bool noDescriptor = false;
      if (Reanchor(at, noDescriptor)) break;
      if (!noDescriptor) {
        at.base = nullptr;
        break;
      }
      if (!AwaitDescriptor(waited, &cancel, path)) return 0;
      if (cancel) return 1;
    }
  }
  for (const auto& entry : planned.entries) {
    if (cancel) break;
    if (!CheckPauseOrCancel(cancel)) return 0;
    if (cancel) break;
    if (entry.child < 0) {
      if (!HandleFile(path, at, entry.name, cancel)) return 0;
      continue;
    }
    const std::string& name = m_plan[static_cast<std::size_t>(entry.child)].name;
    ++subFolderNumber;
    Post(WM_SCAN_SUBFOLDER, static_cast<plat::WPARAM>(index), subFolderNumber);
    if (m_dispProgMsg && m_dispProgMsgDetail && timing.subFolderPauseMs) plat::SleepMs(timing.subFolderPauseMs);
    FolderAt child = at;
    child.relative = at.relative.empty() ? name : at.relative + "/" + name;
    if (!ScanPlannedTree(entry.child, JoinPath(path, plat::FromUtf8(name)), std::move(child), index, subFolderNumber,
                         cancel))
      return 0;
    if (cancel) break;
  }
  return 1;
}

int InspectRun::ScanQueuedFolder(const std::wstring& item, int index, int& cancel) {
  // The folders as the counting walk read them, when it could keep them all.
  const int position = index - m_queueBase;
  const int node = m_planHasFiles && position >= 0 && position < static_cast<int>(m_queuedNodes.size())
                       ? m_queuedNodes[static_cast<std::size_t>(position)]
                       : -1;
  if (FolderDepth(item) < m_countDirDepth)
    return node >= 0 ? ScanPlannedFlat(node, item, cancel) : ScanFolderFlat(item, cancel);
  int subFolderNumber = 0;
  if (node >= 0) {
    FolderAt at;
    at.drive = FindDriveRoot(item, invfs::NativePathOf(item), at.relative);
    if (at.drive) at.base = at.drive->folder.get();
    return ScanPlannedTree(node, item, std::move(at), index, subFolderNumber, cancel);
  }
  // Identities of the folders from the drive's root down to the queued one, for the
  // loop test.
  invfs::Folder folder;
  const DriveRoot* drive = nullptr;
  std::vector<invfs::FolderId> ids;
  const int opened = OpenQueuedFolder(item, folder, drive, &ids, cancel);
  if (opened != 1) return opened ? 1 : 0;
  if (!folder.HasId()) return 1;
  Walk walk;
  walk.rootDev = folder.Id().dev;
  walk.onMountOnly = invfs::MountKeepsOneDevice(folder);
  if (drive->folder->HasId()) walk.ancestors.push_back(drive->folder->Id());
  walk.ancestors.insert(walk.ancestors.end(), ids.begin(), ids.end());
  return ScanFolderTree(walk, folder, item, *drive, index, subFolderNumber, cancel);
}

const InspectRun::DriveRoot* InspectRun::FindDriveRoot(const std::wstring& item, const std::string& native,
                                                       std::string& relative) const {
  if (item.empty()) return nullptr;
  auto it = m_driveRoots.find(plat::FoldUpperAZ(item[0]));
  if (it == m_driveRoots.end() || !it->second.folder || !it->second.folder->IsOpen()) return nullptr;
  const std::string& base = it->second.native;
  if (native == base) {
    relative.clear();
  } else if (!base.empty() && base.back() == '/' && native.compare(0, base.size(), base) == 0) {
    relative = native.substr(base.size());
  } else if (native.size() > base.size() && native.compare(0, base.size(), base) == 0 && native[base.size()] == '/') {
    relative = native.substr(base.size() + 1);
  } else {
    return nullptr;
  }
  return &it->second;
}

int InspectRun::ScanFolders(int& cancel) {
  m_phase = InspectPhase::Scanning;
  Post(WM_SCAN_BEGIN, static_cast<plat::WPARAM>(std::max(m_pRunConfig->m_nFolderCount, 0)), 0);
  int result = 1;
  if (m_helpers > 0 && m_planHasFiles && timing.inspectFiles) {
    m_readAhead = std::make_unique<ScanReadAhead>(*this, m_helpers, static_cast<int>(m_queuedNodes.size()));
    if (m_readAhead->Helpers() == 0) m_readAhead.reset();
  }
  // The scan's checkpoint while it waits for reads ahead.
  bool checkpointFailed = false;
  const auto goOn = [&] {
    if (!CheckPauseOrCancel(cancel)) checkpointFailed = true;
    return !checkpointFailed && !cancel;
  };
  int index = 0, next = 0;
  std::wstring item = m_pFolderQueue->GetAt(index, next);
  while (!cancel && !item.empty() && next != -1) {
    // A folder without a file to look at has no entry to stop at: pause and cancel are
    // answered here too.
    if (!goOn()) {
      if (checkpointFailed) result = 0;
      break;
    }
    m_itemReads = m_readAhead ? m_readAhead->Take(index - m_queueBase, goOn) : nullptr;
    if (checkpointFailed) {
      result = 0;
      break;
    }
    if (cancel) break;
    const int scanned = ScanQueuedFolder(item, index, cancel);
    m_itemReads = nullptr;
    if (m_readAhead) m_readAhead->Release(index - m_queueBase);
    if (!scanned) {
      result = 0;
      break;
    }
    if (cancel) break;
    Post(WM_SCAN_FOLDER, static_cast<plat::WPARAM>(index), 0);
    index = next;
    item = m_pFolderQueue->GetAt(index, next);
    if (m_dispProgMsg && timing.folderPauseMs) plat::SleepMs(timing.folderPauseMs);
  }
  m_readAhead.reset();
  Post(WM_SCAN_END, 0, cancel);
  m_plan.clear();
  m_plan.shrink_to_fit();
  m_driveRoots.clear();
  m_queuedNodes.clear();
  return result;
}

int InspectRun::Run() {
  WriteLog(kLogInfo, L"[Inspect] Started(%lu).", plat::CurrentThreadId());
  if (!m_pFolderQueue || !m_pResults || !m_pSettings || !m_pRunConfig || !m_pCheckList) {
    WriteLog(kLogError, L"[Inspect] Invalid argument.");
    return 1;
  }
  WriteLog(kLogTrace, L"[Inspect] Argument set(%p).", static_cast<const void*>(this));
  m_countDirDepth = m_pSettings->CountDirDepth;
  m_detail = m_pSettings->IsDetail != 0;
  m_includeAll = m_detail || m_pRunConfig->m_bIncludeDll != 0;
  m_dispProgMsg = m_pSettings->DispProgMsg != 0;
  m_dispProgMsgDetail = m_pSettings->DispProgMsgDetail != 0;
  m_isExist = m_pSettings->IsExist != 0;
  m_ended = false;
  m_userAttributes.Clear();
  m_outOfDescriptors = false;
  {
    std::lock_guard<std::mutex> lock(m_timesLock);
    m_firstTimes.clear();
  }

  Post(WM_RUN_BEGIN, 0, 0);
  int cancel = 0;
  bool failed = false;
  if (!CountFolders(cancel)) {
    WriteLog(kLogError, L"[Inspect] Preparing error(1).");
    failed = true;
  } else if (!cancel) {
    if (!CollectFolders(cancel)) {
      WriteLog(kLogError, L"[Inspect] Preparing error(2).");
      failed = true;
    } else if (!cancel && !ScanFolders(cancel)) {
      WriteLog(kLogError, L"[Inspect] Inspecting error.");
      failed = true;
    }
  }

  m_driveRoots.clear();  // also when the scan never began
  const wchar_t* exitText;
  if (failed) {
    m_outcomeWParam = 1;
    m_outcomeLParam = 0;
    exitText = L"failed";
  } else if (cancel) {
    WriteLog(kLogInfo, L"[Inspect] Canceled.");
    m_outcomeWParam = 0;
    m_outcomeLParam = 1;
    exitText = L"canceled";
  } else {
    m_outcomeWParam = 0;
    m_outcomeLParam = 0;
    exitText = L"completed";
  }
  m_ended = true;
  Post(WM_RUN_END, static_cast<plat::WPARAM>(m_outcomeWParam.load()), m_outcomeLParam.load());
  WriteLog(kLogInfo, L"[Inspect] Exit(%s).", exitText);
  return failed ? 1 : 0;
}

int InspectThreadProc(InspectRun* run) {
  if (!run) {
    WriteLog(kLogInfo, L"[Inspect] Started(%lu).", plat::CurrentThreadId());
    WriteLog(kLogError, L"[Inspect] Invalid argument.");
    return 1;
  }
  return run->Run();
}
