#include "collector/data/FileFramework.h"

#include <algorithm>
#include <new>

#include "collector/data/CollectorUtil.h"
#include "platform/text.h"

namespace datafile {

std::wstring KindFolder(const wchar_t* sub) { return GetModuleDirectory() + L"CheckOut" + sub; }

std::wstring KindPath(const std::wstring& name, bool fullPath, const wchar_t* sub) {
  return fullPath ? name : KindFolder(sub) + L"\\" + name;
}

std::wstring ProgramFolderPath(const std::wstring& name, bool fullPath) {
  return fullPath ? name : GetModuleDirectory() + name;
}

CTable* FindTable(std::initializer_list<CTable*> tables, const std::wstring& tag) {
  for (CTable* t : tables)
    if (t && t->m_strName == tag) return t;
  return nullptr;
}

bool RewriteHeldFile(SharedFile& file, ByteArray plain, std::uint32_t& error) {
  error = 0;
  if (!file.IsOpen() || plain.empty()) return false;
  EncipherBytes(plain);
  if (file.ReplaceContents(plain)) return true;
  error = file.LastError();
  return false;
}

bool WriteNewFile(const std::wstring& path, ByteArray plain, WriteResult& result) {
  if (plain.empty()) return false;
  EncipherBytes(plain);
  result = ReplaceFile(path, plat::kFileReadWrite | plat::kShareDenyNone, plain);
  return result.ok();
}

bool LoadTables(SharedFile& file, const std::wstring& path, unsigned flags, const std::vector<CTable*>& tables,
                const ShortRowFill& fill) {
  if (!file.Open(path, flags)) return false;
  bool loaded = false;
  std::vector<std::size_t> counts;
  for (CTable* t : tables) counts.push_back(static_cast<std::size_t>(t->GetRowCount()));
  try {
    loaded = LoadDataFile(file.File(), tables, fill) == DataFileLoad::Ok;
  } catch (const std::bad_alloc&) {
    // A file too large to hold in memory is refused like an unreadable one.
    for (std::size_t i = 0; i < tables.size(); ++i)
      if (auto* multi = dynamic_cast<CTableMulti*>(tables[i])) multi->m_arrRows.resize(counts[i]);
    loaded = false;
  }
  if (!loaded) {
    file.Close();
    return false;
  }
  file.File().Seek(0);
  return true;
}

bool WriteNewTablesFile(const std::wstring& path, std::initializer_list<const CTable*> tables, WriteResult& result) {
  const std::vector<const CTable*> list(tables);
  if (list.empty()) return false;  // no text at all, as WriteNewFile refuses it
  result = ReplaceFileInPieces(path, plat::kFileReadWrite | plat::kShareDenyNone,
                               [&list](const std::function<bool(const std::uint8_t*, std::size_t)>& write) {
                                 return WriteTablesEnciphered(list, write);
                               });
  return result.ok();
}

void AppendTables(ByteArray& bytes, std::initializer_list<const CTable*> tables) {
  // Rows are encoded straight into the output; no wide text of a section is built.
  AppendTablesCp949(bytes, std::vector<const CTable*>(tables));
}

void SortRows(CTableMulti& table, const std::wstring& key1, bool ascending, const std::wstring& key2) {
  int c1 = table.FindColumn(key1);
  if (c1 < 0) return;
  int c2 = key2.empty() ? -1 : table.FindColumn(key2);
  auto cell = [](const TableRow& row, int col) -> CellRef {
    return static_cast<std::size_t>(col) < row.size() ? row.Cell(static_cast<std::size_t>(col)) : CellRef();
  };
  // A-Z folded comparison of two cells, as CompareNoCaseAZ compares texts.
  auto compareCells = [](CellRef a, CellRef b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
      auto x = static_cast<std::uint32_t>(plat::FoldLowerAZ(a[i]));
      auto y = static_cast<std::uint32_t>(plat::FoldLowerAZ(b[i]));
      if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
  };
  // The bubble sort swaps neighbours only when strictly out of order, so it is stable:
  // a stable sort under the same strict order gives the same sequence.
  auto compare = [&](const TableRow& a, const TableRow& b) {
    int r = compareCells(cell(a, c1), cell(b, c1));
    if (r == 0 && c2 >= 0) r = compareCells(cell(a, c2), cell(b, c2));
    return r;
  };
  std::stable_sort(table.m_arrRows.begin(), table.m_arrRows.end(), [&](const TableRow& a, const TableRow& b) {
    int r = compare(a, b);
    return ascending ? r < 0 : r > 0;
  });
}

}  // namespace datafile
