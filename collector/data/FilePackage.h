// The filter list (windowfilterlist.dat) and the package list (windowpcklist.dat),
// read from the program folder. The collector never writes either.
#pragma once

#include <memory>
#include <mutex>
#include <unordered_map>

#include "collector/data/FileFramework.h"

class CFileFilter : public CFileFramework {
 public:
  CFileFilter();
  ~CFileFilter() override;

  CTable* GetTable(const std::wstring& tag) override;
  // The file is open (reading, writing denied to others) only while Load runs.
  bool Load(const std::wstring& name, bool fullPath) override;
  bool Update() override { return false; }
  bool Save(const std::wstring&, bool) override { return false; }

  std::unique_ptr<CTableSingle> m_pHeader;  // Version
  std::unique_ptr<CTableMulti> m_pSwList;   // COMPANY PRODUCT VERSION ORIGINAL_FILE
};

class CFilePackage : public CFileFramework {
 public:
  CFilePackage();
  ~CFilePackage() override;

  CTable* GetTable(const std::wstring& tag) override;
  // As the filter list's; also fills m_mapPackageSubRows.
  bool Load(const std::wstring& name, bool fullPath) override;
  bool Update() override { return false; }
  bool Save(const std::wstring&, bool) override { return false; }

  // Index of the "#PACKAGE" row whose DB_ID equals dbId exactly (the last of
  // duplicates), or -1. Built on the first call; safe from several threads.
  int FindRowByDbId(const std::wstring& dbId);
  // The edition's display name: the package's PRODUCT trimmed, followed by "(" NAME
  // ")" with NAME trimmed, unless NAME is empty, "-" or "0".
  std::wstring GetPackageName(int packageRow, int subRow) const;

  // PACKAGE_ID -> ascending "#SUB" row indexes of that package joined with ";".
  std::unordered_map<std::wstring, std::wstring> m_mapPackageSubRows;
  std::unique_ptr<CTableSingle> m_pHeader;   // Version
  std::unique_ptr<CTableMulti> m_pPackage;   // DB_ID COMPANY PRODUCT SW_TYPE GRP_ID GRP_NAME GRP_SEQ SUIT
  std::unique_ptr<CTableMulti> m_pSub;       // PACKAGE_ID NAME PRICE SUIT
  std::unordered_map<std::wstring, int> m_mapDbIdToRow;

 private:
  void FillPackageSubRows();
  std::once_flag m_mapBuilt;
};
