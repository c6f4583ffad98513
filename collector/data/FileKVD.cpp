/*
 * Holds one PC's record as three tables and moves it between memory and an enciphered file. The
 * constructor gives each table its tag and columns, which loading and GetTable rely on. Load fills
 * the tables and keeps the file open in m_file; Update enciphers the tables back into that open
 * file, so it needs a successful Load first. Save writes to a path of its own and needs no earlier
 * Load. Both writers take their text from Serialize.
 */
#include "collector/data/FileKVD.h"

#include "collector/data/CollectorUtil.h"
#include "collector/data/codec/HistoryLog.h"

namespace {
const wchar_t kHeaderColumns[] = L"KestraluxVer\tStartTime\tCheckListVer";
const wchar_t kUserInfoColumns[] = L"GROUP_NAME\tPC_NAME\tUSER_NAME\tCPU_KINDS\tOS_KINDS\tPC_KINDS\tPC_IP\tPC_CPU";
// SortRows uses a column's index as the cell index within a row, so this order must match the
// order of the cells in the files.
const wchar_t kSwListColumns[] =
    L"GUBUN\tDB_ID\tCOMPANY\tPRODUCT\tVERSION\tORIGINAL_FILE\tEXE_FILE\tDISP_COMPANY\tDISP_PRODUCT\tPRICE\tPATH\t"
    L"CREATE_DATE\tSERIAL_NO\tSW_TYPE\tGRP_ID\tGRP_NAME\tGRP_SEQ\tETC\tINSTALL_DATE\tREG\tWEB\tLIC";
// KindFolder appends this straight to "CheckOut", so the leading backslash is needed.
const wchar_t kFolder[] = L"\\KVD";
}  // namespace

CFileKVD::CFileKVD()
    : m_pHeader(std::make_unique<CTableSingle>()),
      m_pUserInfo(std::make_unique<CTableSingle>()),
      m_pSwList(std::make_unique<CTableMulti>()) {
  m_pHeader->m_strName = L"#HEADER";
  m_pHeader->SetColumns(kHeaderColumns, L"\t");
  m_pUserInfo->m_strName = L"#USERINFO";
  m_pUserInfo->SetColumns(kUserInfoColumns, L"\t");
  m_pSwList->m_strName = L"#SWLIST";
  m_pSwList->SetColumns(kSwListColumns, L"\t");
}

CFileKVD::~CFileKVD() { m_file.Close(); }

CTable* CFileKVD::GetTable(const std::wstring& tag) {
  return datafile::FindTable({m_pHeader.get(), m_pUserInfo.get(), m_pSwList.get()}, tag);
}

bool CFileKVD::Load(const std::wstring& name, bool fullPath) {
  std::wstring path = datafile::KindPath(name, fullPath, kFolder);
  if (!datafile::LoadTables(m_file, path, plat::kFileReadWrite | plat::kShareDenyNone,
                            {m_pHeader.get(), m_pUserInfo.get(), m_pSwList.get()}))
    return false;
  m_strFileName = path;
  m_bLoaded = true;
  return true;
}

void CFileKVD::Serialize(ByteArray& bytes) const {
  datafile::AppendTables(bytes, {m_pHeader.get(), m_pUserInfo.get(), m_pSwList.get()});
}

bool CFileKVD::Update() {
  m_nLastError = 0;
  if (!m_bLoaded) return false;
  ByteArray bytes;
  Serialize(bytes);
  return datafile::RewriteHeldFile(m_file, std::move(bytes), m_nLastError);
}

bool CFileKVD::Save(const std::wstring& name, bool fullPath) {
  // Cleared first because several failures below return before any write; they then report 0
  // rather than an older error.
  m_nLastError = 0;
  // The key in force is always the configured data-file key (see SetDataFileKey), so
  // there is nothing to set here.
  if (!fullPath && !EnsureFolder(datafile::KindFolder(kFolder))) return false;
  std::wstring path = datafile::KindPath(name, fullPath, kFolder);
  LogEvent(L"KVD File Save Start", path, L"OK");

  ByteArray bytes;
  Serialize(bytes);
  if (bytes.empty()) {
    LogEvent(L"KVD file save failed", path, L"Get Contents error");
    return false;
  }
  EncipherBytes(bytes);
  StringArray check;
  // The enciphered bytes must decipher again before the target is touched; if they do not, an
  // existing file at path stays as it was.
  if (!DecipherBytesToLines(check, bytes)) {
    LogEvent(L"KVD file save failed", path, L"Decrypt error");
    return false;
  }

  datafile::WriteResult r = datafile::ReplaceFile(path, plat::kFileReadWrite | plat::kShareDenyWrite, bytes);
  m_nLastError = r.error;
  if (r.stage == datafile::WriteStage::Open) {
    LogEvent(L"KVD file save failed", path, plat::SystemMessageText(r.error));
    return false;
  }
  if (!r.ok()) {
    LogError(r.error, L"KVD File write error", path, L"");
    LogEvent(L"KVD File Save End", path, L"Failed");
    return false;
  }
  // Only the remembered name changes: m_file is not reopened, so Update still writes to the file
  // that Load opened.
  m_strFileName = path;
  LogEvent(L"KVD File Save End", path, L"OK");
  return true;
}

void CFileKVD::SortSwList(const std::wstring& key1, bool ascending, const std::wstring& key2) {
  datafile::SortRows(*m_pSwList, key1, ascending, key2);
}
