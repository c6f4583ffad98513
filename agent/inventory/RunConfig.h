// The record of one inspection run: who and what is inspected, the PC's identity
// texts, the fixed drives and the chosen ones, the copyright holders in scope, the
// run's times and counters and the outcome of the file transfer.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>

// One fixed drive of the run record.
struct DriveInfo {
  char letter = 0;          // 'A' .. 'Z', the same as its key
  std::wstring root;        // "%c:\\"
  std::wstring volumeLabel; // the volume name, "로컬 디스크" without one, empty when unreadable
  std::wstring sizeText;    // total size with a unit, empty when unreadable
  int selected = 0;         // set by the drive-choice dialogs; only selected drives are inspected
};

using DriveMap = std::map<char, DriveInfo>;

class RunConfig {
 public:
  RunConfig() = default;
  ~RunConfig();
  RunConfig(const RunConfig&) = delete;
  RunConfig& operator=(const RunConfig&) = delete;

  void SetCompany(const std::wstring& text) { m_strCompany = text; }
  void SetUser(const std::wstring& text) { m_strUserName = text; }
  void SetFileName(const std::wstring& text) { m_strFileNamePart = text; }

  // The external address is written by the address thread and read by the result-file
  // writer, so it is handed over under a lock.
  void SetExternalIp(const std::wstring& text);
  std::wstring GetExternalIp() const;

  // Rebuilds m_drives with the fixed drives; false only when the system reports none.
  bool EnumerateDrives();
  // Inserts a copy of every drive into map (letters already there keep their entry).
  void CopyDriveMap(DriveMap& map) const;
  // The flag stored for exactly this name; false when absent.
  bool IsCompanySelected(const std::wstring& name) const;
  // Size text of the volume at root ("465GB"); false when the size cannot be read.
  bool GetDiskSize(const std::wstring& root, std::wstring& text) const;

  std::wstring m_strCompany;
  std::wstring m_strComputerName;
  std::wstring m_strUserName;
  std::wstring m_strInternalIp;
  std::wstring m_strAdapterText;
  std::wstring m_strFileNamePart;
  std::wstring m_strDocumentPath;
  std::wstring m_strCpu;
  std::wstring m_strOs;
  int m_bIncludeDll = 0;
  std::int64_t m_tStart = 0;   // seconds since 1970 UTC
  std::int64_t m_tEnd = 0;
  int m_nPcKind = 0;           // 0 brand PC, 1 assembled PC
  int m_nDocumentPathKind = 0; // 0 one document, 1 a folder
  int m_nFilesExamined = 0;
  int m_nFolderCount = 0;
  int m_nDocFailed = 0;
  int m_nPdfRead = 0;
  int m_nHwpRead = 0;
  int m_nTransferStatus = 0;   // 0 none, 1 sent, 2 cancelled, 3 failed
  DriveMap m_drives;
  std::map<std::wstring, bool> m_selectedCompanies;  // empty: no restriction
  // What the result list holds: 0 the findings of a whole run (or of a file), 1 part of
  // a cancelled run, 2 part of a failed run. Files written from such a list in this
  // session are kept by identity (device, inode) with that value, so that sending one
  // names it too.
  int m_nListPartial = 0;
  std::map<std::pair<std::uint64_t, std::uint64_t>, int> m_partialFiles;

 private:
  mutable std::mutex m_externalIpLock;
  std::wstring m_strExternalIp;
};

// Empties a drive map (callers use it for their copies).
void DestroyDriveMap(DriveMap& map);
