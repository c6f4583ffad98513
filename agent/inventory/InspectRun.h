// The software inspection: the worker that walks the selected fixed drives in three
// phases (counting folders, queueing them, scanning them for programs), reads each
// candidate's version information, lets the Office inventory take Office applications,
// matches every other program against the check list and adds a result row per match.
// It reports only by posted messages (the dialog's codes of AgentMessages.h) and can be
// paused and cancelled through a stop-request flag and two auto-reset events.
//
// The inspection dialog is a thin window over this class; tests run it headless.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "agent/inventory/RunConfig.h"
#include "agent/inventory/WalkPool.h"
#include "agent/inventory/WorkQueue.h"
#include "platform/file.h"
#include "platform/post.h"
#include "platform/sync.h"

class AgentSettings;
class CheckList;
class OfficeInventory;
class ResultList;
namespace plat {
class VersionInfo;
}

#include "agent/inventory/InspectFs.h"

// The visible pauses of a run: after each queued folder when DispProgMsg is set, and
// after each sub-folder entered when DispProgMsg and DispProgMsgDetail are both set, so
// that the status text can be read. A benchmark sets them to 0.
struct InspectTiming {
  std::uint32_t folderPauseMs = 1;
  std::uint32_t subFolderPauseMs = 1;
  // false: the scan lists and counts the files but opens none (a benchmark measures
  // the walk alone this way).
  bool inspectFiles = true;
};

enum class InspectPhase { Counting = 1, Collecting = 2, Scanning = 3 };

// Working copies of a file's version texts after the fixed corrections of known
// programs.
struct InspectTexts {
  std::wstring company, product, version, originalFile;
};

class InspectRun {
 public:
  InspectRun();
  ~InspectRun();
  InspectRun(const InspectRun&) = delete;
  InspectRun& operator=(const InspectRun&) = delete;

  // ---- set by the owner before Run; none owned ----
  LockedStringList* m_pFolderQueue = nullptr;
  ResultList* m_pResults = nullptr;
  const AgentSettings* m_pSettings = nullptr;
  RunConfig* m_pRunConfig = nullptr;
  OfficeInventory* m_pOffice = nullptr;  // may be null: no Office test
  const CheckList* m_pCheckList = nullptr;
  // Receives the progress messages (+2 .. +11).
  plat::WindowHandle m_dialogWindow;
  // Receives WM_REFRESH_RESULT_LIST after each added row.
  plat::WindowHandle m_ownerWindow;
  InspectTiming timing;
  // The counting walk keeps up to this many candidate files for the scan; beyond it
  // the scan reads the folders again (memory stays bounded on huge disks).
  std::size_t maxPlannedFiles = 2000000;
  // Once the counting walk has followed this many folders it spreads over up to
  // maxWalkHelpers helper threads (no more than the processors it may run on, less
  // one), and the scan then reads candidate files ahead on as many; a small tree is
  // walked and scanned by the worker alone.
  std::size_t walkHelpersAfterFolders = 64;
  unsigned maxWalkHelpers = 3;

  // Inserts every member of the set into the run's own copy.
  void SetSkipFolders(const SkipFolderSet& folders);
  const SkipFolderSet& SkipFolders() const { return m_skipFolders; }

  // ---- pause / cancel (any thread) ----
  // Asks the worker to stop at its next checkpoint and wait for an answer.
  void RequestStop();
  bool IsStopRequested();
  // The two answers; each event releases one wait.
  void SignalResume() { m_resumeEvent.Set(); }
  void SignalCancel() { m_cancelEvent.Set(); }

  // ---- the worker ----
  // One run: 0 when completed or cancelled, 1 when a phase failed.
  int Run();
  // Set once Run has posted WM_RUN_END: the outcome it posted (wParam failed, lParam
  // cancelled), so that a window that lost the message can still learn it.
  bool HasEnded() const { return m_ended.load(); }
  int OutcomeWParam() const { return m_outcomeWParam.load(); }
  int OutcomeLParam() const { return m_outcomeLParam.load(); }

  // ---- fixed rules, exposed for tests ----
  static InspectTexts NormalizeKnownVersions(const std::wstring& lowerName, const std::wstring& company,
                                             const std::wstring& product, const std::wstring& version,
                                             const std::wstring& originalFile);
  // "0" commercial, "1" shareware, "2" freeware, "3" font, "-" anything else.
  static std::wstring SwTypeCode(const std::wstring& swTypeText);
  // Number of backslashes: C:\ and C:\A both 1, C:\A\B 2.
  static int FolderDepth(const std::wstring& path);

  // ---- test hooks ----
  // Called at the start of every checkpoint with the phase (on the worker).
  std::function<void(InspectPhase)> onCheckpoint;
  // Replaces the wait for the two events (returns a WaitForAny result).
  std::function<std::uint32_t()> waitOverride;
  // Called before each candidate file (its native name) is opened, on the thread that
  // reads it.
  std::function<void(const std::string& name)> onFileRead;

 private:
  struct Walk;  // state of one drive's or one queued folder's walk
  // How a walk met a sub-folder.
  enum class Follow { Passed, Entered, NoDescriptor };
  // The open root of a drive the counting walk opened, kept for the run: every folder
  // and file of the run is opened below it, and a link is followed only within it.
  struct DriveRoot {
    std::unique_ptr<invfs::Folder> folder;
    std::string native;
    plat::File::LinkBounds links;
  };
  // Where the files of a folder are opened: the folder `relative` (native, '/'-
  // separated; empty: base itself) below the open folder base on a drive. Deep below a
  // drive's root the path starts again from a folder held open on the way (anchor), so
  // that no path given to the system grows past its limit.
  struct FolderAt {
    const DriveRoot* drive = nullptr;
    const invfs::Folder* base = nullptr;  // null: nothing is opened (no such folder)
    std::string relative;
    std::shared_ptr<invfs::Folder> anchor;  // the base, when it is an anchor
  };

  bool Post(std::uint32_t msg, plat::WPARAM wParam, plat::LPARAM lParam);
  int CheckPauseOrCancel(int& cancel);

  int CountFolders(int& cancel);
  int CollectFolders(int& cancel);
  int ScanFolders(int& cancel);

  // A sub-folder that a walk follows: opened as child, with its Windows-form path. Of
  // the walk's ancestors, the first ancestorCount are those of the parent.
  Follow FollowFolder(const Walk& walk, const invfs::Folder& parent, const std::wstring& parentPath,
                      const invfs::DirEntry& entry, invfs::Folder& child, std::wstring& childPath,
                      std::size_t ancestorCount = static_cast<std::size_t>(-1)) const;
  // An open that found no descriptor waits for one to come free: 1 to try again (after
  // a short pause, in which the worker answers pause and cancel), 0 once it has waited
  // long enough (the run then fails: m_outOfDescriptors) or the worker's wait for an
  // answer failed. cancel: the worker's flag (set: stop), null on a helper.
  int AwaitDescriptor(int& waitedMs, int* cancel, const std::wstring& what);
  // The folder the files of `at` lie in, opened as an anchor when its path has grown
  // long; false (at unchanged) when it cannot be opened, noDescriptor telling why.
  bool Reanchor(FolderAt& at, bool& noDescriptor) const;

  // The counting walk (on the worker and its helpers).
  struct WalkNode;
  struct Fragment;
  struct WalkFrame;
  struct Walker;
  class SubTreeTask;
  int CountSubFolders(Walker& w, Walk& walk, const invfs::Folder& folder, const std::wstring& path, int node);
  int WalkCheckpoint(Walker& w);
  WalkNode NewWalkNode(const std::string& name, const std::wstring& path) const;
  void StartWalkHelpersWhenDue();
  void HandOffAhead(Walker& w, const Walk& walk);
  bool WalkSubTree(SubTreeTask& task, bool onHelper);
  void KeepPlannedFile(Fragment& fragment, int node, const std::string& name);
  // Joins walked fragments into the plan and the queue: the folder `local` of the
  // fragment (its index in the plan is returned), and the entries of a folder (node -1:
  // a drive's root, which is not planned).
  int PlanFolder(Fragment& fragment, int local);
  void PlanEntries(Fragment& fragment, int local, int node);
  static unsigned long FollowedIn(const Fragment& fragment);
  int ScanQueuedFolder(const std::wstring& item, int index, int& cancel);
  int ScanPlannedFlat(int node, const std::wstring& folderPath, int& cancel);
  int ScanPlannedTree(int node, const std::wstring& path, FolderAt at, int index, int& subFolderNumber, int& cancel);
  int ScanFolderFlat(const std::wstring& folderPath, int& cancel);
  int ScanFolderTree(Walk& walk, const invfs::Folder& folder, const std::wstring& path, const DriveRoot& drive,
                     int index, int& subFolderNumber, int& cancel);
  // Opens a queued folder below its drive's root (waiting for a descriptor when none is
  // free): 1 opened, 2 not there to open (nothing to scan), 0 the run fails.
  int OpenQueuedFolder(const std::wstring& item, invfs::Folder& folder, const DriveRoot*& drive,
                       std::vector<invfs::FolderId>* ids, int& cancel);
  // The files the scans inspect: ".exe", ".exe" and ".dll", or all.
  invfs::ListFilter::Files CandidateFiles() const;
  // One file entry of a scan that is to be inspected: the file `name` of the folder at
  // `at`, whose Windows-form path is folderPath. 0 when the run fails (no descriptor).
  int HandleFile(const std::wstring& folderPath, const FolderAt& at, const std::string& name, int& cancel);
  struct FileTimes {
    bool valid = false;
    std::int64_t created = 0, accessed = 0;
  };
  // What reading one candidate file found (any thread).
  struct FileRead;
  FileRead ReadCandidate(const FolderAt& at, const std::string& name, const std::wstring& folderPath) const;
  class ItemReads;
  class ScanReadAhead;
  // Reads the candidate files of the queued folder at `position` ahead of the scan,
  // while goOn (asked before each file) says so; the reads are those the scan would
  // make, up to where it stopped.
  void ReadQueuedItem(int position, ItemReads& reads, const std::function<bool()>& goOn) const;
  // A candidate's version texts (GetFileVersionStrings).
  struct VersionTexts {
    std::wstring fixedProduct, fixedFile, company, product, productVersion, fileVersion, originalFile;
  };
  void InspectCandidate(const std::wstring& folderPath, const VersionTexts& texts, const std::wstring& name,
                        const FileTimes& times);
  // The drive a folder (Windows form; native its native path) lies on, kept from the
  // counting walk, and the folder's path below its root; null when the folder lies on no
  // drive the counting walk opened.
  const DriveRoot* FindDriveRoot(const std::wstring& item, const std::string& native, std::string& relative) const;
  // The times recorded for a file: those the run first saw for it. A file with several
  // names (hard links, or a link to it) may be read through one before another's times
  // are taken; where reading changes the last-access time, the rows would then depend
  // on the order of the reads.
  FileTimes FirstTimes(std::uint64_t dev, std::uint64_t ino, const FileTimes& seen) const;
  void InspectFile(const FileTimes& times, const std::wstring& lowerName, const std::wstring& name,
                   const std::wstring& folderPath, const std::wstring& company, const std::wstring& product,
                   const std::wstring& version, const std::wstring& originalFile);

  SkipFolderSet m_skipFolders;
  InspectPhase m_phase = InspectPhase::Counting;
  int m_countDirDepth = 6;
  bool m_includeAll = false;
  bool m_detail = false;
  bool m_dispProgMsg = false;
  bool m_dispProgMsgDetail = false;
  bool m_isExist = true;

  // What the counting walk read, so that the scan need not read the folders again:
  // every followed folder (by index, depth-first), with its candidate files and
  // sub-folders in the order of the listing and the number of its other files.
  struct PlannedEntry {
    std::string name;  // a candidate file (child < 0)
    int child = -1;    // else the sub-folder's index
  };
  struct PlannedFolder {
    std::string name;
    std::vector<PlannedEntry> entries;
    std::size_t otherFiles = 0;
  };
  std::vector<PlannedFolder> m_plan;
  // The roots of the drives the counting walk opened (A-Z case of the letter folded
  // up); the scan opens files relative to them.
  std::map<wchar_t, DriveRoot> m_driveRoots;
  // An open waited for a descriptor in vain: the run fails.
  std::atomic<bool> m_outOfDescriptors{false};
  mutable std::mutex m_timesLock;
  mutable std::map<std::pair<std::uint64_t, std::uint64_t>, FileTimes> m_firstTimes;
  std::atomic<bool> m_planHasFiles{true};
  std::atomic<std::size_t> m_plannedFiles{0};
  // The counting walk's helpers, once started; the folders the worker followed before.
  std::unique_ptr<WalkPool> m_walkPool;
  std::size_t m_walkFollowed = 0;
  bool m_walkHelpersTried = false;
  bool m_walkFailed = false;  // the worker's wait for an answer failed
  int* m_countCancel = nullptr;
  unsigned m_helpers = 0;  // the helpers the counting walk had
  // The scan's reads ahead, and those of the queued folder being scanned.
  std::unique_ptr<ScanReadAhead> m_readAhead;
  ItemReads* m_itemReads = nullptr;
  // File systems found, in this run, to keep no stored attributes.
  mutable plat::UserAttributeSupport m_userAttributes;
  // Folders of depth 1 .. CountDirDepth in the order the counting walk met them (the
  // queue of the collecting phase), and their plan indexes once queued.
  std::vector<std::pair<std::wstring, int>> m_plannedQueue;
  std::vector<int> m_queuedNodes;
  int m_queueBase = 0;

  int m_bStopRequested = 0;
  plat::CriticalSection m_csStop;
  plat::Event m_resumeEvent{false, false};
  plat::Event m_cancelEvent{false, false};

  std::atomic<bool> m_ended{false};
  std::atomic<int> m_outcomeWParam{0};
  std::atomic<int> m_outcomeLParam{0};
};

// The worker's entry: logs and returns 1 without posting anything when run is null.
int InspectThreadProc(InspectRun* run);
