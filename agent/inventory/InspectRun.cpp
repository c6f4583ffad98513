#include "agent/inventory/InspectRun.h"

#include <sys/stat.h>

#include <algorithm>

#include "agent/inventory/AgentLog.h"
#include "agent/inventory/AgentMessages.h"
#include "agent/inventory/AgentSettings.h"
#include "agent/inventory/AgentUtils.h"
#include "agent/inventory/CheckList.h"
#include "agent/inventory/InspectFs.h"
#include "agent/inventory/OfficeInventory.h"
#include "agent/inventory/ResultList.h"
#include "platform/file.h"
#include "platform/text.h"
#include "platform/version.h"

namespace {

// Deeper folders are not entered: a walk keeps one open folder per level.
constexpr std::size_t kMaxFolderLevels = 256;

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

InspectRun::InspectRun() = default;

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
  plat::Event* events[] = {&m_resumeEvent, &m_cancelEvent};
  const std::uint32_t result = waitOverride ? waitOverride() : plat::WaitForAny(events, 2, plat::kInfinite);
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

bool InspectRun::FollowFolder(const Walk& walk, const invfs::Folder& parent, const std::wstring& parentPath,
                              const invfs::DirEntry& entry, invfs::Folder& child, std::wstring& childPath) const {
  // A link to a folder is never entered, so a link back to an ancestor cannot
  // multiply the walk.
  if (entry.kind != invfs::EntryKind::Folder) return false;
  if (!invfs::IsUsableName(entry.name)) {
    WriteLog(kLogDebug, L"[Inspect] Name that is not valid text passed over in %s.", parentPath);
    return false;
  }
  childPath = JoinPath(parentPath, plat::FromUtf8(entry.name));
  if (IsSkippedPath(childPath, m_skipFolders)) return false;
  if (walk.ancestors.size() >= kMaxFolderLevels) return false;
  child.OpenChild(parent, entry.name, walk.onMountOnly);
  if (!child.OnParentMount()) {
    if (!child.HasId()) return false;  // gone meanwhile
    // Mount points (other file systems, bind mounts) and folders that repeat an ancestor
    // are linked folders too.
    if (child.IsMountRoot() || child.Id().dev != walk.rootDev) return false;
    if (std::find(walk.ancestors.begin(), walk.ancestors.end(), child.Id()) != walk.ancestors.end()) return false;
  }
  if (child.IsOpen() && (child.Attributes(&m_userAttributes) & invfs::kAttrWalkSkipped)) return false;
  return true;
}

int InspectRun::CountSubFolders(Walk& walk, const invfs::Folder& folder, const std::wstring& path, int node,
                                unsigned long& count, int& cancel) {
  // The folder is read once, here: its sub-folders are counted and its candidate
  // files kept for the scan (a drive's root is never scanned).
  std::vector<invfs::DirEntry> entries;
  std::size_t otherFiles = 0;
  folder.List(entries, invfs::ListFilter{true, CandidateFiles()}, &otherFiles);  // unreadable: nothing
  if (node >= 0 && m_planHasFiles) m_plan[static_cast<std::size_t>(node)].otherFiles = otherFiles;
  for (const auto& entry : entries) {
    if (cancel) break;
    if (!CheckPauseOrCancel(cancel)) return 0;
    if (cancel) break;
    if (IsFileEntry(entry)) {
      if (node >= 0) KeepPlannedFile(node, entry.name);
      continue;
    }
    invfs::Folder child;
    std::wstring childPath;
    if (!FollowFolder(walk, folder, path, entry, child, childPath)) continue;
    ++count;
    const int childNode = static_cast<int>(m_plan.size());
    m_plan.push_back(PlannedFolder{entry.name, {}, 0});
    if (node >= 0 && m_planHasFiles) m_plan[static_cast<std::size_t>(node)].entries.push_back({{}, childNode});
    if (FolderDepth(childPath) <= m_countDirDepth) m_plannedQueue.push_back({childPath, childNode});
    walk.ancestors.push_back(child.Id());
    const int result = CountSubFolders(walk, child, childPath, childNode, count, cancel);
    walk.ancestors.pop_back();
    child.CloseInto(walk.closed);
    if (!result) return 0;
    if (cancel) break;
  }
  return 1;
}

void InspectRun::KeepPlannedFile(int node, const std::string& name) {
  if (!m_planHasFiles) return;
  if (++m_plannedFiles > maxPlannedFiles) {
    // Too many to keep: the scan reads the folders again instead.
    m_planHasFiles = false;
    for (auto& planned : m_plan) {
      planned.entries = {};
      planned.otherFiles = 0;
    }
    return;
  }
  m_plan[static_cast<std::size_t>(node)].entries.push_back({name, -1});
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
  int result = 1;
  unsigned long total = 0;
  for (const auto& [letter, drive] : drives) {
    if (!drive.selected) continue;
    unsigned long count = 0;
    auto root = std::make_unique<invfs::Folder>();
    std::string rootNative = invfs::NativePathOf(drive.root);
    if (root->Open(rootNative) && root->HasId()) {
      Walk walk;
      walk.rootDev = root->Id().dev;
      walk.ancestors.push_back(root->Id());
      walk.onMountOnly = invfs::MountKeepsOneDevice(*root);
      const int counted = CountSubFolders(walk, *root, drive.root, -1, count, cancel);
      if (!drive.root.empty())
        m_driveRoots[plat::FoldUpperAZ(drive.root[0])] = DriveRoot{std::move(root), std::move(rootNative)};
      if (!counted) {
        result = 0;
        break;
      }
    }
    if (cancel) break;
    total += count;
  }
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

void InspectRun::HandleFile(const std::wstring& folderPath, int dirFd, const std::string& dirNative,
                            const std::string& folderRelative, const std::string& name) {
  if (!invfs::IsUsableName(name)) {
    WriteLog(kLogDebug, L"[Inspect] Name that is not valid text passed over in %s.", folderPath);
    return;
  }
  // Only the files that are inspected have their stored attributes read; the others
  // were counted as examined when their folder was listed.
  if (!timing.inspectFiles) {
    ++m_pRunConfig->m_nFilesExamined;
    return;
  }
  // Without an open folder, folderRelative is the folder's whole native path.
  const std::string relative = folderRelative.empty() && dirFd >= 0 ? name : folderRelative + "/" + name;
  auto nativePath = [&] {
    if (dirFd < 0) return relative;
    return (dirNative.empty() || dirNative.back() != '/') ? dirNative + "/" + relative : dirNative + relative;
  };
  // The file is opened below the folder it was listed in, so that the kernel does not
  // look its whole path up again and no link put on the way since is followed.
  plat::File file;
  const bool opened = dirFd >= 0 ? file.OpenBelow(dirFd, relative, plat::kFileRead | plat::kFileBriefRead)
                                 : file.Open(plat::FromUtf8(relative), plat::kFileRead | plat::kFileBriefRead);
  if (!opened) {
    // Gone meanwhile, or held so that it cannot be read: it was examined, nothing more
    // (unless its stored attributes leave it out).
    if (!(invfs::StoredAttributesOf(nativePath()) & invfs::kAttrWalkSkipped)) ++m_pRunConfig->m_nFilesExamined;
    return;
  }
  // The times as the folder search reports them: as the open found them, before the
  // file is read, which may change its last-access time. They are read first, with the
  // device that tells whether the file system keeps stored attributes.
  const plat::FileTimes& openedTimes = file.OpenedTimes();
  // The stored attributes are those of the entry itself: a link has none.
  if (!file.OpenedThroughLink() &&
      (invfs::StoredAttributes(file.fd(), file.OpenedDevice(), m_userAttributes) & invfs::kAttrWalkSkipped))
    return;
  ++m_pRunConfig->m_nFilesExamined;
  FileTimes times;
  times.valid = true;
  times.created = plat::FileTimeToUnix(openedTimes.creation);
  times.accessed = plat::FileTimeToUnix(openedTimes.lastAccess);
  plat::VersionInfo info;
  if (!info.Load(file, [&] { return plat::FromUtf8(nativePath()); })) return;
  file.Close();
  InspectCandidate(folderPath, info, plat::FromUtf8(name), times);
}

void InspectRun::InspectCandidate(const std::wstring& folderPath, const plat::VersionInfo& info,
                                  const std::wstring& name, const FileTimes& times) {
  std::wstring fixedProduct, fixedFile, company, product, productVersion, fileVersion, originalFile;
  if (!GetFileVersionStrings(info, fixedProduct, fixedFile, company, product, productVersion, fileVersion,
                             originalFile))
    return;
  const std::wstring lowerName = plat::LowerAZ(name);
  int passOn = 1;
  if (m_pOffice)
    m_pOffice->MatchApplication(company, originalFile, lowerName, JoinPath(folderPath, name), productVersion, passOn);
  if (passOn) InspectFile(times, lowerName, name, folderPath, company, product, productVersion, originalFile);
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
  const std::wstring row = plat::Format(
      L"%d\t%d\t%d\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s", n + 1, 1, dbId,
      t.company, t.product, t.version, t.originalFile, name, dispCompany, dispProduct, price, folderPath,
      lastAccessDate, L"-", swCode, L"-", L"-", L"-", L"-", creationDate, L"-", L"-", L"-");
  if (m_isExist && m_pResults->ContainsRow(L"1", plat::Format(L"%d", dbId), dispProduct, price)) return;
  m_pResults->Add(row);
  PostMessageWithRetry(m_ownerWindow, WM_REFRESH_RESULT_LIST, 0, 0);
}

int InspectRun::ScanFolderFlat(const std::wstring& folderPath, int& cancel) {
  const std::string native = invfs::NativePathOf(folderPath);
  invfs::Folder folder;
  if (!folder.Open(native, false)) return 1;  // cannot be searched: yields nothing
  // The programs-only search asks for "*.exe" and sees nothing else; the others see
  // every file and examine the candidates.
  std::vector<invfs::DirEntry> entries;
  std::size_t otherFiles = 0;
  folder.List(entries, invfs::ListFilter{false, CandidateFiles()}, &otherFiles);
  if (m_includeAll) m_pRunConfig->m_nFilesExamined += static_cast<int>(otherFiles);
  for (const auto& entry : entries) {
    if (cancel) break;
    if (!CheckPauseOrCancel(cancel)) return 0;
    if (cancel) break;
    if (IsFileEntry(entry)) HandleFile(folderPath, folder.fd(), native, std::string(), entry.name);
  }
  return 1;
}

int InspectRun::ScanFolderTree(Walk& walk, const invfs::Folder& folder, const std::wstring& path,
                               const std::string& native, int index, int& subFolderNumber, int& cancel) {
  std::vector<invfs::DirEntry> entries;
  std::size_t otherFiles = 0;
  folder.List(entries, invfs::ListFilter{true, CandidateFiles()}, &otherFiles);
  m_pRunConfig->m_nFilesExamined += static_cast<int>(otherFiles);
  for (const auto& entry : entries) {
    if (cancel) break;
    if (!CheckPauseOrCancel(cancel)) return 0;
    if (cancel) break;
    if (IsFolderEntry(entry)) {
      invfs::Folder child;
      std::wstring childPath;
      if (!FollowFolder(walk, folder, path, entry, child, childPath)) continue;
      ++subFolderNumber;
      Post(WM_SCAN_SUBFOLDER, static_cast<plat::WPARAM>(index), subFolderNumber);
      if (m_dispProgMsg && m_dispProgMsgDetail && timing.subFolderPauseMs) plat::SleepMs(timing.subFolderPauseMs);
      walk.ancestors.push_back(child.Id());
      const int result =
          ScanFolderTree(walk, child, childPath, native + "/" + entry.name, index, subFolderNumber, cancel);
      walk.ancestors.pop_back();
      if (!result) return 0;
      if (cancel) break;
    } else if (IsFileEntry(entry)) {
      HandleFile(path, folder.fd(), native, std::string(), entry.name);
    }
  }
  return 1;
}

int InspectRun::ScanPlannedFlat(int node, const std::wstring& folderPath, int& cancel) {
  const PlannedFolder& planned = m_plan[static_cast<std::size_t>(node)];
  const std::string native = invfs::NativePathOf(folderPath);
  const invfs::Folder* root = nullptr;
  std::string rootNative, relative = native;
  const bool below = FindDriveRoot(folderPath, native, root, rootNative, relative);
  // The programs-only search asks for "*.exe" and sees nothing else; the others see
  // every file and examine the candidates.
  if (m_includeAll) m_pRunConfig->m_nFilesExamined += static_cast<int>(planned.otherFiles);
  for (const auto& entry : planned.entries) {
    if (entry.child >= 0) continue;  // sub-folders are queued themselves
    if (cancel) break;
    if (!CheckPauseOrCancel(cancel)) return 0;
    if (cancel) break;
    HandleFile(folderPath, below ? root->fd() : -1, rootNative, relative, entry.name);
  }
  return 1;
}

int InspectRun::ScanPlannedTree(int node, const std::wstring& path, int dirFd, const std::string& dirNative,
                                const std::string& relative, int index, int& subFolderNumber, int& cancel) {
  const PlannedFolder& planned = m_plan[static_cast<std::size_t>(node)];
  m_pRunConfig->m_nFilesExamined += static_cast<int>(planned.otherFiles);
  for (const auto& entry : planned.entries) {
    if (cancel) break;
    if (!CheckPauseOrCancel(cancel)) return 0;
    if (cancel) break;
    if (entry.child < 0) {
      HandleFile(path, dirFd, dirNative, relative, entry.name);
      continue;
    }
    const std::string& name = m_plan[static_cast<std::size_t>(entry.child)].name;
    ++subFolderNumber;
    Post(WM_SCAN_SUBFOLDER, static_cast<plat::WPARAM>(index), subFolderNumber);
    if (m_dispProgMsg && m_dispProgMsgDetail && timing.subFolderPauseMs) plat::SleepMs(timing.subFolderPauseMs);
    if (!ScanPlannedTree(entry.child, JoinPath(path, plat::FromUtf8(name)), dirFd, dirNative,
                         relative.empty() ? name : relative + "/" + name, index, subFolderNumber, cancel))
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
  const std::string native = invfs::NativePathOf(item);
  if (node >= 0) {
    const invfs::Folder* root = nullptr;
    std::string rootNative, relative = native;
    const bool below = FindDriveRoot(item, native, root, rootNative, relative);
    return ScanPlannedTree(node, item, below ? root->fd() : -1, rootNative, relative, index, subFolderNumber, cancel);
  }
  invfs::Folder folder;
  if (!folder.Open(native) || !folder.HasId()) return 1;
  Walk walk;
  walk.rootDev = folder.Id().dev;
  walk.onMountOnly = invfs::MountKeepsOneDevice(folder);
  // Identities of the folders above the queued one, for the loop test.
  for (std::size_t slash = item.find(L'\\'); slash != std::wstring::npos; slash = item.find(L'\\', slash + 1)) {
    struct stat st {};
    if (::stat(invfs::NativePathOf(item.substr(0, slash + 1)).c_str(), &st) == 0 && S_ISDIR(st.st_mode))
      walk.ancestors.push_back(invfs::FolderId{st.st_dev, st.st_ino});
  }
  walk.ancestors.push_back(folder.Id());
  return ScanFolderTree(walk, folder, item, native, index, subFolderNumber, cancel);
}

bool InspectRun::FindDriveRoot(const std::wstring& item, const std::string& native, const invfs::Folder*& root,
                               std::string& rootNative, std::string& relative) const {
  if (item.empty()) return false;
  auto it = m_driveRoots.find(plat::FoldUpperAZ(item[0]));
  if (it == m_driveRoots.end() || !it->second.folder->IsOpen()) return false;
  const std::string& base = it->second.native;
  if (native == base) {
    relative.clear();
  } else if (!base.empty() && base.back() == '/' && native.compare(0, base.size(), base) == 0) {
    relative = native.substr(base.size());
  } else if (native.size() > base.size() && native.compare(0, base.size(), base) == 0 && native[base.size()] == '/') {
    relative = native.substr(base.size() + 1);
  } else {
    return false;
  }
  root = it->second.folder.get();
  rootNative = base;
  return true;
}

int InspectRun::ScanFolders(int& cancel) {
  m_phase = InspectPhase::Scanning;
  Post(WM_SCAN_BEGIN, static_cast<plat::WPARAM>(std::max(m_pRunConfig->m_nFolderCount, 0)), 0);
  int result = 1;
  int index = 0, next = 0;
  std::wstring item = m_pFolderQueue->GetAt(index, next);
  while (!cancel && !item.empty() && next != -1) {
    const int scanned = ScanQueuedFolder(item, index, cancel);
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
