/*
 * Builds two maps from display name to package id and to price by joining the "#PACKAGE" and
 * "#SUB" tables on the package id. LookupSoftwareNames uses these maps for packages and scans the
 * check list for other programs, so Load must have run before a package lookup can succeed.
 */
#include "collector/shell/app/core/PackageNames.h"

#include <vector>

#include "collector/shell/DataServices.h"
#include "platform/text.h"

namespace {
std::wstring Trim(const std::wstring& s) {
  std::size_t b = s.find_first_not_of(L" \t"), e = s.find_last_not_of(L" \t");
  return b == std::wstring::npos ? std::wstring() : s.substr(b, e - b + 1);
}
}  // namespace

void CPackageNames::Clear() {
  m_mapPackageDbId.clear();
  m_mapPackagePrice.clear();
}

// The old maps are dropped first, whatever the result. A package file lacking either table still
// counts as loaded and leaves the maps empty.
bool CPackageNames::Load(const CFilePackage* package) {
  Clear();
  if (!package) return false;
  auto* self = const_cast<CFilePackage*>(package);
  CTable* packages = self->GetTable(L"#PACKAGE");
  CTable* subs = self->GetTable(L"#SUB");
  if (!packages || !subs) return true;
  // The "#SUB" rows of each package in file order, grouped once instead of scanning
  // the whole section for every package.
  std::unordered_map<std::wstring, std::vector<int>> subsOf;
  for (int s = 0; s < subs->GetRowCount(); ++s) subsOf[subs->GetCell(s, L"PACKAGE_ID")].push_back(s);
  for (int p = 0; p < packages->GetRowCount(); ++p) {
    const std::wstring dbId = packages->GetCell(p, L"DB_ID");
    auto it = subsOf.find(dbId);
    // A package without "#SUB" rows gets no entry, so its name is not found later.
    if (it == subsOf.end()) continue;
    const std::wstring product = packages->GetCell(p, L"PRODUCT");
    for (int s : it->second) {
      std::wstring name = Trim(subs->GetCell(s, L"NAME"));
      // An edition named "0" or "-" stands for the product itself. Product "Suite" with edition "
      // Pro " gives "Suite(Pro)", and with "-" it gives "Suite". When two rows give the same key,
      // the later one replaces both id and price.
      std::wstring key = (name == L"0" || name == L"-") ? product : product + L"(" + name + L")";
      m_mapPackageDbId[key] = dbId;
      m_mapPackagePrice[key] = subs->GetCell(s, L"PRICE");
    }
  }
  return true;
}

bool CPackageNames::LookupSoftwareNames(const std::wstring& name, std::wstring& dbId, std::wstring& company,
                                        std::wstring& price, std::wstring& swType, bool package,
                                        const CFileCheckList* checkList, const CFilePackage* packageList) const {
  if (!package) {
    if (!checkList) return false;
    CTable* t = const_cast<CFileCheckList*>(checkList)->GetTable(L"#CHECKLIST");
    if (!t) return false;
    for (int r = 0; r < t->GetRowCount(); ++r) {
      if (t->GetCell(r, L"DISP_PRODUCT") != name) continue;
      dbId = t->GetCell(r, L"DB_ID");
      company = t->GetCell(r, L"DISP_COMPANY");
      price = t->GetCell(r, L"PRICE");
      swType = t->GetCell(r, L"SW_TYPE");
      return true;
    }
    return false;
  }
  auto id = m_mapPackageDbId.find(name);
  auto pr = m_mapPackagePrice.find(name);
  if (id == m_mapPackageDbId.end() || pr == m_mapPackagePrice.end()) return false;
  dbId = id->second;
  price = pr->second;
  // The id and price are already set here, so a caller may see them filled although the result is
  // false.
  if (!packageList) return false;
  CTable* t = const_cast<CFilePackage*>(packageList)->GetTable(L"#PACKAGE");
  if (!t) return false;
  for (int r = 0; r < t->GetRowCount(); ++r) {
    if (t->GetCell(r, L"DB_ID") != dbId) continue;
    company = t->GetCell(r, L"COMPANY");
    swType = t->GetCell(r, L"SW_TYPE");
    return true;
  }
  return false;
}
