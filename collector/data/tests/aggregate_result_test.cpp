/*
 * Exercises saving, loading and updating of the aggregate (CFileTLS) and result (CFileRST)
 * documents on real files. Section texts are built, enciphered and written to disk, then loaded
 * into the document's tables; in the other direction, saved files are decoded and compared as
 * text. Load keeps the file open and held until the document lets go of it, and Update writes back
 * to that held file, so it needs a successful Load first. Save writes to a named file and leaves
 * the document's own file name alone.
 */
#include <gtest/gtest.h>

#include "collector/data/FileRST.h"
#include "collector/data/FileTLS.h"
#include "data_test_support.h"
#include "platform/prompt.h"

using datatest::Section;

namespace {

// Builds a row of n TAB-separated cells, for example Cells(3) is "1", "v1", "v2". The number in a
// cell is its zero-based column, so a test can tell which column a value came from.
std::wstring Cells(int n, const std::wstring& first = L"1") {
  std::wstring row = first;
  for (int i = 1; i < n; ++i) row += L"\tv" + std::to_wstring(i);
  return row;
}

const wchar_t* const kTlsTags[] = {L"#HEADER", L"#USERINFO", L"#SWLIST", L"#PCHISTORY", L"#KEYLIST"};

// One header row and four empty sections, in the order in which Save writes them; several tests
// compare whole files with this text.
std::wstring EmptyAggregate() {
  return Section(L"#HEADER", {L"2"}) + Section(L"#USERINFO", {}) + Section(L"#SWLIST", {}) +
         Section(L"#PCHISTORY", {}) + Section(L"#KEYLIST", {});
}

using AggregateFile = datatest::ProgramFolder;

TEST_F(AggregateFile, AnEmptyAggregateSavesAsItsMarkersAndLoadsAgain) {
  CFileTLS tls;
  tls.GetTable(L"#HEADER")->AddRowText(L"2", L"\t");
  ASSERT_TRUE(tls.Save(L"a.tls", false));  // creates CheckOut\TLS
  EXPECT_EQ(datatest::Decode(Native("CheckOut/TLS/a.tls")), EmptyAggregate());
  // Saving does not tie the document to the file; only the Load below sets m_strFileName.
  EXPECT_TRUE(tls.m_strFileName.empty());
  EXPECT_FALSE(std::filesystem::exists(Native("CheckOut/LOGS/history.log")));
  CFileTLS again;
  ASSERT_TRUE(again.Load(L"a.tls", false));
  EXPECT_EQ(again.m_strFileName, Path("CheckOut/TLS/a.tls"));
  EXPECT_EQ(again.GetTable(L"#HEADER")->GetCell(0, L"KestraluxVer"), L"2");
}

// Rows are checked one by one: a row with the wrong number of cells is dropped, and the rest of
// the file still loads.
TEST_F(AggregateFile, LoadsRowsInAnySectionOrderAndSkipsBadOnes) {
  Write("CheckOut/TLS/b.tls",
        Section(L"#KEYLIST", {Cells(5)}) + Section(L"#PCHISTORY", {Cells(7), Cells(7, L"x\ry")}) +
            Section(L"#SWLIST", {Cells(12), Cells(13), Cells(12, L"2")}) + Section(L"#HEADER", {L"2"}) +
            Section(L"#USERINFO", {Cells(9), L""}));
  CFileTLS tls;
  ASSERT_TRUE(tls.Load(L"b.tls", false));
  EXPECT_EQ(tls.GetTable(L"#KEYLIST")->GetRowCount(), 1);
  EXPECT_EQ(tls.GetTable(L"#PCHISTORY")->GetCell(1, L"USER_ID"), L"xy");  // a CR inside a line is dropped
  EXPECT_EQ(tls.GetTable(L"#SWLIST")->GetRowCount(), 2);                  // the 13-cell row is skipped
  EXPECT_EQ(tls.GetTable(L"#USERINFO")->GetRowCount(), 1);                // the empty line reads "-"
  EXPECT_EQ(tls.GetTable(L"#keylist"), nullptr);
  EXPECT_EQ(tls.GetTable(L"#KEYLIST"), tls.m_pKeyList.get());
  // Held with writers denied: a second document cannot open it.
  CFileTLS second;
  // The refusal comes from the hold that the first document still has, as the same file has just
  // loaded without trouble.
  EXPECT_FALSE(second.Load(L"b.tls", false));
}

// Five tags with a start and an end marker each make ten files, each lacking just one marker.
TEST_F(AggregateFile, EachOfTheTenMarkersIsNeeded) {
  for (const wchar_t* tag : kTlsTags) {
    for (const wchar_t* suffix : {L"_START\r\n", L"_END\r\n"}) {
      std::wstring text = EmptyAggregate();
      std::wstring marker = std::wstring(tag) + suffix;
      text.erase(text.find(marker), marker.size());
      SCOPED_TRACE(plat::ToUtf8(marker));
      Write("CheckOut/TLS/c.tls", text);
      CFileTLS tls;
      EXPECT_FALSE(tls.Load(L"c.tls", false));
      // A refused load must let go of the file, or the next round could not write c.tls again.
      EXPECT_TRUE(datatest::NotHeld(Path("CheckOut/TLS/c.tls")));
    }
  }
  Write("CheckOut/TLS/d.tls", EmptyAggregate() + L"#KEYLIST_START\r\n");  // last start after last end
  CFileTLS reversed;
  EXPECT_FALSE(reversed.Load(L"d.tls", false));
}

// A write that fails part way must leave the old contents on disk, both for Save over an existing
// file and for Update of a held one.
TEST_F(AggregateFile, SaveAndUpdateReportFailedWrites) {
  CFileTLS tls;
  tls.GetTable(L"#HEADER")->AddRowText(L"2", L"\t");
  // Each row takes 21 bytes with its line end, so 300 rows make 6300 bytes, well past the
  // 4096-byte limit set below.
  for (int i = 0; i < 300; ++i) tls.GetTable(L"#PCHISTORY")->AddRowText(Cells(7), L"\t");
  std::filesystem::create_directories(Native("CheckOut/TLS"));
  kextest::WriteFileBytes(Native("CheckOut/TLS/old.tls"), datatest::Encode(EmptyAggregate()));
  {
    datatest::FileSizeLimit limit(4096);
    EXPECT_FALSE(tls.Save(L"old.tls", false));
  }
  EXPECT_EQ(datatest::Decode(Native("CheckOut/TLS/old.tls")), EmptyAggregate());

  CFileTLS held;
  ASSERT_TRUE(held.Load(L"old.tls", false));
  EXPECT_FALSE(tls.Update());  // never loaded
  for (int i = 0; i < 300; ++i) held.GetTable(L"#PCHISTORY")->AddRowText(Cells(7), L"\t");
  {
    datatest::FileSizeLimit limit(4096);
    EXPECT_FALSE(held.Update());
  }
  EXPECT_EQ(datatest::Decode(Native("CheckOut/TLS/old.tls")), EmptyAggregate());
  // With the limit gone the same document can still write. The second Update must replace the
  // contents, not append: the reread finds 300 rows, not 600.
  ASSERT_TRUE(held.Update());
  ASSERT_TRUE(held.Update());
  // Releases the hold, without which the reread could not open the file.
  held.m_file.Close();
  CFileTLS reread;
  ASSERT_TRUE(reread.Load(L"old.tls", false));
  EXPECT_EQ(reread.GetTable(L"#PCHISTORY")->GetRowCount(), 300);
}

TEST_F(AggregateFile, AFileThatCannotBeCreatedIsReportedInABox) {
  plat::ScriptedPrompts prompts;
  plat::SetPromptService(&prompts);
  CFileTLS tls;
  EXPECT_FALSE(tls.Save(Path("missing/x.tls"), true));
  // Unset before the first ASSERT, which may leave the function early; the service would then
  // point at a destroyed local object.
  plat::SetPromptService(nullptr);
  ASSERT_EQ(prompts.texts.size(), 1u);
  EXPECT_EQ(prompts.texts[0], L"MAKE TLS FAIL.\r\n\r\n지정한 경로를 찾을 수 없습니다.");
  EXPECT_EQ(prompts.types[0], plat::MB_OK);
  // The error code stays in the document, so a caller can learn the reason without the box.
  EXPECT_EQ(tls.m_nLastError, plat::kErrorPathNotFound);
}

TEST(AggregateSort, SortsTheProgramRows) {
  CFileTLS tls;
  // The four cells that matter here are ID, GUBUN, a filler and COMPANY; the text appended below
  // brings each row to the 12 cells the table demands.
  for (const wchar_t* row : {L"0\t1\t-\tb\tp", L"1\t0\t-\tZ\tp", L"2\t1\t-\tA\tp", L"3\t0\t-\ta\tp"})
    tls.m_pSwList->AddRowText(std::wstring(row) + L"\t0\t1\t-\t-\t-\t-\t-", L"\t");
  tls.SortSwList(L"GUBUN", true, L"COMPANY");
  std::vector<std::wstring> ids;
  for (int r = 0; r < tls.m_pSwList->GetRowCount(); ++r) ids.push_back(tls.m_pSwList->GetCell(r, L"ID"));
  // GUBUN 0 comes first (rows 3 and 1), then GUBUN 1 (2 and 0). Within each group COMPANY is
  // compared without case: "a" sorts before "Z", which plain character order would reverse.
  EXPECT_EQ(ids, (std::vector<std::wstring>{L"3", L"1", L"2", L"0"}));
}

// ---- result file ----

class ResultFile : public datatest::ProgramFolder {
 protected:
  static std::wstring Result(const std::vector<std::wstring>& users, const std::vector<std::wstring>& sw = {}) {
    return Section(L"#HEADER", {L"Kestralux2019.20190415"}) + Section(L"#BASEINFO", {Cells(21, L"서울")}) +
           Section(L"#USERINFO", users) + Section(L"#SWLIST", sw) + Section(L"#PCHISTORY", {});
  }
};

TEST_F(ResultFile, UserRowsWithoutTheLastCellAreCompleted) {
  // User rows need 9 cells and a short one gets a single "-" added: 8 cells become 9 and are kept,
  // 7 become 8 and are dropped. Program rows get no such filling, so the one with 12 of 13 cells
  // is lost.
  Write("CheckOut/RST/r.rst", Result({Cells(8), Cells(8) + L"\t", Cells(9), Cells(7)}, {Cells(13), Cells(12)}));
  CFileRST rst;
  ASSERT_TRUE(rst.Load(L"r.rst", false));
  EXPECT_EQ(rst.m_strLoadName, L"r.rst");
  EXPECT_EQ(rst.m_strFileName, Path("CheckOut/RST/r.rst"));
  CTable* users = rst.GetTable(L"#USERINFO");
  ASSERT_EQ(users->GetRowCount(), 2);  // 8 cells + TAB becomes 10 cells; 7 cells stay short
  EXPECT_EQ(users->GetCell(0, L"PC_CPU"), L"-");
  EXPECT_EQ(users->GetCell(1, L"PC_CPU"), L"v8");
  EXPECT_EQ(rst.GetTable(L"#SWLIST")->GetRowCount(), 1);
  EXPECT_EQ(rst.GetTable(L"#BASEINFO")->GetCell(0, L"AREA"), L"서울");
  ASSERT_TRUE(rst.Update());
  // Update writes the tables, not the original text: the completed row is stored with its "-", and
  // the dropped rows are gone from the file.
  EXPECT_EQ(datatest::Decode(Native("CheckOut/RST/r.rst")), Result({Cells(8) + L"\t-", Cells(9)}, {Cells(13)}));
}

TEST_F(ResultFile, AHeldResultFileCanNeitherBeLoadedNorSavedOver) {
  Write("CheckOut/RST/r.rst", Result({Cells(9)}));
  auto before = kextest::ReadFileBytes(Native("CheckOut/RST/r.rst"));
  CFileRST first, second;
  ASSERT_TRUE(first.Load(L"r.rst", false));
  EXPECT_FALSE(second.Load(L"r.rst", false));
  // The load name is set even when loading fails; m_strFileName is set only by success.
  EXPECT_EQ(second.m_strLoadName, L"r.rst");
  EXPECT_TRUE(second.m_strFileName.empty());
  EXPECT_FALSE(second.Save(L"r.rst", false));
  // The refused Save must not have truncated or touched the held file, so the raw bytes are
  // compared.
  EXPECT_EQ(kextest::ReadFileBytes(Native("CheckOut/RST/r.rst")), before);
  // Saving elsewhere leaves the file name and the held file alone.
  first.GetTable(L"#USERINFO")->DeleteRow(0);
  ASSERT_TRUE(first.Save(L"copy.rst", false));
  EXPECT_EQ(first.m_strFileName, Path("CheckOut/RST/r.rst"));
  EXPECT_EQ(datatest::Decode(Native("CheckOut/RST/copy.rst")), Result({}));
  // Update still goes to r.rst, the file that was loaded, and not to the copy saved last.
  ASSERT_TRUE(first.Update());
  EXPECT_EQ(datatest::Decode(Native("CheckOut/RST/r.rst")), Result({}));
}

TEST_F(ResultFile, RefusalsAndFailedWrites) {
  // Lacks three of the five sections, so the load is refused.
  Write("CheckOut/RST/bad.rst", Section(L"#HEADER", {L"x"}) + Section(L"#USERINFO", {}));
  CFileRST bad;
  EXPECT_FALSE(bad.Load(L"bad.rst", false));
  EXPECT_TRUE(datatest::NotHeld(Path("CheckOut/RST/bad.rst")));
  EXPECT_FALSE(bad.Update());
  kextest::WriteFileBytes(Native("CheckOut/RST/empty.rst"), {});
  EXPECT_FALSE(CFileRST().Load(L"empty.rst", false));

  CFileRST empty;
  // A document with no rows can be saved without a Load before it; every section is written as a
  // bare pair of markers.
  ASSERT_TRUE(empty.Save(L"none.rst", false));
  EXPECT_EQ(datatest::Decode(Native("CheckOut/RST/none.rst")),
            L"#HEADER_START\r\n#HEADER_END\r\n#BASEINFO_START\r\n#BASEINFO_END\r\n#USERINFO_START\r\n#USERINFO_END\r\n"
            L"#SWLIST_START\r\n#SWLIST_END\r\n#PCHISTORY_START\r\n#PCHISTORY_END\r\n");
  EXPECT_FALSE(empty.Save(Path("missing/x.rst"), true));

  Write("CheckOut/RST/big.rst", Result({Cells(9)}));
  CFileRST big;
  ASSERT_TRUE(big.Load(L"big.rst", false));
  for (int i = 0; i < 300; ++i) big.GetTable(L"#PCHISTORY")->AddRowText(Cells(7), L"\t");
  {
    datatest::FileSizeLimit limit(4096);
    EXPECT_FALSE(big.Update());
    EXPECT_FALSE(big.Save(L"other.rst", false));
  }
  EXPECT_EQ(datatest::Decode(Native("CheckOut/RST/big.rst")), Result({Cells(9)}));
  // A failed Save to a new name leaves no partial file behind.
  EXPECT_FALSE(std::filesystem::exists(Native("CheckOut/RST/other.rst")));
  EXPECT_TRUE(big.Update());
}

// ResetTable puts an empty table with the same columns in place of the old one and hands the old
// one over to the caller, who must delete it. Pointers taken earlier from GetTable therefore no
// longer refer to the document's table.
TEST(ResultTables, ResetTableReplacesOneTable) {
  CFileRST rst;
  CTable* old = rst.GetTable(L"#SWLIST");
  old->AddRowText(Cells(13), L"\t");
  CTable* fresh = rst.ResetTable(L"#SWLIST", false);
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, old);
  EXPECT_EQ(rst.GetTable(L"#SWLIST"), fresh);
  EXPECT_EQ(fresh->GetRowCount(), 0);
  EXPECT_EQ(fresh->GetColumns(), old->GetColumns());
  EXPECT_EQ(fresh->GetColumns().size(), 13u);
  EXPECT_EQ(old->GetCell(0, L"RIGHT_CNT"), L"v12");  // still the caller's
  delete old;
  // Passing true gives a table that holds a single row, as the cast below confirms. The replaced
  // table is not kept here.
  CTable* base = rst.ResetTable(L"#BASEINFO", true);
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(base->GetColumns().size(), 21u);
  EXPECT_NE(dynamic_cast<CTableSingle*>(base), nullptr);
  // Names are matched with case; an unknown one returns null and leaves the existing tables as
  // they are.
  EXPECT_EQ(rst.ResetTable(L"#swlist", true), nullptr);
  EXPECT_EQ(rst.GetTable(L"#SWLIST"), fresh);
}

}  // namespace
