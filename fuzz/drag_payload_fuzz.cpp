// Fuzzes the reader of dropped payloads with arbitrary bytes: whatever it reads stays
// within the stated count, a "KVD" payload written again from what was read reads back
// the same, and the rows a drop adds to a per-PC file (rows, or check-list items against
// small key files) always have the table's 22 cells.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "collector/data/FileCheckList.h"
#include "collector/data/FileKVD.h"
#include "collector/data/FilePackage.h"
#include "collector/shell/kvd/core/KvdPayload.h"
#include "collector/shell/kvd/core/KvdRules.h"

namespace {

struct KeyFiles {
  CFileCheckList checkList;
  CFilePackage packages;
  KeyFiles() {
    checkList.GetTable(L"#CHECKLIST")
        ->AddRowText(L"11\tCo\tProd\t1\to.exe\te.exe\tCo\tProd\t10\t0\tg\tgn\t1\tr\tnull\thttp://a\tNULL", L"\t");
    packages.GetTable(L"#PACKAGE")->AddRowText(L"900\tCo\tSuite\t2\t1\tG\t1\t11", L"\t");
    packages.GetTable(L"#SUB")->AddRowText(L"900\tPro\t5000\t11", L"\t");
    packages.GetTable(L"#SUB")->AddRowText(L"901\tX\t1\t11", L"\t");
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static KeyFiles keys;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const DropPayload payload = DecodeDropPayload(bytes);
  if (payload.rows.size() > payload.count || payload.items.size() > payload.count) std::abort();
  if (payload.kind == DropPayload::Kind::Corrupt && (!payload.rows.empty() || !payload.items.empty())) std::abort();
  if (payload.kind == DropPayload::Kind::Kvd) {
    const DropPayload again = DecodeDropPayload(EncodeKvdPayload(L"u", payload.rows));
    if (again.kind != DropPayload::Kind::Kvd || again.rows != payload.rows) std::abort();
  }
  CFileKVD kvd;
  for (int added : AddDroppedRows(kvd, payload, &keys.checkList, &keys.packages))
    if (!kvd.m_pSwList->GetRow(added) || kvd.m_pSwList->GetRow(added)->size() != 22) std::abort();
  BuildKvdShownRows(kvd);
  return 0;
}
