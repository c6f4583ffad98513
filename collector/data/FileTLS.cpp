/*
 * Keeps the aggregate of many PCs as five tables and carries them to and from an enciphered file.
 * Load fills the tables and leaves the file open in m_file, which Update rewrites; Save writes the
 * same tables to a path of its own. Failures come back as false, with m_nLastError giving the
 * write's error code, and Save alone also speaks to the user.
 */
#include "collector/data/FileTLS.h"

#include "collector/data/CollectorUtil.h"
#include "collector/data/FilePackage.h"
#include "platform/filesafe.h"
#include "platform/prompt.h"

namespace {
const wchar_t kFolder[] = L"\\TLS";

using datafile::MakeTable;
}  // namespace

CFileTLS::CFileTLS()
    : m_pHeader(MakeTable<CTableSingle>(L"#HEADER", L"KestraluxVer")),
      m_pUserInfo(MakeTable<CTableMulti>(
          L"#USERINFO", L"ID\tGROUP_NAME\tPC_NAME\tUSER_NAME\tCPU_KINDS\tOS_KINDS\tPC_KINDS\tPC_IP\tPC_CPU")),
      m_pSwList(MakeTable<CTableMulti>(
          L"#SWLIST",
          L"ID\tGUBUN\tDB_ID\tCOMPANY\tPRODUCT\tPRICE\tINSTALL_CNT\tETC\tSW_TYPE\tGRP_ID\tGRP_NAME\tGRP_SEQ")),
      m_pPcHistory(MakeTable<CTableMulti>(
          L"#PCHISTORY", L"USER_ID\tSW_ID\tEXE_FILE\tPATH\tCREATE_DATE\tSERIAL_NO\tINSTALL_DATE")),
      m_pKeyList(MakeTable<CTableMulti>(L"#KEYLIST", L"COMPANY\tPRODUCT\tVERSION\tORIGINAL_FILE\tEXE_FILE")) {}

CFileTLS::~CFileTLS() { m_file.Close(); }

CTable* CFileTLS::GetTable(const std::wstring& tag) {
  // The first match wins, and an unknown tag gives null, so callers must test the result.
  return datafile::FindTable({m_pHeader.get(), m_pUserInfo.get(), m_pSwList.get(), m_pPcHistory.get(), m_pKeyList.get()},
                             tag);
}

bool CFileTLS::Load(const std::wstring& name, bool fullPath) {
  std::wstring path = datafile::KindPath(name, fullPath, kFolder);
  if (!datafile::LoadTables(m_file, path, plat::kFileReadWrite | plat::kShareDenyWrite,
                            {m_pHeader.get(), m_pUserInfo.get(), m_pSwList.get(), m_pPcHistory.get(), m_pKeyList.get()}))
    return false;
  // Reached only with filled tables, so a failed load leaves the earlier name in place.
  m_strFileName = path;
  return true;
}

void CFileTLS::Serialize(ByteArray& bytes) const {
  // Save passes the same five tables in the same order by itself; keep the two lists alike, or
  // Update and Save would write different contents.
  datafile::AppendTables(bytes,
                         {m_pHeader.get(), m_pUserInfo.get(), m_pSwList.get(), m_pPcHistory.get(), m_pKeyList.get()});
}

bool CFileTLS::Update() {
  ByteArray bytes;
  Serialize(bytes);
  return datafile::RewriteHeldFile(m_file, std::move(bytes), m_nLastError);
}

bool CFileTLS::Save(const std::wstring& name, bool fullPath) {
  m_nLastError = 0;
  // A full path is taken as given and no folder is made for it. A failure here leaves the error at
  // 0 and shows no message.
  if (!fullPath && !EnsureFolder(datafile::KindFolder(kFolder))) return false;
  datafile::WriteResult r;
  const std::wstring path = datafile::KindPath(name, fullPath, kFolder);
  if (datafile::WriteNewTablesFile(
          path, {m_pHeader.get(), m_pUserInfo.get(), m_pSwList.get(), m_pPcHistory.get(), m_pKeyList.get()}, r))
    return true;
  m_nLastError = r.error;
  // Failures at a later stage show no box; the caller learns of them from false and m_nLastError.
  if (r.stage == datafile::WriteStage::Open) {
    // The system's text of the error, in the words the user is shown.
    std::wstring text = plat::WriteFailureReason(path, r.error);
    if (!text.empty()) plat::Prompts().MessageBox(L"MAKE TLS FAIL.\r\n\r\n" + text, L"", plat::MB_OK);
  }
  return false;
}

void CFileTLS::SortSwList(const std::wstring& key1, bool ascending, const std::wstring& key2) {
  datafile::SortRows(*m_pSwList, key1, ascending, key2);
}
