/*
 * Reads two lists from the program folder into tables and answers lookups on the package list.
 * Each Load opens its file through a local SharedFile, fills the tables and closes the file again,
 * so no handle outlives the call. The package list then indexes its "#SUB" rows by package, which
 * is why its lookups are meant to follow a successful Load.
 */
#include "collector/data/FilePackage.h"

#include "collector/data/FileCheckList.h"

namespace {
using datafile::MakeTable;

// White space as the C locale's iswspace knows it.
bool IsSpace(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); }

// For a text of blanks alone b reaches e, the second loop does not run and the result is empty.
std::wstring Trim(const std::wstring& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && IsSpace(s[b])) ++b;
  while (e > b && IsSpace(s[e - 1])) --e;
  return s.substr(b, e - b);
}

bool LoadAndClose(datafile::SharedFile& file, const std::wstring& path, const std::vector<CTable*>& tables) {
  bool ok = datafile::LoadTables(file, path, plat::kFileRead | plat::kShareDenyWrite, tables);
  // Runs after a failure too, when LoadTables may already have closed the file, so closing twice
  // must be harmless.
  file.Close();
  return ok;
}
}  // namespace

// ---- CFileFilter ----

CFileFilter::CFileFilter()
    : m_pHeader(MakeTable<CTableSingle>(L"#HEADER", L"Version")),
      m_pSwList(MakeTable<CTableMulti>(L"#SWLIST", L"COMPANY\tPRODUCT\tVERSION\tORIGINAL_FILE")) {}

CFileFilter::~CFileFilter() = default;

CTable* CFileFilter::GetTable(const std::wstring& tag) {
  return datafile::FindTable({m_pHeader.get(), m_pSwList.get()}, tag);
}

bool CFileFilter::Load(const std::wstring& name, bool fullPath) {
  std::wstring path = datafile::ProgramFolderPath(name, fullPath);
  datafile::SharedFile file;
  if (!LoadAndClose(file, path, {m_pHeader.get(), m_pSwList.get()})) return false;
  m_strFileName = path;
  return true;
}

// ---- CFilePackage ----

CFilePackage::CFilePackage()
    : m_pHeader(MakeTable<CTableSingle>(L"#HEADER", L"Version")),
      m_pPackage(MakeTable<CTableMulti>(L"#PACKAGE", L"DB_ID\tCOMPANY\tPRODUCT\tSW_TYPE\tGRP_ID\tGRP_NAME\tGRP_SEQ\tSUIT")),
      m_pSub(MakeTable<CTableMulti>(L"#SUB", L"PACKAGE_ID\tNAME\tPRICE\tSUIT")) {}

CFilePackage::~CFilePackage() = default;

CTable* CFilePackage::GetTable(const std::wstring& tag) {
  return datafile::FindTable({m_pHeader.get(), m_pPackage.get(), m_pSub.get()}, tag);
}

bool CFilePackage::Load(const std::wstring& name, bool fullPath) {
  std::wstring path = datafile::ProgramFolderPath(name, fullPath);
  datafile::SharedFile file;
  if (!LoadAndClose(file, path, {m_pHeader.get(), m_pPackage.get(), m_pSub.get()})) return false;
  // Must follow the load, since it reads the rows just placed in m_pSub.
  FillPackageSubRows();
  m_strFileName = path;
  return true;
}

// Collects runs of neighbouring rows with one PACKAGE_ID and stores each run when it ends. IDs A,
// A, B, A in rows 0 to 3 give A "0;1;3" and B "2". Rows with an empty ID are left out.
void CFilePackage::FillPackageSubRows() {
  std::wstring currentId, currentList;
  auto store = [this](const std::wstring& id, const std::wstring& list) {
    // An ID that comes back after other packages extends its earlier list instead of replacing it.
    auto it = m_mapPackageSubRows.find(id);
    if (it == m_mapPackageSubRows.end())
      m_mapPackageSubRows.emplace(id, list);
    else
      it->second += L";" + list;
  };
  int n = m_pSub->GetRowCount();
  for (int r = 0; r < n; ++r) {
    std::wstring id = m_pSub->GetCell(r, L"PACKAGE_ID");
    if (id == currentId) {
      currentList += L";" + std::to_wstring(r);
      continue;
    }
    if (!currentId.empty()) store(currentId, currentList);
    currentId = id;
    currentList = std::to_wstring(r);
  }
  // The last run has no following row to end it, so it is stored here.
  if (!currentId.empty()) store(currentId, currentList);
}

int CFilePackage::FindRowByDbId(const std::wstring& dbId) {
  return datafile::FindRowByKey(*m_pPackage, L"DB_ID", m_mapDbIdToRow, m_mapBuilt, dbId);
}

std::wstring CFilePackage::GetPackageName(int packageRow, int subRow) const {
  // Trimming comes before the tests below: PRODUCT " Foo " with NAME "Pro " gives "Foo(Pro)", and
  // NAME " - " gives just "Foo".
  std::wstring product = Trim(m_pPackage->GetCell(packageRow, L"PRODUCT"));
  std::wstring name = Trim(m_pSub->GetCell(subRow, L"NAME"));
  if (name.empty() || name == L"-" || name == L"0") return product;
  return product + L"(" + name + L")";
}
