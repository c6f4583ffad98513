// The agent's readers of data files: the four key-file lists (check list, filter
// list, font list, package list) and the per-PC result file it reads back, from a file
// made from the input, then the look-ups a run makes in what they loaded. The input is
// plain text (code page 949), enciphered as a data file before it is read, so that the
// fuzzer works on the text; one text can hold the sections of every list.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "MemoryFile.h"
#include "QuietAgentLog.h"
#include "agent/inventory/CheckList.h"
#include "agent/inventory/KeyLists.h"
#include "agent/inventory/ResultList.h"
#include "collector/data/codec/DataCodec.h"

namespace {

// The cells of a TAB-separated row.
std::vector<std::wstring> Cells(const std::wstring& row) {
  std::vector<std::wstring> cells;
  SplitString(row, L"\t", cells);
  cells.resize(8);
  return cells;
}

void UseCheckList(const CheckList& list) {
  int id = 0;
  std::wstring a, b, c, d, e;
  std::map<std::wstring, bool> companies;
  list.CollectDispCompanies(companies);
  int n = 0;
  for (const auto& [dbId, row] : list.rowById) {
    if (++n > 4) break;
    int rowId;
    std::wstring company, product, version, original;
    if (!CheckList::ParseRow(row, rowId, company, product, version, original)) continue;
    list.FindInstalledProduct(L"C:\\Program Files\\App", L"app.exe", company, product, version, original, id);
    list.FindProductIdByKey(company, product, version, original, id);
    list.GetRowDetails(dbId, a, b, c, d, e);
    list.FindByProductAndDispCompany(product, company, a, b, c);
    list.ResolveDuplicates(L"C:\\Program Files\\App", {dbId, dbId + 1}, id, rowId);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  QuietAgentLog();
  static MemoryFile file;
  ByteArray bytes(data, data + size);
  EncipherBytes(bytes);
  file.Put(bytes.data(), bytes.size());

  std::wstring title;
  CheckList checkList;
  if (checkList.Load(title, file.Path())) UseCheckList(checkList);

  FilterList filter;
  if (filter.Load(title, file.Path())) {
    int position = 0;
    for (std::size_t r = 0; r < filter.rows.size() && r < 4; ++r) {
      auto cells = Cells(filter.rows[r]);
      filter.Contains(cells[0], cells[1], cells[2], cells[3], position);
    }
  }

  FontList fonts;
  if (fonts.Load(title, file.Path())) {
    int position = -1;
    std::wstring f[8];
    for (std::size_t r = 0; r < fonts.rows.size() && r < 4; ++r) {
      for (const auto& cell : Cells(fonts.rows[r])) fonts.FindByFileName(cell, position);
      if (position >= 0) fonts.GetRowFields(position, f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]);
    }
  }

  PackageList packages;
  if (packages.Load(title, file.Path())) {
    std::wstring dbId;
    for (const auto& [id, row] : packages.packagesById) {
      packages.GetPackageIdFromProduct(Cells(row)[2], dbId);
      break;
    }
    PackageRowMap rows;
    PackageSubMap subs;
    packages.CopyTo(rows, subs);
  }

  ResultList results;
  std::wstring errorText;
  if (results.LoadResultFile(file.Path(), errorText)) {
    ResultRowArray rows;
    results.CopyTo(rows);
    for (std::size_t r = 0; r < rows.size() && r < 4; ++r) {
      auto cells = Cells(rows[r]);
      results.ContainsRow(cells[1], cells[2], cells[3], cells[4]);
      results.ContainsRowByKey(cells[3], cells[4], cells[5], cells[6]);
    }
    results.Rearrange();
    results.RemoveRow(1, 1);
    results.AddNumbered(L"0\t1\tA\tB\t1.0\ta.exe");
    results.ContainsRowByKey(L"A", L"B", L"1.0", L"a.exe");
  }
  return 0;
}
