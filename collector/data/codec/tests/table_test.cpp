#include <gtest/gtest.h>

#include "collector/data/codec/Table.h"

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

}  // namespace
