#include <gtest/gtest.h>

#include <cstdio>

#include "collector/data/codec/Table.h"
#include "platform/file.h"
#include "platform/text.h"

namespace {

std::wstring Join22(int n, bool trailingEmpty = false) {
  std::wstring s;
  for (int i = 0; i < n; ++i) {
    if (i) s += L'\t';
    if (!(trailingEmpty && i == n - 1)) s += L"c" + std::to_wstring(i);
  }
  return s;
}

void MakeSwList(CTableMulti& t) {
  t.m_strName = L"#SWLIST";
  t.SetColumns(Join22(22), L"\t");
}

TEST(CTableMulti, KeepsOnlyRowsWithTheColumnCount) {
  CTableMulti t;
  t.m_strName = L"#SWLIST";
  std::wstring cols;
  for (int i = 0; i < 22; ++i) cols += (i ? L"\t" : L"") + std::wstring(L"C") + std::to_wstring(i);
  t.SetColumns(cols, L"\t");
  EXPECT_EQ(t.AddRowText(Join22(22), L"\t"), 0);
  EXPECT_EQ(t.AddRowText(Join22(21), L"\t"), -1);
  EXPECT_EQ(t.AddRowText(Join22(23), L"\t"), -1);
  EXPECT_EQ(t.AddRowText(Join22(22, true), L"\t"), -1);  // trailing TAB adds no cell
  EXPECT_EQ(t.GetRowCount(), 1);
}

TEST(CTableMulti, CellsAndErrors) {
  CTableMulti t;
  t.SetColumns(L"ID\tPRODUCT\tVER", L"\t");
  t.AddRowText(L"a\t\tc", L"\t");
  t.AddRowText(L"d\te\tf", L"\t");
  t.AddRowText(L"g\th\ti", L"\t");
  EXPECT_EQ(t.GetCell(0, L"PRODUCT"), L"-");
  EXPECT_EQ(t.GetRowText(0), L"a\t-\tc");
  EXPECT_EQ(t.GetCell(0, L"NOPE"), L"ERROR : Out Of Bounds Index");
  EXPECT_EQ(t.GetCell(5, L"PRODUCT"), L"ERROR : NULL");
  EXPECT_EQ(t.GetCell(-1, L"PRODUCT"), L"ERROR : NULL");
  EXPECT_EQ(t.FindColumn(L"product"), -1);
  EXPECT_TRUE(t.SetCell(1, L"VER", L"9"));
  EXPECT_EQ(t.GetCell(1, L"VER"), L"9");
  EXPECT_FALSE(t.SetCell(3, L"VER", L"9"));
  EXPECT_FALSE(t.SetCell(-1, L"VER", L"9"));
  EXPECT_FALSE(t.SetCell(0, L"X", L"9"));
  EXPECT_TRUE(t.DeleteRow(0));
  EXPECT_FALSE(t.DeleteRow(2));
  EXPECT_EQ(t.GetCell(0, L"ID"), L"d");
  EXPECT_EQ(t.GetRowText(7), L"");
}

TEST(CTableMulti, GetCellNeverReadsPastAShortRow) {
  CTableMulti t;
  t.SetColumns(L"A\tB", L"\t");
  t.AddRowText(L"1\t2", L"\t");
  t.SetColumns(L"A\tB\tC\tD", L"\t");  // existing row is now shorter than the columns
  EXPECT_EQ(t.GetCell(0, L"D"), L"ERROR : NULL");
  EXPECT_FALSE(t.SetCell(0, L"D", L"x"));
  EXPECT_EQ(t.GetCell(0, L"B"), L"2");
}

TEST(CTableMulti, RemoveAllAlsoDropsColumns) {
  CTableMulti t;
  t.SetColumns(L"A", L"\t");
  t.AddRowText(L"1", L"\t");
  t.RemoveAll();
  EXPECT_EQ(t.GetRowCount(), 0);
  EXPECT_EQ(t.AddRowText(L"1", L"\t"), -1);
  EXPECT_EQ(t.AddRow(StringArray{}), 0);  // an empty row matches an empty column list
}

TEST(CTableSingle, FillsAndCutsValues) {
  CTableSingle t;
  t.SetColumns(L"X\tY\tZ", L"\t");
  EXPECT_EQ(t.GetRowCount(), 0);
  EXPECT_EQ(t.GetCell(0, L"X"), L"ERROR : NULL");
  EXPECT_EQ(t.AddRowText(L"a", L"\t"), 0);
  EXPECT_EQ(*t.GetRow(7), (StringArray{L"a", L"-", L"-"}));
  t.AddRowText(L"a\tb\tc\td", L"\t");
  EXPECT_EQ(*t.GetRow(0), (StringArray{L"a", L"b", L"c"}));
  EXPECT_FALSE(t.SetCell(0, L"X", L"q"));
  EXPECT_EQ(t.GetCell(99, L"Y"), L"b");
  EXPECT_TRUE(t.DeleteRow(2));  // the row gets shorter
  EXPECT_EQ(t.GetCell(0, L"Z"), L"ERROR : NULL");
}

TEST(LoadSections, MarkersRowsAndRefusal) {
  CTableSingle header;
  header.m_strName = L"#HEADER";
  header.SetColumns(L"V\tT\tK", L"\t");
  CTableMulti list;
  MakeSwList(list);
  StringArray lines = {L"#SWLIST_START", L"lost row", L"#HEADER_START", L"1\t2\t3", L"9\t8",
                       L"#HEADER_END",   L"#SWLIST_START", Join22(22),  Join22(21), L"#SWLIST_END"};
  ASSERT_TRUE(LoadSections(lines, {&header, &list}));
  EXPECT_EQ(*header.GetRow(0), (StringArray{L"9", L"8", L"-"}));  // last row line wins
  EXPECT_EQ(list.GetRowCount(), 1);  // second start marker wins, short row dropped
  EXPECT_EQ(list.m_nStartLine, 6);

  CTableMulti missing;
  MakeSwList(missing);
  EXPECT_FALSE(LoadSections({L"#SWLIST_END", L"#SWLIST_START"}, {&missing}));
  CTableMulti none;
  MakeSwList(none);
  EXPECT_FALSE(LoadSections({L"x"}, {&none}));
}

TEST(SerializeTables, RoundTripsThroughTheCodec) {
  CTableSingle header;
  header.m_strName = L"#HEADER";
  header.SetColumns(L"V\tT\tK", L"\t");
  header.AddRowText(L"1.0\t20250301_090507\t2", L"\t");
  ByteArray bytes = SerializeTables({&header});
  DecipherBytes(bytes);
  std::string text(bytes.begin(), bytes.end());
  EXPECT_EQ(text, "#HEADER_START\r\n1.0\t20250301_090507\t2\r\n#HEADER_END\r\n");
}

}  // namespace

namespace {

struct TablesUnderTest {
  CTableSingle header;
  CTableMulti list;
  TablesUnderTest() {
    header.m_strName = L"#HEADER";
    header.SetColumns(L"V\tT\tK", L"\t");
    list.m_strName = L"#SWLIST";
    list.SetColumns(L"A\tB\tC", L"\t");
  }
  std::vector<CTable*> all() { return {&header, &list}; }
  std::vector<std::wstring> dump() const {
    std::vector<std::wstring> out{header.GetRowCount() ? header.GetRowText(0) : L"<none>"};
    for (int r = 0; r < list.GetRowCount(); ++r) out.push_back(list.GetRowText(r));
    return out;
  }
};

// The direct loader must give exactly what the line-based steps give.
TEST(LoadDataFile, SameResultAsLineBasedLoading) {
  const std::string texts[] = {
      "#HEADER_START\r\n1\t2\t3\r\n#HEADER_END\r\n#SWLIST_START\r\na\t\tc\r\n\xC7\xD1\tb\tc\t\r\nx\ty\tz\r\n#SWLIST_END\r\n",
      "#SWLIST_START\r\n#HEADER_START\r\n\r\n#HEADER_END\r\n\r\na\rb\tc\r\td\r\n\r\r\n#SWLIST_END",
      "#HEADER_START\r\n#HEADER_START\r\n\xC7\tv\xC7\r\n\r#HEADER_END\r\n#SWLIST_START\r\n\xC7\r\xD1\tq\tr\r\n#SWLIST_END\r\n",
      "#HEADER_START\r\n#HEADER_END\r\n#SWLIST_END\r\n#SWLIST_START\r\n",
      std::string("#HEADER_START\r\na\r\n#HEADER_END\r\n#SWLIST_START\r\n1\t2\t3\r\n#SWLIST_END\r\n\0#SWLIST_START\r\n", 69),
  };
  for (const auto& t : texts) {
    ByteArray bytes(t.begin(), t.end());
    EncipherBytes(bytes);
    TablesUnderTest direct, lineBased;
    DataFileLoad r = LoadDataFileBytes(bytes, direct.all());
    StringArray lines;
    bool ok = DecipherBytesToLines(lines, bytes);
    StripCarriageReturns(lines);
    bool loaded = ok && LoadSections(lines, lineBased.all());
    EXPECT_EQ(r == DataFileLoad::Ok, loaded) << t;
    if (loaded) {
      EXPECT_EQ(direct.dump(), lineBased.dump()) << t;
    }
  }
  TablesUnderTest none;
  EXPECT_EQ(LoadDataFileBytes({}, none.all()), DataFileLoad::Empty);
}

// Short rows are completed exactly as FillShortRows completes the lines: a row of fewer
// cells than asked gets TAB "-" once (so two cells become three, while a trailing TAB
// or one cell still leaves the row short), markers inside the section stay as they are.
TEST(LoadDataFile, ShortRowsAreFilledAsTheLineStepsFillThem) {
  const std::string list =
      "#SWLIST_START\r\na\tb\r\na\tb\t\r\n\r\nx\r\n\xC7\xD1\tb\r\na\rb\tc\r\n\r\r\n#HEADER_END\r\n"
      "p\tq\tr\r\n\xC7\t\r\n#SWLIST_END\r\n";
  const std::string texts[] = {
      "#HEADER_START\r\n1\t2\r\n#HEADER_END\r\n" + list,  // sections overlap
      "#HEADER_START\r\n\r\n#HEADER_END\r\n#SWLIST_START\r\n#SWLIST_START\r\nk\tl\r\n#SWLIST_END\r\n",
      "#HEADER_START\r\n1\t\xC7\r\n#HEADER_END\r\n" + list + "#HEADER_START\r\n7\r\n#HEADER_END\r\n",
      "#HEADER_START\r\n1\t2\r\n#HEADER_END\r\n#SWLIST_START\r\na\tb\r\n\xC7\xD1\tb\r\na\rb\tc\r\n"
      "\xC7\t\r\n#HEADER_END\r\nx\ty\r\n#SWLIST_END\r\n",
  };
  for (const auto& t : texts) {
    for (int which = 0; which < 2; ++which) {
      ByteArray bytes(t.begin(), t.end());
      EncipherBytes(bytes);
      TablesUnderTest direct, lineBased;
      const ShortRowFill directFill{which ? static_cast<CTable*>(&direct.list) : &direct.header, 3};
      const ShortRowFill lineFill{which ? static_cast<CTable*>(&lineBased.list) : &lineBased.header, 3};
      DataFileLoad r = LoadDataFileBytes(bytes, direct.all(), directFill);
      StringArray lines;
      ASSERT_TRUE(DecipherBytesToLines(lines, bytes));
      StripCarriageReturns(lines);
      FillShortRows(lines, lineBased.all(), lineFill);
      bool loaded = LoadSections(lines, lineBased.all());
      ASSERT_EQ(r == DataFileLoad::Ok, loaded) << t;
      EXPECT_EQ(direct.dump(), lineBased.dump()) << which << " " << t;
    }
  }
  // What the last text gives: filled rows and a marker of another table left alone.
  // The header's section runs to the last "#HEADER_END", so its row (the last line
  // before it) is a filled row of the list.
  TablesUnderTest tables;
  ByteArray bytes(texts[3].begin(), texts[3].end());
  EncipherBytes(bytes);
  ASSERT_EQ(LoadDataFileBytes(bytes, tables.all(), {&tables.list, 3}), DataFileLoad::Ok);
  EXPECT_EQ(tables.dump(), (std::vector<std::wstring>{L"?\t-\t-", L"a\tb\t-", L"\ud55c\tb\t-", L"ab\tc\t-",
                                                      L"?\t-\t-", L"x\ty\t-"}));
}

}  // namespace

namespace {

// Rows are kept packed one byte per character, two bytes, or as strings (characters
// beyond two bytes); every form must read, edit, copy and serialise alike.
TEST(CTableMulti, EveryStorageFormReadsEditsAndSerialisesAlike) {
  const std::wstring longCell(70000, L'x');  // cell ends beyond 16 bits
  const std::vector<StringArray> rows = {
      {L"ascii", L"-", L"c"},
      {L"caf\u00e9", L"\u00ff", L"z"},                // Latin-1, one byte each
      {L"\ud55c\uae00", L"mixed \ud55c", L"3"},       // Hangul, two bytes each
      {L"\U0001F600", L"beyond", L"BMP"},             // kept as strings
      {longCell, L"", L"end"},                        // long row, one empty cell
  };
  CTableMulti t;
  t.m_strName = L"#SWLIST";
  t.SetColumns(L"A\tB\tC", L"\t");
  for (const auto& r : rows) ASSERT_GE(t.AddRow(r), 0);
  ASSERT_EQ(t.GetRowCount(), 5);
  for (int r = 0; r < 5; ++r) {
    const auto& want = rows[static_cast<std::size_t>(r)];
    EXPECT_EQ(t.GetCell(r, L"A"), want[0]) << r;
    EXPECT_EQ(t.GetCell(r, L"B"), want[1]) << r;  // AddRow keeps an empty cell as it is
    EXPECT_EQ(t.GetRowText(r), want[0] + L"\t" + want[1] + L"\t" + want[2]) << r;
    EXPECT_TRUE(t.GetCellRef(r, 2) == want[2]) << r;
  }

  // A copy of the rows is independent of the table it came from.
  CTableMulti copy;
  copy.SetColumns(L"A\tB\tC", L"\t");
  {
    CTableMulti source;
    source.SetColumns(L"A\tB\tC", L"\t");
    source.AddRowText(L"s\t\xd55c\tt", L"\t");
    copy.m_arrRows = source.m_arrRows;
  }
  EXPECT_EQ(copy.GetRowText(0), L"s\t\xd55c\tt");

  // Writing through GetRow and SetCell: later reads and the serialiser see the edit.
  (*t.GetRow(2))[1] = L"\ud55c edited";
  EXPECT_TRUE(t.SetCell(1, L"C", L"\U0001F600"));
  EXPECT_EQ(t.GetCell(2, L"B"), L"\ud55c edited");
  EXPECT_EQ(t.GetCell(1, L"C"), L"\U0001F600");

  ByteArray bytes = SerializeTables({&t});
  ByteArray pieces;
  ASSERT_TRUE(WriteTablesEnciphered({&t}, [&](const std::uint8_t* p, std::size_t n) {
    pieces.insert(pieces.end(), p, p + n);
    return true;
  }));
  EXPECT_EQ(pieces, bytes);
  DecipherBytes(bytes);
  std::string expected = "#SWLIST_START\r\n";
  for (int r = 0; r < 5; ++r) expected += plat::ToCp949(t.GetRowText(r)) + "\r\n";
  expected += "#SWLIST_END\r\n";
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);
}

// A table of tens of megabytes (an aggregate's history) keeps its rows in large
// blocks: every row reads back, a copy and the serialiser see the same rows.
TEST(CTableMulti, LargeTablesKeepEveryRow) {
  CTableMulti t;
  t.m_strName = L"#PCHISTORY";
  t.SetColumns(L"A\tB\tC", L"\t");
  constexpr int kRows = 300000;  // beyond 4 MB of row entries and 8 MB of packed rows
  auto line = [](int r) {
    return std::to_wstring(r) + L"\tC:\\Program Files\\Vendor " + std::to_wstring(r % 97) + L"\t" +
           (r % 5 == 0 ? L"\ud55c\uae00" : L"2024-01-01");
  };
  for (int r = 0; r < kRows; ++r) {
    if (r % 3 == 0) {
      ASSERT_EQ(t.AddRowText(line(r), L"\t"), r);
    } else {
      StringArray cells;
      SplitString(line(r), L"\t", cells);
      const CellRef refs[] = {cells[0], cells[1], cells[2]};
      ASSERT_EQ(t.AddRowRefs(refs, 3), r);
    }
  }
  for (int r = 0; r < kRows; r += 997) ASSERT_EQ(t.GetRowText(r), line(r)) << r;
  EXPECT_EQ(t.GetRowText(kRows - 1), line(kRows - 1));
  EXPECT_EQ(t.GetCell(kRows - 5, L"C"), L"\ud55c\uae00");

  CTableMulti copy;
  copy.m_strName = t.m_strName;
  copy.SetColumns(L"A\tB\tC", L"\t");
  copy.m_arrRows = t.m_arrRows;
  t.RemoveAll();
  ByteArray bytes = SerializeTables({&copy});

  // A file of megabytes loads (through a large block) into the same rows.
  {
    const std::string path = testing::TempDir() + "large_table.dat";
    plat::File out;
    ASSERT_TRUE(out.Open(plat::Widen(path), plat::kFileReadWrite | plat::kFileCreate | plat::kFileTruncate));
    ASSERT_TRUE(out.Write(bytes.data(), bytes.size()));
    out.Close();
    plat::File in;
    ASSERT_TRUE(in.Open(plat::Widen(path), plat::kFileRead));
    CTableMulti loaded;
    loaded.m_strName = copy.m_strName;
    loaded.SetColumns(L"A\tB\tC", L"\t");
    ASSERT_EQ(LoadDataFile(in, {&loaded}), DataFileLoad::Ok);
    ASSERT_EQ(loaded.GetRowCount(), kRows);
    for (int r = 0; r < kRows; r += 997) ASSERT_EQ(loaded.GetRowText(r), line(r)) << r;
    EXPECT_EQ(loaded.GetRowText(kRows - 1), line(kRows - 1));
    in.Close();
    std::remove(path.c_str());
  }
  DecipherBytes(bytes);
  std::string expected = "#PCHISTORY_START\r\n";
  for (int r = 0; r < kRows; ++r) expected += plat::ToCp949(line(r)) + "\r\n";
  expected += "#PCHISTORY_END\r\n";
  EXPECT_TRUE(std::string(bytes.begin(), bytes.end()) == expected);

  // Written in pieces (several here), the same bytes as serialised whole; a refused
  // piece stops the writing.
  CTableSingle header;
  header.m_strName = L"#HEADER";
  header.SetColumns(L"V\tW", L"\t");
  header.AddRowText(L"\ud55c1.0", L"\t");
  CTableMulti empty;
  empty.m_strName = L"#KEYLIST";
  const std::vector<const CTable*> tables = {&header, &copy, &empty};
  ByteArray pieces;
  int calls = 0;
  ASSERT_TRUE(WriteTablesEnciphered(tables, [&](const std::uint8_t* p, std::size_t n) {
    ++calls;
    pieces.insert(pieces.end(), p, p + n);
    return true;
  }));
  EXPECT_GT(calls, 2);
  EXPECT_TRUE(pieces == SerializeTables(tables));
  calls = 0;
  EXPECT_FALSE(WriteTablesEnciphered(tables, [&](const std::uint8_t*, std::size_t) { return ++calls < 2; }));
  EXPECT_EQ(calls, 2);
}

// Loaded rows are packed straight from the bytes: an ASCII row, a Hangul row, a row
// with a byte that is not CP949, empty cells and an empty line.
TEST(LoadDataFile, PacksRowsStraightFromTheBytes) {
  const std::string text =
      "#SWLIST_START\r\na\t\tc\r\n\xC7\xD1\t\xB1\xDB\tx\r\n\x81\tq\tr\r\n\r\n#SWLIST_END\r\n";
  ByteArray bytes(text.begin(), text.end());
  EncipherBytes(bytes);
  CTableMulti one;
  one.m_strName = L"#SWLIST";
  one.SetColumns(L"A", L"\t");
  CTableMulti three;
  three.m_strName = L"#SWLIST";
  three.SetColumns(L"A\tB\tC", L"\t");
  ASSERT_EQ(LoadDataFileBytes(bytes, {&three}), DataFileLoad::Ok);
  ASSERT_EQ(LoadDataFileBytes(bytes, {&one}), DataFileLoad::Ok);
  ASSERT_EQ(three.GetRowCount(), 3);
  EXPECT_EQ(three.GetRowText(0), L"a\t-\tc");
  EXPECT_EQ(three.GetRowText(1), L"\ud55c\t\uae00\tx");
  EXPECT_EQ(three.GetRowText(2), L"?\tq\tr");
  ASSERT_EQ(one.GetRowCount(), 1);
  EXPECT_EQ(one.GetRowText(0), L"-");  // the empty line
}

}  // namespace

namespace {

// Cells added in place give exactly what AddRowText gives for them joined with TAB.
TEST(CTableMulti, AddRowRefsMatchesTheJoinedLine) {
  const std::vector<StringArray> cases = {
      {L"a", L"", L"c"}, {L"a", L"b", L""}, {L"a\tb", L"c"}, {L"a", L"b", L"c", L""}, {L"\ud55c", L"\u00e9", L"x"},
      {L"", L"", L""},   {L"a", L"b"},
      {L"0123456789abcdef\tx", L"y"}, {L"0123456789", L"abcdefghijklmnopq", L"rstuvwxyz0123\t"},
  };
  for (const auto& cells : cases) {
    CTableMulti byRefs, byText;
    byRefs.SetColumns(L"A\tB\tC", L"\t");
    byText.SetColumns(L"A\tB\tC", L"\t");
    std::vector<CellRef> refs(cells.begin(), cells.end());
    const std::wstring line = plat::JoinW(cells, L"\t");
    EXPECT_EQ(byRefs.AddRowRefs(refs.data(), refs.size()), byText.AddRowText(line, L"\t")) << line;
    EXPECT_EQ(byRefs.GetRowText(0), byText.GetRowText(0)) << line;
  }
}

}  // namespace
