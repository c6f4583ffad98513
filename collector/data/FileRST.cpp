/*
 * Keeps a result set of five tables in memory, loads it from an enciphered file and writes it
 * back. Load holds the file open in m_file for Update, while Save goes to a path of its own and
 * leaves the held file alone. The tables are owned by the object, but ResetTable can swap one for
 * an empty successor, so pointers from GetTable are good only until then.
 */
#include "collector/data/FileRST.h"

#include "collector/data/CollectorUtil.h"
#include "collector/data/FilePackage.h"

namespace {
const wchar_t kFolder[] = L"\\RST";
const wchar_t kUserInfoTag[] = L"#USERINFO";
// Equals the number of "#USERINFO" columns set in the constructor (ID and eight more); change both
// together.
constexpr std::size_t kUserInfoCells = 9;

using datafile::MakeTable;

}  // namespace

CFileRST::CFileRST()
    : m_pBaseInfo(MakeTable<CTableSingle>(
          L"#BASEINFO",
          L"AREA\tREGU_HOST\tREGU_FORM\tREGULATOR\tREGU_DATE\tREGU_ORGAN\tBUSI_TYPE\tBUSI_DIVISION\tCORP_NO\tCORP_NAME\t"
          L"BUSI_NO\tCEO_NAME\tCEO_NO\tIDENTIFIER_NAME\tIDENTIFIER_POSITION\tIDENTIFIER_RANK\tPC_COUNT\tCORP_TEL\t"
          L"CORP_ADDRESS\tMEMO\tPEOPLE_COUNT")),
      m_pHeader(MakeTable<CTableSingle>(L"#HEADER", L"KestraluxVer")),
      m_pUserInfo(MakeTable<CTableMulti>(
          kUserInfoTag, L"ID\tGROUP_NAME\tPC_NAME\tUSER_NAME\tCPU_KINDS\tOS_KINDS\tPC_KINDS\tPC_IP\tPC_CPU")),
      m_pSwList(MakeTable<CTableMulti>(
          L"#SWLIST",
          L"ID\tGUBUN\tDB_ID\tCOMPANY\tPRODUCT\tPRICE\tINSTALL_CNT\tETC\tSW_TYPE\tGRP_ID\tGRP_NAME\tGRP_SEQ\tRIGHT_CNT")),
      m_pPcHistory(MakeTable<CTableMulti>(
          L"#PCHISTORY", L"USER_ID\tSW_ID\tEXE_FILE\tPATH\tCREATE_DATE\tSERIAL_NO\tINSTALL_DATE")) {}

CFileRST::~CFileRST() { m_file.Close(); }

// Load and GetTable work from this list, while Serialize and Save name the same tables themselves.
// A new table has to be added in all three places, or it would be read but not written.
std::vector<CTable*> CFileRST::Tables() const {
  return {m_pHeader.get(), m_pBaseInfo.get(), m_pUserInfo.get(), m_pSwList.get(), m_pPcHistory.get()};
}

CTable* CFileRST::GetTable(const std::wstring& tag) {
  for (CTable* t : Tables())
    if (t->m_strName == tag) return t;
  return nullptr;
}

bool CFileRST::Load(const std::wstring& name, bool fullPath) {
  // Set before the load is tried, so it holds the last name asked for even when loading fails,
  // unlike m_strFileName.
  m_strLoadName = name;
  std::wstring path = datafile::KindPath(name, fullPath, kFolder);
  // A "#USERINFO" row of fewer than 9 cells gets TAB and "-" appended once.
  if (!datafile::LoadTables(m_file, path, plat::kFileReadWrite | plat::kShareDenyWrite, Tables(),
                            ShortRowFill{m_pUserInfo.get(), kUserInfoCells}))
    return false;
  m_strFileName = path;
  return true;
}

void CFileRST::Serialize(ByteArray& bytes) const {
  datafile::AppendTables(bytes,
                         {m_pHeader.get(), m_pBaseInfo.get(), m_pUserInfo.get(), m_pSwList.get(), m_pPcHistory.get()});
}

bool CFileRST::Update() {
  ByteArray bytes;
  Serialize(bytes);
  // Sets m_nLastError to 0 before its own checks, so Update needs no reset.
  return datafile::RewriteHeldFile(m_file, std::move(bytes), m_nLastError);
}

bool CFileRST::Save(const std::wstring& name, bool fullPath) {
  m_nLastError = 0;
  if (!fullPath && !EnsureFolder(datafile::KindFolder(kFolder))) return false;
  datafile::WriteResult result;
  if (datafile::WriteNewTablesFile(
          datafile::KindPath(name, fullPath, kFolder),
          {m_pHeader.get(), m_pBaseInfo.get(), m_pUserInfo.get(), m_pSwList.get(), m_pPcHistory.get()}, result))
    return true;
  m_nLastError = result.error;
  return false;
}

namespace {
template <class T>
CTable* Replace(std::unique_ptr<T>& slot, bool deleteOld) {
  auto fresh = std::make_unique<T>();
  // Tag and columns are carried over so that GetTable and lookups by column name still work; the
  // rows are not.
  fresh->m_strName = slot->m_strName;
  fresh->m_arrColumns = slot->m_arrColumns;
  // Here the assignment destroys the old table, and pointers to it become invalid. In the other
  // branch release gives up ownership first, so the same assignment has nothing to delete.
  if (deleteOld)
    slot = std::move(fresh);
  else {
    (void)slot.release();  // the caller holds the old table and deletes it
    slot = std::move(fresh);
  }
  return slot.get();
}
}  // namespace

// Each owner is tested by itself because Replace needs the unique_ptr, with its exact table type,
// and Tables gives only plain pointers.
CTable* CFileRST::ResetTable(const std::wstring& tag, bool deleteOld) {
  if (m_pHeader->m_strName == tag) return Replace(m_pHeader, deleteOld);
  if (m_pBaseInfo->m_strName == tag) return Replace(m_pBaseInfo, deleteOld);
  if (m_pUserInfo->m_strName == tag) return Replace(m_pUserInfo, deleteOld);
  if (m_pSwList->m_strName == tag) return Replace(m_pSwList, deleteOld);
  if (m_pPcHistory->m_strName == tag) return Replace(m_pPcHistory, deleteOld);
  return nullptr;
}
