// The package-name maps of the collector: package product name (PRODUCT, or
// PRODUCT(edition name)) to the package's DB_ID and to the edition's PRICE, built at
// start-up from the package key file; and the lookup of a program name's DB_ID,
// company, price and software type in the check list or these maps.
#pragma once

#include <string>
#include <unordered_map>

class CFilePackage;
class CFileCheckList;

class CPackageNames {
 public:
  // Empties the maps and fills them from the package list; false (maps empty) when
  // there is none.
  bool Load(const CFilePackage* package);
  void Clear();

  // LookupSoftwareNames: package false scans the check list's DISP_PRODUCT (first row
  // wins); package true looks the name up in the maps, then the company and type of
  // the first "#PACKAGE" row with that DB_ID. False when not found (outputs as the
  // steps left them).
  bool LookupSoftwareNames(const std::wstring& name, std::wstring& dbId, std::wstring& company,
                           std::wstring& price, std::wstring& swType, bool package,
                           const CFileCheckList* checkList, const CFilePackage* packageList) const;

  std::unordered_map<std::wstring, std::wstring> m_mapPackageDbId;
  std::unordered_map<std::wstring, std::wstring> m_mapPackagePrice;
};
