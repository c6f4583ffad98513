// The result file (.rst) under CheckOut\RST: "#HEADER", "#BASEINFO" (one row of 21
// cells), "#USERINFO", "#SWLIST" (13 columns, with RIGHT_CNT) and "#PCHISTORY".
#pragma once

#include <memory>

#include "collector/data/FileFramework.h"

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
