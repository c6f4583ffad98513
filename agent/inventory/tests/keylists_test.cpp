// The agent's key-file readers: check list, filter list, font list, package list.
#include <gtest/gtest.h>

#include <functional>

#include "InventoryTestSupport.h"
#include "agent/inventory/AgentPaths.h"
#include "agent/inventory/CheckList.h"
#include "agent/inventory/KeyLists.h"
#include "collector/data/codec/DataCodec.h"
#include "platform/text.h"

namespace fs = std::filesystem;
using invtest::LogCapture;
using invtest::ProgramFolder;
using invtest::Win;
using invtest::WriteDataFile;

namespace {

// A check-list row of 17 cells.
std::wstring CheckRow(int id, const std::wstring& company, const std::wstring& product, const std::wstring& version,
                      const std::wstring& original, const std::wstring& exe = L"a.exe",
                      const std::wstring& dispCompany = L"Disp", const std::wstring& regPath = L"-") {
  // The cell order here is what the lookups below depend on: id, company, product, version,
  // original file name, exe name, display company, display product, price, type, and the registry
  // path in cell 14. Two cells derive from the id so a result can be traced to its row: id 10
  // yields "DispProduct 10" and price 10 * 100 = 1000.
  return plat::Format(L"%d\t%s\t%s\t%s\t%s\t%s\t%s\tDispProduct %d\t%d\t상용\t1\tgroup\t1\t%s\tnull\tnull\tnull", id, company,
                      product, version, original, exe, dispCompany, id, id * 100, regPath);
}

// Builds the marker layout shared by the four lists: the header section first, then one START/END
// pair per tag in the order given. The header argument must bring its own line break, because
// #HEADER_END is appended directly behind it.
std::wstring Sections(const std::wstring& header, const std::vector<std::pair<std::wstring, std::vector<std::wstring>>>& sections) {
  std::wstring text = L"#HEADER_START\r\n" + header + L"#HEADER_END\r\n";
  for (const auto& [tag, rows] : sections) {
    text += tag + L"_START\r\n";
    // Rows get their line break here, so callers pass them without one. An empty vector still
    // writes both markers, which gives a section that is present but has no rows.
    for (const auto& r : rows) text += r + L"\r\n";
    text += tag + L"_END\r\n";
  }
  return text;
}

// Passing an empty header puts #HEADER_END on the line right after #HEADER_START. CheckListLoad
// uses that to test a header section with no content.
std::wstring CheckListText(const std::vector<std::wstring>& rows, const std::wstring& header = L"20250101120000\r\n") {
  return Sections(header, {{L"#CHECKLIST", rows}});
}

// One table entry per list class, so a single test body can put four unrelated types through the
// same broken files and compare the title and log line of each.
struct ListKind {
  const char* name;
  // Loads the file at path into a fresh object; returns the title.
  std::function<bool(const std::wstring& path, std::wstring& title)> load;
  // Must load without error in its undamaged form; the broken variants are made by editing a copy
  // of it.
  std::wstring goodText;
  // Marker name without its _START or _END suffix. The "marker missing" case appends _END to find
  // the line to cut out.
  std::wstring listTag;
  // openLine is a format string with two slots, the error title and then the path. The other three
  // are compared as they stand, including the differences in punctuation between the lists.
  std::wstring openLine, decryptLine, notFoundLine, orderLine;
};

// The font list shares the #CHECKLIST marker and the 17-cell row with the check list, while the
// package list needs two sections, #PACKAGE and #SUB. The loaders create their object inside the
// lambda, so nothing carries over from one load to the next.
std::vector<ListKind> Kinds() {
  return {
      {"check list",
       [](const std::wstring& p, std::wstring& t) {
         // Load takes the title output first and the path second, the reverse of the lambda's own
         // parameters. Both are wide strings, so swapping them by accident may still compile.
         CheckList l;
         return l.Load(t, p);
       },
       CheckListText({CheckRow(1, L"Co", L"Prod", L"1.0", L"p.exe")}), L"#CHECKLIST",
       L"[CheckList] Failed to open check list file(%s: %s).", L"[CheckList] Failed to decrypt check list.",
       L"[CheckList] Invalid check list(not-found).", L"[CheckList] Invalid check list(invalid-order)."},
      {"filter list",
       [](const std::wstring& p, std::wstring& t) {
         FilterList l;
         return l.Load(t, p);
       },
       Sections(L"20250101120000\r\n", {{L"#SWLIST", {L"Co\tProd\t1.0\tp.exe"}}}), L"#SWLIST",
       L"[FilterList] Failed to open filter list file(%s: %s).", L"[FilterList] Failed to decrypt filter list.",
       L"[FilterList] Invalid filter list(not-found).", L"[FilterList] Invalid filter list.(invalid-order)"},
      {"font list",
       [](const std::wstring& p, std::wstring& t) {
         FontList l;
         return l.Load(t, p);
       },
       CheckListText({CheckRow(1, L"Co", L"Font", L"1.0", L"f.ttf", L"f.ttf")}), L"#CHECKLIST",
       L"[FontList] Failed to open font list file(%s: %s).", L"[FontList] Failed to decrypt font list.",
       L"[FontList] Invalid font list(not-found).", L"[FontList] Invalid font list(invalid-order)."},
      {"package list",
       [](const std::wstring& p, std::wstring& t) {
         PackageList l;
         return l.Load(t, p);
       },
       Sections(L"20250101120000\r\n", {{L"#PACKAGE", {L"5\tCo\tSuite\t상용\t1\tg\t1\t1;2;"}},
                                        {L"#SUB", {L"5\tSuite Standard\t100\t1;2;"}}}),
       L"#PACKAGE", L"[PackageList] Failed to open package list file(%s: %s).",
       L"[PackageList] Failed to decrypt package list.", L"[PackageList] Invalid package list(not-found).",
       L"[PackageList] Invalid package list(invalid-order)."},
  };
}

}  // namespace

// For each list, a good file is loaded first and then the same path is damaged in seven ways. The
// title tells the failures apart by stage: finding the file, decrypting it, finding the markers,
// and checking their order.
TEST(KeyFiles, EveryListRefusesBrokenFilesWithItsTitle) {
  kextest::TempDir dir;
  for (const ListKind& kind : Kinds()) {
    SCOPED_TRACE(kind.name);
    const fs::path file = dir / "list.dat";
    std::wstring title;

    // Loading the undamaged text first shows that the later refusals come from the damage and not
    // from the sample itself.
    WriteDataFile(file, kind.goodText);
    EXPECT_TRUE(kind.load(Win(file), title));
    EXPECT_EQ(title, L"");

    // The make functions run in the loop further down, not while the array is built. They capture
    // file and kind by reference, which holds because the array lives within the same pass of the
    // outer loop. Each one sets up the file completely, so the cases don't depend on what the
    // previous one left behind.
    struct Broken {
      const char* what;
      std::function<void()> make;
      std::wstring title, line;
    } broken[] = {
        {"missing file", [&] { fs::remove(file); }, L"파일 찾기 오류",
         plat::Format(kind.openLine, L"파일 찾기 오류", Win(file))},
        {"empty file", [&] { kextest::WriteFileBytes(file, {}); }, L"복호화 오류", kind.decryptLine},
        {"marker missing",
         [&] {
           // Works on a copy because kind is const and ReplaceAll edits its argument in place.
           std::wstring t = kind.goodText;
           plat::ReplaceAll(t, kind.listTag + L"_END\r\n", L"");
           WriteDataFile(file, t);
         },
         L"파일 손상 오류", kind.notFoundLine},
        {"list before header",
         [&] {
           std::wstring t = kind.goodText;
           // Cutting the header's end marker and putting it back at the very end keeps every
           // marker present but out of order. That is what separates the order error from the
           // not-found error.
           plat::ReplaceAll(t, L"#HEADER_END\r\n", L"");
           WriteDataFile(file, t + L"#HEADER_END\r\n");
         },
         L"컨텐츠 오류", kind.orderLine},
        {"foreign bytes",
         [&] {
           std::vector<std::uint8_t> bytes;
           // A fixed arithmetic pattern, so the bytes are the same on each run; i = 1 gives 7919
           // >> 3 = 989, stored as 221. The largest product, 4095 * 7919, still fits in an int.
           // Unlike the empty file, this input is reported as missing markers and not as a decrypt
           // failure.
           for (int i = 0; i < 4096; ++i) bytes.push_back(static_cast<std::uint8_t>((i * 7919) >> 3));
           kextest::WriteFileBytes(file, bytes);
         },
         L"파일 손상 오류", kind.notFoundLine},
        {"plain text, not scrambled",
         [&] { kextest::WriteFileText(file, plat::ToCp949(kind.goodText)); }, L"파일 손상 오류", kind.notFoundLine},
        {"other key",
         [&] {
           // The file is written under this key, and the key is changed again before make returns,
           // so the load that follows uses a different one. A wrong key is not reported as such:
           // it shows up as markers that cannot be found.
           SetDataFileKey("AnotherKey_12345");
           WriteDataFile(file, kind.goodText);
           SetDataFileKey("");
         },
         L"파일 손상 오류", kind.notFoundLine},
    };
    for (auto& b : broken) {
      SCOPED_TRACE(b.what);
      b.make();
      // Sampled after make and before the load, because the missing-file case has no bytes to
      // compare afterwards.
      const bool existed = fs::exists(file);
      const auto before = existed ? kextest::ReadFileBytes(file) : std::vector<std::uint8_t>{};
      // Created after make has run, and anew for each case, so the exact comparisons below see the
      // messages of this one load.
      LogCapture log;
      // A leftover value proves that a failing load overwrites the title instead of leaving the
      // caller's text in place.
      title = L"stale";
      EXPECT_FALSE(kind.load(Win(file), title));
      EXPECT_EQ(title, b.title);
      // Comparing the whole vector also catches extra messages: a refused file logs exactly one
      // line.
      EXPECT_EQ(log.Messages(), std::vector<std::string>{plat::ToUtf8(b.line)});
      EXPECT_EQ(log.Levels(), std::vector<int>{4});
      // Reading never changes the file.
      if (existed) {
        EXPECT_EQ(kextest::ReadFileBytes(file), before);
      }
    }
    // A missing folder is a bad path.
    title.clear();
    EXPECT_FALSE(kind.load(Win(dir / "nowhere" / "list.dat"), title));
    EXPECT_EQ(title, L"경로 찾기 오류");
  }
}

// Load without a path falls back to a fixed file name per list in the program folder. The four
// names written here are that contract, so renaming a default in a reader breaks this test.
TEST(KeyFiles, EmptyPathMeansTheProgramFolderFile) {
  ProgramFolder program;
  WriteDataFile(program / "windowchecklist.dat", CheckListText({CheckRow(3, L"Co", L"P", L"1", L"p.exe")}));
  WriteDataFile(program / "fontchecklist.dat", CheckListText({CheckRow(4, L"Co", L"F", L"1", L"f.ttf", L"F.TTF")}));
  WriteDataFile(program / "windowfilterlist.dat", Sections(L"1\r\n", {{L"#SWLIST", {L"a\tb\tc\td"}}}));
  // The #SUB section has markers but no rows, and the package list still loads.
  WriteDataFile(program / "windowpcklist.dat",
                Sections(L"2\r\n", {{L"#PACKAGE", {L"1\tCo\tS\t0\t1\tg\t1\t1;"}}, {L"#SUB", {}}}));
  std::wstring title;
  CheckList check;
  FontList font;
  FilterList filter;
  PackageList package;
  EXPECT_TRUE(check.Load(title));
  EXPECT_TRUE(font.Load(title));
  EXPECT_TRUE(filter.Load(title));
  EXPECT_TRUE(package.Load(title));
  // The stored header comes back without the line break that follows it in the file.
  EXPECT_EQ(check.header, L"20250101120000");
  EXPECT_EQ(filter.header, L"1");
  EXPECT_EQ(package.header, L"2");
  EXPECT_EQ(check.rowById.count(3), 1u);
  int pos = -1;
  // The row holds "F.TTF" and is found as "f.ttf", so the font list lowers the names it indexes.
  EXPECT_TRUE(font.FindByFileName(L"f.ttf", pos));
}

TEST(CheckListLoad, RowRulesAndLastMarkers) {
  kextest::TempDir dir;
  const fs::path file = dir / "check.dat";
  // The first copy of the section is ignored: the last occurrence of each marker counts.
  const std::wstring old = L"#HEADER_START\r\nold\r\n#HEADER_END\r\n#CHECKLIST_START\r\n" +
                           CheckRow(99, L"Old", L"Old", L"1", L"o.exe") + L"\r\n#CHECKLIST_END\r\n";
  // The file holds two complete copies of both sections, and row 99 exists only in the first. In
  // the second copy, " Co " and "1, 0, 3" in row 7 check trimming and version clean-up: the key
  // becomes co, prod, 1.0.3, p.exe, the same as that of row 8. The "abc" row has just seven cells,
  // which is enough to build a key.
  WriteDataFile(file, old + CheckListText({
                                CheckRow(7, L" Co ", L"Prod", L"1, 0, 3", L"p.exe"),
                                L"abc\tCo\tNoId\t1\tn.exe\tn.exe\tD",
                                CheckRow(7, L"Co", L"Second", L"2", L"s.exe"),
                                CheckRow(8, L"Co", L"Prod", L"1.0.3", L"p.exe"),
                            }));
  CheckList list;
  std::wstring title;
  ASSERT_TRUE(list.Load(title, Win(file)));
  EXPECT_EQ(list.loaded, 1);
  EXPECT_EQ(list.header, L"20250101120000");
  EXPECT_EQ(list.rowById.count(99), 0u);
  ASSERT_EQ(list.rowById.count(0), 1u);  // an id without digits loads as 0
  // The first row of an id keeps its text; both rows' keys point to the id.
  EXPECT_NE(list.rowById.at(7).find(L"Prod"), std::wstring::npos);
  // The second row with id 7 loses its text but still adds its key, so one id can be reached
  // through several product names.
  EXPECT_EQ(list.idsByKey.at(L"co\tsecond\t2\ts.exe"), std::set<int>{7});
  // One key can also lead to several ids, which is why the map's value is a set.
  EXPECT_EQ(list.idsByKey.at(L"co\tprod\t1.0.3\tp.exe"), (std::set<int>{7, 8}));

  // An empty header section makes the header the end marker.
  WriteDataFile(file, CheckListText({}, L""));
  // A list without rows is valid. This load reuses the object, so the empty map also shows that
  // the rows of the first load were dropped.
  ASSERT_TRUE(list.Load(title, Win(file)));
  EXPECT_EQ(list.header, L"#HEADER_END");
  EXPECT_TRUE(list.rowById.empty());
}

// A row needs its first six cells and an id that fits an int. The bad row sits between two good
// ones to show where reading stops.
TEST(CheckListLoad, BadRowStopsWithIdentifierError) {
  kextest::TempDir dir;
  const fs::path file = dir / "check.dat";
  struct Case {
    std::wstring badRow;
    // Expected messages in the order they are logged, from the innermost failure outwards. The
    // third case has one more line because the integer conversion reports the overflow itself:
    // 99999999999 is above 2147483647. An id without digits, by contrast, loads as 0.
    std::vector<std::string> lines;
  } cases[] = {
      {L"5\tCo\tP\t1\tp.exe",
       {"[CheckList] Failed to get exe file name from check list.",
        "[CheckList] Failed to get product keys from check list."}},
      {L"5",
       {"[CheckList] Failed to get company from check list.",
        "[CheckList] Failed to get product keys from check list."}},
      {L"99999999999\tCo\tP\t1\tp.exe\tp.exe",
       {"[Util] Out of range for converting to integer.", "[CheckList] Failed to convert sw-id to integer.",
        "[CheckList] Failed to get product keys from check list."}},
  };
  for (const auto& c : cases) {
    WriteDataFile(file, CheckListText({CheckRow(1, L"Co", L"First", L"1", L"f.exe"), c.badRow,
                                       CheckRow(2, L"Co", L"Later", L"1", L"l.exe")}));
    CheckList list;
    std::wstring title;
    LogCapture log;
    EXPECT_FALSE(list.Load(title, Win(file)));
    EXPECT_EQ(title, L"식별자 오류");
    EXPECT_EQ(log.Messages(), c.lines);
    // After this failure, loaded and header look like those of an unloaded list although row 1 is
    // present. A caller must go by the return value or loaded, not by whether the maps hold
    // anything.
    EXPECT_EQ(list.loaded, 0);
    EXPECT_EQ(list.header, L"");
    // Rows before the bad one stay; later ones were never read.
    EXPECT_EQ(list.rowById.count(1), 1u);
    EXPECT_EQ(list.rowById.count(2), 0u);
  }
}

TEST(CheckListLoad, ReloadStartsEmpty) {
  kextest::TempDir dir;
  WriteDataFile(dir / "check.dat", CheckListText({CheckRow(1, L"Co", L"P", L"1", L"p.exe")}));
  CheckList list;
  std::wstring title;
  ASSERT_TRUE(list.Load(title, Win(dir / "check.dat")));
  // The old content is dropped even when the new file can't be opened, so a failed reload doesn't
  // leave the previous list in use.
  EXPECT_FALSE(list.Load(title, Win(dir / "missing.dat")));
  EXPECT_EQ(list.loaded, 0);
  EXPECT_TRUE(list.rowById.empty());
  EXPECT_TRUE(list.idsByKey.empty());
  EXPECT_EQ(list.header, L"");
}

// Loads one list that the lookup tests share. Rows 10, 20 and 21 differ in how precise their
// version is, 30 and 31 lie on either side of the AutoCAD rule, and 40 and 41 differ only in
// letter case. Row 50 has ten cells: enough for a key, too few to reach the registry path.
class CheckListLookups : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteDataFile(dir_ / "check.dat",
                  CheckListText({
                      CheckRow(10, L"Maker", L"Editor", L"1, 0, 3", L"edit.exe"),
                      CheckRow(20, L"Microsoft Corporation", L"Office", L"16.0", L"winword.exe"),
                      CheckRow(21, L"Maker", L"Tool", L"16", L"tool.exe"),
                      CheckRow(30, L"Autodesk, Inc.", L"AutoCAD 2019", L"R23.1", L"acad.exe"),
                      CheckRow(31, L"Autodesk, Inc.", L"AutoCAD 2021", L"R24.3", L"acad.exe"),
                      CheckRow(40, L"Windows", L"Windows 10 Pro", L"-", L"-", L"-", L"Microsoft Corporation"),
                      CheckRow(41, L"Windows", L"windows 10 pro", L"-", L"-", L"-", L"microsoft corporation"),
                      L"50\tShort\tRow\t1\ts.exe\ts.exe\tD\tP\t1\t0",
                  }));
    std::wstring title;
    // A fatal failure in SetUp makes googletest skip the test body, so no lookup runs against a
    // list that failed to load.
    ASSERT_TRUE(list_.Load(title, Win(dir_ / "check.dat")));
  }
  kextest::TempDir dir_;
  CheckList list_;
};

// The lookup tries the full version first, then major.minor, then the major number alone, and
// stops at the first key that exists.
TEST_F(CheckListLookups, VersionKeysFullThenMajorMinorThenMajor) {
  int id = -1;
  // The stored "1, 0, 3" matches "1.0.3", and letter case is ignored in company, product and
  // original file name.
  EXPECT_TRUE(list_.FindInstalledProduct(L"C:\\x", L"edit.exe", L"MAKER", L"editor", L"1.0.3", L"EDIT.EXE", id));
  EXPECT_EQ(id, 10);
  // 16.0.4266.1001 has no key of its own, so it is shortened to 16.0, which is row 20. The file is
  // called w.exe here, so the match rests on the original name winword.exe and not on the second
  // argument.
  EXPECT_TRUE(list_.FindInstalledProduct(L"C:\\x", L"w.exe", L"Microsoft Corporation", L"Office", L"16.0.4266.1001",
                                         L"winword.exe", id));
  EXPECT_EQ(id, 20);
  // 16.5.1 and 16.5 both miss, then 16 finds row 21. Below, 17.0 shortens to 17 and finds nothing.
  EXPECT_TRUE(list_.FindInstalledProduct(L"C:\\x", L"t.exe", L"Maker", L"Tool", L"16.5.1", L"tool.exe", id));
  EXPECT_EQ(id, 21);
  EXPECT_FALSE(list_.FindInstalledProduct(L"C:\\x", L"t.exe", L"Maker", L"Tool", L"17.0", L"tool.exe", id));
}

TEST_F(CheckListLookups, AutoCadReleasesFrom24_1AreLeftToTheRegistryInventory) {
  LogCapture log;
  int id = -1;
  // Row 31 carries exactly this company, product, version and file name, so the refusal comes from
  // the release rule and not from a missing key.
  EXPECT_FALSE(list_.FindInstalledProduct(L"C:\\a", L"acad.exe", L"Autodesk, Inc.", L"AutoCAD 2021", L"R24.3",
                                          L"acad.exe", id));
  EXPECT_TRUE(log.Contains(L"[CheckList] Skip AutoCADs.(AutoCAD 2021, r24.3)"));
  // R23.1.77 is cut to r23.1 before the lookup, and that matches row 30.
  EXPECT_TRUE(list_.FindInstalledProduct(L"C:\\a", L"acad.exe", L"autodesk, inc.", L"AutoCAD 2019", L"R23.1.77",
                                         L"ACAD.EXE", id));
  EXPECT_EQ(id, 30);
  EXPECT_TRUE(log.Contains(L"[CheckList] Proceed AutoCADs.(AutoCAD 2019, r23.1)"));
  // Only major.minor is tried under the AutoCAD rule.
  EXPECT_FALSE(list_.FindInstalledProduct(L"C:\\a", L"acad.exe", L"Autodesk, Inc.", L"AutoCAD 2019", L"R23",
                                          L"acad.exe", id));
}

TEST_F(CheckListLookups, KeyLookupDetailsAndCompanies) {
  int id = -1;
  EXPECT_TRUE(list_.FindProductIdByKey(L"Maker", L"Editor", L"1.0.3", L"edit.exe", id));
  EXPECT_EQ(id, 10);
  // This lookup doesn't clean up the version: the caller must pass the dotted form, even though
  // the file itself has commas. A miss also resets id to 0, overwriting the 10 found just before.
  EXPECT_FALSE(list_.FindProductIdByKey(L"Maker", L"Editor", L"1, 0, 3", L"edit.exe", id));
  EXPECT_EQ(id, 0);

  std::wstring dc, dp, price, type, reg;
  const int ten = 10;
  ASSERT_TRUE(list_.GetRowDetails(ten, dc, dp, price, type, reg));
  EXPECT_EQ(dc + L"|" + dp + L"|" + price + L"|" + type + L"|" + reg, L"Disp|DispProduct 10|1000|상용|-");
  const int missing = 12345, shortRow = 50;
  EXPECT_FALSE(list_.GetRowDetails(missing, dc, dp, price, type, reg));
  LogCapture log;
  dc = L"kept";
  // Row 50 has a display company in cell 7 but fails at the registry path in cell 14. dc keeps its
  // old text, so it isn't written until the later cells have been read too.
  EXPECT_FALSE(list_.GetRowDetails(shortRow, dc, dp, price, type, reg));
  EXPECT_EQ(dc, L"kept");
  EXPECT_EQ(log.Messages(), std::vector<std::string>{"[CheckList] Failed to get reg-path from check list."});

  std::wstring dbId = L"0", p = L"x", t = L"0";
  // Returns the id and price as text: row 40 gives "40" and 40 * 100 = "4000". The product name is
  // compared without regard to case.
  EXPECT_TRUE(list_.FindByProductAndDispCompany(L"WINDOWS 10 PRO", L"Microsoft Corporation", dbId, p, t));
  EXPECT_EQ(dbId, L"40");
  EXPECT_EQ(p, L"4000");
  EXPECT_EQ(t, L"상용");
  dbId = L"0";
  // Finding nothing still returns true and leaves dbId alone. Callers have to preset dbId and
  // check whether it changed.
  EXPECT_TRUE(list_.FindByProductAndDispCompany(L"Windows 11", L"Microsoft Corporation", dbId, p, t));
  EXPECT_EQ(dbId, L"0");

  // An entry that is already present keeps its flag, here true for "Disp", while newly collected
  // names get false. Names are kept as spelled in the file, so the two spellings of Microsoft
  // Corporation become separate entries; "D" comes from the short row 50.
  std::map<std::wstring, bool> companies{{L"Disp", true}};
  EXPECT_TRUE(list_.CollectDispCompanies(companies));
  EXPECT_EQ(companies, (std::map<std::wstring, bool>{{L"D", false},
                                                     {L"Disp", true},
                                                     {L"Microsoft Corporation", false},
                                                     {L"microsoft corporation", false}}));
}

TEST(FilterListTest, MajorVersionKeyAndUntrimmedCells) {
  kextest::TempDir dir;
  // The third row repeats the first one's key in lower case, and the Viewer version has a leading
  // space.
  WriteDataFile(dir / "f.dat", Sections(L"1\r\n", {{L"#SWLIST",
                                                    {L"Maker\tPlayer\t10\tplay.exe", L"Maker\tViewer\t 2\tview.exe",
                                                     L"maker\tplayer\t10\tplay.exe"}}}));
  FilterList list;
  std::wstring title;
  ASSERT_TRUE(list.Load(title, Win(dir / "f.dat")));
  // The repeated row stays in rows; it just doesn't replace the position stored for its key.
  ASSERT_EQ(list.rows.size(), 3u);
  int pos = -1;
  // The filter key uses the major version, so 10.2.1 is looked up as 10.
  EXPECT_TRUE(list.Contains(L"Maker", L"Player", L"10.2.1", L"PLAY.EXE", pos));
  EXPECT_EQ(pos, 0);  // the first row of a key
  // The stored cell is " 2" with its space, so neither "2" nor "2.0" reaches it. The check list
  // differs here, since it trims its cells.
  EXPECT_FALSE(list.Contains(L"Maker", L"Viewer", L"2", L"view.exe", pos));
  EXPECT_FALSE(list.Contains(L"Maker", L"Viewer", L"2.0", L"view.exe", pos));
}

TEST(FilterListTest, MissingCellEmptiesTheList) {
  kextest::TempDir dir;
  // The second row stops after three cells, and the first one is complete.
  WriteDataFile(dir / "f.dat", Sections(L"1\r\n", {{L"#SWLIST", {L"a\tb\tc\td", L"Maker\tPlayer\t10"}}}));
  FilterList list;
  std::wstring title;
  LogCapture log;
  EXPECT_FALSE(list.Load(title, Win(dir / "f.dat")));
  EXPECT_EQ(title, L"식별자 오류");
  EXPECT_EQ(log.Messages(), (std::vector<std::string>{"[FilterList] Failed to get original file name from filter list.",
                                                      "[FilterList] Failed to get product keys from filter list"}));
  // The good first row is discarded as well. The check list behaves differently and keeps the rows
  // read before the bad one.
  EXPECT_TRUE(list.rows.empty());
  EXPECT_TRUE(list.indexByKey.empty());
  EXPECT_EQ(list.loaded, 0);
}

TEST(FontListTest, NamesRowsAndFields) {
  kextest::TempDir dir;
  WriteDataFile(dir / "font.dat",
                CheckListText({
                    CheckRow(1, L"Font Co", L"Nanum", L"1.0", L"nanum.ttf", L"NanumGothic.TTF", L"알수없음"),
                    L"2\tShort\tRow\t1\tx.ttf",
                    CheckRow(3, L"Other", L"Nanum copy", L"1.0", L"nanum.ttf", L"nanumgothic.ttf"),
                }));
  FontList list;
  std::wstring title;
  ASSERT_TRUE(list.Load(title, Win(dir / "font.dat")));
  // The five-cell row has no file name in cell 6 but still takes a place in rows, so positions
  // keep matching the order in the file.
  EXPECT_EQ(list.rows.size(), 3u);
  int pos = 99;
  // Rows 0 and 2 have the same file name apart from case; the first one keeps the index entry.
  EXPECT_TRUE(list.FindByFileName(L"nanumgothic.ttf", pos));
  EXPECT_EQ(pos, 0);
  EXPECT_FALSE(list.FindByFileName(L"NanumGothic.TTF", pos));  // callers pass lower case
  EXPECT_EQ(pos, -1);
  // x.ttf stands in cell 5, the original name. The index is built from cell 6, which this row
  // lacks.
  EXPECT_FALSE(list.FindByFileName(L"x.ttf", pos));

  std::wstring f[8];
  // The outputs are id, product, display product, company, display company, version, type and
  // price, which is not the order of the cells in the file.
  ASSERT_TRUE(list.GetRowFields(0, f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]));
  EXPECT_EQ(f[0] + L"|" + f[1] + L"|" + f[2] + L"|" + f[3] + L"|" + f[4] + L"|" + f[5] + L"|" + f[6] + L"|" + f[7],
            L"1|Nanum|DispProduct 1|Font Co|알수없음|1.0|상용|100");
  // With three rows the last valid position is 2, so 3 checks the bound just past the end.
  EXPECT_FALSE(list.GetRowFields(3, f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]));
  f[2] = L"old";
  // Unlike the check list's GetRowDetails, this call fills outputs before it fails: f[1] already
  // holds the product when the display product in cell 8 turns out to be missing. After a false
  // result the outputs are a mix and must not be used as a row.
  EXPECT_FALSE(list.GetRowFields(1, f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]));
  EXPECT_EQ(f[1], L"Row");
  EXPECT_EQ(f[2], L"");  // the missing cell's output is emptied
}

TEST(PackageListTest, RowsSubsAndLookups) {
  kextest::TempDir dir;
  WriteDataFile(dir / "p.dat",
                Sections(L"1\r\n", {{L"#PACKAGE",
                                     {L"7\tMicrosoft\tOffice Standard 2019\t상용\t1\tg\t1\t1;2;",
                                      L"abc\tCo\tLetters\t0\t1\tg\t1\t-", L"7\tCo\tDuplicate\t0\t1\tg\t1\t-",
                                      L"3\tCo\tOffice Standard 2019\t0\t1\tg\t1\t-"}},
                                    {L"#SUB", {L"7\tStandard\t100\t1;2;", L"99\tOrphan\t5\t3;", L"7\tPro\t200\t1;"}}}));
  PackageList list;
  std::wstring title;
  ASSERT_TRUE(list.Load(title, Win(dir / "p.dat")));
  // Four rows give three entries, because id 7 occurs twice and "abc" loads as 0. The first row of
  // id 7 wins, as the check for "Office" below shows.
  EXPECT_EQ(list.packagesById.size(), 3u);
  EXPECT_NE(list.packagesById.at(0).find(L"Letters"), std::wstring::npos);
  EXPECT_NE(list.packagesById.at(7).find(L"Office"), std::wstring::npos);
  // Sub rows are gathered per package id as whole lines in file order, even with another id
  // between them.
  EXPECT_EQ(list.subsByPackageId.at(7), (std::vector<std::wstring>{L"7\tStandard\t100\t1;2;", L"7\tPro\t200\t1;"}));
  // A sub row is kept although no package has its id; the two sections aren't checked against each
  // other.
  EXPECT_EQ(list.subsByPackageId.at(99).size(), 1u);

  std::wstring id = L"untouched";
  // Packages 7 and 3 both match once case is ignored. The search goes through the ids in ascending
  // order, so 3 wins even though 7 comes first in the file.
  EXPECT_TRUE(list.GetPackageIdFromProduct(L"office standard 2019", id));
  EXPECT_EQ(id, L"3");  // ascending ids
  id = L"untouched";
  // An unknown product also returns true, so the unchanged id is the sign that nothing was found.
  EXPECT_TRUE(list.GetPackageIdFromProduct(L"Visio", id));
  EXPECT_EQ(id, L"untouched");

  PackageRowMap rows{{7, L"mine"}};
  PackageSubMap subs;
  // Copying merges into the target without overwriting: id 7 keeps "mine" while 0 and 3 are added,
  // making three. The sub map receives ids 7 and 99.
  list.CopyTo(rows, subs);
  EXPECT_EQ(rows.at(7), L"mine");
  EXPECT_EQ(rows.size(), 3u);
  EXPECT_EQ(subs.size(), 2u);
}

TEST(PackageListTest, OverflowingIdsKeepEarlierRows) {
  kextest::TempDir dir;
  struct Case {
    std::vector<std::wstring> packages, subs;
    std::wstring title;
    std::string line;
    // Counts of distinct ids left after the failure. In the first case the package row with id 2
    // follows the bad one and isn't read, which leaves one package and no subs.
    std::size_t keptPackages, keptSubIds;
  } cases[] = {
      {{L"1\tCo\tA\t0\t1\tg\t1\t-", L"99999999999\tCo\tB\t0\t1\tg\t1\t-", L"2\tCo\tC\t0\t1\tg\t1\t-"},
       {},
       L"변환 오류",
       "[PackageList] Failed to convert package-id to integer(99999999999).",
       1,
       0},
      {{L"1\tCo\tA\t0\t1\tg\t1\t-"},
       {L"1\tS\t1\t-", L"-99999999999\tT\t1\t-"},
       L"서브변환 오류",
       "[PackageList] Failed to convert sub-package-id to integer(-99999999999).",
       1,
       1},
  };
  // Packages are read before subs, so a bad sub id leaves the packages in place. The title shows
  // which section failed, and the second case covers the lower bound: -99999999999 is below
  // -2147483648.
  for (const auto& c : cases) {
    WriteDataFile(dir / "p.dat", Sections(L"1\r\n", {{L"#PACKAGE", c.packages}, {L"#SUB", c.subs}}));
    PackageList list;
    std::wstring title;
    LogCapture log;
    EXPECT_FALSE(list.Load(title, Win(dir / "p.dat")));
    EXPECT_EQ(title, c.title);
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{"[Util] Out of range for converting to integer.", c.line}));
    // As with the check list, rows may remain after a failure, while loaded and header mark the
    // object as not loaded.
    EXPECT_EQ(list.loaded, 0);
    EXPECT_EQ(list.header, L"");
    EXPECT_EQ(list.packagesById.size(), c.keptPackages);
    EXPECT_EQ(list.subsByPackageId.size(), c.keptSubIds);
  }
}
