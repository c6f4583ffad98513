// The inspection worker on fake drives: rows, skip and duplicate rules, the posted
// messages, pause / resume / cancel in each phase, linked folders and bad input.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <thread>

#include "InspectTestSupport.h"
#include "InventoryTestSupport.h"
#include "agent/inventory/AgentMessages.h"
#include "agent/inventory/AgentSettings.h"
#include "agent/inventory/AgentUtils.h"
#include "agent/inventory/CheckList.h"
#include "agent/inventory/InspectFs.h"
#include "agent/inventory/InspectRun.h"
#include "agent/inventory/KeyLists.h"
#include "agent/inventory/OfficeInventory.h"
#include "agent/inventory/ResultList.h"
#include "agent/inventory/RunConfig.h"
#include "agent/inventory/WorkQueue.h"
#include "platform/file.h"
#include "platform/sync.h"
#include "platform/testsupport/fakepost.h"
#include "platform/text.h"

namespace fs = std::filesystem;
using inspecttest::CheckListRow;
using inspecttest::FakeDrive;
using inspecttest::Program;
using kextest::PostedMessage;

namespace {

std::wstring Today() { return invfs::LocalDateText(std::time(nullptr)); }

// A program row as the scan writes it.
std::wstring ProgramRow(int number, int id, const std::wstring& company, const std::wstring& product,
                        const std::wstring& version, const std::wstring& original, const std::wstring& exe,
                        const std::wstring& dispCompany, const std::wstring& dispProduct, const std::wstring& price,
                        const std::wstring& path, const std::wstring& accessDate, const std::wstring& swCode) {
  return plat::Format(L"%d\t1\t%d\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t-\t%s\t-\t-\t-\t-\t%s\t-\t-\t-", number, id,
                      company, product, version, original, exe, dispCompany, dispProduct, price, path, accessDate,
                      swCode, Today());
}

class InspectRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    inspecttest::ResetRegistry();
    settings.IsExist = 1;
    settings.CountDirDepth = 6;
    runConfig.m_drives['C'] = DriveInfo{'C', L"C:\\", L"로컬 디스크", L"", 1};
    skip = {L"c:\\windows"};
  }
  void TearDown() override { inspecttest::ResetRegistry(); }

  void LoadList(const std::vector<std::wstring>& rows) { inspecttest::LoadCheckList(checkList, keys.path(), rows); }

  // Runs the worker on this thread; prepare may set hooks.
  int Run(const std::function<void(InspectRun&)>& prepare = {}) {
    InspectRun run;
    run.m_pFolderQueue = &queue;
    run.m_pResults = &results;
    run.m_pSettings = &settings;
    run.m_pRunConfig = &runConfig;
    run.m_pOffice = office.get();
    run.m_pCheckList = &checkList;
    run.m_dialogWindow = kextest::MakeFakeWindow(dialogWindow);
    run.m_ownerWindow = kextest::MakeFakeWindow(ownerWindow);
    run.SetSkipFolders(skip);
    if (prepare) prepare(run);
    const int rc = run.Run();
    EXPECT_TRUE(run.HasEnded());
    lastWParam = run.OutcomeWParam();
    lastLParam = run.OutcomeLParam();
    return rc;
  }

  std::vector<std::wstring> Rows() const {
    ResultRowArray rows;
    results.CopyTo(rows);
    return rows;
  }
  std::vector<std::wstring> Queue() const {
    std::vector<std::wstring> items;
    int next = 0;
    for (std::wstring item = queue.GetAt(0, next); next != -1; item = queue.GetAt(next, next)) items.push_back(item);
    return items;
  }
  std::vector<std::uint32_t> Codes() const {
    std::vector<std::uint32_t> codes;
    for (const auto& m : dialogWindow->Received()) codes.push_back(m.msg);
    return codes;
  }
  PostedMessage Last(std::uint32_t code) const {
    PostedMessage found{0, 0, 0};
    for (const auto& m : dialogWindow->Received())
      if (m.msg == code) found = m;
    return found;
  }
  int CountOf(std::uint32_t code) const {
    int n = 0;
    for (const auto& m : dialogWindow->Received())
      if (m.msg == code) ++n;
    return n;
  }

  inspecttest::ScopedTimeZone tz{"Asia/Seoul"};
  kextest::TempDir keys;
  FakeDrive c{L'C'};
  AgentSettings settings{0};
  RunConfig runConfig;
  ResultList results;
  LockedStringList queue;
  CheckList checkList;
  std::unique_ptr<OfficeInventory> office;
  SkipFolderSet skip;
  std::shared_ptr<kextest::FakeWindow> dialogWindow, ownerWindow;
  int lastWParam = -1, lastLParam = -1;
};

// A small drive: two programs in folders of depth 1 and 2, one in the root.
void SmallDrive(const FakeDrive& c) {
  c.Pe(L"A\\one.exe", Program(L"One Co", L"One", L"1.0", L"one.exe"));
  c.Pe(L"A\\B\\two.exe", Program(L"Two Co", L"Two", L"2.0", L"two.exe"));
  c.Pe(L"root.exe", Program(L"One Co", L"One", L"1.0", L"one.exe"));
  c.Folder(L"C");
}

std::vector<std::wstring> SmallList() {
  return {CheckListRow(1, L"One Co", L"One", L"1.0", L"one.exe", L"원", L"One 1", L"100", L"상용"),
          CheckListRow(2, L"Two Co", L"Two", L"2.0", L"two.exe", L"투", L"Two 2", L"200", L"프리웨어")};
}

}  // namespace

TEST_F(InspectRunTest, FakeDriveGivesExactlyTheExpectedRows) {
  LoadList({
      CheckListRow(101, L"Tool Maker", L"Tool", L"2.5", L"tool.exe", L"툴메이커", L"툴 2.5", L"50000", L"상용"),
      CheckListRow(102, L"Share Co", L"Sharer", L"1.0", L"setup.exe", L"쉐어코", L"Sharer 1", L"0", L"쉐어웨어"),
      CheckListRow(103, L"Free Co", L"FreeView", L"3", L"freeview.exe", L"프리코", L"FreeView", L"0", L"프리웨어"),
      CheckListRow(104, L"Helper Co", L"Helper", L"1.0", L"helper.dll", L"헬퍼", L"Helper", L"10", L"상용"),
      CheckListRow(105, L"Deep Co", L"Deep", L"7.0", L"deep.exe", L"딥", L"Deep 7", L"70", L"폰트"),
      CheckListRow(106, L"Skip Co", L"Skipped", L"1.0", L"skipped.exe", L"스킵", L"Skipped", L"1", L"상용"),
      CheckListRow(107, L"Comma Co", L"Comma", L"4.1.0.7", L"comma.exe", L"콤마", L"Comma", L"7", L"기타"),
      CheckListRow(201, L"Microsoft Corporation", L"Microsoft Word", L"16.0", L"WinWord.exe", L"Microsoft Corporation",
                   L"Word", L"1", L"상용"),
      CheckListRow(202, L"Microsoft Corporation", L"Microsoft Excel", L"16.0", L"Excel.exe", L"Microsoft Corporation",
                   L"Excel", L"2", L"상용"),
  });
  inspecttest::LoadRegistryFixture("office.reg");
  office = std::make_unique<OfficeInventory>();
  office->GetPackages();
  ASSERT_FALSE(office->entries.empty());

  const auto skipped = Program(L"Skip Co", L"Skipped", L"1.0", L"skipped.exe");
  c.Pe(L"rooted.exe", skipped);
  c.Pe(L"Windows\\skipped.exe", skipped);
  c.Pe(L"$WINDOWS.~BT\\skipped.exe", skipped);
  c.Pe(L"Users\\kim\\Google Drive\\skipped.exe", skipped);
  c.Pe(L"Users\\kim\\OneDrive\\skipped.exe", skipped);
  c.Pe(L"Windows2\\freeview.exe", Program(L"Free Co", L"FreeView", L"3.1.2", L"freeview.exe"));
  c.Pe(L"Deep\\L1\\L2\\L3\\L4\\L5\\L6\\deep.exe", Program(L"Deep Co", L"Deep", L"7.0", L"deep.exe"));
  c.Pe(L"Program Files\\Sharer\\setup.EXE", Program(L"Share Co", L"Sharer", L"1.0", L"setup.exe"));
  c.Pe(L"Program Files\\Tool\\tool.exe", Program(L"Tool Maker", L"Tool", L"2.5.0.1", L"tool.exe"));
  c.Pe(L"Program Files\\Tool\\helper.dll", Program(L"Helper Co", L"Helper", L"1.0", L"helper.dll"));
  c.Pe(L"Program Files\\Tool\\comma.exe", Program(L"Comma Co", L"Comma", L"4, 1, 0, 7", L"comma.exe"));
  c.Bytes(L"Program Files\\Tool\\notes.exe", "just text, no program");
  const auto word = pewriter::BuildPeWithVersion(
      Program(L"Microsoft Corporation", L"Microsoft Word", L"16.0.10417.20012", L"WinWord.exe"));
  c.Bytes(L"Program Files\\Tool\\broken.exe", std::string(word.begin(), word.begin() + 300));
  c.Pe(L"Program Files\\Microsoft Office\\root\\Office16\\WINWORD.EXE",
       Program(L"Microsoft Corporation", L"Microsoft Word", L"16.0.10417.20012", L"WinWord.exe"));
  c.Pe(L"Program Files\\Microsoft Office\\root\\Office16\\EXCEL.EXE",
       Program(L"Microsoft Corporation", L"Microsoft Excel", L"16.0.4266.1001", L"Excel.exe"));
  c.SetAccessDate(L"Program Files\\Tool\\tool.exe", 2021, 3, 4);
  c.SetAccessDate(L"Deep\\L1\\L2\\L3\\L4\\L5\\L6\\deep.exe", 2019, 12, 31);

  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(lastWParam, 0);
  EXPECT_EQ(lastLParam, 0);

  const std::wstring today = Today();
  EXPECT_EQ(Rows(), (std::vector<std::wstring>{
                        ProgramRow(1, 105, L"Deep Co", L"Deep", L"7.0", L"deep.exe", L"deep.exe", L"딥", L"Deep 7",
                                   L"70", L"C:\\Deep\\L1\\L2\\L3\\L4\\L5\\L6", L"2019-12-31", L"3"),
                        ProgramRow(2, 202, L"Microsoft Corporation", L"Microsoft Excel", L"16.0.4266.1001",
                                   L"Excel.exe", L"EXCEL.EXE", L"Microsoft Corporation", L"Excel", L"2",
                                   L"C:\\Program Files\\Microsoft Office\\root\\Office16", today, L"0"),
                        ProgramRow(3, 102, L"Share Co", L"Sharer", L"1.0", L"setup.exe", L"setup.EXE", L"쉐어코",
                                   L"Sharer 1", L"0", L"C:\\Program Files\\Sharer", today, L"1"),
                        ProgramRow(4, 107, L"Comma Co", L"Comma", L"4.1.0.7", L"comma.exe", L"comma.exe", L"콤마",
                                   L"Comma", L"7", L"C:\\Program Files\\Tool", today, L"-"),
                        ProgramRow(5, 101, L"Tool Maker", L"Tool", L"2.5.0.1", L"tool.exe", L"tool.exe",
                                   L"툴메이커", L"툴 2.5", L"50000", L"C:\\Program Files\\Tool", L"2021-03-04", L"0"),
                        ProgramRow(6, 103, L"Free Co", L"FreeView", L"3.1.2", L"freeview.exe", L"freeview.exe",
                                   L"프리코", L"FreeView", L"0", L"C:\\Windows2", today, L"2"),
                    }));

  // Word went to the Office inventory: both 2019 entries saw it, the suite took it.
  const OfficeEntry& proPlus = office->entries.at(L"Microsoft Office Professional Plus 2019 - ko-kr");
  EXPECT_EQ(proPlus.executables, L"WinWord.exe;");
  EXPECT_EQ(proPlus.folders, L"C:\\Program Files\\Microsoft Office\\root\\Office16\\;");
  EXPECT_EQ(office->entries.at(L"Microsoft Visio Professional 2019 - ko-kr").executables, L"");

  // Queue: depth 1 to 6, depth-first, skipped folders and the root left out.
  EXPECT_EQ(Queue(), (std::vector<std::wstring>{
                         L"C:\\Deep", L"C:\\Deep\\L1", L"C:\\Deep\\L1\\L2", L"C:\\Deep\\L1\\L2\\L3",
                         L"C:\\Deep\\L1\\L2\\L3\\L4", L"C:\\Deep\\L1\\L2\\L3\\L4\\L5", L"C:\\Program Files",
                         L"C:\\Program Files\\Microsoft Office", L"C:\\Program Files\\Microsoft Office\\root",
                         L"C:\\Program Files\\Microsoft Office\\root\\Office16", L"C:\\Program Files\\Sharer",
                         L"C:\\Program Files\\Tool", L"C:\\Users", L"C:\\Users\\kim", L"C:\\Windows2"}));
  // Counted: the queued ones and L6 below the depth limit.
  EXPECT_EQ(runConfig.m_nFolderCount, 16);
  // Examined: every .exe of the scanned folders (the dll is not searched for).
  EXPECT_EQ(runConfig.m_nFilesExamined, 9);
  EXPECT_EQ(ownerWindow->Received().size(), 6u);
  for (const auto& m : ownerWindow->Received()) EXPECT_EQ(m, (PostedMessage{WM_REFRESH_RESULT_LIST, 0, 0}));
}

TEST_F(InspectRunTest, MessageSequenceOfARun) {
  LoadList(SmallList());
  SmallDrive(c);
  settings.CountDirDepth = 3;
  c.Folder(L"T\\U\\V\\W");  // T\U\V is scanned whole: V, then W below it
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Queue(), (std::vector<std::wstring>{L"C:\\A", L"C:\\A\\B", L"C:\\C", L"C:\\T", L"C:\\T\\U",
                                                L"C:\\T\\U\\V"}));
  const std::vector<PostedMessage> expected = {
      {WM_RUN_BEGIN, 0, 0},
      {WM_COUNT_FOLDERS_BEGIN, 0, 0},
      {WM_COUNT_FOLDERS_END, 7, 0},
      {WM_COLLECT_FOLDERS_BEGIN, 0, 0},
      {WM_COLLECT_FOLDERS_END, 6, 0},
      {WM_SCAN_BEGIN, 7, 0},
      {WM_SCAN_FOLDER, 0, 0},
      {WM_SCAN_FOLDER, 1, 0},
      {WM_SCAN_FOLDER, 2, 0},
      {WM_SCAN_FOLDER, 3, 0},
      {WM_SCAN_FOLDER, 4, 0},
      {WM_SCAN_SUBFOLDER, 5, 1},
      {WM_SCAN_FOLDER, 5, 0},
      {WM_SCAN_END, 0, 0},
      {WM_RUN_END, 0, 0},
  };
  EXPECT_EQ(dialogWindow->Received(), expected);
  EXPECT_EQ(Rows().size(), 2u);
  EXPECT_EQ(ownerWindow->Received().size(), 2u);
}

TEST_F(InspectRunTest, ReadingFoldersAgainGivesTheSameRun) {
  LoadList({CheckListRow(1, L"One Co", L"One", L"1.0", L"one.exe", L"원", L"One 1", L"100", L"상용"),
            CheckListRow(2, L"Two Co", L"Two", L"2.0", L"two.dll", L"투", L"Two 2", L"200", L"상용")});
  c.Pe(L"A\\one.exe", Program(L"One Co", L"One", L"1.0", L"one.exe"));
  c.Pe(L"A\\B\\C\\two.dll", Program(L"Two Co", L"Two", L"2.0", L"two.dll"));
  c.Pe(L"A\\B\\C\\D\\E\\one.exe", Program(L"One Co", L"One", L"1.0", L"one.exe"));
  c.Bytes(L"A\\B\\C\\D\\notes.txt", "text");
  c.Bytes(L"A\\readme.txt", "text");
  settings.CountDirDepth = 3;
  settings.IsExist = 0;
  for (const int dll : {0, 1}) {
    runConfig.m_bIncludeDll = dll;
    struct Outcome {
      std::vector<std::wstring> rows, queue;
      std::vector<PostedMessage> messages;
      int examined;
    } outcomes[2];
    for (const int live : {0, 1}) {
      results.Clear();
      queue.Clear();
      runConfig.m_nFilesExamined = 0;
      EXPECT_EQ(Run([&](InspectRun& run) { run.maxPlannedFiles = live ? 0 : 100; }), 0);
      outcomes[live] = {Rows(), Queue(), dialogWindow->Received(), runConfig.m_nFilesExamined};
    }
    EXPECT_EQ(outcomes[0].rows, outcomes[1].rows) << dll;
    EXPECT_EQ(outcomes[0].rows.size(), dll ? 3u : 2u);
    EXPECT_EQ(outcomes[0].queue, outcomes[1].queue) << dll;
    EXPECT_EQ(outcomes[0].messages, outcomes[1].messages) << dll;
    EXPECT_EQ(outcomes[0].examined, outcomes[1].examined) << dll;
    EXPECT_EQ(outcomes[0].examined, dll ? 5 : 4);  // a tree scan counts every file
  }
}

TEST_F(InspectRunTest, NoDriveSelectedCompletesWithNothing) {
  LoadList(SmallList());
  SmallDrive(c);
  runConfig.m_drives['C'].selected = 0;
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Last(WM_COUNT_FOLDERS_END), (PostedMessage{WM_COUNT_FOLDERS_END, 0, 0}));
  EXPECT_EQ(Last(WM_SCAN_BEGIN), (PostedMessage{WM_SCAN_BEGIN, 0, 0}));
  EXPECT_EQ(queue.GetCount(), 0);
  EXPECT_TRUE(Rows().empty());
  EXPECT_EQ(Last(WM_RUN_END), (PostedMessage{WM_RUN_END, 0, 0}));
}

TEST_F(InspectRunTest, TwoDrivesInLetterOrder) {
  LoadList(SmallList());
  FakeDrive d{L'D'};
  d.Pe(L"X\\two.exe", Program(L"Two Co", L"Two", L"2.0", L"two.exe"));
  c.Pe(L"Y\\one.exe", Program(L"One Co", L"One", L"1.0", L"one.exe"));
  runConfig.m_drives['D'] = DriveInfo{'D', L"D:\\", L"", L"", 1};
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Queue(), (std::vector<std::wstring>{L"C:\\Y", L"D:\\X"}));
  ASSERT_EQ(Rows().size(), 2u);
  EXPECT_EQ(CellOrEmpty(Rows()[1], 11), L"D:\\X");
}

TEST_F(InspectRunTest, DuplicateRule) {
  LoadList(SmallList());
  c.Pe(L"P\\one.exe", Program(L"One Co", L"One", L"1.0", L"one.exe"));
  c.Pe(L"Q\\ONE.exe", Program(L"One Co", L"One", L"1.0", L"one.exe"));
  EXPECT_EQ(Run(), 0);
  ASSERT_EQ(Rows().size(), 1u);

  results.Clear();
  queue.Clear();
  settings.IsExist = 0;
  EXPECT_EQ(Run(), 0);
  ASSERT_EQ(Rows().size(), 2u);
  EXPECT_EQ(CellOrEmpty(Rows()[0], 0), L"1");
  EXPECT_EQ(CellOrEmpty(Rows()[1], 0), L"2");
  EXPECT_EQ(CellOrEmpty(Rows()[1], 7), L"ONE.exe");
}

TEST_F(InspectRunTest, IncludeAllOptions) {
  LoadList({CheckListRow(1, L"Co", L"Ctl", L"1.0", L"ctl.ocx", L"코", L"Ctl", L"1", L"상용"),
            CheckListRow(2, L"Co", L"Lib", L"1.0", L"lib.dll", L"코", L"Lib", L"1", L"상용"),
            CheckListRow(3, L"Co", L"App", L"1.0", L"app.exe", L"코", L"App", L"1", L"상용")});
  c.Pe(L"F\\ctl.ocx", Program(L"Co", L"Ctl", L"1.0", L"ctl.ocx"));
  c.Pe(L"F\\lib.DLL", Program(L"Co", L"Lib", L"1.0", L"lib.dll"));
  c.Pe(L"F\\app.exe", Program(L"Co", L"App", L"1.0", L"app.exe"));
  c.Bytes(L"F\\readme.txt", "text");
  struct Case {
    int detail, dll;
    std::vector<std::wstring> exeFiles;
    int examined;
  };
  for (const Case& k : {Case{0, 0, {L"app.exe"}, 1}, Case{0, 1, {L"app.exe", L"lib.DLL"}, 4},
                        Case{1, 0, {L"app.exe", L"ctl.ocx", L"lib.DLL"}, 4}}) {
    results.Clear();
    queue.Clear();
    runConfig.m_nFilesExamined = 0;
    settings.IsDetail = k.detail;
    runConfig.m_bIncludeDll = k.dll;
    EXPECT_EQ(Run(), 0);
    std::vector<std::wstring> exeFiles;
    for (const auto& row : Rows()) exeFiles.push_back(CellOrEmpty(row, 7));
    EXPECT_EQ(exeFiles, k.exeFiles) << k.detail << k.dll;
    EXPECT_EQ(runConfig.m_nFilesExamined, k.examined) << k.detail << k.dll;
  }
}

TEST_F(InspectRunTest, CompanyScopeFiltersRows) {
  LoadList(SmallList());
  SmallDrive(c);
  runConfig.m_selectedCompanies = {{L"원", false}, {L"투", true}};
  EXPECT_EQ(Run(), 0);
  ASSERT_EQ(Rows().size(), 1u);
  EXPECT_EQ(CellOrEmpty(Rows()[0], 8), L"투");
}

TEST_F(InspectRunTest, StoredAttributesLeaveEntriesOut) {
  LoadList(SmallList());
  SmallDrive(c);
  c.Pe(L"Sys\\one.exe", Program(L"One Co", L"One", L"1.0", L"one.exe"));
  c.Pe(L"Tmp\\two.exe", Program(L"Two Co", L"Two", L"2.0", L"two.exe"));
  c.SetAttributes(L"Sys", invfs::kAttrSystem);
  c.SetAttributes(L"A\\one.exe", invfs::kAttrTemporary | invfs::kAttrReadOnly);
  c.SetAttributes(L"Tmp", invfs::kAttrCompressed);
  settings.IsExist = 0;
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Queue(), (std::vector<std::wstring>{L"C:\\A", L"C:\\A\\B", L"C:\\C"}));
  ASSERT_EQ(Rows().size(), 1u);
  EXPECT_EQ(CellOrEmpty(Rows()[0], 6), L"two.exe");
  EXPECT_EQ(runConfig.m_nFilesExamined, 1);
}

TEST(InspectRules, NormalizeKnownVersions) {
  struct Case {
    std::wstring lowerName, company, version, original;
    InspectTexts expected;
  };
  const Case cases[] = {
      {L"hwp.exe", L"Office Maker", L"9.6.1.1", L"HWP.EXE", {L"Office Maker", L"P", L"9.6.1.6189", L"HWP.EXE"}},
      {L"hwp.exe", L"Office Maker", L"16.0.14332.1", L"hwp.exe", {L"Office Maker", L"P", L"16.0.14332.1", L"hwp.exe"}},
      {L"x.exe", L"Microsoft Office", L"16.0.14332.1", L"x.exe", {L"Microsoft Office", L"P", L"16.0.14332.20110", L"x.exe"}},
      {L"x.exe", L"Microsoft Office", L"16.0.10395.5", L"x.exe", {L"Microsoft Office", L"P", L"16.0.10395.20020", L"x.exe"}},
      {L"x.exe", L"Microsoft Office", L"16.0.10387.5", L"x.exe", {L"Microsoft Office", L"P", L"16.0.10387.20023", L"x.exe"}},
      {L"x.exe", L"microsoft office", L"16.0.14332.1", L"x.exe", {L"microsoft office", L"P", L"16.0.14332.1", L"x.exe"}},
      {L"nsroad.exe", L"X", L"1, 0, 0, 1", L"n.exe", {L"Namosoft, Inc.", L"P", L"1, 0, 0, 1", L"n.exe"}},
      {L"alias.exe", L"X", L"2018 (24.0.60.0) ", L"a", {L"X", L"P", L"2018(24.0.60.0)", L"alias.exe"}},
      {L"alias.exe", L"X", L"2018 (24.0.60.0)", L"a", {L"X", L"P", L"2018 (24.0.60.0)", L"a"}},
  };
  for (const auto& k : cases) {
    const InspectTexts t = InspectRun::NormalizeKnownVersions(k.lowerName, k.company, L"P", k.version, k.original);
    EXPECT_EQ(t.company, k.expected.company) << plat::ToUtf8(k.version);
    EXPECT_EQ(t.version, k.expected.version) << plat::ToUtf8(k.version);
    EXPECT_EQ(t.originalFile, k.expected.originalFile) << plat::ToUtf8(k.version);
  }
  EXPECT_EQ(InspectRun::SwTypeCode(L"상용"), L"0");
  EXPECT_EQ(InspectRun::SwTypeCode(L"상용 "), L"-");
  EXPECT_EQ(InspectRun::SwTypeCode(L"쉐어웨어"), L"1");
  EXPECT_EQ(InspectRun::SwTypeCode(L"프리웨어"), L"2");
  EXPECT_EQ(InspectRun::SwTypeCode(L"유료폰트"), L"3");
  EXPECT_EQ(InspectRun::SwTypeCode(L""), L"-");
  EXPECT_EQ(InspectRun::FolderDepth(L"C:\\"), 1);
  EXPECT_EQ(InspectRun::FolderDepth(L"C:\\A"), 1);
  EXPECT_EQ(InspectRun::FolderDepth(L"C:\\A\\B"), 2);
}

// ---- pause, resume and cancel ----

namespace {
struct PhaseCase {
  InspectPhase phase;
  int skipCheckpoints;  // checkpoints of the phase passed before the stop
};
}  // namespace

class InspectPauseTest : public InspectRunTest, public ::testing::WithParamInterface<PhaseCase> {};

TEST_P(InspectPauseTest, ResumeGoesOnAndCancelEndsThePhase) {
  LoadList(SmallList());
  SmallDrive(c);
  c.Pe(L"Z\\one.exe", Program(L"One Co", L"One", L"1.0", L"one.exe"));
  settings.IsExist = 0;
  const PhaseCase k = GetParam();

  // Undisturbed run for comparison.
  ASSERT_EQ(Run(), 0);
  const std::vector<std::wstring> allRows = Rows();
  ASSERT_EQ(allRows.size(), 3u);

  for (const bool cancel : {false, true}) {
    results.Clear();
    queue.Clear();
    int seen = 0;
    bool stopped = false;
    const int rc = Run([&](InspectRun& run) {
      run.onCheckpoint = [&, runPtr = &run](InspectPhase phase) {
        if (phase != k.phase || stopped || seen++ < k.skipCheckpoints) return;
        stopped = true;
        runPtr->RequestStop();
        // The answer is already waiting when the worker stops, as if given at once.
        if (cancel)
          runPtr->SignalCancel();
        else
          runPtr->SignalResume();
      };
    });
    EXPECT_EQ(rc, 0);
    ASSERT_TRUE(stopped);
    if (!cancel) {
      EXPECT_EQ(Rows(), allRows);
      EXPECT_EQ(Last(WM_RUN_END), (PostedMessage{WM_RUN_END, 0, 0}));
      continue;
    }
    EXPECT_EQ(lastLParam, 1);
    EXPECT_EQ(Last(WM_RUN_END), (PostedMessage{WM_RUN_END, 0, 1}));
    const std::uint32_t endOf[] = {0, WM_COUNT_FOLDERS_END, WM_COLLECT_FOLDERS_END, WM_SCAN_END};
    EXPECT_EQ(Last(endOf[static_cast<int>(k.phase)]).lParam, 1);
    // Later phases never began.
    if (k.phase == InspectPhase::Counting) {
      EXPECT_EQ(CountOf(WM_COLLECT_FOLDERS_BEGIN), 0);
    }
    if (k.phase != InspectPhase::Scanning) {
      EXPECT_EQ(CountOf(WM_SCAN_BEGIN), 0);
      EXPECT_TRUE(Rows().empty());
    } else {
      // Rows found before the cancel stay.
      EXPECT_EQ(Rows(), std::vector<std::wstring>(allRows.begin(), allRows.begin() + 1));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Phases, InspectPauseTest,
                         ::testing::Values(PhaseCase{InspectPhase::Counting, 1},
                                           PhaseCase{InspectPhase::Collecting, 1},
                                           // A\one.exe is the first entry scanned: stop at the next one.
                                           PhaseCase{InspectPhase::Scanning, 1}));

TEST_F(InspectRunTest, PauseWaitsForTheAnswer) {
  LoadList(SmallList());
  SmallDrive(c);
  plat::Event stoppedInside{true, false};
  InspectRun* current = nullptr;
  std::atomic<int> afterStop{0};
  bool requested = false;
  plat::Thread worker;
  // The worker stops at its first checkpoint and stays there until answered.
  ASSERT_TRUE(worker.Start([&] {
    Run([&](InspectRun& run) {
      current = &run;
      run.onCheckpoint = [&, runPtr = &run](InspectPhase) {
        if (!requested) {
          requested = true;
          runPtr->RequestStop();
          stoppedInside.Set();
          return;
        }
        ++afterStop;
      };
    });
  }));
  ASSERT_EQ(stoppedInside.Wait(5000), plat::kWaitObject0);
  EXPECT_EQ(worker.Wait(150), plat::kWaitTimeout);
  EXPECT_EQ(afterStop.load(), 0);
  current->SignalResume();
  ASSERT_EQ(worker.Wait(10000), plat::kWaitObject0);
  EXPECT_GT(afterStop.load(), 0);
  EXPECT_EQ(Rows().size(), 2u);
}

TEST_F(InspectRunTest, WaitErrorFailsThePhase) {
  LoadList(SmallList());
  SmallDrive(c);
  invtest::LogCapture log;
  const int rc = Run([](InspectRun& run) {
    run.onCheckpoint = [runPtr = &run](InspectPhase phase) {
      if (phase == InspectPhase::Scanning) runPtr->RequestStop();
    };
    run.waitOverride = [] { return plat::kWaitFailed; };
  });
  EXPECT_EQ(rc, 1);
  EXPECT_EQ(Last(WM_SCAN_END).msg, WM_SCAN_END);
  EXPECT_EQ(Last(WM_RUN_END), (PostedMessage{WM_RUN_END, 1, 0}));
  EXPECT_TRUE(log.Contains(L"[Inspect] Waiting error."));
  EXPECT_TRUE(log.Contains(L"[Inspect] Inspecting error."));
  EXPECT_TRUE(log.Contains(L"[Inspect] Exit(failed)."));
}

TEST(InspectThread, NullArgumentPostsNothing) {
  invtest::LogCapture log;
  EXPECT_EQ(InspectThreadProc(nullptr), 1);
  EXPECT_TRUE(log.Contains(L"[Inspect] Invalid argument."));
}

// ---- linked folders ----

TEST_F(InspectRunTest, SymbolicLinksToFoldersAreNeverEntered) {
  LoadList(SmallList());
  SmallDrive(c);
  // A link back to the root and one to a folder outside the drive.
  fs::create_directory_symlink(c.root(), c.Native(L"A\\B\\loop"));
  kextest::TempDir outside;
  ASSERT_TRUE(pewriter::WritePeFile((outside.path() / "two.exe").string(),
                                    Program(L"Two Co", L"Two", L"2.0", L"two.exe")));
  fs::create_directory_symlink(outside.path(), c.Native(L"elsewhere"));
  // A link to a program file is a file.
  fs::create_symlink(c.Native(L"A\\one.exe"), c.Native(L"C\\linked.exe"));
  settings.IsExist = 0;
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Queue(), (std::vector<std::wstring>{L"C:\\A", L"C:\\A\\B", L"C:\\C"}));
  std::vector<std::wstring> paths;
  for (const auto& row : Rows()) paths.push_back(CellOrEmpty(row, 11) + L"\\" + CellOrEmpty(row, 7));
  EXPECT_EQ(paths, (std::vector<std::wstring>{L"C:\\A\\one.exe", L"C:\\A\\B\\two.exe", L"C:\\C\\linked.exe"}));
}

namespace {
// Runs fn in a child process with its own mount namespace (so a bind mount made there
// is seen by nobody else); the child's exit code, or -1 when the namespace cannot be
// had here.
int InMountNamespace(const std::function<int()>& fn) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int flags = ::geteuid() == 0 ? CLONE_NEWNS : CLONE_NEWUSER | CLONE_NEWNS;
    if (::unshare(flags) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) ::_exit(200);
    ::_exit(fn());
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status) == 200 ? -1 : WEXITSTATUS(status);
}
}  // namespace

TEST_F(InspectRunTest, BindMountLoopIsNotEntered) {
  LoadList(SmallList());
  SmallDrive(c);
  c.Folder(L"A\\B\\mirror");
  settings.IsExist = 0;
  const int code = InMountNamespace([&] {
    if (::mount(c.root().c_str(), c.Native(L"A\\B\\mirror").c_str(), nullptr, MS_BIND, nullptr) != 0) return 200;
    // The mount really loops: the mirror shows the root's folders.
    if (!fs::exists(c.Native(L"A\\B\\mirror\\A\\B\\mirror"))) return 201;
    Run();
    const int rows = static_cast<int>(Rows().size());
    return (queue.GetCount() == 3 ? 0 : 10) + (rows == 2 ? 0 : 20) + (runConfig.m_nFolderCount == 3 ? 0 : 40);
  });
  if (code == -1) GTEST_SKIP() << "no mount namespace here";
  EXPECT_EQ(code, 0);
}

// ---- bad input ----

TEST_F(InspectRunTest, NamesThatAreNotTextAndOddFilesArePassedOver) {
  LoadList(SmallList());
  SmallDrive(c);
  const auto one = Program(L"One Co", L"One", L"1.0", L"one.exe");
  const std::string root = c.root().string();
  ASSERT_TRUE(pewriter::WritePeFile(root + "/A/bad\xff.exe", one));
  fs::create_directories(root + "/bad\xfe" "dir");
  ASSERT_TRUE(pewriter::WritePeFile(root + "/bad\xfe" "dir/one.exe", one));
  ASSERT_TRUE(pewriter::WritePeFile(root + "/A/tab\tname.exe", one));
  ASSERT_TRUE(pewriter::WritePeFile(root + "/A/back\\slash.exe", one));
  fs::create_directories(root + "/line\nfeed");
  ASSERT_TRUE(pewriter::WritePeFile(root + "/line\nfeed/one.exe", one));
  // Things that are no program files and must not block the scan.
  ASSERT_EQ(::mkfifo((root + "/A/pipe.exe").c_str(), 0644), 0);
  fs::create_symlink("/dev/zero", root + "/A/zero.exe");
  fs::create_symlink(root + "/nowhere.exe", root + "/A/dangling.exe");
  // Truncated and hostile program files.
  const auto full = pewriter::BuildPeWithVersion(one);
  for (std::size_t cut : {2u, 64u, 200u, 400u}) {
    c.Bytes(plat::Format(L"A\\cut%d.exe", static_cast<int>(cut)), std::string(full.begin(), full.begin() + cut));
  }
  std::string hostile(full.begin(), full.end());
  hostile[0x3C] = '\xF0';  // PE header offset far past the end
  hostile[0x3D] = '\xFF';
  hostile[0x3E] = '\xFF';
  hostile[0x3F] = '\x7F';
  c.Bytes(L"A\\hostile.exe", hostile);
  c.Bytes(L"A\\empty.exe", "");
  c.Bytes(L"A\\mz.exe", "MZ");

  settings.IsExist = 0;
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Queue(), (std::vector<std::wstring>{L"C:\\A", L"C:\\A\\B", L"C:\\C"}));
  ASSERT_EQ(Rows().size(), 2u);
  EXPECT_EQ(CellOrEmpty(Rows()[0], 7), L"one.exe");
  EXPECT_EQ(CellOrEmpty(Rows()[1], 7), L"two.exe");
}

TEST_F(InspectRunTest, VanishedFilesAndFolders) {
  LoadList(SmallList());
  SmallDrive(c);
  c.Pe(L"A\\zzz.exe", Program(L"One Co", L"One", L"1.0", L"one.exe"));
  c.Folder(L"D\\E");
  settings.IsExist = 0;
  int counting = 0, scanning = 0;
  EXPECT_EQ(Run([&](InspectRun& run) {
              run.onCheckpoint = [&](InspectPhase phase) {
                // Remove D\E while the walk stands in D, and a program while its folder is scanned.
                if (phase == InspectPhase::Counting && ++counting == 5) fs::remove_all(c.Native(L"D\\E"));
                if (phase == InspectPhase::Scanning && ++scanning == 1) fs::remove(c.Native(L"A\\zzz.exe"));
              };
            }),
            0);
  EXPECT_EQ(Queue(), (std::vector<std::wstring>{L"C:\\A", L"C:\\A\\B", L"C:\\C", L"C:\\D"}));
  EXPECT_EQ(Rows().size(), 2u);
}

TEST_F(InspectRunTest, FolderReplacedByALinkWhileScanningIsNotFollowed) {
  LoadList(SmallList());
  SmallDrive(c);
  kextest::TempDir outside;
  ASSERT_TRUE(pewriter::WritePeFile((outside.path() / "two.exe").string(),
                                    Program(L"Two Co", L"Two", L"2.0", L"two.exe")));
  settings.IsExist = 0;
  // From the plan of the counting walk, and from folders read again.
  for (const std::size_t maxPlanned : {std::size_t(100), std::size_t(0)}) {
    SCOPED_TRACE(maxPlanned);
    fs::remove_all(c.Native(L"A\\B"));
    c.Pe(L"A\\B\\two.exe", Program(L"Two Co", L"Two", L"2.0", L"two.exe"));
    results.Clear();
    queue.Clear();
    int scanning = 0;
    EXPECT_EQ(Run([&](InspectRun& run) {
                run.maxPlannedFiles = maxPlanned;
                run.onCheckpoint = [&](InspectPhase phase) {
                  // A\B becomes a link out of the drive, to a folder with the same program.
                  if (phase == InspectPhase::Scanning && ++scanning == 1) {
                    fs::remove_all(c.Native(L"A\\B"));
                    fs::create_directory_symlink(outside.path(), c.Native(L"A\\B"));
                  }
                };
              }),
              0);
    EXPECT_EQ(Queue(), (std::vector<std::wstring>{L"C:\\A", L"C:\\A\\B", L"C:\\C"}));
    ASSERT_EQ(Rows().size(), 1u);
    EXPECT_EQ(CellOrEmpty(Rows()[0], 7), L"one.exe");
  }
}

TEST_F(InspectRunTest, HeldProgramIsPassedOver) {
  LoadList(SmallList());
  SmallDrive(c);
  settings.IsExist = 0;
  plat::File holder;
  ASSERT_TRUE(holder.Open(c.Path(L"A\\B\\two.exe"), plat::kFileRead | plat::kShareExclusive));
  EXPECT_EQ(Run(), 0);
  ASSERT_EQ(Rows().size(), 1u);
  EXPECT_EQ(CellOrEmpty(Rows()[0], 7), L"one.exe");
  EXPECT_EQ(runConfig.m_nFilesExamined, 2);  // examined, but not readable
  holder.Close();
  results.Clear();
  queue.Clear();
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Rows().size(), 2u);
}

TEST_F(InspectRunTest, CrowdedFolderAndLongPath) {
  LoadList(SmallList());
  settings.IsExist = 0;
  // 10,000 entries in one folder, two of them programs.
  c.Folder(L"Many");
  for (int i = 0; i < 9998; ++i)
    kextest::WriteFileText(c.Native(plat::Format(L"Many\\f%05d.%s", i, i % 2 ? L"dll" : L"txt")).string(), "x");
  c.Pe(L"Many\\one.exe", Program(L"One Co", L"One", L"1.0", L"one.exe"));
  c.Pe(L"Many\\two.exe", Program(L"Two Co", L"Two", L"2.0", L"two.exe"));
  // A program at the end of a path of about 4,000 bytes.
  std::wstring deep = L"Deep";
  while (c.Native(deep).string().size() < 3900) deep += L"\\" + std::wstring(200, L'd');
  c.Pe(deep + L"\\one.exe", Program(L"One Co", L"One", L"1.0", L"one.exe"));
  for (const std::size_t maxPlanned : {std::size_t(2000000), std::size_t(0)}) {
    SCOPED_TRACE(maxPlanned);
    results.Clear();
    queue.Clear();
    EXPECT_EQ(Run([&](InspectRun& run) { run.maxPlannedFiles = maxPlanned; }), 0);
    std::vector<std::wstring> paths;
    for (const auto& row : Rows()) paths.push_back(CellOrEmpty(row, 11) + L"\\" + CellOrEmpty(row, 7));
    EXPECT_EQ(paths, (std::vector<std::wstring>{c.Path(deep + L"\\one.exe"), c.Path(L"Many\\one.exe"),
                                                c.Path(L"Many\\two.exe")}));
  }
}

TEST_F(InspectRunTest, UnreadableFoldersYieldNothing) {
  LoadList(SmallList());
  SmallDrive(c);
  c.Pe(L"Locked\\Inner\\one.exe", Program(L"One Co", L"One", L"1.0", L"one.exe"));
  // Root reads every folder whatever its mode: look as an ordinary user would.
  for (const auto& e : fs::recursive_directory_iterator(c.root()))
    fs::permissions(e.path(), fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
  fs::permissions(c.root(), fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
  fs::permissions(c.root().parent_path(), fs::perms::others_exec, fs::perm_options::add);
  fs::permissions(c.Native(L"Locked"), fs::perms::none);
  const int code = InMountNamespace([&] {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 200;
    Run();
    return (queue.GetCount() == 4 ? 0 : 10) + (Rows().size() == 2 ? 0 : 20) + (lastWParam == 0 ? 0 : 40);
  });
  fs::permissions(c.Native(L"Locked"), fs::perms::owner_all);
  if (code == -1) GTEST_SKIP() << "no separate process here";
  EXPECT_EQ(code, 0);
}

// ---- large trees: the counting walk and the scan's reads on helper threads ----

namespace {
// A tree of about 300 folders: programs at every depth (tree scans below depth 3), a
// skipped system folder and one left out by its stored attributes, links back up and
// out, and names that are not text.
void WideDrive(const FakeDrive& c) {
  const auto one = Program(L"One Co", L"One", L"1.0", L"one.exe");
  const auto two = Program(L"Two Co", L"Two", L"2.0", L"two.exe");
  for (int a = 0; a < 6; ++a)
    for (int b = 0; b < 6; ++b)
      for (int k = 0; k < 7; ++k) {
        const std::wstring leaf = plat::Format(L"T%d\\M%d\\L%d", a, b, k);
        c.Folder(leaf);
        if ((a + b + k) % 5 == 0) c.Pe(leaf + L"\\one.exe", one);
        if ((a * b + k) % 7 == 1) c.Pe(leaf + L"\\Deep\\er\\two.exe", two);
        if (k == 3) c.Bytes(leaf + L"\\notes.txt", "x");
      }
  c.Pe(L"T1\\two.exe", two);
  c.Pe(L"T2\\M3\\one.exe", one);
  c.Pe(L"Windows\\one.exe", one);
  c.Pe(L"T4\\Sys\\one.exe", one);
  c.SetAttributes(L"T4\\Sys", invfs::kAttrSystem);
  fs::create_directory_symlink(c.root(), c.Native(L"T3\\M1\\loop"));
  const std::string root = c.root().string();
  fs::create_directories(root + "/T5/bad\xfe" "dir");
  ASSERT_TRUE(pewriter::WritePeFile(root + "/T5/bad\xfe" "dir/one.exe", one));
}
}  // namespace

TEST_F(InspectRunTest, HelpersFindWhatTheWorkerAloneFinds) {
  if (plat::ProcessorsOfThisProcess() < 2) GTEST_SKIP() << "one processor: no helpers";
  LoadList(SmallList());
  WideDrive(c);
  settings.IsExist = 0;
  settings.CountDirDepth = 3;
  struct Outcome {
    std::vector<std::wstring> rows, queue;
    std::vector<PostedMessage> messages;
    int folders, examined;
    bool operator==(const Outcome&) const = default;
  };
  for (const int dll : {0, 1}) {
    runConfig.m_bIncludeDll = dll;
    for (const std::size_t maxPlanned : {std::size_t(2000000), std::size_t(0)}) {
      SCOPED_TRACE(testing::Message() << "dll " << dll << ", planned " << maxPlanned);
      Outcome outcomes[2];
      for (const int helpers : {0, 1}) {
        results.Clear();
        queue.Clear();
        runConfig.m_nFilesExamined = 0;
        EXPECT_EQ(Run([&](InspectRun& run) {
                    run.maxPlannedFiles = maxPlanned;
                    run.walkHelpersAfterFolders = helpers ? 0 : std::size_t(-1);
                  }),
                  0);
        outcomes[helpers] = {Rows(), Queue(), dialogWindow->Received(), runConfig.m_nFolderCount,
                             runConfig.m_nFilesExamined};
      }
      EXPECT_EQ(outcomes[1], outcomes[0]);
      EXPECT_EQ(outcomes[0].folders, 6 + 36 + 252 + 2 * 36);
      EXPECT_EQ(outcomes[0].rows.size(), 51u + 36u + 2u);
    }
  }
}

TEST_F(InspectRunTest, HelpersHoldWhilePausedAndEndWithACancel) {
  if (plat::ProcessorsOfThisProcess() < 2) GTEST_SKIP() << "one processor: no helpers";
  LoadList(SmallList());
  WideDrive(c);
  settings.IsExist = 0;
  settings.CountDirDepth = 3;
  ASSERT_EQ(Run(), 0);
  const std::vector<std::wstring> allRows = Rows();
  for (const InspectPhase phase : {InspectPhase::Counting, InspectPhase::Scanning})
    for (const bool cancel : {false, true}) {
      SCOPED_TRACE(testing::Message() << "phase " << static_cast<int>(phase) << ", cancel " << cancel);
      results.Clear();
      queue.Clear();
      int seen = 0;
      bool stopped = false;
      EXPECT_EQ(Run([&](InspectRun& run) {
                  run.walkHelpersAfterFolders = 0;
                  run.onCheckpoint = [&, runPtr = &run](InspectPhase at) {
                    if (at != phase || stopped || ++seen < 40) return;
                    stopped = true;
                    runPtr->RequestStop();
                    // The helpers go on until they hold; the answer comes a little later.
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    if (cancel)
                      runPtr->SignalCancel();
                    else
                      runPtr->SignalResume();
                  };
                }),
                0);
      ASSERT_TRUE(stopped);
      if (!cancel) {
        EXPECT_EQ(Rows(), allRows);
        EXPECT_EQ(Last(WM_RUN_END), (PostedMessage{WM_RUN_END, 0, 0}));
        continue;
      }
      EXPECT_EQ(Last(WM_RUN_END), (PostedMessage{WM_RUN_END, 0, 1}));
      if (phase == InspectPhase::Counting) {
        EXPECT_EQ(Last(WM_COUNT_FOLDERS_END).lParam, 1);
        EXPECT_EQ(CountOf(WM_SCAN_BEGIN), 0);
        EXPECT_TRUE(Rows().empty());
      } else {
        // What was found before the cancel stays, in order.
        const std::vector<std::wstring> rows = Rows();
        ASSERT_LT(rows.size(), allRows.size());
        EXPECT_EQ(rows, std::vector<std::wstring>(allRows.begin(), allRows.begin() + static_cast<long>(rows.size())));
      }
    }
}
