// The result file (.rst) under CheckOut\RST: "#HEADER", "#BASEINFO" (one row of 21
// cells), "#USERINFO", "#SWLIST" (13 columns, with RIGHT_CNT) and "#PCHISTORY".
#pragma once

#include <memory>

#include "collector/data/FileFramework.h"

class CFileKVD;
class CFilePackage;

class CFileRST : public CFileFramework {
 public:
  CFileRST();
  ~CFileRST() override;

  CTable* GetTable(const std::wstring& tag) override;
  // Opens the file read-write with writing denied to others and holds it for Update.
  // A "#USERINFO" row of fewer than 9 cells gets one "-" cell appended before it is
  // added (so a row written without PC_CPU is kept).
  bool Load(const std::wstring& name, bool fullPath) override;
  // Rewrites the held file as a whole; false without one or when the write fails (the
  // previous contents are then kept).
  bool Update() override;
  // Writes a new file (shared with everybody); m_strFileName and the held file stay as
  // they were. A failed write leaves any previous file in place.
  bool Save(const std::wstring& name, bool fullPath) override;
  // Puts a new empty table with the same tag and columns in place of the one tagged
  // tag and returns it. With deleteOld the old table is deleted; otherwise the caller,
  // who fetched it before, owns it now and must delete it. Null when no table has tag.
  CTable* ResetTable(const std::wstring& tag, bool deleteOld) override;

  void Serialize(ByteArray& bytes) const;

  // ---- adding per-PC files (Aggregation.cpp) ----

  // Sets m_pPackageFile to package and adds the named per-PC files (bare names under
  // CheckOut\KVD) in list order. A file that does not load or cannot be added asks
  // "... 중지하시겠습니까?": Yes ends with false (the PCs added so far stay), No goes on.
  // True when every name was handled. Writes nothing to disk.
  bool AddKvdFiles(const StringArray* names, std::shared_ptr<CFilePackage> package);
  // The result-file twin of CFileTLS::AddKvd: the per-PC programs are sorted by
  // COMPANY and PRODUCT first, rows carry RIGHT_CNT, and the operating system of a
  // brand PC counts as licensed.
  bool AddKvd(CFileKVD* kvd);
  int AddKvdPackages(CTable* kvdSwList, int userId);

  // ---- editing (ResultEditing.cpp) ----

  // Deletes installations of the program in "#SWLIST" row swRow, named by 1-based
  // ordinals among its "#PCHISTORY" rows in file order; the ordinals that matched are
  // removed from the array. Lowers INSTALL_CNT by the number deleted, never below the
  // installations that remain, and RIGHT_CNT to at most INSTALL_CNT; then
  // RemoveUninstalledRows. True when a row was deleted.
  bool DeleteInstallRows(int swRow, std::vector<unsigned>* ordinals);
  // Deletes the programs at these row indexes (the array is sorted descending in
  // place) with their installations; false only for an empty array.
  bool DeleteSwRows(std::vector<unsigned>* rows);
  // Deletes the PCs at these row indexes (sorted descending in place) with their
  // installations, then recounts; true when a PC row was deleted.
  bool DeleteUserRows(std::vector<unsigned>* rows);
  // Sets one column of every PC to "-": 0 GROUP_NAME, 1 USER_NAME, 2 PC_NAME, 3 PC_IP;
  // another kind changes nothing. Always true.
  bool ClearPersonalInfo(int kind);
  // INSTALL_CNT := the installations of each program, RIGHT_CNT at most that;
  // PC_COUNT of "#BASEINFO" := the number of PCs (when "#BASEINFO" holds a row).
  void RecountTotals();
  // Loads each result file (full paths) and merges it into this one; the path this
  // object was loaded from is skipped. A file that does not load or merge asks
  // "... 중지하시겠습니까?": Yes ends with false, No goes on.
  bool MergeRstFiles(const StringArray* paths);
  // Adds every PC of source under a new ID, sums the counts of programs matching by
  // GUBUN, COMPANY and PRODUCT (ignoring case; a count that is not a number adds
  // nothing), adds the others, and re-points the installations. False for a null
  // source or a refused row (what was added stays).
  bool MergeRst(CFileRST* source);
  // Stable sort of "#SWLIST" by key1, then key2, ignoring case, one direction.
  void SortSwList(const std::wstring& key1, bool ascending, const std::wstring& key2);
  // Deletes every program whose INSTALL_CNT reads as 0. Always true.
  bool RemoveUninstalledRows();

  std::unique_ptr<CTableSingle> m_pBaseInfo;   // AREA ... PEOPLE_COUNT (21)
  std::wstring m_strLoadName;                  // the name or path given to the last Load
  // The package list used while per-PC files are added; kept alive while referred to.
  std::shared_ptr<CFilePackage> m_pPackageFile;
  std::unique_ptr<CTableSingle> m_pHeader;     // KestraluxVer
  std::unique_ptr<CTableMulti> m_pUserInfo;    // ID + the 8 per-PC user columns
  std::unique_ptr<CTableMulti> m_pSwList;      // ID ... GRP_SEQ RIGHT_CNT (13)
  std::unique_ptr<CTableMulti> m_pPcHistory;   // USER_ID SW_ID EXE_FILE PATH CREATE_DATE SERIAL_NO INSTALL_DATE
  datafile::SharedFile m_file;

 private:
  std::vector<CTable*> Tables() const;
};
