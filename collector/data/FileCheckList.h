// The check list (windowchecklist.dat) and the font list (fontchecklist.dat), and the
// user check list (userchecklist.dat): "#HEADER" with the 14-digit Version and the
// program rows of "#CHECKLIST". The lists lie in the program folder.
#pragma once

#include <memory>
#include <mutex>
#include <unordered_map>

#include "collector/data/FileFramework.h"

class CFileCheckList : public CFileFramework {
 public:
  CFileCheckList();
  ~CFileCheckList() override;

  CTable* GetTable(const std::wstring& tag) override;
  // name: a full path, or a bare name in the program folder. The file is opened for
  // reading with writing denied to others and stays open until the object goes.
  bool Load(const std::wstring& name, bool fullPath) override;
  // Rewrites the held file as a whole (the previous contents kept when the write
  // fails); false without a loaded file.
  bool Update() override;
  // Writes the list to a full path or to a bare name in the program folder (shared
  // with everybody) and sets m_strFileName.
  bool Save(const std::wstring& name, bool fullPath) override;

  void Serialize(ByteArray& bytes) const;
  // Index of the "#CHECKLIST" row whose DB_ID equals dbId exactly (the last of
  // duplicates), or -1. The index is built on the first call and safe to call from
  // several threads.
  int FindRowByDbId(const std::wstring& dbId);

  std::unique_ptr<CTableSingle> m_pHeader;    // Version
  std::unique_ptr<CTableMulti> m_pCheckList;  // 17 columns
  datafile::SharedFile m_file;
  std::unordered_map<std::wstring, int> m_mapDbIdToRow;

 private:
  std::once_flag m_mapBuilt;
};

class CFileUserCheckList : public CFileFramework {
 public:
  CFileUserCheckList();
  ~CFileUserCheckList() override;

  CTable* GetTable(const std::wstring& tag) override;
  // As the check list's, but opened for reading and writing (writing denied to others).
  bool Load(const std::wstring& name, bool fullPath) override;
  bool Update() override;
  bool Save(const std::wstring& name, bool fullPath) override;

  void Serialize(ByteArray& bytes) const;

  std::unique_ptr<CTableSingle> m_pHeader;    // Version
  std::unique_ptr<CTableMulti> m_pCheckList;  // 16 columns: ... REG_PATH FILE_SIZE SHA1
  datafile::SharedFile m_file;
};

namespace datafile {
// Index of the row of table whose column cell equals key exactly (the last of
// duplicates), or -1; map is filled from every row once, on the first call.
int FindRowByKey(CTable& table, const std::wstring& column, std::unordered_map<std::wstring, int>& map,
                 std::once_flag& built, const std::wstring& key);
}  // namespace datafile
