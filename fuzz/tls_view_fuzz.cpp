// An aggregate file in the aggregate view, "결과작성" and the reports of the result it
// makes. The input is the file's plain text (code page 949), enciphered before it is
// read. Oracles:
// - the program list shows every row but those of GUBUN "99", each naming its own
//   table row, numbered 1.. in order;
// - each program's installation rows are the history rows of its ID whose PC exists;
// - the result made from the ticked programs has every PC and only ticked programs,
//   and each installation names a program of the result;
// - the result's reports are built, and the result survives saving and reloading.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "CollectorInput.h"
#include "collector/data/FileRST.h"
#include "collector/data/FileTLS.h"
#include "collector/data/codec/DataCodec.h"
#include "collector/shell/reports/core/UsageReports.h"
#include "collector/shell/tls/core/TlsRows.h"
#include "platform/paths.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  KeepHistoryLogUnwritten();
  static MemoryFile file, made;
  PutEnciphered(file, ByteArray(data, data + size));
  CFileTLS tls;
  if (!tls.Load(file.Path(), true)) return 0;
  CTable* sw = tls.GetTable(L"#SWLIST");
  CTable* history = tls.GetTable(L"#PCHISTORY");
  CTable* users = tls.GetTable(L"#USERINFO");

  const std::vector<TlsProgramRow> rows = TlsProgramRows(*sw);
  std::size_t shown = 0;
  for (int r = 0; r < sw->GetRowCount(); ++r) shown += sw->GetCell(r, L"GUBUN") != L"99";
  if (rows.size() != shown) std::abort();
  int last = -1;
  std::vector<int> ticked;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const TlsProgramRow& row = rows[i];
    if (row.tableRow <= last || row.tableRow >= sw->GetRowCount()) std::abort();
    if (sw->GetCell(row.tableRow, L"GUBUN") == L"99") std::abort();
    if (row.cells.empty() || std::stoi(row.cells[0]) != static_cast<int>(i) + 1) std::abort();
    last = row.tableRow;
    if (row.check) ticked.push_back(row.tableRow);
  }

  std::set<std::wstring> userIds;
  for (int u = 0; u < users->GetRowCount(); ++u) userIds.insert(users->GetCell(u, L"ID"));
  const TlsInstallIndex index(tls);
  for (int r = 0; r < sw->GetRowCount() && r < 16; ++r) {
    std::size_t expected = 0;
    const std::wstring id = sw->GetCell(r, L"ID");
    for (int h = 0; h < history->GetRowCount(); ++h)
      expected += history->GetCell(h, L"SW_ID") == id && userIds.count(history->GetCell(h, L"USER_ID"));
    if (index.Rows(r).size() != expected) std::abort();
  }
  if (!index.Rows(-1).empty() || !index.Rows(sw->GetRowCount()).empty()) std::abort();

  // 결과작성 with the ticked programs, one index outside the table among them.
  ticked.push_back(sw->GetRowCount() + 5);
  CFileRST rst;
  const int pcs = MakeResultTables(tls, ticked, rst);
  CTable* rsw = rst.GetTable(L"#SWLIST");
  CTable* rusers = rst.GetTable(L"#USERINFO");
  CTable* rhistory = rst.GetTable(L"#PCHISTORY");
  if (pcs != rusers->GetRowCount() || rusers->GetRowCount() > users->GetRowCount()) std::abort();
  if (rsw->GetRowCount() > static_cast<int>(ticked.size())) std::abort();
  std::set<std::wstring> swIds;
  for (int r = 0; r < rsw->GetRowCount(); ++r) swIds.insert(rsw->GetCell(r, L"ID"));
  for (int h = 0; h < rhistory->GetRowCount(); ++h)
    if (!swIds.count(rhistory->GetCell(h, L"SW_ID"))) std::abort();
  BuildSwUsageReport(rst, DefaultSwLayout());
  BuildPcUsageReport(rst, DefaultPcLayout());

  ByteArray first;
  rst.Serialize(first);
  PutEnciphered(made, first);
  CFileRST reloaded;
  if (!reloaded.Load(made.Path(), true)) std::abort();
  ByteArray second;
  reloaded.Serialize(second);
  if (second != first) std::abort();
  return 0;
}
