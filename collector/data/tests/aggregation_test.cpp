// Folding per-PC files into aggregate and result files. The per-PC files and the
// package list in data/aggregate/ were written by make_fixtures.py, independently of
// this code; the expected tables below were worked out by hand from them.
#include <gtest/gtest.h>

#include <map>

#include "collector/data/Aggregation.h"
#include "collector/data/FileKVD.h"
#include "collector/data/FilePackage.h"
#include "collector/data/FileRST.h"
#include "collector/data/FileTLS.h"
#include "collector/data/KeyFileStore.h"
#include "collector/data/MakeTlsJob.h"
#include "data_test_support.h"
#include "platform/prompt.h"

using datatest::Section;

namespace {

std::vector<std::wstring> Rows(const CTable* t) {
  std::vector<std::wstring> out;
  for (int r = 0; r < t->GetRowCount(); ++r) out.push_back(t->GetRowText(r));
  return out;
}

// Every program's INSTALL_CNT equals the number of installation rows pointing at it.
void ExpectCountsMatchHistory(CFileFramework& f) {
  std::map<std::wstring, int> installs;
  CTable* history = f.GetTable(L"#PCHISTORY");
  for (int r = 0; r < history->GetRowCount(); ++r) ++installs[history->GetCell(r, L"SW_ID")];
  CTable* sw = f.GetTable(L"#SWLIST");
  for (int r = 0; r < sw->GetRowCount(); ++r)
    EXPECT_EQ(sw->GetCell(r, L"INSTALL_CNT"), std::to_wstring(installs[sw->GetCell(r, L"ID")])) << r;
}

const std::wstring kOfficeDir = L"C:\\Program Files\\Microsoft Office\\root\\Office16";

std::wstring Times(const std::wstring& piece, int n) {
  std::wstring s;
  for (int i = 0; i < n; ++i) s += piece + L";";
  return s;
}

// The per-PC fixtures and the package list copied into a program folder.
class Fixtures : public datatest::ProgramFolder {
 protected:
  void SetUp() override {
    ProgramFolder::SetUp();
    std::filesystem::create_directories(Native("CheckOut/KVD"));
    auto from = kextest::SourceDir() / "collector/data/tests/data/aggregate";
    for (const auto& e : std::filesystem::directory_iterator(from)) {
      auto name = e.path().filename();
      if (name.extension() == ".kvd") std::filesystem::copy_file(e.path(), Native("CheckOut/KVD") / name);
      if (name.extension() == ".dat") std::filesystem::copy_file(e.path(), dir.path() / name);
    }
    UnloadKeyFiles();
    SetKeyFileFolder(folder);
  }
  void TearDown() override {
    UnloadKeyFiles();
    plat::SetPromptService(nullptr);
    ProgramFolder::TearDown();
  }
  static std::shared_ptr<CFilePackage> Package() { return GetPackageFile(); }
};

const std::vector<std::wstring> kUsers = {
    L"0\t총무팀\tPC-A\t김철수\t-\tWindows 10(Professional)\t0\t10.0.0.1\tIntel(R) Core(TM) i5-8500",
    L"1\t개발팀\tPC-B\t이영희\t-\tWindows 10(Professional)\t1\t10.0.0.2\tIntel(R) Core(TM) i5-8500",
    L"2\t총무팀\tPC-C\t박민수\t-\tWindows 10(Professional)\t0\t10.0.0.3\tIntel(R) Core(TM) i5-8500",
    L"3\t영업팀\tPC-D\t최지우\t-\tWindows 10(Professional)\t0\t10.0.0.4\tIntel(R) Core(TM) i5-8500",
};

}  // namespace

// The whole run on four PCs: loaded, folded, sorted by kind and company, saved; the
// saved file read back holds exactly these rows.
TEST_F(Fixtures, AggregateOfFourPcsHoldsExactlyTheExpectedRows) {
  plat::ScriptedPrompts prompts;
  plat::SetPromptService(&prompts);
  struct Quiet : MakeTlsReport {
    void Status(const std::wstring&) override {}
    void Progress(int, int) override {}
    void Finished(MakeTlsEnd e) override { end = e; }
    MakeTlsEnd end = MakeTlsEnd::Cancel;
  };
  auto report = std::make_shared<Quiet>();
  MakeTlsOptions options;
  options.pauseMs = 0;
  MakeTlsJob job({L"a.kvd", L"b.kvd", L"c.kvd", L"d.kvd"}, Path("out.tls"), report, options);
  job.Run();
  EXPECT_EQ(report->end, MakeTlsEnd::Done);
  EXPECT_TRUE(prompts.texts.empty());

  CFileTLS tls;
  ASSERT_TRUE(tls.Load(Path("out.tls"), true));
  EXPECT_EQ(Rows(tls.GetTable(L"#HEADER")), std::vector<std::wstring>{L"2"});
  EXPECT_EQ(Rows(tls.GetTable(L"#USERINFO")), kUsers);
  const std::wstring ms = L"Microsoft Corporation";
  const std::wstring winRes = L"Microsoft® Windows® Operating System";
  EXPECT_EQ(Rows(tls.GetTable(L"#SWLIST")),
            (std::vector<std::wstring>{
                // packages: one edition per member set; the edition named "0" by the product alone
                L"0\t0\t2001\t" + ms + L"\tMicrosoft Office 2019(Home and Student)\t189000\t1\t-\t상용\t-\t-\t-",
                L"5\t0\t2001\t" + ms + L"\tMicrosoft Office 2019(Home and Business)\t319000\t1\t-\t상용\t-\t-\t-",
                L"9\t0\t2001\t" + ms + L"\tMicrosoft Office 2019\t150000\t1\t-\t상용\t-\t-\t-",
                // programs, by company ignoring case; group columns hold the version resource
                L"11\t1\t1601\tGoogle LLC\tGoogle Chrome\t0\t2\t-\t2\tGoogle Chrome\tchrome.exe\t120.0",
                L"1\t1\t1801\t" + ms + L"\tWindows 10 Pro\t289000\t3\tOS\t0\t" + winRes + L"\t-\t10.0.19045",
                L"10\t1\t1803\t" + ms + L"\tWindows 11 Pro\t289000\t1\tOS\t0\t" + winRes + L"\t-\t10.0.22631",
                L"12\t1\t1002\t" + ms + L"\tMicrosoft Excel 2019\t179000\t1\t-\t0\tMicrosoft Office 2019\tExcel.exe\t16.0",
                L"13\t1\t1003\t" + ms +
                    L"\tMicrosoft PowerPoint 2019\t179000\t1\t-\t0\tMicrosoft Office 2019\tPOWERPNT.EXE\t16.0",
                L"2\t1\t1304\tNotepad++ Team\tNotepad++\t0\t3\t-\t2\tNotepad++\tnotepad++.exe\t8.6",
                L"4\t2\t0\tFoo Soft\tFoo Viewer\t0\t2\t-\t-\tFoo Viewer\tfooview.exe\t1.2",
                L"8\t3\t1304\tNotepad++ Team\tNotepad++\t0\t1\t-\t2\tNotepad++\tnotepad++.exe\t8.6",
                L"6\t8\t5002\t" + ms + L"\t굴림\t0\t2\t-\t3\tGulim\tgulim.ttc\t5.01",
                L"3\t9\t5001\t" + ms + L"\t맑은 고딕\t0\t2\t-\t3\tMalgun Gothic\tmalgun.ttf\t6.30",
                L"7\t99\t0\tBar Corp\tBar Tool\t0\t1\t-\t-\tBar Tool\tbar.exe\t3.1",
            }));
  const std::wstring np = L"notepad++.exe\tC:\\Program Files\\Notepad++\t2024-03-05\t-\t2024-03-05";
  const std::wstring fonts = L"\tC:\\Windows\\Fonts\t2019-12-07\t-\t2019-12-07";
  EXPECT_EQ(Rows(tls.GetTable(L"#PCHISTORY")),
            (std::vector<std::wstring>{
                L"0\t0\tPOWERPNT.EXE;EXCEL.EXE;WINWORD.EXE;\t" + Times(kOfficeDir, 3) + L"\t" + Times(L"2024-02-01", 3) +
                    L"\t-;-;-;\t" + Times(L"2024-02-01", 3),
                L"0\t1\t-\tC:\\Windows\t2024-01-02\tAAAA-1\t2024-01-02",
                L"0\t2\t" + np,
                L"0\t3\tmalgun.ttf" + fonts,
                L"0\t4\tfooview.exe\tD:\\Tools\\Foo\t2024-05-06\t-\t2024-05-06",
                L"1\t5\tOUTLOOK.EXE;POWERPNT.EXE;EXCEL.EXE;WINWORD.EXE;\t" + Times(kOfficeDir, 4) + L"\t" +
                    Times(L"2024-02-11", 4) + L"\t-;-;-;-;\t" + Times(L"2024-02-11", 4),
                L"1\t1\t-\tC:\\Windows\t2024-01-02\tBBBB-2\t2024-01-02",
                L"1\t2\t" + np,
                L"1\t2\tnotepad++.exe\tD:\\PortableApps\\Notepad++\t2024-03-05\t-\t2024-03-05",
                L"1\t3\tmalgun.ttf" + fonts,
                L"1\t6\tgulim.ttc" + fonts,
                L"1\t4\tfooview.exe\tD:\\Tools\\Foo\t2024-05-06\t-\t2024-05-06",
                L"1\t7\tbar.exe\tC:\\Bar\t2024-07-08\t-\t2024-07-08",
                L"1\t8\t" + np,
                L"2\t9\tWINWORD.EXE;\t" + kOfficeDir + L";\t2024-02-21;\t-;\t2024-02-21;",
                L"2\t10\t-\tC:\\Windows\t2024-08-09\tCCCC-3\t2024-08-09",
                L"2\t11\tchrome.exe\tC:\\Program Files\\Google\\Chrome\\Application\t2024-06-07\t-\t2024-06-07",
                L"2\t11\tchrome.exe\tC:\\Users\\kim\\AppData\\Local\\Google\\Chrome\\Application\t2024-06-07\t-\t"
                L"2024-06-07",
                L"2\t6\tgulim.ttc" + fonts,
                L"3\t1\t-\tC:\\Windows\t2024-01-02\tDDDD-4\t2024-01-02",
                L"3\t12\tEXCEL.EXE\t" + kOfficeDir + L"\t2024-03-01\t-\t2024-03-01",
                L"3\t13\tPOWERPNT.EXE\t" + kOfficeDir + L"\t2024-03-01\t-\t2024-03-01",
            }));
  // Only kinds 2 and 99 leave their identity, once, when they first enter.
  EXPECT_EQ(Rows(tls.GetTable(L"#KEYLIST")),
            (std::vector<std::wstring>{L"Foo Soft\tFoo Viewer\t1.2\tfooview.exe\tfooview.exe",
                                       L"Bar Corp\tBar Tool\t3.1\tbar.exe\tbar.exe"}));
  ExpectCountsMatchHistory(tls);
}

// The same PCs added to a result file: per-PC rows sorted by company and product
// before they are numbered, 13-column rows, brand-PC operating systems licensed, the
// edition named "0" kept in the name.
TEST_F(Fixtures, ResultFileOfFourPcsHasTheExpectedCounts) {
  plat::ScriptedPrompts prompts;
  plat::SetPromptService(&prompts);
  CFileRST rst;
  rst.GetTable(L"#HEADER")->AddRowText(L"Kestralux2019.20190415", L"\t");
  StringArray names{L"a.kvd", L"b.kvd", L"c.kvd", L"d.kvd"};
  ASSERT_TRUE(rst.AddKvdFiles(&names, Package()));
  EXPECT_TRUE(prompts.texts.empty());
  EXPECT_EQ(rst.m_pPackageFile, Package());
  EXPECT_EQ(Rows(rst.GetTable(L"#USERINFO")), kUsers);
  const std::wstring ms = L"Microsoft Corporation";
  EXPECT_EQ(Rows(rst.GetTable(L"#SWLIST")),
            (std::vector<std::wstring>{
                L"0\t0\t2001\t" + ms + L"\tMicrosoft Office 2019(Home and Student)\t189000\t1\t-\t상용\t-\t-\t-\t0",
                L"1\t2\t0\tFoo Soft\tFoo Viewer\t0\t2\t-\t-\t-\t-\t-\t0",
                L"2\t9\t5001\t" + ms + L"\t맑은 고딕\t0\t2\t-\t3\t0\t-\t0\t0",
                // brand PCs A and D license it; B is assembled
                L"3\t1\t1801\t" + ms + L"\tWindows 10 Pro\t289000\t3\tOS\t0\t9\t운영체제\t1\t2",
                L"4\t1\t1304\tNotepad++ Team\tNotepad++\t0\t3\t-\t2\t4\t개발도구\t4\t0",
                L"5\t0\t2001\t" + ms + L"\tMicrosoft Office 2019(Home and Business)\t319000\t1\t-\t상용\t-\t-\t-\t0",
                L"6\t99\t0\tBar Corp\tBar Tool\t0\t1\t-\t-\t-\t-\t-\t0",
                L"7\t8\t5002\t" + ms + L"\t굴림\t0\t2\t-\t3\t0\t-\t0\t0",
                L"8\t3\t1304\tNotepad++ Team\tNotepad++\t0\t1\t-\t2\t4\t개발도구\t4\t0",
                L"9\t0\t2001\t" + ms + L"\tMicrosoft Office 2019(0)\t150000\t1\t-\t상용\t-\t-\t-\t0",
                L"10\t1\t1601\tGoogle LLC\tGoogle Chrome\t0\t2\t-\t2\t7\t인터넷\t1\t0",
                L"11\t1\t1803\t" + ms + L"\tWindows 11 Pro\t289000\t1\tOS\t0\t9\t운영체제\t1\t1",
                L"12\t1\t1002\t" + ms + L"\tMicrosoft Excel 2019\t179000\t1\t-\t0\t1\t오피스\t1\t0",
                L"13\t1\t1003\t" + ms + L"\tMicrosoft PowerPoint 2019\t179000\t1\t-\t0\t1\t오피스\t1\t0",
            }));
  EXPECT_EQ(rst.GetTable(L"#PCHISTORY")->GetRowCount(), 22);
  // Package folding comes first, then the PC's programs in company order.
  EXPECT_EQ(rst.GetTable(L"#PCHISTORY")->GetCell(0, L"EXE_FILE"), L"POWERPNT.EXE;EXCEL.EXE;WINWORD.EXE;");
  EXPECT_EQ(rst.GetTable(L"#PCHISTORY")->GetRowText(1),
            L"0\t1\tfooview.exe\tD:\\Tools\\Foo\t2024-05-06\t-\t2024-05-06");
  ExpectCountsMatchHistory(rst);
  // The per-PC files on disk are not changed.
  EXPECT_EQ(kextest::ReadFileBytes(Native("CheckOut/KVD/a.kvd")),
            kextest::ReadFileBytes(kextest::SourceDir() / "collector/data/tests/data/aggregate/a.kvd"));
}

TEST_F(Fixtures, AddKvdFilesAsksOncePerFailingFile) {
  plat::ScriptedPrompts prompts;
  plat::SetPromptService(&prompts);
  CFileRST rst;
  StringArray none;
  EXPECT_TRUE(rst.AddKvdFiles(&none, Package()));
  EXPECT_EQ(rst.m_pPackageFile, Package());

  // No to every question: the others are added.
  prompts.answers = {plat::IDNO, plat::IDNO};
  StringArray names{L"missing.kvd", L"a.kvd", L"nouser.kvd", L"a.kvd"};
  EXPECT_TRUE(rst.AddKvdFiles(&names, nullptr));
  EXPECT_EQ(rst.m_pPackageFile, nullptr);
  ASSERT_EQ(prompts.texts.size(), 2u);
  EXPECT_EQ(prompts.texts[0], L"missing.kvd 파일을 취합할 수 없습니다. 중지하시겠습니까?");
  EXPECT_EQ(prompts.texts[1], L"nouser.kvd 파일을 취합할 수 없습니다. 중지하시겠습니까?");
  EXPECT_EQ(prompts.types[0], plat::MB_ICONQUESTION | plat::MB_YESNO);
  // The same file twice: two PCs, every count doubled; no package list: members stay programs.
  EXPECT_EQ(rst.GetTable(L"#USERINFO")->GetRowCount(), 2);
  EXPECT_EQ(rst.GetTable(L"#SWLIST")->GetRowCount(), 7);
  for (int r = 0; r < 7; ++r) EXPECT_EQ(rst.GetTable(L"#SWLIST")->GetCell(r, L"INSTALL_CNT"), L"2");

  // Yes stops: what came before stays, the rest is not touched.
  prompts.answers = {plat::IDYES};
  StringArray more{L"d.kvd", L"empty.kvd", L"c.kvd"};
  EXPECT_FALSE(rst.AddKvdFiles(&more, Package()));
  EXPECT_EQ(prompts.texts.back(), L"empty.kvd 파일을 취합할 수 없습니다. 중지하시겠습니까?");
  EXPECT_EQ(rst.GetTable(L"#USERINFO")->GetRowCount(), 3);
  EXPECT_EQ(rst.GetTable(L"#USERINFO")->GetCell(2, L"ID"), L"2");
  ExpectCountsMatchHistory(rst);
}

// ---- edge cases on rows built in memory ----

namespace {

// A per-PC object with the given user row and program rows (GUBUN, DB_ID,
// DISP_COMPANY, DISP_PRODUCT, ETC, EXE_FILE; the other cells filled in).
struct PcRow {
  std::wstring gubun, dbId, company, product, etc = L"-", exe = L"x.exe";
};

std::unique_ptr<CFileKVD> MakePc(const std::vector<PcRow>& rows, const std::wstring& pcKinds = L"0",
                                 bool withUser = true) {
  auto kvd = std::make_unique<CFileKVD>();
  if (withUser) kvd->m_pUserInfo->AddRowText(L"G\tPC\tU\t-\tWin\t" + pcKinds + L"\tip\tcpu", L"\t");
  for (const auto& r : rows) {
    StringArray cells = {r.gubun, r.dbId, L"VC " + r.company, L"VP " + r.product, L"1.0", L"orig.exe", r.exe,
                         r.company, r.product, L"100", L"C:\\p", L"2024-01-01", L"-", L"0", L"g1", L"g2", L"g3",
                         r.etc, L"2024-01-02", L"-", L"-", L"-"};
    EXPECT_GE(kvd->m_pSwList->AddRow(cells), 0);
  }
  return kvd;
}

std::shared_ptr<CFilePackage> MakePackage(const std::vector<std::wstring>& subs, const std::wstring& suit) {
  auto p = std::make_shared<CFilePackage>();
  p->m_pPackage->AddRowText(L"900\tVendor\tSuite\t상용\t1\tG\t1\t" + suit, L"\t");
  for (const auto& s : subs) p->m_pSub->AddRowText(L"900\t" + s, L"\t");
  std::wstring list;
  for (std::size_t i = 0; i < subs.size(); ++i) list += (i ? L";" : L"") + std::to_wstring(i);
  p->m_mapPackageSubRows[L"900"] = list;
  return p;
}

std::vector<std::wstring> Column(const CTable* t, const wchar_t* column) {
  std::vector<std::wstring> out;
  for (int r = 0; r < t->GetRowCount(); ++r) out.push_back(t->GetCell(r, column));
  return out;
}

}  // namespace

TEST(NextId, LargestNumericIdPlusOne) {
  CTableMulti t;
  t.SetColumns(L"ID\tX", L"\t");
  EXPECT_EQ(GetNextId(nullptr), -1);
  EXPECT_EQ(GetNextId(&t), 0);
  t.AddRowText(L"-\ta", L"\t");
  EXPECT_EQ(GetNextId(&t), 0);  // no numeric ID at all
  t.AddRowText(L"7\ta", L"\t");
  t.AddRowText(L"x12\ta", L"\t");
  EXPECT_EQ(GetNextId(&t), 8);
  t.AddRowText(L"2147483647\ta", L"\t");  // no ID left after the largest one
  EXPECT_EQ(GetNextId(&t), -1);
  t.AddRowText(L"99999999999\ta", L"\t");  // beyond 32 bits: not a number
  EXPECT_EQ(GetNextId(&t), -1);
}

// The index matches keys as ProgramKey compares them: A-Z folded, nothing else,
// parts never running together, alike whether a cell is kept in one byte, two bytes
// or a wchar_t per character; the first row added under a key stays.
TEST(ProgramIndex, MatchesExactlyWhatTheKeyMatches) {
  using aggregate::ProgramIndex;
  const std::wstring hangul = L"\ud55c\uae00", latin = L"Caf\u00e9";
  CTableMulti narrow, wide;  // the same cells packed one byte and two bytes wide
  narrow.SetColumns(L"A", L"\t");
  wide.SetColumns(L"A\tB", L"\t");
  narrow.AddRowText(latin, L"\t");
  wide.AddRowText(latin + L"\t" + hangul, L"\t");
  ASSERT_EQ(narrow.GetCellRef(0, 0).width(), 1u);
  ASSERT_EQ(wide.GetCellRef(0, 0).width(), 2u);

  ProgramIndex index;
  index.Add(std::wstring(L"1"), std::wstring(L"Acme"), std::wstring(L"Tool"), 0);
  index.Add(std::wstring(L"1"), std::wstring(L"ACME"), std::wstring(L"tool"), 1);  // same key: row 0 stays
  index.Add(std::wstring(L"1"), std::wstring(L"ab"), std::wstring(L"c"), 2);
  index.Add(std::wstring(L"1"), narrow.GetCellRef(0, 0), hangul, 3);
  EXPECT_EQ(index.Find(std::wstring(L"1"), std::wstring(L"aCmE"), std::wstring(L"TOOL")), 0);
  EXPECT_EQ(index.Find(std::wstring(L"2"), std::wstring(L"Acme"), std::wstring(L"Tool")), -1);
  EXPECT_EQ(index.Find(std::wstring(L"1"), std::wstring(L"a"), std::wstring(L"bc")), -1);
  EXPECT_EQ(index.Find(std::wstring(L"1"), std::wstring(L"ab"), std::wstring(L"c")), 2);
  EXPECT_EQ(index.Find(std::wstring(L"1"), std::wstring(L"CAF\u00e9"), hangul), 3);
  EXPECT_EQ(index.Find(std::wstring(L"1"), std::wstring(L"caf\u00c9"), hangul), -1);  // only A-Z fold
  EXPECT_EQ(index.Find(std::wstring(L"1"), wide.GetCellRef(0, 0), wide.GetCellRef(0, 1)), 3);
  EXPECT_EQ(index.Find(std::wstring(L"1"), std::wstring(L"Caf\u00e9"), std::wstring(L"\ud55c")), -1);

  // Long names, folded eight characters at a time where they are ASCII.
  CTableMulti names;
  names.SetColumns(L"A\tB\tC", L"\t");
  names.AddRowText(L"Vendor Software CORPORATION [Z@]\tSUITE\u00c9DITION Pro\tx", L"\t");  // one byte each
  names.AddRowText(L"vendor software corporation [z@]\tsuite\u00c9dition pro\t\ud55c", L"\t");  // two
  ASSERT_EQ(names.GetCellRef(0, 0).width(), 1u);
  ASSERT_EQ(names.GetCellRef(1, 0).width(), 2u);
  index.Add(std::wstring(L"9"), names.GetCellRef(0, 0), names.GetCellRef(0, 1), 7);
  EXPECT_EQ(index.Find(std::wstring(L"9"), names.GetCellRef(1, 0), names.GetCellRef(1, 1)), 7);
  EXPECT_EQ(index.Find(std::wstring(L"9"), std::wstring(L"VENDOR SOFTWARE CORPORATION [Z@]"),
                       std::wstring(L"suite\u00c9dition PRO")),
            7);
  EXPECT_EQ(index.Find(std::wstring(L"9"), std::wstring(L"Vendor Software CORPORATION {z`}"),
                       std::wstring(L"SUITE\u00c9DITION Pro")),
            -1);  // only A-Z fold: "[" and "@" stay
  EXPECT_EQ(index.Find(std::wstring(L"9"), std::wstring(L"Vendor Software CORPORATION [Z@]"),
                       std::wstring(L"SUITE\u00e9DITION Pro")),
            -1);

  // Thousands of keys: every one still found after the table has grown.
  for (int i = 0; i < 5000; ++i) index.Add(std::wstring(L"2"), std::to_wstring(i), hangul, 100 + i);
  for (int i = 0; i < 5000; ++i) ASSERT_EQ(index.Find(std::wstring(L"2"), std::to_wstring(i), hangul), 100 + i) << i;
  EXPECT_EQ(index.Find(std::wstring(L"1"), std::wstring(L"acme"), std::wstring(L"tool")), 0);
}

TEST(JoinedRows, AddAsTheJoinedLineWould) {
  const std::vector<StringArray> cases = {
      {L"a", L"b", L"c"}, {L"a", L"", L"c"}, {L"a", L"b", L""}, {L"", L"", L""}, {L"a\tb", L"c"},
      {L"a", L"b\t", L""}, {L"a", L"b"},     {L"a", L"b", L"c", L"d"}, {L"a\r\nb", L"", L"c"},
  };
  for (const auto& cells : cases) {
    CTableMulti viaText, viaCells;
    viaText.SetColumns(L"A\tB\tC", L"\t");
    viaCells.SetColumns(L"A\tB\tC", L"\t");
    std::wstring line;
    for (std::size_t i = 0; i < cells.size(); ++i) line += (i ? L"\t" : L"") + cells[i];
    int a = viaText.AddRowText(line, L"\t");
    int b = AddJoinedRow(viaCells, StringArray(cells));
    EXPECT_EQ(a, b) << plat::ToUtf8(line);
    EXPECT_EQ(Rows(&viaText), Rows(&viaCells)) << plat::ToUtf8(line);
  }
}

TEST(AggregateEdges, IdsCountsKindsAndEtc) {
  CFileTLS tls;
  // Rows present before: IDs continue after the largest, a "-" count counts from -1.
  tls.m_pUserInfo->AddRowText(L"41\tg\tp\tu\t-\to\t0\tip\tcpu", L"\t");
  tls.m_pSwList->AddRowText(L"41\t1\t7\tAcme\tTool\t0\t-\t-\t0\t-\t-\t-", L"\t");
  tls.m_pSwList->AddRowText(L"3\t1\t7\tAcme\tOther\t0\t5\t-\t0\t-\t-\t-", L"\t");
  auto pc = MakePc({{L"1", L"7", L"ACME", L"tool"},
                    {L"3", L"7", L"Acme", L"Tool"},  // another kind: a row of its own
                    {L"1", L"8", L"New", L"App", L"os"},
                    {L"1", L"9", L"Os", L"Sys", L"OS"},
                    {L"1", L"8", L"new", L"APP", L"OS"}});
  ASSERT_TRUE(tls.AddKvd(pc.get()));
  EXPECT_EQ(tls.m_pUserInfo->GetCell(1, L"ID"), L"42");
  EXPECT_EQ(Column(tls.m_pSwList.get(), L"ID"), (std::vector<std::wstring>{L"41", L"3", L"42", L"43", L"44"}));
  EXPECT_EQ(Column(tls.m_pSwList.get(), L"PRODUCT"),
            (std::vector<std::wstring>{L"Tool", L"Other", L"Tool", L"App", L"Sys"}));  // first spelling kept
  EXPECT_EQ(Column(tls.m_pSwList.get(), L"INSTALL_CNT"), (std::vector<std::wstring>{L"0", L"5", L"1", L"2", L"1"}));
  EXPECT_EQ(Column(tls.m_pSwList.get(), L"ETC"), (std::vector<std::wstring>{L"-", L"-", L"-", L"-", L"OS"}));
  EXPECT_EQ(tls.m_pPcHistory->GetRowText(0), L"42\t41\tx.exe\tC:\\p\t2024-01-01\t-\t2024-01-02");
  EXPECT_EQ(tls.m_pKeyList->GetRowCount(), 0);

  EXPECT_FALSE(tls.AddKvd(nullptr));
  auto noUser = MakePc({{L"1", L"7", L"Acme", L"Tool"}}, L"0", false);
  EXPECT_FALSE(tls.AddKvd(noUser.get()));  // the PC row "43\t" is refused: nothing added
  EXPECT_EQ(tls.m_pUserInfo->GetRowCount(), 2);
  EXPECT_EQ(tls.m_pSwList->GetCell(0, L"INSTALL_CNT"), L"0");
}

// Counts go on as if each installation read the cell and wrote it back: past the
// largest 32-bit count the cell reads as no number and counts from 0 again. One
// Folder over several PCs writes what separate AddKvd calls write.
TEST(AggregateEdges, CountsGoOnAsTheCellsRead) {
  const std::vector<PcRow> rows = {{L"1", L"7", L"Acme", L"Big"}, {L"1", L"7", L"Acme", L"Big"},
                                   {L"1", L"8", L"Acme", L"Odd"}, {L"1", L"9", L"Acme", L"New"}};
  auto start = [](CFileTLS& tls) {
    tls.m_pSwList->AddRowText(L"0\t1\t7\tAcme\tBig\t0\t2147483646\t-\t0\t-\t-\t-", L"\t");
    tls.m_pSwList->AddRowText(L"1\t1\t8\tAcme\tOdd\t0\t12x\t-\t0\t-\t-\t-", L"\t");
  };
  CFileTLS one, each;
  start(one);
  start(each);
  {
    aggregate::Folder folder(one);
    for (int pc = 0; pc < 2; ++pc) ASSERT_TRUE(folder.AddKvd(MakePc(rows).get()));
  }
  for (int pc = 0; pc < 2; ++pc) ASSERT_TRUE(each.AddKvd(MakePc(rows).get()));
  // 2147483646, 2147483647, 2147483648, then 0 and 1; "12x" reads -1: 0, 1; a new row 1, 2.
  const std::vector<std::wstring> want = {L"1", L"1", L"2"};
  EXPECT_EQ(Column(one.m_pSwList.get(), L"INSTALL_CNT"), want);
  EXPECT_EQ(Column(each.m_pSwList.get(), L"INSTALL_CNT"), want);
  CFileTLS two;
  start(two);
  ASSERT_TRUE(two.AddKvd(MakePc(rows).get()));
  EXPECT_EQ(two.m_pSwList->GetCell(0, L"INSTALL_CNT"), L"2147483648");
}

TEST(AggregateEdges, PackageEditionsAreMatchedExactly) {
  const std::vector<std::wstring> subs = {
      L"Bad1\t1\t205;1031",   // no final separator: never chosen
      L"Bad2\t2\t1031;205;",  // not in ascending order: never chosen
      L" Pro Plus \t300\t205;1031;",
      L"-\t100\t205;",
      L"0\t50\t1031;",
  };
  struct Case {
    const char* what;
    std::vector<PcRow> rows;
    std::vector<std::wstring> programs;  // PRODUCT and INSTALL_CNT
    std::wstring history;                // the first installation's EXE_FILE list
    int left;                            // per-PC rows that stay
  };
  const Case cases[] = {
      {"both members",
       {{L"1", L"1031", L"V", L"B", L"-", L"b.exe"}, {L"1", L"x", L"V", L"X"}, {L"1", L"205", L"V", L"A", L"-", L"a.exe"}},
       {L"Suite( Pro Plus ):1", L"X:1"},
       L"a.exe;b.exe;",
       1},
      {"one member", {{L"1", L"205", L"V", L"A"}}, {L"Suite:1"}, L"x.exe;", 0},
      {"edition named 0", {{L"1", L"1031", L"V", L"B"}}, {L"Suite:1"}, L"x.exe;", 0},
      {"two full sets on one PC",
       {{L"1", L"205", L"V", L"A"}, {L"1", L"1031", L"V", L"B"}, {L"1", L"205", L"V", L"A"}, {L"1", L"1031", L"V", L"B"}},
       {L"Suite( Pro Plus ):2"},
       L"x.exe;x.exe;",
       0},
      {"no member", {{L"1", L"7", L"V", L"C"}}, {L"C:1"}, L"x.exe", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CFileTLS tls;
    tls.m_pPackageFile = MakePackage(subs, L"205;1031");
    auto pc = MakePc(c.rows);
    ASSERT_TRUE(tls.AddKvd(pc.get()));
    std::vector<std::wstring> programs;
    for (int r = 0; r < tls.m_pSwList->GetRowCount(); ++r)
      programs.push_back(tls.m_pSwList->GetCell(r, L"PRODUCT") + L":" + tls.m_pSwList->GetCell(r, L"INSTALL_CNT"));
    EXPECT_EQ(programs, c.programs);
    EXPECT_EQ(tls.m_pPcHistory->GetCell(0, L"EXE_FILE"), c.history);
    EXPECT_EQ(pc->m_pSwList->GetRowCount(), c.left);
  }
  // Without a package list every member is an ordinary program.
  CFileTLS plain;
  auto pc = MakePc({{L"1", L"205", L"V", L"A"}, {L"1", L"1031", L"V", L"B"}});
  EXPECT_EQ(plain.AddKvdPackages(pc->m_pSwList.get(), 0), 0);
  ASSERT_TRUE(plain.AddKvd(pc.get()));
  EXPECT_EQ(plain.m_pSwList->GetRowCount(), 2);
  // A result file names the "0" edition with it, and starts its package rows unlicensed.
  CFileRST rst;
  StringArray none;
  rst.AddKvdFiles(&none, MakePackage(subs, L"205;1031"));
  auto one = MakePc({{L"1", L"1031", L"V", L"B"}});
  ASSERT_TRUE(rst.AddKvd(one.get()));
  EXPECT_EQ(rst.m_pSwList->GetRowText(0), L"0\t0\t900\tVendor\tSuite(0)\t50\t1\t-\t상용\t-\t-\t-\t0");
}

TEST(ResultEdges, BrandPcOperatingSystemsAreLicensed) {
  CFileRST rst;
  rst.m_pSwList->AddRowText(L"0\t1\t1\tMS\tWin\t0\t-\tOS\t0\t-\t-\t-\t-", L"\t");
  struct Pc {
    std::wstring kinds, etc, install, right;
  };
  const Pc pcs[] = {
      {L"0", L"os", L"0", L"0"},   // counted into "-": -1 + 1
      {L"0", L"OS", L"1", L"1"},
      {L"1", L"OS", L"2", L"1"},   // assembled
      {L" 0", L"OS", L"3", L"1"},  // not exactly "0"
      {L"00", L"OS", L"4", L"1"},
      {L"0", L"-", L"5", L"1"},    // not the operating system
  };
  for (const auto& p : pcs) {
    auto pc = MakePc({{L"1", L"1", L"MS", L"Win", p.etc}}, p.kinds);
    ASSERT_TRUE(rst.AddKvd(pc.get()));
    EXPECT_EQ(rst.m_pSwList->GetCell(0, L"INSTALL_CNT"), p.install);
    EXPECT_EQ(rst.m_pSwList->GetCell(0, L"RIGHT_CNT"), p.right);
  }
  // A new row keeps the per-PC ETC and group cells; the operating system of a brand PC
  // starts licensed.
  auto pc = MakePc({{L"0", L"5", L"B", L"Pkg", L"패키지"}, {L"1", L"2", L"A", L"Win 11", L"OS"}});
  ASSERT_TRUE(rst.AddKvd(pc.get()));
  EXPECT_EQ(rst.m_pSwList->GetRowText(1), L"1\t1\t2\tA\tWin 11\t100\t1\tOS\t0\tg1\tg2\tg3\t1");
  EXPECT_EQ(rst.m_pSwList->GetRowText(2), L"2\t0\t5\tB\tPkg\t100\t1\t패키지\t0\tg1\tg2\tg3\t0");
}

TEST(ResultEdges, NewRowsAreNumberedInCompanyOrder) {
  CFileRST rst;
  auto pc = MakePc({{L"1", L"1", L"Bco", L"b"}, {L"1", L"2", L"Aco", L"a"}, {L"1", L"3", L"Cco", L"c"}});
  ASSERT_TRUE(rst.AddKvd(pc.get()));
  EXPECT_EQ(Column(rst.m_pSwList.get(), L"COMPANY"), (std::vector<std::wstring>{L"Aco", L"Bco", L"Cco"}));
  EXPECT_EQ(Column(rst.m_pSwList.get(), L"ID"), (std::vector<std::wstring>{L"0", L"1", L"2"}));
}
