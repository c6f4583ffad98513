// Package-edition resolution: after a run, the result lines of member programs of a
// package are folded into one package line per edition that their DB_IDs identify.
// When several editions fit equally, an EditionChooser (the dialog, or a test's script)
// picks among them.
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "agent/inventory/KeyLists.h"

class ResultList;

// One edition of a package: NAME and PRICE of its "#SUB" row.
using PackageEdition = std::pair<std::wstring, std::wstring>;

// The choice among several editions of one package.
class EditionChooser {
 public:
  virtual ~EditionChooser() = default;
  // Shows the candidates of the package `product`; returns IDOK with the chosen
  // editions (at least one, in list order) or IDCANCEL.
  virtual int ChooseEditions(const std::wstring& product, const std::vector<PackageEdition>& candidates,
                             std::vector<PackageEdition>& chosen) = 0;
};

class PackagingContext {
 public:
  // Neither list is owned. chooser may be null: several candidates are then left as
  // they are, as after Cancel.
  PackagingContext(const PackageList* packageList, ResultList* resultList, EditionChooser* chooser = nullptr)
      : packageList_(packageList), resultList_(resultList), chooser_(chooser) {}
  ~PackagingContext();

  // Appends package lines and removes their member lines. Returns 0.
  int ResolvePackageEditions();

  // The steps, exposed for tests.
  using RowCells = std::vector<std::wstring>;  // the 23 cells of a result line
  void CollectInstalledRows(std::map<int, RowCells>& installed) const;
  void CollectEditions(std::map<int, std::multimap<std::wstring, PackageEdition>>& editions) const;
  void CollectMembers(std::map<int, std::set<int>>& members) const;
  // The package line's product: PRODUCT, or PRODUCT(name) with the edition name trimmed
  // and without blanks; a name that is empty, "0" or "-" counts as none.
  static std::wstring PackageProductText(const std::wstring& product, const std::wstring& editionName);

  PackageRowMap packages;
  PackageSubMap subRows;

 private:
  struct Matched {
    std::set<int> ids;
    std::map<int, int> lines;  // DB_ID -> line number
    std::wstring originalFiles, exeFiles, paths, createDate, installDate;
  };
  void AddPackageRow(int packageId, const std::wstring& company, const std::wstring& product,
                     const PackageEdition& edition, const Matched& matched) const;
  void RemoveMemberRows(const Matched& matched) const;

  const PackageList* packageList_;
  ResultList* resultList_;
  EditionChooser* chooser_;
};
