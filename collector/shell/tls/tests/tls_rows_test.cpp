// The aggregate view's rows and the result tables made from ticked programs.
#include <gtest/gtest.h>

#include "collector/data/FileRST.h"
#include "collector/data/FileTLS.h"
#include "collector/shell/tls/core/TlsRows.h"
#include "platform/text.h"

namespace {

using Cells = std::vector<std::wstring>;

// Three PCs (two brand PCs, one assembled) and seven programs, one hidden (GUBUN
// "99"), with installations, one of them on a PC that no longer exists.
class Aggregate : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const wchar_t* row : {L"1\t영업부\tPC-A\t김하나\tcpu\tos\t0\t10.0.0.1\tx",
                               L"2\t개발부\tPC-B\t이두리\tcpu\tos\t0\t10.0.0.2\tx",
                               L"3\t총무부\tPC-C\t박세나\tcpu\tos\t1\t10.0.0.3\tx"})
      ASSERT_GE(tls.m_pUserInfo->AddRowText(row, L"\t"), 0);
    for (const wchar_t* row : {
             L"10\t1\tD1\tFreeCo\tFreeApp\t0\t7\t-\t2\tG\tGN\t1",       // 0 freeware
             L"11\t1\tD2\tCommCo\tCommApp\t100\t2\t-\t0\tG\tGN\t2",     // 1 commercial
             L"12\t0\tD3\tPackCo\tFreePack\t0\t4\t-\t2\tG\tGN\t3",      // 2 freeware package
             L"13\t99\tD4\tHidCo\tHidden\t0\t1\t-\t2\tG\tGN\t4",        // 3 hidden
             L"14\t2\tD5\tPathCo\tAppPath\t0\t5\t-\t-\tG\tGN\t5",       // 4 App Paths, untyped
             L"15\t1\tD6\tMS\tWindows\t0\t3\tOS\t0\tG\tGN\t6",          // 5 operating system
             L"16\t1\tD7\tMS\tWinOld\t0\t1\tos\t0\tG\tGN\t7"})          // 6 OS on an assembled PC only
      ASSERT_GE(tls.m_pSwList->AddRowText(row, L"\t"), 0);
    for (const wchar_t* row : {L"1\t10\tfree.exe\tC:\\free\t2020\tS1\t2020-01-01",
                               L"9\t10\tfree.exe\tC:\\gone\t2020\tS9\t2020-01-09",
                               L"1\t15\t-\t-\t-\t-\t2021-01-01", L"2\t15\t-\t-\t-\t-\t2021-01-02",
                               L"3\t15\t-\t-\t-\t-\t2021-01-03", L"3\t16\t-\t-\t-\t-\t2019-01-01",
                               L"2\t11\tcomm.exe\tC:\\comm\t2022\tS2\t2022-02-02", L"1\t13\th.exe\t-\t-\t-\t-"})
      ASSERT_GE(tls.m_pPcHistory->AddRowText(row, L"\t"), 0);
  }
  CFileTLS tls;
};

TEST(TlsTexts, TypeAndKindWords) {
  const std::pair<const wchar_t*, const wchar_t*> types[] = {{L"0", L"상용"}, {L"상용", L"상용"}, {L"1", L"쉐어"},
                                                             {L"2", L"프리"}, {L"3", L"폰트"},   {L"4", L"Conditional"},
                                                             {L"-", L"-"},    {L"5", L"-"},      {L"", L"-"}};
  for (const auto& [cell, text] : types) EXPECT_EQ(TlsSwTypeText(cell), text) << plat::ToUtf8(cell);
  EXPECT_EQ(TlsPcKindText(L"0"), L"브랜드");
  EXPECT_EQ(TlsPcKindText(L"1"), L"조립");
  EXPECT_EQ(TlsPcKindText(L"2"), L"-");
}

TEST_F(Aggregate, ProgramListLeavesOutHiddenRowsAndTicksAllButAppPaths) {
  const auto rows = TlsProgramRows(*tls.m_pSwList);
  ASSERT_EQ(rows.size(), 6u);
  const int tableRows[] = {0, 1, 2, 4, 5, 6};
  const int checks[] = {1, 1, 1, 0, 1, 1};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].tableRow, tableRows[i]);
    EXPECT_EQ(rows[i].check, checks[i]);
    EXPECT_EQ(rows[i].cells[0], plat::Format(L"%03d", static_cast<int>(i) + 1));
  }
  EXPECT_EQ(rows[0].cells, (Cells{L"001", L"1", L"프리", L"FreeCo", L"FreeApp", L"7", L""}));
  EXPECT_EQ(rows[3].cells, (Cells{L"004", L"2", L"-", L"PathCo", L"AppPath", L"5", L""}));
  EXPECT_EQ(rows[4].cells[6], L"OS");

  // From 1000 rows on, the number takes the digits of the row count.
  CFileTLS big;
  for (int i = 0; i < 1000; ++i) big.m_pSwList->AddRowText(L"1\t1\t-\tC\tP\t0\t1\t-\t0\t-\t-\t-", L"\t");
  const auto many = TlsProgramRows(*big.m_pSwList);
  EXPECT_EQ(many.front().cells[0], L"0001");
  EXPECT_EQ(many.back().cells[0], L"1000");
}

TEST_F(Aggregate, InstallationsJoinTheirPcsAndSkipOrphans) {
  TlsInstallIndex index(tls);
  const auto free = index.Rows(0);
  ASSERT_EQ(free.size(), 1u);  // the installation on PC 9 has no PC row
  EXPECT_EQ(free[0], (Cells{L"001", L"영업부", L"김하나", L"PC-A", L"10.0.0.1", L"free.exe", L"C:\\free", L"2020-01-01",
                            L"S1", L"브랜드"}));
  const auto os = index.Rows(5);
  ASSERT_EQ(os.size(), 3u);
  EXPECT_EQ(os[2][0], L"003");
  EXPECT_EQ(os[2][9], L"조립");
  EXPECT_TRUE(index.Rows(4).empty());  // no installations
  EXPECT_TRUE(index.Rows(-1).empty());
  EXPECT_TRUE(index.Rows(7).empty());
}

TEST_F(Aggregate, ResultTakesTickedProgramsInListOrderWithLicenceCounts) {
  // The ticked rows of the list after a sort: OS first; the App Paths row ticked too.
  CFileRST rst;
  const int pcs = MakeResultTables(tls, {5, 0, 1, 2, 4, 6, 42, -1}, rst);
  EXPECT_EQ(pcs, 3);
  ASSERT_EQ(rst.m_pUserInfo->GetRowCount(), 3);
  EXPECT_EQ(rst.m_pUserInfo->GetRowText(2), tls.m_pUserInfo->GetRowText(2));  // unchanged, ID included

  const CTable& sw = *rst.m_pSwList;
  ASSERT_EQ(sw.GetRowCount(), 6);
  // RIGHT_CNT: OS on two brand PCs 2, freeware its installs, commercial 0, a freeware
  // package 0, an untyped program its installs, an OS on no brand PC keeps 0.
  const std::pair<const wchar_t*, const wchar_t*> expected[] = {{L"15", L"2"}, {L"10", L"7"}, {L"11", L"0"},
                                                                {L"12", L"0"}, {L"14", L"5"}, {L"16", L"0"}};
  for (int r = 0; r < 6; ++r) {
    EXPECT_EQ(sw.GetCell(r, L"ID"), expected[r].first) << r;
    EXPECT_EQ(sw.GetCell(r, L"RIGHT_CNT"), expected[r].second) << r;
  }
  EXPECT_EQ(sw.GetRowText(1), tls.m_pSwList->GetRowText(0) + L"\t7");

  // Installations of the taken programs only (not of the hidden row), orphans kept as
  // they were.
  const CTable& history = *rst.m_pPcHistory;
  ASSERT_EQ(history.GetRowCount(), 7);
  for (int r = 0; r < history.GetRowCount(); ++r) EXPECT_NE(history.GetCell(r, L"SW_ID"), L"13");
}

TEST_F(Aggregate, HiddenRowsNeverShiftWhatTheTicksTake) {
  std::vector<int> ticked;
  for (const auto& row : TlsProgramRows(*tls.m_pSwList))
    if (row.check) ticked.push_back(row.tableRow);
  CFileRST rst;
  MakeResultTables(tls, ticked, rst);
  std::vector<std::wstring> ids;
  for (int r = 0; r < rst.m_pSwList->GetRowCount(); ++r) ids.push_back(rst.m_pSwList->GetCell(r, L"ID"));
  EXPECT_EQ(ids, (Cells{L"10", L"11", L"12", L"15", L"16"}));
}

TEST_F(Aggregate, OperatingSystemIdsCompareIgnoringCase) {
  CFileTLS t;
  t.m_pUserInfo->AddRowText(L"1\tg\tp\tu\tc\to\t0\ti\tx", L"\t");
  t.m_pSwList->AddRowText(L"a7\t1\tD\tMS\tWin\t0\t1\tOs\t0\tG\tGN\t1", L"\t");
  t.m_pSwList->AddRowText(L"A7\t1\tD\tMS\tWin2\t0\t1\t-\t0\tG\tGN\t1", L"\t");
  t.m_pPcHistory->AddRowText(L"1\tA7\t-\t-\t-\t-\t-", L"\t");
  CFileRST rst;
  MakeResultTables(t, {0, 1}, rst);
  EXPECT_EQ(rst.m_pSwList->GetCell(0, L"RIGHT_CNT"), L"1");
}

TEST(MadeResultName, AggregateNameAndTimeUniqueInTheFolder) {
  const plat::TimeT now = 1781000000;
  const std::wstring stamp = plat::FormatLocalTime(L"%Y%m%d_%H%M%S", now);
  EXPECT_EQ(MadeResultName(L"C:\\prog\\CheckOut\\TLS\\20261217.tls", now, nullptr), L"20261217_" + stamp + L".rst");
  EXPECT_EQ(MadeResultName(L"/srv/prog/CheckOut/TLS/a.b.tls", now, nullptr), L"a.b_" + stamp + L".rst");
  int asked = 0;
  EXPECT_EQ(MadeResultName(L"x.tls", now, [&](const std::wstring&) { return ++asked < 3; }),
            L"x_" + stamp + L"_3.rst");
}

}  // namespace
