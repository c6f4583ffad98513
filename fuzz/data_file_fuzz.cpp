// Deciphers arbitrary bytes as a data file and loads them into section tables of
// both kinds, then serialises what loaded. The same bytes are read back as a file
// (the way both programs read data files): the loaders over the open file must give
// what the ones over bytes in memory give.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "MemoryFile.h"
#include "collector/data/codec/DataCodec.h"
#include "collector/data/codec/Table.h"
#include "platform/file.h"
#include "platform/paths.h"

namespace {

struct Tables {
  CTableSingle header;
  CTableMulti list;
  Tables() {
    header.m_strName = L"#HEADER";
    header.SetColumns(L"A\tB\tC", L"\t");
    list.m_strName = L"#SWLIST";
    list.SetColumns(L"A\tB\tC\tD", L"\t");
  }
  std::vector<CTable*> All() { return {&header, &list}; }
};

bool SameRows(const CTable& a, const CTable& b) {
  if (a.GetRowCount() != b.GetRowCount()) return false;
  for (int r = 0; r < a.GetRowCount(); ++r)
    if (a.GetRowText(r) != b.GetRowText(r)) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Failures go to the history log beside the program file: put that where no folder
  // can be made (below a device), so that nothing is written.
  static const bool once = (plat::SetModuleFileNameOverride(L"C:\\dev\\null\\kex-fuzz\\fuzz"), true);
  (void)once;
  static MemoryFile file;
  ByteArray bytes(data, data + size);
  file.Put(data, size);
  plat::File open;
  if (!open.Open(file.Path(), plat::kFileRead | plat::kShareDenyNone)) std::abort();

  // Lines from the file and from memory.
  StringArray lines, fileLines;
  const bool decoded = !bytes.empty() && DecipherBytesToLines(lines, bytes);
  if (DecipherOpenFileToLines(fileLines, open) != !bytes.empty()) std::abort();
  // Decoding in memory fails only where the text is empty (it starts with a zero
  // byte); the file gives no lines then.
  if (decoded ? fileLines != lines : !fileLines.empty()) std::abort();
  if (bytes.empty()) return 0;
  StripCarriageReturns(lines);

  Tables byLines, direct, fromFile;
  const bool lineBased = LoadSections(lines, byLines.All());
  const DataFileLoad directLoad = LoadDataFileBytes(bytes, direct.All());
  if (!open.Seek(0)) std::abort();
  const DataFileLoad fileLoad = LoadDataFile(open, fromFile.All());
  // The direct loaders and the line-based steps must agree.
  if ((directLoad == DataFileLoad::Ok) != lineBased || fileLoad != directLoad) std::abort();
  if (lineBased) {
    CTableSingle& header = byLines.header;
    CTableMulti& list = byLines.list;
    for (const Tables* t : {&direct, &fromFile}) {
      if (!SameRows(header, t->header) || !SameRows(list, t->list)) std::abort();
      for (int r = 0; r < list.GetRowCount(); ++r)
        for (int c = 0; c < 4; ++c)
          if (list.GetCellRef(r, c).str() != t->list.GetCellRef(r, c).str()) std::abort();
    }
    CTableSingle& header2 = direct.header;
    CTableMulti& list2 = direct.list;
    // Both paths serialise to the same bytes, before and after edits; a row added
    // from its cells in place equals the row it was read from.
    if (SerializeTables({&header, &list}) != SerializeTables({&header2, &list2})) std::abort();
    for (int r = 0; r < list.GetRowCount(); ++r) {
      list.GetCell(r, L"D");
      list.SetCell(r, L"A", L"x");
      if (StringArray* cells = list2.GetRow(r)) (*cells)[0] = L"x";
      const CellRef refs[] = {list.GetCellRef(r, 0), list.GetCellRef(r, 1), list.GetCellRef(r, 2),
                              list.GetCellRef(r, 3)};
      CTableMulti again;
      again.SetColumns(L"A\tB\tC\tD", L"\t");
      if (again.AddRowRefs(refs, 4) != 0 || again.GetRowText(0) != list.GetRowText(r)) std::abort();
    }
    header.GetCell(0, L"C");
    if (SerializeTables({&header, &list}) != SerializeTables({&header2, &list2})) std::abort();
  }
  return 0;
}
