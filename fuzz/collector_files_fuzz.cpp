// The collector's data-file classes over files made from the input, and the folding
// of what they load. The input is plain text (code page 949); it is enciphered as a
// data file before it is read, so that the fuzzer works on the text. Up to the first
// zero byte it is the first file: loaded as a per-PC file and as each key file (check
// list, user check list, package list, filter list); the rest is the second file,
// loaded as an aggregate and as a result file. The per-PC file is then folded into
// new and loaded aggregate and result files, with the package list it held.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "CollectorInput.h"
#include "collector/data/FileCheckList.h"
#include "collector/data/FileKVD.h"
#include "collector/data/FilePackage.h"
#include "collector/data/FileRST.h"
#include "collector/data/FileTLS.h"
#include "collector/data/codec/DataCodec.h"
#include "platform/paths.h"

namespace {

// Looks up the first cells of a few rows, as the windows and the aggregation do.
template <class List>
void LookUp(List& list, CTable* table) {
  for (int r = 0; r < table->GetRowCount() && r < 4; ++r) list.FindRowByDbId(table->GetCell(r, L"DB_ID"));
  list.FindRowByDbId(L"-");
}

// Every program's INSTALL_CNT equals the installations that point at it, in a file
// made only by folding per-PC files.
void CheckCounts(CFileFramework& f) {
  std::map<std::wstring, int> installs;
  CTable* history = f.GetTable(L"#PCHISTORY");
  for (int r = 0; r < history->GetRowCount(); ++r) ++installs[history->GetCell(r, L"SW_ID")];
  CTable* sw = f.GetTable(L"#SWLIST");
  for (int r = 0; r < sw->GetRowCount(); ++r)
    if (sw->GetCell(r, L"INSTALL_CNT") != std::to_wstring(installs[sw->GetCell(r, L"ID")])) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  KeepHistoryLogUnwritten();
  static MemoryFile first, second;
  const std::size_t firstSize = FirstPartSize(data, size);
  PutEnciphered(first, ByteArray(data, data + firstSize));
  const std::size_t secondAt = firstSize < size ? firstSize + 1 : size;
  PutEnciphered(second, ByteArray(data + secondAt, data + size));

  // Key files. The user check list is opened for writing too: it is loaded last, as
  // each object holds its file until it goes.
  auto package = std::make_shared<CFilePackage>();
  if (package->Load(first.Path(), true)) {
    LookUp(*package, package->m_pPackage.get());
    for (int p = 0; p < package->m_pPackage->GetRowCount() && p < 4; ++p)
      for (int s = 0; s < package->m_pSub->GetRowCount() && s < 4; ++s) package->GetPackageName(p, s);
  } else {
    package.reset();
  }
  {
    CFileCheckList checkList;
    if (checkList.Load(first.Path(), true)) {
      LookUp(checkList, checkList.m_pCheckList.get());
      ByteArray out;
      checkList.Serialize(out);
    }
  }
  {
    CFileFilter filter;
    filter.Load(first.Path(), true);
  }
  {
    CFileUserCheckList userCheckList;
    if (userCheckList.Load(first.Path(), true)) {
      ByteArray out;
      userCheckList.Serialize(out);
    }
  }

  // Folding the per-PC file, twice, into new files: the second time every program
  // is there already.
  CFileKVD pc;
  if (!pc.Load(first.Path(), true)) return 0;
  pc.SortSwList(L"COMPANY", true, L"PRODUCT");
  CFileTLS newTls;
  CFileRST newRst;
  newTls.m_pPackageFile = package;
  newRst.m_pPackageFile = package;
  for (int round = 0; round < 2; ++round) {
    CFileKVD again;
    if (!again.Load(first.Path(), true)) std::abort();
    newTls.AddKvd(&again);
    CFileKVD another;
    if (!another.Load(first.Path(), true)) std::abort();
    newRst.AddKvd(&another);
  }
  CheckCounts(newTls);
  CheckCounts(newRst);
  newRst.RecountTotals();
  CheckCounts(newRst);

  // Into loaded files, which may hold anything. Each holds the file with writing
  // denied to others until it goes.
  {
    CFileTLS tls;
    if (tls.Load(second.Path(), true)) {
      tls.m_pPackageFile = package;
      tls.AddKvd(&pc);
      tls.SortSwList(L"COMPANY", false, L"PRODUCT");
      ByteArray out;
      tls.Serialize(out);
    }
  }
  CFileKVD pc2;
  if (!pc2.Load(first.Path(), true)) std::abort();
  CFileRST rst;
  if (rst.Load(second.Path(), true)) {
    rst.m_pPackageFile = package;
    rst.AddKvd(&pc2);
    rst.RecountTotals();
    rst.RemoveUninstalledRows();
    newRst.MergeRst(&rst);
    ByteArray out;
    rst.Serialize(out);
  }
  ByteArray out;
  newRst.Serialize(out);
  newTls.Serialize(out);
  return 0;
}
