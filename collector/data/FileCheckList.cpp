/*
 * Keeps the two check lists as a header table and a row table in memory, and moves them to and
 * from files. Both classes hand their work to shared templates that reach into their public
 * members, so a change there affects both. Load fills the tables and leaves the file held in
 * m_file; Update writes the tables back through that held file, while Save writes a separate new
 * one. Look-ups by DB_ID use an index built once from the rows present at that moment.
 */
#include "collector/data/FileCheckList.h"

namespace {
const wchar_t kCheckListColumns[] =
    L"DB_ID\tCOMPANY\tPRODUCT\tVERSION\tORIGINAL_FILE\tEXE_FILE\tDISP_COMPANY\tDISP_PRODUCT\tPRICE\tSW_TYPE\tGRP_ID\t"
    L"GRP_NAME\tGRP_SEQ\tREG_PATH\tREG\tWEB\tLIC";
const wchar_t kUserCheckListColumns[] =
    L"DB_ID\tCOMPANY\tPRODUCT\tVERSION\tORIGINAL_FILE\tEXE_FILE\tDISP_COMPANY\tDISP_PRODUCT\tPRICE\tSW_TYPE\tGRP_ID\t"
    L"GRP_NAME\tGRP_SEQ\tREG_PATH\tFILE_SIZE\tSHA1";

// The check list and the user check list differ only in their columns and in how
// Load opens the file; the steps below serve both.
template <class L>
void MakeTables(L& list, const wchar_t* columns) {
  // Called from the constructors, so both tables exist before any other method dereferences them.
  list.m_pHeader = datafile::MakeTable<CTableSingle>(L"#HEADER", L"Version");
  list.m_pCheckList = datafile::MakeTable<CTableMulti>(L"#CHECKLIST", columns);
}

template <class L>
CTable* FindListTable(L& list, const std::wstring& tag) {
  return datafile::FindTable({list.m_pHeader.get(), list.m_pCheckList.get()}, tag);
}

template <class L>
bool LoadList(L& list, const std::wstring& name, bool fullPath, unsigned flags) {
  std::wstring path = datafile::ProgramFolderPath(name, fullPath);
  if (!datafile::LoadTables(list.m_file, path, flags, {list.m_pHeader.get(), list.m_pCheckList.get()}))
    return false;
  // Set only after the tables have loaded, so a failed load leaves the earlier name in place.
  list.m_strFileName = path;
  return true;
}

template <class L>
void SerializeList(const L& list, ByteArray& bytes) {
  // The header table is written before the rows; Load names the tables in the same order.
  datafile::AppendTables(bytes, {list.m_pHeader.get(), list.m_pCheckList.get()});
}

template <class L>
bool UpdateList(L& list) {
  ByteArray bytes;
  // The whole new content is built in memory before the held file is touched.
  list.Serialize(bytes);
  return datafile::RewriteHeldFile(list.m_file, std::move(bytes), list.m_nLastError);
}

template <class L>
bool SaveList(L& list, const std::wstring& name, bool fullPath) {
  std::wstring path = datafile::ProgramFolderPath(name, fullPath);
  ByteArray bytes;
  list.Serialize(bytes);
  datafile::WriteResult result;
  // Only the name follows the new file; m_file is left alone, so a later Update still goes to the
  // file that Load opened.
  if (!datafile::WriteNewFile(path, std::move(bytes), result)) return false;
  list.m_strFileName = path;
  return true;
}
}  // namespace

namespace datafile {
int FindRowByKey(CTable& table, const std::wstring& column, std::unordered_map<std::wstring, int>& map,
                 std::once_flag& built, const std::wstring& key) {
  // Concurrent first callers wait here until one has filled the map; after that it is only read,
  // which needs no lock. If filling throws, the flag stays unset and the next call tries again.
  // The map and the flag belong together: another column or table needs its own pair.
  std::call_once(built, [&] {
    int n = table.GetRowCount();
    map.reserve(static_cast<std::size_t>(n));
    // Assignment overwrites, so a later row wins: with the same key in rows 2 and 5 the map ends
    // with 5.
    for (int r = 0; r < n; ++r) map[table.GetCell(r, column)] = r;
  });
  auto it = map.find(key);
  return it == map.end() ? -1 : it->second;
}
}  // namespace datafile

// ---- CFileCheckList ----

CFileCheckList::CFileCheckList() { MakeTables(*this, kCheckListColumns); }

CFileCheckList::~CFileCheckList() { m_file.Close(); }

CTable* CFileCheckList::GetTable(const std::wstring& tag) { return FindListTable(*this, tag); }

bool CFileCheckList::Load(const std::wstring& name, bool fullPath) {
  return LoadList(*this, name, fullPath, plat::kFileRead | plat::kShareDenyWrite);
}

void CFileCheckList::Serialize(ByteArray& bytes) const { SerializeList(*this, bytes); }

bool CFileCheckList::Update() { return UpdateList(*this); }

bool CFileCheckList::Save(const std::wstring& name, bool fullPath) { return SaveList(*this, name, fullPath); }

int CFileCheckList::FindRowByDbId(const std::wstring& dbId) {
  // Load the list before the first look-up: rows loaded, added or moved after it are not reflected
  // in the index, which is never rebuilt.
  return datafile::FindRowByKey(*m_pCheckList, L"DB_ID", m_mapDbIdToRow, m_mapBuilt, dbId);
}

// ---- CFileUserCheckList ----

CFileUserCheckList::CFileUserCheckList() { MakeTables(*this, kUserCheckListColumns); }

CFileUserCheckList::~CFileUserCheckList() { m_file.Close(); }

CTable* CFileUserCheckList::GetTable(const std::wstring& tag) { return FindListTable(*this, tag); }

bool CFileUserCheckList::Load(const std::wstring& name, bool fullPath) {
  return LoadList(*this, name, fullPath, plat::kFileReadWrite | plat::kShareDenyWrite);
}

void CFileUserCheckList::Serialize(ByteArray& bytes) const { SerializeList(*this, bytes); }

bool CFileUserCheckList::Update() { return UpdateList(*this); }

bool CFileUserCheckList::Save(const std::wstring& name, bool fullPath) { return SaveList(*this, name, fullPath); }
