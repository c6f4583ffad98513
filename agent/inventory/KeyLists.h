// The filter list (windowfilterlist.dat), the font list (fontchecklist.dat) and the
// package list (windowpcklist.dat) as the agent reads them.
#pragma once

#include <map>
#include <string>
#include <vector>

// Programs that the App Paths inventory leaves out.
class FilterList {
 public:
  // Path empty: g_strFilterListPath. On failure the object is empty and errorTitle
  // holds the reason.
  bool Load(std::wstring& errorTitle, const std::wstring& path = L"");
  // True when the key with the full version, or with the major version alone, is
  // listed; position gets that row's position.
  bool Contains(const std::wstring& company, const std::wstring& product, const std::wstring& version,
                const std::wstring& originalFile, int& position) const;

  int loaded = 0;
  std::wstring header;
  std::vector<std::wstring> rows;
  std::map<std::wstring, int> indexByKey;
};

// Fonts, indexed by their lower-case file name (EXE_FILE).
class FontList {
 public:
  bool Load(std::wstring& errorTitle, const std::wstring& path = L"");
  // position is -1 unless the lower-case name is listed.
  bool FindByFileName(const std::wstring& lowerName, int& position) const;
  bool GetRowFields(const int& position, std::wstring& dbId, std::wstring& product, std::wstring& dispProduct,
                    std::wstring& company, std::wstring& dispCompany, std::wstring& version, std::wstring& swType,
                    std::wstring& price) const;

  int loaded = 0;
  std::wstring header;
  std::vector<std::wstring> rows;
  std::map<std::wstring, int> indexByKey;
};

using PackageRowMap = std::map<int, std::wstring>;
using PackageSubMap = std::map<int, std::vector<std::wstring>>;

// Packages and their editions.
class PackageList {
 public:
  bool Load(std::wstring& errorTitle, const std::wstring& path = L"");
  // DB_ID of the first package (by id) whose PRODUCT equals product ignoring case;
  // dbId is untouched without a match. Always true.
  bool GetPackageIdFromProduct(const std::wstring& product, std::wstring& dbId) const;
  // Copies every entry into the targets; keys already there keep their value.
  void CopyTo(PackageRowMap& packages, PackageSubMap& subs) const;

  int loaded = 0;
  std::wstring header;
  PackageRowMap packagesById;
  PackageSubMap subsByPackageId;
};
