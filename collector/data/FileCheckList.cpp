#include "collector/data/FileCheckList.h"

namespace {
const wchar_t kCheckListColumns[] =
    L"DB_ID\tCOMPANY\tPRODUCT\tVERSION\tORIGINAL_FILE\tEXE_FILE\tDISP_COMPANY\tDISP_PRODUCT\tPRICE\tSW_TYPE\tGRP_ID\t"
    L"GRP_NAME\tGRP_SEQ\tREG_PATH\tREG\tWEB\tLIC";
const wchar_t kUserCheckListColumns[] =
    L"DB_ID\tCOMPANY\tPRODUCT\tVERSION\tORIGINAL_FILE\tEXE_FILE\tDISP_COMPANY\tDISP_PRODUCT\tPRICE\tSW_TYPE\tGRP_ID\t"
    L"GRP_NAME\tGRP_SEQ\tREG_PATH\tFILE_SIZE\tSHA1";

void MakeTables(std::unique_ptr<CTableSingle>& header, std::unique_ptr<CTableMulti>& list, const wchar_t* columns) {
  header = std::make_unique<CTableSingle>();
  header->m_strName = L"#HEADER";
  header->SetColumns(L"Version", L"\t");
  list = std::make_unique<CTableMulti>();
  list->m_strName = L"#CHECKLIST";
  list->SetColumns(columns, L"\t");
}

bool SaveList(const std::wstring& path, const ByteArray& plain) {
  ByteArray bytes = plain;
  if (bytes.empty()) return false;
  EncipherBytes(bytes);
  return datafile::ReplaceFile(path, plat::kFileReadWrite | plat::kShareDenyNone, bytes).ok();
}

bool UpdateList(datafile::SharedFile& file, const ByteArray& plain) {
  if (!file.IsOpen() || plain.empty()) return false;
  ByteArray bytes = plain;
  EncipherBytes(bytes);
  return file.ReplaceContents(bytes);
}
}  // namespace

namespace datafile {
int FindRowByKey(CTable& table, const std::wstring& column, std::unordered_map<std::wstring, int>& map,
                 std::once_flag& built, const std::wstring& key) {
  std::call_once(built, [&] {
    int n = table.GetRowCount();
    map.reserve(static_cast<std::size_t>(n));
    for (int r = 0; r < n; ++r) map[table.GetCell(r, column)] = r;
  });
  auto it = map.find(key);
  return it == map.end() ? -1 : it->second;
}
}  // namespace datafile

// ---- CFileCheckList ----

CFileCheckList::CFileCheckList() { MakeTables(m_pHeader, m_pCheckList, kCheckListColumns); }

CFileCheckList::~CFileCheckList() { m_file.Close(); }

CTable* CFileCheckList::GetTable(const std::wstring& tag) {
  return datafile::FindTable({m_pHeader.get(), m_pCheckList.get()}, tag);
}

bool CFileCheckList::Load(const std::wstring& name, bool fullPath) {
  std::wstring path = datafile::ProgramFolderPath(name, fullPath);
  if (!datafile::LoadTables(m_file, path, plat::kFileRead | plat::kShareDenyWrite,
                            {m_pHeader.get(), m_pCheckList.get()}))
    return false;
  m_strFileName = path;
  return true;
}

void CFileCheckList::Serialize(ByteArray& bytes) const {
  datafile::AppendTables(bytes, {m_pHeader.get(), m_pCheckList.get()});
}

bool CFileCheckList::Update() {
  ByteArray bytes;
  Serialize(bytes);
  return UpdateList(m_file, bytes);
}

bool CFileCheckList::Save(const std::wstring& name, bool fullPath) {
  std::wstring path = datafile::ProgramFolderPath(name, fullPath);
  ByteArray bytes;
  Serialize(bytes);
  if (!SaveList(path, bytes)) return false;
  m_strFileName = path;
  return true;
}

int CFileCheckList::FindRowByDbId(const std::wstring& dbId) {
  return datafile::FindRowByKey(*m_pCheckList, L"DB_ID", m_mapDbIdToRow, m_mapBuilt, dbId);
}

// ---- CFileUserCheckList ----

CFileUserCheckList::CFileUserCheckList() { MakeTables(m_pHeader, m_pCheckList, kUserCheckListColumns); }

CFileUserCheckList::~CFileUserCheckList() { m_file.Close(); }

CTable* CFileUserCheckList::GetTable(const std::wstring& tag) {
  return datafile::FindTable({m_pHeader.get(), m_pCheckList.get()}, tag);
}

bool CFileUserCheckList::Load(const std::wstring& name, bool fullPath) {
  std::wstring path = datafile::ProgramFolderPath(name, fullPath);
  if (!datafile::LoadTables(m_file, path, plat::kFileReadWrite | plat::kShareDenyWrite,
                            {m_pHeader.get(), m_pCheckList.get()}))
    return false;
  m_strFileName = path;
  return true;
}

void CFileUserCheckList::Serialize(ByteArray& bytes) const {
  datafile::AppendTables(bytes, {m_pHeader.get(), m_pCheckList.get()});
}

bool CFileUserCheckList::Update() {
  ByteArray bytes;
  Serialize(bytes);
  return UpdateList(m_file, bytes);
}

bool CFileUserCheckList::Save(const std::wstring& name, bool fullPath) {
  std::wstring path = datafile::ProgramFolderPath(name, fullPath);
  ByteArray bytes;
  Serialize(bytes);
  if (!SaveList(path, bytes)) return false;
  m_strFileName = path;
  return true;
}
