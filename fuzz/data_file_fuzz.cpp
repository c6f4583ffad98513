// Deciphers arbitrary bytes as a data file and loads them into section tables of
// both kinds, then serialises what loaded.
#include <cstdint>
#include <cstdlib>

#include "collector/data/codec/DataCodec.h"
#include "collector/data/codec/Table.h"
#include "platform/paths.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ByteArray bytes(data, data + size);
  StringArray lines;
  if (bytes.empty()) return 0;
  // Failures go to the history log; keep it out of the build folder.
  static const bool once = (plat::SetModuleFileNameOverride(L"C:\\tmp\\kex-fuzz\\fuzz"), true);
  (void)once;
  DecipherBytesToLines(lines, bytes);
  StripCarriageReturns(lines);

  CTableSingle header;
  header.m_strName = L"#HEADER";
  header.SetColumns(L"A\tB\tC", L"\t");
  CTableMulti list;
  list.m_strName = L"#SWLIST";
  list.SetColumns(L"A\tB\tC\tD", L"\t");
  CTableSingle header2;
  header2.m_strName = L"#HEADER";
  header2.SetColumns(L"A\tB\tC", L"\t");
  CTableMulti list2;
  list2.m_strName = L"#SWLIST";
  list2.SetColumns(L"A\tB\tC\tD", L"\t");
  const bool direct = LoadDataFileBytes(bytes, {&header2, &list2}) == DataFileLoad::Ok;
  const bool lineBased = LoadSections(lines, {&header, &list});
  // The direct loader and the line-based steps must agree.
  if (direct != lineBased) std::abort();
  if (lineBased) {
    if (header.GetRowText(0) != header2.GetRowText(0) || list.GetRowCount() != list2.GetRowCount()) std::abort();
    for (int r = 0; r < list.GetRowCount(); ++r) {
      if (list.GetRowText(r) != list2.GetRowText(r)) std::abort();
      for (int c = 0; c < 4; ++c)
        if (list.GetCellRef(r, c).str() != list2.GetCellRef(r, c).str()) std::abort();
    }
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
