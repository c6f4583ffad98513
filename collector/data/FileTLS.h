// The aggregate file (.tls) under CheckOut\TLS: "#HEADER", "#USERINFO", "#SWLIST",
// "#PCHISTORY" and "#KEYLIST".
#pragma once

#include <memory>

#include "collector/data/FileFramework.h"

class CFileKVD;
class CFilePackage;

class CFileTLS : public CFileFramework {
 public:
  CFileTLS();
  ~CFileTLS() override;

  CTable* GetTable(const std::wstring& tag) override;
  // Opens the file read-write with writing denied to others and holds it.
  bool Load(const std::wstring& name, bool fullPath) override;
  // Rewrites the held file as a whole; false without one or when the write fails.
  bool Update() override;
  // Writes a new file (shared with everybody). When the file cannot be created a
  // message box "MAKE TLS FAIL." with the system's text is shown; a failed write gives
  // false and leaves any previous file in place.
  bool Save(const std::wstring& name, bool fullPath) override;

  void Serialize(ByteArray& bytes) const;
  void SortSwList(const std::wstring& key1, bool ascending, const std::wstring& key2);

  // Folds one loaded per-PC file into this aggregate: a new PC row, package members
  // folded into editions (with m_pPackageFile), every other program counted or added
  // (see Aggregation.h). False, with nothing added, for a null file or a refused PC
  // row. Changes the per-PC object in memory (folded members are removed).
  bool AddKvd(CFileKVD* kvd);
  // One pass of package folding over a per-PC program table; the packages folded.
  int AddKvdPackages(CTable* kvdSwList, int userId);

  // The package list consulted while aggregating; kept alive for as long as this
  // object refers to it, even when the key files are reloaded meanwhile.
  std::shared_ptr<CFilePackage> m_pPackageFile;
  std::unique_ptr<CTableSingle> m_pHeader;     // KestraluxVer
  std::unique_ptr<CTableMulti> m_pUserInfo;    // ID + the 8 per-PC user columns
  std::unique_ptr<CTableMulti> m_pSwList;      // ID GUBUN DB_ID ... GRP_SEQ (12)
  std::unique_ptr<CTableMulti> m_pPcHistory;   // USER_ID SW_ID EXE_FILE PATH CREATE_DATE SERIAL_NO INSTALL_DATE
  std::unique_ptr<CTableMulti> m_pKeyList;     // COMPANY PRODUCT VERSION ORIGINAL_FILE EXE_FILE
  datafile::SharedFile m_file;
};
