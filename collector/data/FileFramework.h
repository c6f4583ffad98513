// The interface that every data-file class of the collector shares, and the steps
// their loaders, serialisers and sorts have in common.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "collector/data/SharedFile.h"
#include "collector/data/codec/Table.h"

class CFileFramework {
 public:
  CFileFramework() = default;
  virtual ~CFileFramework() = default;
  CFileFramework(const CFileFramework&) = delete;
  CFileFramework& operator=(const CFileFramework&) = delete;

  // The table whose tag equals the given one exactly; null when none has it.
  virtual CTable* GetTable(const std::wstring& tag) = 0;
  // name: a full path when fullPath is set, else a bare name under the class's folder.
  virtual bool Load(const std::wstring& name, bool fullPath) = 0;
  // Rewrites the file that Load left open.
  virtual bool Update() = 0;
  // Writes the whole object as a new file.
  virtual bool Save(const std::wstring& name, bool fullPath) = 0;
  // Only the result file replaces tables; everyone else has none to reset.
  virtual CTable* ResetTable(const std::wstring& tag, bool deleteOld) { return nullptr; }

  std::wstring m_strFileName;  // full path once a load (or, by class, a save) opened it
  // Why the last Update or Save failed, for the user's message: the Windows error code
  // of the write, 0 when nothing was written for want of contents (or of a held file).
  std::uint32_t m_nLastError = 0;
};

namespace datafile {

// The folder of a file kind under the program folder: <program folder>CheckOut<sub>,
// sub being "\KVD", "\TLS" or "\RST".
std::wstring KindFolder(const wchar_t* sub);
// name itself when fullPath is set, else KindFolder(sub) + "\" + name.
std::wstring KindPath(const std::wstring& name, bool fullPath, const wchar_t* sub);
// name itself when fullPath is set, else the program folder + name (key files).
std::wstring ProgramFolderPath(const std::wstring& name, bool fullPath);

// A new empty table tagged tag with the TAB-separated columns.
template <class T>
std::unique_ptr<T> MakeTable(const wchar_t* tag, const wchar_t* columns) {
  auto t = std::make_unique<T>();
  t->m_strName = tag;
  t->SetColumns(columns, L"\t");
  return t;
}

// The first table (in the given order) whose tag equals tag exactly.
CTable* FindTable(std::initializer_list<CTable*> tables, const std::wstring& tag);

// Load steps shared by every loader: open path into file with flags; read, decipher
// and split it into lines (an empty file fails); move back to the start; remove CR
// from every line; complete the short rows of fill's table (FillShortRows); locate
// every table's markers and fill the tables. The text is read straight into the
// tables (LoadDataFile), never held as lines. On failure the file is closed and no
// table has been touched.
bool LoadTables(SharedFile& file, const std::wstring& path, unsigned flags, const std::vector<CTable*>& tables,
                const ShortRowFill& fill = {});

// Update steps: enciphers plain and writes it as the new contents of the held file;
// false without an open file, for empty plain text or when the write fails. error: the
// write's Windows error code, 0 for the other failures and on success.
bool RewriteHeldFile(SharedFile& file, ByteArray plain, std::uint32_t& error);
// Save steps: enciphers plain and writes it to path as a new file shared with
// everybody (the previous file kept when the write fails). False for empty plain text
// (result then untouched) and when the write fails (result tells where).
bool WriteNewFile(const std::wstring& path, ByteArray plain, WriteResult& result);

// WriteNewFile for the plain text of the tables (as AppendTables gives it), written
// in pieces as it is enciphered instead of built whole first.
bool WriteNewTablesFile(const std::wstring& path, std::initializer_list<const CTable*> tables, WriteResult& result);

// Appends the plain text of the tables (markers, rows, CR LF) in code page 949.
void AppendTables(ByteArray& bytes, std::initializer_list<const CTable*> tables);

// Stable sort of a table's rows by key1, then key2 (when not empty), both compared
// ignoring the case of A-Z, both ascending or both descending: the order the bubble
// sort of the per-PC file gives. A missing key1 column leaves the rows as they are; a
// missing key2 column is ignored.
void SortRows(CTableMulti& table, const std::wstring& key1, bool ascending, const std::wstring& key2);

}  // namespace datafile
