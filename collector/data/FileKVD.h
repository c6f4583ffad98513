// The per-PC result file (.kvd): "#HEADER" and "#USERINFO" (one row each) and the
// 22-column "#SWLIST", kept under CheckOut\KVD.
#pragma once

#include <memory>

#include "collector/data/FileFramework.h"

class CFileKVD : public CFileFramework {
 public:
  CFileKVD();
  ~CFileKVD() override;

  CTable* GetTable(const std::wstring& tag) override;
  // Opens the file read-write sharing reading and writing with everyone, and keeps it
  // open for Update.
  bool Load(const std::wstring& name, bool fullPath) override;
  // Rewrites the loaded file (replaced as a whole, the previous contents kept when the
  // write fails); false before a successful Load.
  bool Update() override;
  // Writes a new file, checked by deciphering a copy first, with history-log lines.
  bool Save(const std::wstring& name, bool fullPath) override;

  // Appends the plain text of the three sections in code page 949.
  void Serialize(ByteArray& bytes) const;
  // Stable sort of "#SWLIST" by key1, then key2, ignoring case, one direction.
  void SortSwList(const std::wstring& key1, bool ascending, const std::wstring& key2);

  std::unique_ptr<CTableSingle> m_pHeader;    // KestraluxVer StartTime CheckListVer
  std::unique_ptr<CTableSingle> m_pUserInfo;  // GROUP_NAME ... PC_CPU (8)
  std::unique_ptr<CTableMulti> m_pSwList;     // GUBUN ... LIC (22)
  datafile::SharedFile m_file;
  bool m_bLoaded = false;
};
