/*
 * Finds check-list programs and package members by company, program and product type, and vouches
 * for chosen rows before they are handed on. Search takes the current key files from the store,
 * refreshes what it derived from them (the distinct package members and a lower-cased row index)
 * when the file objects differ, and returns hits that are plain row numbers. Cells and
 * ValidEntries read those numbers against the same file objects, so they depend on a search having
 * run first. BuildWords stands apart: it reads the store directly and leaves the search state
 * untouched.
 */
#include "collector/shell/checklist/core/ChecklistSearch.h"

#include <unordered_set>

#include "collector/data/FileCheckList.h"
#include "collector/data/FilePackage.h"
#include "collector/data/KeyFileStore.h"
#include "collector/shell/app/core/AppCommands.h"
#include "platform/text.h"

namespace {

std::wstring Cell(const CTable& t, int row, int col) { return t.GetCellRef(row, col).str(); }

bool Contains(const std::wstring& hay, const std::wstring& needle) {
  return needle.empty() || hay.find(needle) != std::wstring::npos;
}

// Check-list columns used by the search, found once per table.
struct CheckCols {
  int company, product, orig, exe, price;
  explicit CheckCols(const CTable& t)
      : company(t.FindColumn(L"DISP_COMPANY")),
        product(t.FindColumn(L"DISP_PRODUCT")),
        orig(t.FindColumn(L"ORIGINAL_FILE")),
        exe(t.FindColumn(L"EXE_FILE")),
        price(t.FindColumn(L"PRICE")) {}
};

}  // namespace

// Parallel vectors with one element per "#CHECKLIST" row, so a position here is the row index put
// into a hit. BuildRowIndex must push to all four for each row, or the numbers shift.
struct ChecklistSearch::RowIndex {
  std::vector<std::wstring> company, product;  // lower-cased DISP_COMPANY, DISP_PRODUCT
  std::vector<char> windowsTrimmed, windowsExact;
};

ChecklistSearch::ChecklistSearch() = default;
// Defined here because unique_ptr needs the complete RowIndex to delete it, and the header merely
// declares that type.
ChecklistSearch::~ChecklistSearch() = default;

// BuildRowIndex applies the same rule to cells it has already lower-cased; change both together.
// File cells of " - " pass with trimFiles and fail without it.
bool ChecklistSearch::IsWindowsEntry(const std::wstring& dispCompany, const std::wstring& dispProduct,
                                     const std::wstring& originalFile, const std::wstring& exeFile, bool trimFiles) {
  if (plat::LowerAZ(dispCompany).find(L"microsoft") == std::wstring::npos) return false;
  if (plat::LowerAZ(dispProduct).find(L"windows") == std::wstring::npos) return false;
  if (trimFiles) return plat::TrimW(originalFile) == L"-" && plat::TrimW(exeFile) == L"-";
  return originalFile == L"-" && exeFile == L"-";
}

// Collects into local lists and moves them out at the end, so a failure leaves the caller's lists
// alone. Unlike Search, a missing package list is no error here: it just adds no words.
bool ChecklistSearch::BuildWords(int type, std::vector<std::wstring>& companies, std::vector<std::wstring>& products) {
  std::shared_ptr<CFileCheckList> check = GetCheckListFile();
  if (!check) return false;
  std::shared_ptr<CFilePackage> package = GetPackageFile();
  std::unordered_set<std::wstring> seenC, seenP;
  std::vector<std::wstring> c, p;
  auto add = [](std::unordered_set<std::wstring>& seen, std::vector<std::wstring>& out, std::wstring w) {
    // insert copies the word into the set, so it can still be moved into the list afterwards; the
    // list keeps first-found order.
    if (seen.insert(w).second) out.push_back(std::move(w));
  };
  if (type == kTypeAll || type == kTypeSingle) {
    const CTable& t = *check->m_pCheckList;
    const int cc = t.FindColumn(L"DISP_COMPANY"), cp = t.FindColumn(L"DISP_PRODUCT");
    for (int r = 0, n = t.GetRowCount(); r < n; ++r) {
      add(seenC, c, Cell(t, r, cc));
      add(seenP, p, Cell(t, r, cp));
    }
  }
  if ((type == kTypeAll || type == kTypePackage) && package) {
    const CTable& t = *package->m_pPackage;
    const int cc = t.FindColumn(L"COMPANY"), cp = t.FindColumn(L"PRODUCT");
    for (int r = 0, n = t.GetRowCount(); r < n; ++r) {
      add(seenC, c, Cell(t, r, cc));
      add(seenP, p, Cell(t, r, cp));
    }
  }
  if (type == kTypeWindows) {
    c.push_back(L"Microsoft");
    p.push_back(L"Windows");
  }
  companies = std::move(c);
  products = std::move(p);
  return true;
}

// Reduces the "#SUB" rows to one per company, product and member name. Company "A", product "B"
// and name "C" give the key "-A-B(C)-"; an empty name or "-" gives "-A-B-". The first row with a
// key is kept and later ones are dropped.
void ChecklistSearch::BuildMembers() {
  m_packageMembers.clear();
  if (!m_package) return;
  CFilePackage& pk = *m_package;
  const CTable& sub = *pk.m_pSub;
  const CTable& pkg = *pk.m_pPackage;
  const int sId = sub.FindColumn(L"PACKAGE_ID"), sName = sub.FindColumn(L"NAME");
  const int pCompany = pkg.FindColumn(L"COMPANY"), pProduct = pkg.FindColumn(L"PRODUCT");
  std::unordered_set<std::wstring> keys;
  for (int i = 0, n = sub.GetRowCount(); i < n; ++i) {
    const int row = pk.FindRowByDbId(Cell(sub, i, sId));
    // A member whose PACKAGE_ID matches no package row has no company or product to build a key
    // from.
    if (row < 0) continue;
    std::wstring key = L"-" + plat::TrimW(Cell(pkg, row, pCompany)) + L"-" + plat::TrimW(Cell(pkg, row, pProduct));
    const std::wstring name = plat::TrimW(Cell(sub, i, sName));
    if (!name.empty() && name != L"-") key += L"(" + name + L")";
    key += L"-";
    if (keys.insert(std::move(key)).second) m_packageMembers.push_back(i);
  }
}

void ChecklistSearch::BuildRowIndex() {
  auto idx = std::make_unique<RowIndex>();
  const CTable& t = *m_checkList->m_pCheckList;
  const CheckCols cols(t);
  const int n = t.GetRowCount();
  idx->company.reserve(n);
  idx->product.reserve(n);
  idx->windowsTrimmed.reserve(n);
  idx->windowsExact.reserve(n);
  for (int r = 0; r < n; ++r) {
    std::wstring company = t.GetCellRef(r, cols.company).str();
    std::wstring product = t.GetCellRef(r, cols.product).str();
    for (wchar_t& ch : company) ch = plat::FoldLowerAZ(ch);
    for (wchar_t& ch : product) ch = plat::FoldLowerAZ(ch);
    const bool win = company.find(L"microsoft") != std::wstring::npos && product.find(L"windows") != std::wstring::npos;
    bool exact = false, trimmed = false;
    if (win) {
      const CellRef orig = t.GetCellRef(r, cols.orig), exe = t.GetCellRef(r, cols.exe);
      exact = orig == L"-" && exe == L"-";
      // An exact "-" also counts as trimmed, so the trimmed flags cover at least the rows of the
      // exact ones and the trimming is skipped for those.
      trimmed = exact || (plat::TrimW(orig.str()) == L"-" && plat::TrimW(exe.str()) == L"-");
    }
    idx->windowsExact.push_back(exact);
    idx->windowsTrimmed.push_back(trimmed);
    idx->company.push_back(std::move(company));
    idx->product.push_back(std::move(product));
  }
  m_rowIndex = std::move(idx);
}

// Both failure returns come before any member changes, so after a failed search the earlier hits
// can still be shown from the old file objects.
ChecklistSearch::Status ChecklistSearch::Search(int type, const std::wstring& company, const std::wstring& product,
                                                std::vector<ChecklistHit>& hits) {
  std::shared_ptr<CFileCheckList> check = GetCheckListFile();
  if (!check) return Status::NoCheckList;
  const bool needPackage = type == kTypeAll || type == kTypePackage;
  std::shared_ptr<CFilePackage> package;
  if (needPackage) {
    package = GetPackageFile();
    if (!package) return Status::NoPackage;
  }
  // Comparing pointers is enough to notice a reload: the shared_ptr held here keeps the old object
  // alive, so a new one cannot have its address.
  if (check != m_checkList) {
    m_checkList = check;
    m_rowIndex.reset();
  }
  if (package && package != m_package) {
    m_package = package;
    m_packageMembers.clear();
  }
  // An empty member list doubles as "not built yet", which is why a changed package clears it
  // above. A package list without usable members is simply scanned again at the next search.
  if (needPackage && m_packageMembers.empty()) BuildMembers();
  if (!m_rowIndex) BuildRowIndex();

  const std::wstring c = plat::LowerAZ(plat::TrimW(company)), p = plat::LowerAZ(plat::TrimW(product));
  std::vector<ChecklistHit> out;
  if (needPackage) {
    CFilePackage& pk = *m_package;
    const CTable& sub = *pk.m_pSub;
    const CTable& pkg = *pk.m_pPackage;
    const int sId = sub.FindColumn(L"PACKAGE_ID"), pCompany = pkg.FindColumn(L"COMPANY");
    for (int i : m_packageMembers) {
      const int row = pk.FindRowByDbId(Cell(sub, i, sId));
      if (row < 0) continue;
      if (!c.empty() && !Contains(plat::LowerAZ(Cell(pkg, row, pCompany)), c)) continue;
      // The text compared is the full package name for this member, the same one Cells shows, so a
      // member can be found by its displayed name.
      if (!p.empty() && !Contains(plat::LowerAZ(pk.GetPackageName(row, i)), p)) continue;
      out.push_back({ChecklistHit::Member, i});
    }
  }
  if (type != kTypePackage) {
    const RowIndex& idx = *m_rowIndex;
    // The product type decides how strictly "-" is read. A Microsoft Windows row with file cells "
    // - " is listed as Windows under kTypeAll, but counts as a program under kTypeSingle and is
    // left out under kTypeWindows.
    const std::vector<char>& windows = type == kTypeAll ? idx.windowsTrimmed : idx.windowsExact;
    for (int r = 0, n = static_cast<int>(idx.company.size()); r < n; ++r) {
      const bool win = windows[r] != 0;
      if ((type == kTypeSingle && win) || (type == kTypeWindows && !win)) continue;
      if (!Contains(idx.company[r], c) || !Contains(idx.product[r], p)) continue;
      out.push_back({win ? ChecklistHit::Windows : ChecklistHit::Program, r});
    }
  }
  hits = std::move(out);
  return Status::Ok;
}

// The hit must come from the last search: its index is used unchecked, and for a member the
// package row is assumed to exist because Search dropped those without one. With the file object
// gone, the cells come back empty.
ChecklistCells ChecklistSearch::Cells(const ChecklistHit& hit) const {
  ChecklistCells cells;
  if (hit.kind == ChecklistHit::Member) {
    if (!m_package) return cells;
    CFilePackage& pk = *m_package;
    const CTable& sub = *pk.m_pSub;
    const int row = pk.FindRowByDbId(sub.GetCell(hit.index, L"PACKAGE_ID"));
    cells.type = kWordPackage;
    cells.company = plat::TrimW(pk.m_pPackage->GetCell(row, L"COMPANY"));
    cells.product = plat::TrimW(pk.GetPackageName(row, hit.index));
    cells.exe = L"-";
    cells.price = plat::TrimW(FormatThousandsInt64(sub.GetCell(hit.index, L"PRICE")));
    return cells;
  }
  if (!m_checkList) return cells;
  const CTable& t = *m_checkList->m_pCheckList;
  cells.type = hit.kind == ChecklistHit::Windows ? kWordWindows : kWordSingle;
  cells.company = plat::TrimW(t.GetCell(hit.index, L"DISP_COMPANY"));
  cells.product = plat::TrimW(t.GetCell(hit.index, L"DISP_PRODUCT"));
  cells.exe = plat::TrimW(t.GetCell(hit.index, L"EXE_FILE"));
  cells.price = plat::TrimW(FormatThousandsInt64(t.GetCell(hit.index, L"PRICE")));
  return cells;
}

// The null test comes first because a store without a check list would otherwise equal an empty
// m_checkList, and ValidEntries would dereference null. The package is compared once a search has
// read one.
bool ChecklistSearch::IsCurrent() const {
  if (!m_checkList || GetCheckListFile() != m_checkList) return false;
  return !m_package || GetPackageFile() == m_package;
}

// Afterwards Cells gives empty texts and ValidEntries returns nothing until Search has run again.
void ChecklistSearch::Reset() {
  m_checkList.reset();
  m_package.reset();
  m_packageMembers.clear();
  m_rowIndex.reset();
}

std::vector<ChecklistEntry> ChecklistSearch::ValidEntries(const std::vector<ChecklistEntry>& picks) const {
  std::vector<ChecklistEntry> out;
  if (!IsCurrent()) return out;
  const int checkRows = m_checkList->m_pCheckList->GetRowCount();
  const int subRows = m_package ? m_package->m_pSub->GetRowCount() : 0;
  for (const auto& e : picks) {
    // An unknown word keeps -1, which no index from 0 up can be below, so the entry is dropped.
    // With 10 rows, index 9 passes and 10 does not; without a package the limit is 0 and package
    // entries go too.
    int rows = -1;
    if (e.word == kWordPackage) rows = subRows;
    else if (e.word == kWordSingle || e.word == kWordWindows) rows = checkRows;
    if (e.index >= 0 && e.index < rows) out.push_back(e);
  }
  return out;
}
