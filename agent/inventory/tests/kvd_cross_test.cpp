// The per-PC result file between the two programs: what the agent writes the
// collector reads row for row, and the reverse.
#include <gtest/gtest.h>

#include "InventoryTestSupport.h"
#include "agent/inventory/ResultList.h"
#include "agent/inventory/RunConfig.h"
#include "collector/data/FileKVD.h"
#include "platform/text.h"

using invtest::Win;

namespace {
// Result rows of the kinds the agent writes, with Hangul, an empty cell and a
// character without a code page 949 form.
std::vector<std::wstring> AgentRows() {
  // 204 rows of 22 tab-separated cells each. Both tests send the same rows through the file, so a
  // row added here is checked in both directions.
  std::vector<std::wstring> rows;
  rows.push_back(L"0\t2001\tMicrosoft Corporation\tMicrosoft Office 2019\t16.0\t-\t-\tMicrosoft Corporation\t"
                 L"Microsoft Office Home and Student 2019\t189000\tC:\\Program Files\\Microsoft Office\t2025-01-02\t-\t0\t1\t"
                 L"오피스\t0\t패키지\t2024-12-31\t-\t-\t-");
  // The 13th cell is left empty, which shows as two tabs in a row. It is the one cell that comes
  // back changed to "-".
  rows.push_back(L"1\t0\tMicrosoft Corp.\tWindows\t-\t-\t-\tMicrosoft Corporation\tWindows 10 Pro\t0\t-\t2025-01-02\t\t0\t-\t-\t-"
                 L"\tOS\t2023-05-06\t-\t-\t-");
  for (int i = 0; i < 200; ++i)
    rows.push_back(plat::Format(L"1\t%d\t한글과컴퓨터\t한컴오피스 %d\t12.0.0.%d\thwp.exe\thwp.exe\t한글과컴퓨터\t한글 %d\t%d\t"
                                L"C:\\Program Files (x86)\\HNC\\폴더 %d\t2025-01-02\t-\t0\t-\t-\t-\t-\t2024-12-31\t-\t-\t-",
                                1000 + i, i, i, i, i * 1000, i));
  rows.push_back(L"2\t0\tVendor ก\tTool\t1.0\ttool.exe\ttool.exe\tVendor\tTool\t0\tD:\\Tools\t2025-01-02\t-\t-\t0\t-\t0\t-"
                 L"\t2024-12-31\t-\t-\t-");
  rows.push_back(L"9\t5001\tMicrosoft Corporation\tMalgun Gothic\t6.30\tmalgun.ttf\tmalgun.ttf\tMicrosoft Corporation\t맑은 "
                 L"고딕\t0\tC:\\Windows\\Fonts\t2025-01-02\t-\t폰트\t0\t-\t0\t폰트\t2020-01-01\t-\t-\t-");
  return rows;
}
}  // namespace

TEST(ResultFileBetweenPrograms, AgentFileLoadsInTheCollectorWithEveryRow) {
  kextest::TempDir dir;
  RunConfig rc;
  rc.m_strCompany = L"케스트 상사";
  rc.m_strComputerName = L"PC-01";
  rc.m_strUserName = L"홍길동";
  rc.m_strOs = L"Windows 10(Professional)";
  rc.m_nPcKind = 0;
  rc.m_strInternalIp = L"192.168.0.7";
  rc.SetExternalIp(L"203.0.113.5");
  rc.m_strAdapterText = L"00:11:22:33:44:55(사용중)<BR>66:77:88:99:AA:BB";
  rc.m_strCpu = L"Intel(R) Core(TM) i5-8500 CPU @ 3.00GHz";
  // The list is given the address of rc, so rc is declared first and outlives it.
  ResultList list(&rc);
  const auto rows = AgentRows();
  // The rows go in without a number, and the comparison below expects them back without one.
  for (const auto& r : rows) list.AddNumbered(r);
  const std::wstring path = Win(dir / "a.kvd");
  ASSERT_TRUE(list.SaveResultFile(path));

  CFileKVD kvd;
  ASSERT_TRUE(kvd.Load(path, true));
  // Fatal on a mismatch, because the loop below indexes rows by the collector's row count.
  ASSERT_EQ(kvd.m_pSwList->GetRowCount(), static_cast<int>(rows.size()));
  for (int i = 0; i < kvd.m_pSwList->GetRowCount(); ++i) {
    std::wstring expected = rows[static_cast<std::size_t>(i)];
    // For example "2025-01-02\t\t0" is expected as "2025-01-02\t-\t0".
    plat::ReplaceAll(expected, L"\t\t", L"\t-\t");  // the collector reads an empty cell as "-"
    plat::ReplaceAll(expected, L"ก", L"?");         // no code page 949 form
    EXPECT_EQ(plat::JoinW(*kvd.m_pSwList->GetRow(i), L"\t"), expected) << i;
  }
  EXPECT_EQ(kvd.m_pUserInfo->GetCell(0, L"GROUP_NAME"), L"케스트 상사");
  EXPECT_EQ(kvd.m_pUserInfo->GetCell(0, L"PC_NAME"), L"PC-01");
  EXPECT_EQ(kvd.m_pUserInfo->GetCell(0, L"USER_NAME"), L"홍길동");
  // The processor text set above arrives in PC_CPU; this column stays "-".
  EXPECT_EQ(kvd.m_pUserInfo->GetCell(0, L"CPU_KINDS"), L"-");
  EXPECT_EQ(kvd.m_pUserInfo->GetCell(0, L"OS_KINDS"), L"Windows 10(Professional)");
  EXPECT_EQ(kvd.m_pUserInfo->GetCell(0, L"PC_KINDS"), L"0");
  // One cell joins three settings with <BR>: the internal address, the external address and the
  // adapter text, which brings a <BR> of its own.
  EXPECT_EQ(kvd.m_pUserInfo->GetCell(0, L"PC_IP"),
            L"내부 IP : 192.168.0.7<BR>외부 IP : 203.0.113.5<BR>00:11:22:33:44:55(사용중)<BR>66:77:88:99:AA:BB");
  EXPECT_EQ(kvd.m_pUserInfo->GetCell(0, L"PC_CPU"), L"Intel(R) Core(TM) i5-8500 CPU @ 3.00GHz");
  EXPECT_EQ(kvd.m_pHeader->GetCell(0, L"CheckListVer"), L"2");
  // The time differs from run to run, so only its length is checked: 8 digits, an underscore and 6
  // digits, as in 20250102_090405.
  EXPECT_EQ(kvd.m_pHeader->GetCell(0, L"StartTime").size(), 15u);
}

TEST(ResultFileBetweenPrograms, CollectorFileLoadsInTheAgentWithEveryRow) {
  kextest::TempDir dir;
  CFileKVD kvd;
  kvd.m_pHeader->AddRowText(L"2\t20250102_090405\t-", L"\t");
  kvd.m_pUserInfo->AddRowText(L"회사\tPC-02\t김철수\t-\tWindows 11\t1\t내부 IP : 10.0.0.2<BR>외부 IP : <BR>\tCPU", L"\t");
  auto rows = AgentRows();
  for (const auto& r : rows) ASSERT_GE(kvd.m_pSwList->AddRowText(r, L"\t"), 0);
  // Converted only after the collector has received the rows as written; from here on they are the
  // expected values.
  for (auto& r : rows) {
    plat::ReplaceAll(r, L"\t\t", L"\t-\t");
    plat::ReplaceAll(r, L"ก", L"?");
  }
  const std::wstring path = Win(dir / "c.kvd");
  ASSERT_TRUE(kvd.Save(path, true));

  RunConfig rc;
  ResultList list(&rc);
  std::wstring error;
  ASSERT_TRUE(list.LoadResultFile(path, error)) << plat::ToUtf8(error);
  ResultRowArray loaded;
  list.CopyTo(loaded);
  ASSERT_EQ(loaded.size(), rows.size());
  // Unlike the collector, the agent puts a running number from 1 in front, so the first loaded row
  // begins "1\t0\t2001".
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(loaded[i], std::to_wstring(i + 1) + L"\t" + rows[i]) << i;

  // Saved again by the agent, the collector still finds the file it wrote, identity included.
  ASSERT_TRUE(list.SaveResultFile(Win(dir / "again.kvd")));
  CFileKVD back;
  ASSERT_TRUE(back.Load(Win(dir / "again.kvd"), true));
  EXPECT_EQ(back.m_pSwList->GetRowCount(), static_cast<int>(rows.size()));
  // rc was never filled in this test, so PC-02 can only come from the file that was loaded.
  EXPECT_EQ(back.m_pUserInfo->GetCell(0, L"PC_NAME"), L"PC-02");
  // The start time of the first file is kept and not replaced by the time of the second save.
  EXPECT_EQ(back.m_pHeader->GetCell(0, L"StartTime"), L"20250102_090405");
}
