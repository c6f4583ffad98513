/*
 * Replaces the result lines of a package's installed member programs with lines for the package
 * itself. ResolvePackageEditions first copies the package list into packages and subRows, because
 * the collecting steps read those fields, and then builds three maps: installed lines by DB_ID,
 * editions by package and member ids by package. The installed members of a package are joined
 * into a key that selects its edition, and the chooser decides only when several editions share
 * that key. The installed map is built once before the loop, so one program can count as a member
 * of several packages.
 */
#include "agent/inventory/PackagingContext.h"

#include "agent/inventory/AgentLog.h"
#include "agent/inventory/AgentUtils.h"
#include "agent/inventory/ResultList.h"
#include "collector/data/codec/DataCodec.h"
#include "platform/prompt.h"
#include "platform/text.h"

namespace {

// The same without the checks: a value out of range is held at the limit.
int PlainToInt(const std::wstring& text) { return static_cast<int>(plat::ParseInt32(text).value); }

// Cells of a TAB-joined text; missing cells are absent (not empty).
std::vector<std::wstring> Cells(const std::wstring& row) { return plat::SplitW(row, L"\t"); }

}  // namespace

PackagingContext::~PackagingContext() {
  packages.clear();
  subRows.clear();
}

// Takes lines whose second cell is 1 and whose DB_ID is positive. Package lines carry 0 in that
// cell, so they never count as installed programs. The first line of a DB_ID wins; a later
// duplicate is neither folded nor removed.
void PackagingContext::CollectInstalledRows(std::map<int, RowCells>& installed) const {
  ResultRowArray rows;
  resultList_->CopyTo(rows);
  for (const auto& row : rows) {
    RowCells cells = Cells(row);
    if (cells.size() < 3) continue;
    int gubun = 0, dbId = 0;
    if (!StrToInt32(cells[1], gubun) || gubun != 1) continue;
    if (!StrToInt32(cells[2], dbId) || dbId <= 0) continue;
    if (cells.size() < 23) continue;
    // Gives every stored line exactly 23 cells, so the reads up to index 19 in
    // ResolvePackageEditions stay in range.
    cells.resize(23);
    installed.try_emplace(dbId, std::move(cells));
  }
}

// Files each edition under the text of its member ids (cell 3). It is a multimap because editions
// that differ only in name or price can have the same ids, and all of them must reach the chooser.
void PackagingContext::CollectEditions(std::map<int, std::multimap<std::wstring, PackageEdition>>& editions) const {
  for (const auto& [packageId, rows] : subRows) {
    for (const auto& row : rows) {
      const std::vector<std::wstring> cells = Cells(row);
      if (cells.size() < 4) continue;
      editions[packageId].emplace(cells[3], PackageEdition(cells[1], cells[2]));
    }
  }
}

// Reads the ";" list in cell 7. Pieces that do not convert are skipped and repeated ids collapse
// in the set. A package without one usable id gets no entry at all, which makes
// ResolvePackageEditions pass over it.
void PackagingContext::CollectMembers(std::map<int, std::set<int>>& members) const {
  for (const auto& [packageId, row] : packages) {
    const std::vector<std::wstring> cells = Cells(row);
    if (cells.size() < 8) continue;
    StringArray pieces;
    SplitString(cells[7], L";", pieces);
    for (const auto& piece : pieces) {
      int id = 0;
      if (!StrToInt32(piece, id)) continue;
      members[packageId].insert(id);
    }
  }
}

std::wstring PackagingContext::PackageProductText(const std::wstring& product, const std::wstring& editionName) {
  std::wstring name = plat::TrimW(editionName);
  plat::ReplaceAll(name, L" ", L"");
  // "", "0" and "-" all mean an edition without a name of its own.
  if (name.empty() || name == L"0" || name == L"-") return product;
  // For product "Suite" and edition "Pro Plus" the text is "Suite(ProPlus)".
  return plat::Format(L"%s(%s)", product, name);
}

void PackagingContext::AddPackageRow(int packageId, const std::wstring& company, const std::wstring& product,
                                     const PackageEdition& edition, const Matched& m) const {
  const std::wstring text = PackageProductText(product, edition.first);
  // Writes 22 cells without the line number. They follow the column order that is read back from
  // installed lines: once a number stands in front, files are at 6 and 7, paths at 11, and dates
  // at 12 and 19.
  resultList_->AddNumbered(plat::Format(L"0\t%d\t%s\t%s\t-\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t-\t0\t0\t-\t-\t-\t%s\t-\t-\t-",
                                        packageId, company, text, m.originalFiles, m.exeFiles, company, text,
                                        edition.second, m.paths, m.createDate, m.installDate));
}

void PackagingContext::RemoveMemberRows(const Matched& matched) const {
  for (const auto& [dbId, line] : matched.lines) resultList_->RemoveRow(dbId, line);
}

int PackagingContext::ResolvePackageEditions() {
  if (!packageList_ || !resultList_) return 0;
  packageList_->CopyTo(packages, subRows);
  std::map<int, RowCells> installed;
  CollectInstalledRows(installed);
  std::map<int, std::multimap<std::wstring, PackageEdition>> editions;
  CollectEditions(editions);
  std::map<int, std::set<int>> members;
  CollectMembers(members);

  for (const auto& [packageId, row] : packages) {
    const std::vector<std::wstring> cells = Cells(row);
    if (cells.size() < 3) continue;
    const std::wstring& company = cells[1];
    const std::wstring& product = cells[2];
    const auto memberSet = members.find(packageId);
    const auto editionMap = editions.find(packageId);
    if (memberSet == members.end() || editionMap == editions.end()) continue;

    Matched m;
    // The map runs in ascending DB_ID order, so the file and path lists share one order. The two
    // dates are overwritten on each match and end as those of the member with the highest DB_ID.
    for (const auto& [dbId, line] : installed) {
      const int id = PlainToInt(line[2]);
      if (!memberSet->second.count(id)) continue;
      m.ids.insert(id);
      m.lines[id] = PlainToInt(line[0]);
      m.originalFiles += line[6] + L";";
      m.exeFiles += line[7] + L";";
      m.paths += line[11] + L";";
      m.createDate = line[12];
      m.installDate = line[19];
    }
    // Installed members 40 and 12 give "12;40;". The lookup compares whole texts, so an edition
    // matches only when its list has the same ids, ascending, each followed by ";". One more
    // installed member makes a different key.
    std::wstring key;
    for (int id : m.ids) key += plat::Format(L"%d;", id);

    std::vector<PackageEdition> candidates;
    const auto range = editionMap->second.equal_range(key);
    for (auto it = range.first; it != range.second; ++it) candidates.push_back(it->second);
    if (candidates.empty()) continue;
    if (candidates.size() == 1) {
      AddPackageRow(packageId, company, product, candidates.front(), m);
      RemoveMemberRows(m);
      continue;
    }
    std::vector<PackageEdition> chosen;
    // Without a chooser, after Cancel or with nothing chosen, the member lines stay and no package
    // line is added.
    if (!chooser_ || chooser_->ChooseEditions(product, candidates, chosen) != plat::IDOK || chosen.empty()) continue;
    // Each chosen edition gets its own line with the same files, paths and dates; the members are
    // removed once, after all of them are written.
    for (const auto& edition : chosen) AddPackageRow(packageId, company, product, edition, m);
    RemoveMemberRows(m);
  }
  return 0;
}
