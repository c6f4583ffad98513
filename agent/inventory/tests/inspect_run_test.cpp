// The inspection worker on fake drives: rows, skip and duplicate rules, the posted
// messages, pause / resume / cancel in each phase, linked folders and bad input.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/fanotify.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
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

// Uses the process's time zone, which the fixture sets to Seoul. The code under test formats its
// dates through the same function.
std::wstring Today() { return invfs::LocalDateText(std::time(nullptr)); }

// A program row as the scan writes it.
std::wstring ProgramRow(int number, int id, const std::wstring& company, const std::wstring& product,
                        const std::wstring& version, const std::wstring& original, const std::wstring& exe,
                        const std::wstring& dispCompany, const std::wstring& dispProduct, const std::wstring& price,
                        const std::wstring& path, const std::wstring& accessDate, const std::wstring& swCode) {
  // Counted from 0, the columns the tests read back are 6 original file, 7 file name on disk, 8
  // display company, 11 folder and 12 access date. Column 14 is the licence code, and the last
  // date is today.
  return plat::Format(L"%d\t1\t%d\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t-\t%s\t-\t-\t-\t-\t%s\t-\t-\t-", number, id,
                      company, product, version, original, exe, dispCompany, dispProduct, price, path, accessDate,
                      swCode, Today());
}

// Owns everything a run works on. Each call of Run makes a new InspectRun over the same settings,
// lists, queue and results, so rows and queue entries of an earlier run stay until a test clears
// them.
class InspectRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    inspecttest::ResetRegistry();
    // Switches the duplicate rule on: a program found a second time gives no second row. Tests
    // that count every copy set it to 0.
    settings.IsExist = 1;
    // Folders down to depth 6 are queued one by one. What lies deeper is scanned together with its
    // ancestor at depth 6.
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
    // Null unless the test has made an Office inventory; the run then works without one.
    run.m_pOffice = office.get();
    run.m_pCheckList = &checkList;
    // The windows are made anew for each run, so Received() holds the messages of the latest run
    // alone.
    run.m_dialogWindow = kextest::MakeFakeWindow(dialogWindow);
    run.m_ownerWindow = kextest::MakeFakeWindow(ownerWindow);
    run.SetSkipFolders(skip);
    // Called last, so a test can override any of the settings above. Hooks may keep a pointer to
    // run, as it lives until Run has returned.
    if (prepare) prepare(run);
    const int rc = run.Run();
    // A run must count as ended on every way out, also after a cancel or an error. The outcome is
    // copied because run itself ends with this function.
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
    // GetAt hands back the item and moves next on; -1 means there was no item at that place. The
    // test for -1 thus comes before the push, and an empty queue gives an empty list.
    for (std::wstring item = queue.GetAt(0, next); next != -1; item = queue.GetAt(next, next)) items.push_back(item);
    return items;
  }
  std::vector<std::uint32_t> Codes() const {
    std::vector<std::uint32_t> codes;
    for (const auto& m : dialogWindow->Received()) codes.push_back(m.msg);
    return codes;
  }
  PostedMessage Last(std::uint32_t code) const {
    // Stays all zero when no such message came. Tests that look only at lParam cannot tell that
    // from a real 0, so the ones expecting 0 compare the whole message.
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

  // First member, so the zone is in force while the others are built and is restored last.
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
  // Neither value is a possible outcome in these tests, so a check made without a run cannot pass
  // by chance.
  int lastWParam = -1, lastLParam = -1;
};

// A small drive: two programs in folders of depth 1 and 2, one in the root.
void SmallDrive(const FakeDrive& c) {
  c.Pe(L"A\\one.exe", Program(L"One Co", L"One", L"1.0", L"one.exe"));
  c.Pe(L"A\\B\\two.exe", Program(L"Two Co", L"Two", L"2.0", L"two.exe"));
  // Lies in the drive's root, which is not queued. It matches the check list but must give no row,
  // so this drive yields two rows and the queue A, A\B and C.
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
  // Has to come after the registry fixture is loaded, since the packages are read from there.
  office->GetPackages();
  ASSERT_FALSE(office->entries.empty());

  // This program is in the check list as 106, so if any of the skip rules below failed, a row with
  // that id would appear.
  const auto skipped = Program(L"Skip Co", L"Skipped", L"1.0", L"skipped.exe");
  c.Pe(L"rooted.exe", skipped);
  c.Pe(L"Windows\\skipped.exe", skipped);
  c.Pe(L"$WINDOWS.~BT\\skipped.exe", skipped);
  c.Pe(L"Users\\kim\\Google Drive\\skipped.exe", skipped);
  c.Pe(L"Users\\kim\\OneDrive\\skipped.exe", skipped);
  // The name begins like the skipped c:\windows but is another folder, so skipping must compare
  // whole names. Version 3.1.2 also has to match the list's plain 3.
  c.Pe(L"Windows2\\freeview.exe", Program(L"Free Co", L"FreeView", L"3.1.2", L"freeview.exe"));
  // Deep is depth 1 and L6 depth 7, one past the limit of 6. The program is found only because L5,
  // the last queued folder, is scanned with all below it.
  c.Pe(L"Deep\\L1\\L2\\L3\\L4\\L5\\L6\\deep.exe", Program(L"Deep Co", L"Deep", L"7.0", L"deep.exe"));
  c.Pe(L"Program Files\\Sharer\\setup.EXE", Program(L"Share Co", L"Sharer", L"1.0", L"setup.exe"));
  c.Pe(L"Program Files\\Tool\\tool.exe", Program(L"Tool Maker", L"Tool", L"2.5.0.1", L"tool.exe"));
  c.Pe(L"Program Files\\Tool\\helper.dll", Program(L"Helper Co", L"Helper", L"1.0", L"helper.dll"));
  c.Pe(L"Program Files\\Tool\\comma.exe", Program(L"Comma Co", L"Comma", L"4, 1, 0, 7", L"comma.exe"));
  c.Bytes(L"Program Files\\Tool\\notes.exe", "just text, no program");
  const auto word = pewriter::BuildPeWithVersion(
      Program(L"Microsoft Corporation", L"Microsoft Word", L"16.0.10417.20012", L"WinWord.exe"));
  // Begins like a program but ends after 300 bytes. It is counted as examined and gives no row.
  c.Bytes(L"Program Files\\Tool\\broken.exe", std::string(word.begin(), word.begin() + 300));
  c.Pe(L"Program Files\\Microsoft Office\\root\\Office16\\WINWORD.EXE",
       Program(L"Microsoft Corporation", L"Microsoft Word", L"16.0.10417.20012", L"WinWord.exe"));
  // Same maker and folder as Word, yet it stays an ordinary program row with id 202, while Word is
  // handed to the Office inventory.
  c.Pe(L"Program Files\\Microsoft Office\\root\\Office16\\EXCEL.EXE",
       Program(L"Microsoft Corporation", L"Microsoft Excel", L"16.0.4266.1001", L"Excel.exe"));
  c.SetAccessDate(L"Program Files\\Tool\\tool.exe", 2021, 3, 4);
  c.SetAccessDate(L"Deep\\L1\\L2\\L3\\L4\\L5\\L6\\deep.exe", 2019, 12, 31);

  // 0 with both outcome values 0 is a complete run: the first would be 1 after an error, the
  // second 1 after a cancel.
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(lastWParam, 0);
  EXPECT_EQ(lastLParam, 0);

  const std::wstring today = Today();
  // Rows follow the walk, folder by folder in name order and by file name within a folder,
  // whatever order the files were made in. The helper dll is missing because dll files were not
  // asked for.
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
  // The owner window is told once for each added row. Word added none, so there are six messages
  // and not seven.
  EXPECT_EQ(ownerWindow->Received().size(), 6u);
  for (const auto& m : ownerWindow->Received()) EXPECT_EQ(m, (PostedMessage{WM_REFRESH_RESULT_LIST, 0, 0}));
}

TEST_F(InspectRunTest, MessageSequenceOfARun) {
  LoadList(SmallList());
  SmallDrive(c);
  // With this limit a folder at depth 3 is the last to be queued and is scanned whole.
  settings.CountDirDepth = 3;
  c.Folder(L"T\\U\\V\\W");  // T\U\V is scanned whole: V, then W below it
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Queue(), (std::vector<std::wstring>{L"C:\\A", L"C:\\A\\B", L"C:\\C", L"C:\\T", L"C:\\T\\U",
                                                L"C:\\T\\U\\V"}));
  // The count is 7 because W is included, while 6 folders are collected; the scan begins with the
  // larger number. The message for W carries the queue index 5 and arrives before the one that
  // closes folder 5.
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
  // one.exe lies in two places, and both must show up for the comparison to mean something.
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
      // With room for 100 files the scan uses the plan made by the counting walk; with 0 nothing
      // is planned and the folders are read again. Rows, queue, messages and counts must not show
      // which way was taken.
      EXPECT_EQ(Run([&](InspectRun& run) { run.maxPlannedFiles = live ? 0 : 100; }), 0);
      outcomes[live] = {Rows(), Queue(), dialogWindow->Received(), runConfig.m_nFilesExamined};
    }
    EXPECT_EQ(outcomes[0].rows, outcomes[1].rows) << dll;
    EXPECT_EQ(outcomes[0].rows.size(), dll ? 3u : 2u);
    EXPECT_EQ(outcomes[0].queue, outcomes[1].queue) << dll;
    EXPECT_EQ(outcomes[0].messages, outcomes[1].messages) << dll;
    EXPECT_EQ(outcomes[0].examined, outcomes[1].examined) << dll;
    // Folder A is scanned flat, so without dll files just one.exe counts there. C lies at depth 3
    // and is scanned whole: two.dll, notes.txt and one.exe make 3, together 4. With dll files
    // readme.txt counts too, which makes 5.
    EXPECT_EQ(outcomes[0].examined, dll ? 5 : 4);  // a tree scan counts every file
  }
}

TEST_F(InspectRunTest, NoDriveSelectedCompletesWithNothing) {
  LoadList(SmallList());
  SmallDrive(c);
  runConfig.m_drives['C'].selected = 0;
  // Choosing nothing is no error: all phases still run and post their messages, with zero as the
  // count.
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
  // D's program was written first, so the order seen here comes from the drive letters.
  EXPECT_EQ(Queue(), (std::vector<std::wstring>{L"C:\\Y", L"D:\\X"}));
  ASSERT_EQ(Rows().size(), 2u);
  EXPECT_EQ(CellOrEmpty(Rows()[1], 11), L"D:\\X");
}

TEST_F(InspectRunTest, DuplicateRule) {
  LoadList(SmallList());
  c.Pe(L"P\\one.exe", Program(L"One Co", L"One", L"1.0", L"one.exe"));
  c.Pe(L"Q\\ONE.exe", Program(L"One Co", L"One", L"1.0", L"one.exe"));
  // The two names differ only in letter case and count as the same program, so the copy in Q is
  // dropped.
  EXPECT_EQ(Run(), 0);
  ASSERT_EQ(Rows().size(), 1u);

  results.Clear();
  queue.Clear();
  settings.IsExist = 0;
  EXPECT_EQ(Run(), 0);
  ASSERT_EQ(Rows().size(), 2u);
  EXPECT_EQ(CellOrEmpty(Rows()[0], 0), L"1");
  EXPECT_EQ(CellOrEmpty(Rows()[1], 0), L"2");
  // With the rule off the second copy gets its own number and keeps the spelling it has on disk.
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
  // The dll option adds dll files but not ocx files; the detail option adds both. As soon as
  // either is on, all four files of the folder count as examined, readme.txt included.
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
  // The keys are the display companies of the check list, not the names inside the files. An entry
  // that is present but false leaves its programs out.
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
  // Neither Sys nor Tmp is queued: the system bit and the compressed bit each keep a folder out,
  // so the programs in them are not met at all.
  EXPECT_EQ(Queue(), (std::vector<std::wstring>{L"C:\\A", L"C:\\A\\B", L"C:\\C"}));
  ASSERT_EQ(Rows().size(), 1u);
  EXPECT_EQ(CellOrEmpty(Rows()[0], 6), L"two.exe");
  // Only two.exe. A\one.exe is left out for its temporary bit before it is counted, unlike a file
  // that is opened and found unreadable.
  EXPECT_EQ(runConfig.m_nFilesExamined, 1);
}

TEST(InspectRules, NormalizeKnownVersions) {
  struct Case {
    std::wstring lowerName, company, version, original;
    InspectTexts expected;
  };
  // Most corrections need exact texts: the Office build numbers change only for this spelling of
  // the company, and the alias entry only with the blank at its end. The rows that come back
  // unchanged are the near misses.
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
  // The type text is compared as it stands; a trailing blank already makes it unknown, which is
  // written as a dash.
  EXPECT_EQ(InspectRun::SwTypeCode(L"상용 "), L"-");
  EXPECT_EQ(InspectRun::SwTypeCode(L"쉐어웨어"), L"1");
  EXPECT_EQ(InspectRun::SwTypeCode(L"프리웨어"), L"2");
  EXPECT_EQ(InspectRun::SwTypeCode(L"유료폰트"), L"3");
  EXPECT_EQ(InspectRun::SwTypeCode(L""), L"-");
  // Counts the backslashes, so the root and a folder directly in it both have depth 1, and C:\A\B
  // has depth 2.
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
  // A third program, so that a cancel partway through the scan can be told from a finished one.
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
        // The order of the tests matters: seen grows only at checkpoints of the wanted phase and
        // before the stop. With skipCheckpoints 1 the first one passes and the second stops the
        // run; stopped keeps it from happening twice.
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
    // A cancel is a regular end, so the return value is 0 in both rounds; just the second outcome
    // value tells them apart.
    EXPECT_EQ(rc, 0);
    ASSERT_TRUE(stopped);
    if (!cancel) {
      // A pause must leave no trace: no row lost, repeated or numbered differently.
      EXPECT_EQ(Rows(), allRows);
      EXPECT_EQ(Last(WM_RUN_END), (PostedMessage{WM_RUN_END, 0, 0}));
      continue;
    }
    EXPECT_EQ(lastLParam, 1);
    EXPECT_EQ(Last(WM_RUN_END), (PostedMessage{WM_RUN_END, 0, 1}));
    // Indexed by the number of the phase, which starts at 1, hence the unused 0 in front. The
    // phase that was cancelled still posts its end message, with 1 as lParam.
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
                                           // The scan stops at C:\A, then before A\one.exe, its first
                                           // entry: stop at the one after.
                                           PhaseCase{InspectPhase::Scanning, 2}));

TEST_F(InspectRunTest, PauseWaitsForTheAnswer) {
  LoadList(SmallList());
  SmallDrive(c);
  plat::Event stoppedInside{true, false};
  InspectRun* current = nullptr;
  // Raised by the worker and read by this thread, so it is atomic. requested is touched by the
  // worker alone.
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
          // The stop is requested before the event is set. Once this thread wakes, the worker is
          // certain to halt at this checkpoint.
          runPtr->RequestStop();
          stoppedInside.Set();
          return;
        }
        ++afterStop;
      };
    });
  }));
  ASSERT_EQ(stoppedInside.Wait(5000), plat::kWaitObject0);
  // The timeout is the expected result: the worker is still held after 150 ms, and afterStop shows
  // that it has passed no further checkpoint.
  EXPECT_EQ(worker.Wait(150), plat::kWaitTimeout);
  EXPECT_EQ(afterStop.load(), 0);
  // The pointer is still good, because the run cannot end before it has its answer. It was written
  // before the event was set, so this thread sees it.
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
    // Replaces the wait for an answer by a failed one. The run has to treat that as an error and
    // end, not go on as if resumed or cancelled.
    run.waitOverride = [] { return plat::kWaitFailed; };
  });
  EXPECT_EQ(rc, 1);
  // The scan phase closes with its end message even when it fails. Comparing the code is enough,
  // since Last gives 0 when none came.
  EXPECT_EQ(Last(WM_SCAN_END).msg, WM_SCAN_END);
  // wParam 1 is the error and lParam 0 says that nobody cancelled.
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
  // linked.exe is the same program as one.exe, so the duplicate rule would hide it.
  settings.IsExist = 0;
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Queue(), (std::vector<std::wstring>{L"C:\\A", L"C:\\A\\B", L"C:\\C"}));
  std::vector<std::wstring> paths;
  for (const auto& row : Rows()) paths.push_back(CellOrEmpty(row, 11) + L"\\" + CellOrEmpty(row, 7));
  // A linked program is reported under the folder and name of the link, not of its target. Nothing
  // appears from the two linked folders.
  EXPECT_EQ(paths, (std::vector<std::wstring>{L"C:\\A\\one.exe", L"C:\\A\\B\\two.exe", L"C:\\C\\linked.exe"}));
}

namespace {
// Runs fn in a child process with its own mount namespace (so a bind mount made there
// is seen by nobody else); the child's exit code, or -1 when the namespace cannot be
// had here.
int InMountNamespace(const std::function<int()>& fn) {
  const pid_t pid = ::fork();
  // The child ends through _exit, so the destructors and exit handlers copied from the parent do
  // not run a second time. Failed expectations in the child do not reach the parent either; the
  // exit code has to carry the result.
  if (pid == 0) {
    // Root may make a mount namespace directly. An ordinary user needs a user namespace of his own
    // first, in which he is allowed to mount.
    const int flags = ::geteuid() == 0 ? CLONE_NEWNS : CLONE_NEWUSER | CLONE_NEWNS;
    // Mounts are made private all the way down; otherwise a shared mount could carry the bind
    // mount back into the parent's namespace. 200 is kept for this case and becomes -1 for the
    // caller.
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
    // Each failed check adds its own amount, so the sum names them: 30 means that the queue and
    // the rows were wrong. The largest sum is 70, well clear of 200 and 201. The mirror must be
    // neither queued nor counted.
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
  // The byte is not valid UTF-8, so the name has no text form that a row could show.
  ASSERT_TRUE(pewriter::WritePeFile(root + "/A/bad\xff.exe", one));
  // The literal is split because d is a hexadecimal digit and would otherwise be read as part of
  // the escape.
  fs::create_directories(root + "/bad\xfe" "dir");
  ASSERT_TRUE(pewriter::WritePeFile(root + "/bad\xfe" "dir/one.exe", one));
  // Rows are separated by tabs and paths by backslashes, so this name and the next would shift
  // columns or fake a folder. The line feed below would break a row in two.
  ASSERT_TRUE(pewriter::WritePeFile(root + "/A/tab\tname.exe", one));
  ASSERT_TRUE(pewriter::WritePeFile(root + "/A/back\\slash.exe", one));
  fs::create_directories(root + "/line\nfeed");
  ASSERT_TRUE(pewriter::WritePeFile(root + "/line\nfeed/one.exe", one));
  // Things that are no program files and must not block the scan.
  ASSERT_EQ(::mkfifo((root + "/A/pipe.exe").c_str(), 0644), 0);
  // Reading this to its end would never finish, and opening the pipe above in the usual way would
  // wait for a writer. That the run ends at all is part of the check.
  fs::create_symlink("/dev/zero", root + "/A/zero.exe");
  fs::create_symlink(root + "/nowhere.exe", root + "/A/dangling.exe");
  // Truncated and hostile program files.
  const auto full = pewriter::BuildPeWithVersion(one);
  // The cuts fall after the two signature bytes, after the 64-byte DOS header and at two later
  // places, so reading has to stop at several stages.
  for (std::size_t cut : {2u, 64u, 200u, 400u}) {
    c.Bytes(plat::Format(L"A\\cut%d.exe", static_cast<int>(cut)), std::string(full.begin(), full.begin() + cut));
  }
  std::string hostile(full.begin(), full.end());
  // The four bytes are read with the lowest first and give 0x7FFFFFF0. Adding even a small header
  // size to that passes the largest signed 32-bit number, so the bounds check must hold up against
  // it.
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
  // D was listed before its sub-folder went away and stays in the queue; E is gone when the walk
  // turns to it and is dropped without an error.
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
    // On the second round A\B is the link made by the first one. remove_all deletes a link itself
    // and leaves its target alone, so the outside program is still there.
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
    // The outside folder holds a program that would match the check list. A second row would
    // therefore mean that the link was followed, although A\B was queued as a real folder.
    ASSERT_EQ(Rows().size(), 1u);
    EXPECT_EQ(CellOrEmpty(Rows()[0], 7), L"one.exe");
  }
}

TEST_F(InspectRunTest, HeldProgramIsPassedOver) {
  LoadList(SmallList());
  SmallDrive(c);
  settings.IsExist = 0;
  plat::File holder;
  // Held without sharing, so the scan cannot open it for as long as holder is open.
  ASSERT_TRUE(holder.Open(c.Path(L"A\\B\\two.exe"), plat::kFileRead | plat::kShareExclusive));
  EXPECT_EQ(Run(), 0);
  ASSERT_EQ(Rows().size(), 1u);
  EXPECT_EQ(CellOrEmpty(Rows()[0], 7), L"one.exe");
  EXPECT_EQ(runConfig.m_nFilesExamined, 2);  // examined, but not readable
  holder.Close();
  results.Clear();
  queue.Clear();
  // After the release the same drive gives both rows, so it was the hold that kept the program
  // out.
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Rows().size(), 2u);
}

namespace {
// Makes the folders `names`, one below the other, in the native folder base and writes
// a program into the last; by descriptors, as the whole path may be longer than the
// system takes in one path.
void MakeDeepProgram(const fs::path& base, const std::vector<std::string>& names, const std::string& file,
                     const pewriter::PeVersionSpec& spec) {
  int dir = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(dir, 0);
  for (const auto& name : names) {
    ::mkdirat(dir, name.c_str(), 0755);
    // Each step names just one folder relative to the open one, so the length of the whole path
    // does not matter. The next folder is opened before the current one is closed.
    const int next = ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::close(dir);
    ASSERT_GE(next, 0);
    dir = next;
  }
  const auto bytes = pewriter::BuildPeWithVersion(spec);
  const int fd = ::openat(dir, file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ::close(dir);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::close(fd);
}

// Removes the folder `name` of the folder at (descriptor) parent and all below it.
void RemoveTreeAt(int parent, const std::string& name) {
  // O_NOFOLLOW keeps the removal inside the tree: a link is not opened, and nothing behind it can
  // be deleted.
  const int dir = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir >= 0) {
    // From here the descriptor belongs to d, and closedir closes it. Only when fdopendir fails
    // must it be closed by itself.
    if (DIR* d = ::fdopendir(dir)) {
      // Names are gathered before anything is deleted, since changing a folder while reading it
      // leaves open which entries still come.
      std::vector<std::pair<std::string, bool>> entries;
      while (const dirent* e = ::readdir(d))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
          entries.push_back({e->d_name, e->d_type == DT_DIR});
      for (const auto& [entry, isFolder] : entries) {
        if (isFolder)
          RemoveTreeAt(::dirfd(d), entry);
        else
          ::unlinkat(::dirfd(d), entry.c_str(), 0);
      }
      ::closedir(d);
    } else {
      ::close(dir);
    }
  }
  ::unlinkat(parent, name.c_str(), AT_REMOVEDIR);
}

// Opens the starting folder by path, which must be short enough for one, and leaves the rest to
// the overload that works on descriptors.
void RemoveTreeAt(const fs::path& parent, const std::string& name) {
  const int fd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  RemoveTreeAt(fd, name);
  ::close(fd);
}
}  // namespace

TEST_F(InspectRunTest, CrowdedFolderAndLongPath) {
  LoadList(SmallList());
  settings.IsExist = 0;
  // 10,000 entries in one folder, two of them programs.
  c.Folder(L"Many");
  for (int i = 0; i < 9998; ++i)
    kextest::WriteFileText(c.Native(plat::Format(L"Many\\f%05d.%s", i, i % 2 ? L"dll" : L"txt")).string(), "x");
  c.Pe(L"Many\\one.exe", Program(L"One Co", L"One", L"1.0", L"one.exe"));
  c.Pe(L"Many\\two.exe", Program(L"Two Co", L"Two", L"2.0", L"two.exe"));
  // A program at the end of a path of about 4,000 bytes, and one far past the 4,096
  // bytes the system takes in one path.
  std::wstring deep = L"Deep";
  while (c.Native(deep).string().size() < 3900) deep += L"\\" + std::wstring(200, L'd');
  c.Pe(deep + L"\\one.exe", Program(L"One Co", L"One", L"1.0", L"one.exe"));
  std::wstring deeper = L"Deeper";
  std::vector<std::string> names = {"Deeper"};
  // deeper is the path the rows must show and names the same folders one by one for the system.
  // Both have to grow together, or the comparison below would look for another place.
  while (c.Native(deeper).string().size() < 9000) {
    deeper += L"\\" + std::wstring(250, L'e');
    names.push_back(std::string(250, 'e'));
  }
  MakeDeepProgram(c.root(), names, "two.exe", Program(L"Two Co", L"Two", L"2.0", L"two.exe"));
  // Runs also when a check ends the test early, and before the fixture's drive is removed. The
  // tree is taken away by descriptors, as no single path reaches its bottom.
  struct RemoveDeeper {
    const FakeDrive& c;
    ~RemoveDeeper() { RemoveTreeAt(c.root(), "Deeper"); }
  } removeDeeper{c};
  // Once from the plan and once by reading the folders again; the path beyond the system's limit
  // has to work both ways.
  for (const std::size_t maxPlanned : {std::size_t(2000000), std::size_t(0)}) {
    SCOPED_TRACE(maxPlanned);
    results.Clear();
    queue.Clear();
    EXPECT_EQ(Run([&](InspectRun& run) { run.maxPlannedFiles = maxPlanned; }), 0);
    std::vector<std::wstring> paths;
    for (const auto& row : Rows()) paths.push_back(CellOrEmpty(row, 11) + L"\\" + CellOrEmpty(row, 7));
    EXPECT_EQ(paths, (std::vector<std::wstring>{c.Path(deep + L"\\one.exe"), c.Path(deeper + L"\\two.exe"),
                                                c.Path(L"Many\\one.exe"), c.Path(L"Many\\two.exe")}));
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
  // The folder above the drive needs the right to pass through as well, or the other user could
  // not reach the drive at all.
  fs::permissions(c.root().parent_path(), fs::perms::others_exec, fs::perm_options::add);
  fs::permissions(c.Native(L"Locked"), fs::perms::none);
  const int code = InMountNamespace([&] {
    // The group goes first: once root is given up, the process may no longer change it.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 200;
    Run();
    // Locked itself is the fourth queued folder, since its parent could be listed. What lies
    // inside stays unknown, and the run still ends without an error.
    return (queue.GetCount() == 4 ? 0 : 10) + (Rows().size() == 2 ? 0 : 20) + (lastWParam == 0 ? 0 : 40);
  });
  // The rights come back before any check, so that the temporary tree can be removed.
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
        // Seven values of k in a row hit a multiple of 5 once or twice: once for all 36 pairs of a
        // and b, a second time for 15 of them. That makes 51 programs.
        if ((a + b + k) % 5 == 0) c.Pe(leaf + L"\\one.exe", one);
        // Exactly one of the seven k fits for each pair, so there are 36 of these, each with two
        // more folders at depths 4 and 5 that only a tree scan reaches.
        if ((a * b + k) % 7 == 1) c.Pe(leaf + L"\\Deep\\er\\two.exe", two);
        if (k == 3) c.Bytes(leaf + L"\\notes.txt", "x");
      }
  c.Pe(L"T1\\two.exe", two);
  c.Pe(L"T2\\M3\\one.exe", one);
  c.Pe(L"Windows\\one.exe", one);
  c.Pe(L"T4\\Sys\\one.exe", one);
  // A folder left out here must be missing from the folder count as well as from the rows. The
  // same goes for Windows, the link and the folder whose name is no text.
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
    // Compares every field, so a new field is covered by the check below without further work.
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
                    // With 0 the helpers start right away. The other value is the largest a size_t
                    // holds, a number of folders no walk reaches, so the worker stays alone.
                    run.walkHelpersAfterFolders = helpers ? 0 : std::size_t(-1);
                  }),
                  0);
        outcomes[helpers] = {Rows(), Queue(), dialogWindow->Received(), runConfig.m_nFolderCount,
                             runConfig.m_nFilesExamined};
      }
      EXPECT_EQ(outcomes[1], outcomes[0]);
      // The T, M and L folders and, once for each of the 36 pairs, Deep and er: 366 in all.
      EXPECT_EQ(outcomes[0].folders, 6 + 36 + 252 + 2 * 36);
      // The 51 and 36 programs in the leaves, T1\two.exe and T2\M3\one.exe. The count is the same
      // with and without dll files, because the tree holds none.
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
                    // The stop comes at the 40th checkpoint of the phase, late enough for the
                    // helpers to be working ahead.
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
        // The cancel must really cut the scan short; with all rows present the comparison after it
        // would prove nothing.
        ASSERT_LT(rows.size(), allRows.size());
        // Helpers may finish files in any order, but the rows kept must be the first ones of the
        // full run, without a gap.
        EXPECT_EQ(rows, std::vector<std::wstring>(allRows.begin(), allRows.begin() + static_cast<long>(rows.size())));
      }
    }
}

// ---- the same rows whatever the order of the reads ----

namespace {
// Runs fn in a child process; its exit code, or -1 when the child did not end by
// itself.
int InChildProcess(const std::function<int()>& fn) {
  // For changes a process cannot take back, such as its user or its hard limits: they end with the
  // child. Only the exit code returns.
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(fn());
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Limits the calling thread (and the threads it starts) to its first n processors;
// false when it has fewer.
bool UseProcessors(const cpu_set_t& all, int n) {
  cpu_set_t set;
  CPU_ZERO(&set);
  // Picks from the full set given by the caller, not from the current one, which an earlier call
  // may have narrowed.
  for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < n; ++cpu)
    if (CPU_ISSET(cpu, &all)) {
      CPU_SET(cpu, &set);
      ++taken;
    }
  // With fewer than n processors the count does not match, and the affinity is left as it was.
  return CPU_COUNT(&set) == n && ::sched_setaffinity(0, sizeof set, &set) == 0;
}

// A tree of about 200 folders in which program files have several names close
// together: hard links in neighbouring queued folders and links to the files (relative
// and absolute), beside programs with one name. Every program file was last read on
// 2020-01-02. The regular files, for their access times.
std::vector<std::wstring> LinkedNamesDrive(const FakeDrive& c) {
  const auto one = Program(L"One Co", L"One", L"1.0", L"one.exe");
  const auto two = Program(L"Two Co", L"Two", L"2.0", L"two.exe");
  std::vector<std::wstring> files;
  for (int a = 0; a < 4; ++a)
    for (int b = 0; b < 8; ++b) {
      const std::wstring m = plat::Format(L"T%d\\M%d", a, b);
      for (int k = 0; k < 5; ++k) c.Folder(plat::Format(L"%s\\L%d", m, k));
      c.Pe(m + L"\\L0\\one.exe", one);
      fs::create_hard_link(c.Native(m + L"\\L0\\one.exe"), c.Native(m + L"\\L1\\one.exe"));
      // The relative target is resolved from the folder that holds the link, so L2 leads to its
      // neighbour L0.
      fs::create_symlink("../L0/one.exe", c.Native(m + L"\\L2\\linked.exe"));
      fs::create_symlink(c.Native(m + L"\\L0\\one.exe"), c.Native(m + L"\\L3\\absolute.exe"));
      c.Pe(m + L"\\L4\\Deep\\two.exe", two);
      fs::create_hard_link(c.Native(m + L"\\L4\\Deep\\two.exe"), c.Native(m + L"\\two.exe"));
      files.push_back(m + L"\\L0\\one.exe");
      files.push_back(m + L"\\L4\\Deep\\two.exe");
    }
  // Set last, after all names exist. The access time belongs to the file and not to a name, so one
  // call covers the hard links and the links to it.
  for (const auto& f : files) c.SetAccessDate(f, 2020, 1, 2);
  return files;
}

std::int64_t AccessTime(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 ? st.st_atim.tv_sec : -1;
}
}  // namespace

TEST_F(InspectRunTest, SameRowsOnAnyNumberOfProcessorsAndNoAccessTimeChanged) {
  LoadList(SmallList());
  const std::vector<std::wstring> files = LinkedNamesDrive(c);
  settings.IsExist = 0;
  settings.CountDirDepth = 3;
  std::map<std::wstring, std::int64_t> accessed;
  // Read before the first run, as a run that changed the times would spoil a later reading.
  for (const auto& f : files) accessed[f] = AccessTime(c.Native(f));
  cpu_set_t all;
  ASSERT_EQ(::sched_getaffinity(0, sizeof all, &all), 0);
  // Gives the thread its processors back even when a check leaves the test early; otherwise the
  // tests after it would run narrowed.
  struct Restore {
    cpu_set_t set;
    ~Restore() { ::sched_setaffinity(0, sizeof set, &set); }
  } restore{all};

  std::vector<std::wstring> first;
  for (const int processors : {1, 2, 4}) {
    if (!UseProcessors(all, processors)) continue;
    // The order of the reads depends on timing, so a single equal run would say little.
    for (int round = 0; round < 20; ++round) {
      SCOPED_TRACE(testing::Message() << processors << " processors, run " << round);
      results.Clear();
      queue.Clear();
      ASSERT_EQ(Run([](InspectRun& run) { run.walkHelpersAfterFolders = 0; }), 0);
      if (first.empty()) {
        first = Rows();
        // one.exe by four names, two.exe by two, in each of the 32 middle folders.
        ASSERT_EQ(first.size(), 32u * 6u);
        // A date taken after another name of the file had been read would be today's, so each row
        // shows whether the date came from before the first read.
        for (const auto& row : first) EXPECT_EQ(CellOrEmpty(row, 12), L"2020-01-02");
      }
      ASSERT_EQ(Rows(), first);
    }
  }
  // Reading the programs left their last-access times as they were.
  for (const auto& [f, t] : accessed) EXPECT_EQ(AccessTime(c.Native(f)), t) << plat::ToUtf8(f);

  // Where the system lets the run keep no access time (files of another user), every
  // name of a file still gets the date from before the run's first read of it.
  if (::geteuid() != 0) return;
  for (const auto& e : fs::recursive_directory_iterator(c.root()))
    if (!e.is_symlink())
      fs::permissions(e.path(), fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
  fs::permissions(c.root(), fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
  fs::permissions(c.root().parent_path(), fs::perms::others_exec, fs::perm_options::add);
  for (const int processors : {1, 2, 4}) {
    if (!UseProcessors(all, processors)) continue;
    SCOPED_TRACE(testing::Message() << processors << " processors, as another user");
    // Set anew for each round, because in this half the runs may move the access times of the
    // files.
    for (const auto& f : files) c.SetAccessDate(f, 2020, 1, 2);
    const int code = InChildProcess([&] {
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) return 200;
      results.Clear();
      queue.Clear();
      if (Run([](InspectRun& run) { run.walkHelpersAfterFolders = 0; }) != 0) return 10;
      return Rows() == first ? 0 : 20;
    });
    EXPECT_EQ(code, 0);
  }
}

// ---- few descriptors ----

namespace {
// Eight branches 254 folders deep, with a program at the bottom of each and one half
// way down.
void DeepDrive(const FakeDrive& d) {
  const auto one = Program(L"One Co", L"One", L"1.0", L"one.exe");
  for (int b = 0; b < 8; ++b) {
    std::wstring path = plat::Format(L"B%d", b);
    // The branch itself and 253 folders below it make 254 levels. The program half way down comes
    // at level 127, the other at the bottom.
    for (int level = 1; level < 254; ++level) {
      path += L"\\d";
      if (level == 127) d.Pe(path + L"\\one.exe", one);
    }
    d.Pe(path + L"\\one.exe", one);
  }
}
}  // namespace

TEST_F(InspectRunTest, FewDescriptorsFindEveryRowOrEndTheRunWithAnError) {
  LoadList(SmallList());
  WideDrive(c);
  FakeDrive d{L'D'};
  DeepDrive(d);
  settings.IsExist = 0;
  settings.CountDirDepth = 3;
  runConfig.m_drives['D'] = DriveInfo{'D', L"D:\\", L"로컬 디스크", L"", 0};
  const auto select = [&](char letter) {
    runConfig.m_drives['C'].selected = letter == 'C';
    runConfig.m_drives['D'].selected = letter == 'D';
  };
  // What each tree gives with descriptors enough.
  std::map<char, std::vector<std::wstring>> expected;
  for (const char letter : {'C', 'D'}) {
    select(letter);
    results.Clear();
    queue.Clear();
    ASSERT_EQ(Run(), 0);
    expected[letter] = Rows();
  }
  // Two programs in each of the eight branches.
  ASSERT_EQ(expected['D'].size(), 16u);

  // The codes by which the child reports. kRowsMissing, a run that calls itself complete without
  // all rows, is accepted in none of the cases.
  enum : int { kAllRows = 0, kFailedAndTold = 1, kRowsMissing = 2, kOther = 3 };
  struct Case {
    char drive;
    rlim_t limit;
    bool mayFail;  // the walk itself needs more than the limit
  } cases[] = {{'C', 64, false}, {'D', 64, true}, {'D', 800, false}};
  // The deep drive may fail at 64 descriptors, because the walk keeps folders open on its way
  // down. At 800 it has to succeed, and the wide tree has to succeed even at 64.
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.drive << " at " << k.limit << " descriptors");
    select(k.drive);
    for (int round = 0; round < 3; ++round) {
      const int code = InChildProcess([&]() -> int {
        const rlimit lim{k.limit, k.limit};
        // Soft and hard limit are lowered together, which could not be undone in this process;
        // hence the child.
        if (::setrlimit(RLIMIT_NOFILE, &lim) != 0) return 200;
        invtest::LogCapture log;
        results.Clear();
        queue.Clear();
        Run([](InspectRun& run) { run.walkHelpersAfterFolders = 0; });
        if (lastWParam == 0 && lastLParam == 0) return Rows() == expected[k.drive] ? kAllRows : kRowsMissing;
        // A run that ran out must end with the error outcome and also name the reason in its log.
        // One without the other counts as kOther.
        if (Last(WM_RUN_END) == (PostedMessage{WM_RUN_END, 1, 0})) {
          for (const auto& m : log.Messages())
            if (m.rfind("[Inspect] No file descriptor left", 0) == 0) return kFailedAndTold;
        }
        return kOther;
      });
      if (k.mayFail) {
        EXPECT_TRUE(code == kAllRows || code == kFailedAndTold) << code;
      } else {
        EXPECT_EQ(code, kAllRows);
      }
    }
  }
}

// ---- things that are no files where a program was ----

TEST_F(InspectRunTest, NoOpenWaitsOnAPipeADeviceOrASocket) {
  LoadList(SmallList());
  WideDrive(c);
  settings.IsExist = 0;
  settings.CountDirDepth = 3;
  ASSERT_EQ(Run(), 0);
  const std::vector<std::wstring> allRows = Rows();
  // Taken from the run over unchanged files; each replaced program must later lower it by one.
  const int allExamined = runConfig.m_nFilesExamined;
  // The programs of T2 are replaced after the walk planned them, before the scan.
  std::vector<std::wstring> replaced;
  for (int b = 0; b < 6; ++b)
    for (int k = 0; k < 7; ++k) {
      const std::wstring file = plat::Format(L"T2\\M%d\\L%d\\one.exe", b, k);
      // Asks the drive which programs exist instead of repeating the rule WideDrive places them
      // by.
      if (fs::exists(c.Native(file))) replaced.push_back(file);
    }
  ASSERT_FALSE(replaced.empty());
  std::vector<std::wstring> expectedRows;
  for (const auto& row : allRows) {
    const std::wstring file = CellOrEmpty(row, 11).substr(3) + L"\\" + CellOrEmpty(row, 7);
    if (std::find(replaced.begin(), replaced.end(), file) == replaced.end())
      expectedRows.push_back(row.substr(row.find(L'\t')));
  }
  ASSERT_EQ(expectedRows.size(), allRows.size() - replaced.size());
  // Numbered as the run numbers them.
  for (std::size_t i = 0; i < expectedRows.size(); ++i) expectedRows[i] = std::to_wstring(i + 1) + expectedRows[i];

  const auto makeOne = [](const std::string& kind, const fs::path& p) -> bool {
    fs::remove(p);
    if (kind == "pipe") return ::mkfifo(p.c_str(), 0644) == 0;
    if (kind == "device") return ::mknod(p.c_str(), S_IFCHR | 0644, makedev(1, 3)) == 0;  // as /dev/null
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The address field is short, and a path that does not fit cannot be bound. The caller passes
    // over the kind in that case.
    if (p.string().size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, p.c_str(), p.string().size() + 1);
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Binding creates the socket's entry in the folder, which stays after the descriptor is
    // closed. That entry is what the scan meets.
    const bool bound = s >= 0 && ::bind(s, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
    if (s >= 0) ::close(s);
    return bound;
  };
  for (const std::string kind : {"pipe", "device", "socket"}) {
    for (const std::size_t maxPlanned : {std::size_t(2000000), std::size_t(0)}) {
      SCOPED_TRACE(testing::Message() << kind << ", planned " << maxPlanned);
      // Puts real programs back first, so the walk plans them as files and the swap happens behind
      // its back.
      for (const auto& file : replaced) {
        fs::remove(c.Native(file));
        c.Pe(file, Program(L"One Co", L"One", L"1.0", L"one.exe"));
      }
      results.Clear();
      queue.Clear();
      runConfig.m_nFilesExamined = 0;
      bool made = true, swapped = false;
      EXPECT_EQ(Run([&](InspectRun& run) {
                  run.maxPlannedFiles = maxPlanned;
                  run.walkHelpersAfterFolders = 0;
                  run.onCheckpoint = [&](InspectPhase phase) {
                    // The first checkpoint of collecting lies after the counting walk and before
                    // the scan, the moment at which a plan is made but not yet used.
                    if (phase != InspectPhase::Collecting || swapped) return;
                    swapped = true;
                    // The call stands on the left of the &&, so every file is replaced even after
                    // one has failed.
                    for (const auto& file : replaced) made = makeOne(kind, c.Native(file)) && made;
                  };
                }),
                0);
      ASSERT_TRUE(swapped);
      // A device may not be made here (no right to): nothing to show then.
      if (!made) continue;
      EXPECT_EQ(Last(WM_RUN_END), (PostedMessage{WM_RUN_END, 0, 0}));
      EXPECT_EQ(Rows(), expectedRows);
      // What is no file is not counted as one.
      EXPECT_EQ(runConfig.m_nFilesExamined, allExamined - static_cast<int>(replaced.size()));
    }
  }
  for (const auto& file : replaced) fs::remove(c.Native(file));
}

TEST_F(InspectRunTest, CancelIsAnsweredWhileHelpersReadAhead) {
  if (plat::ProcessorsOfThisProcess() < 2) GTEST_SKIP() << "one processor: no helpers";
  LoadList(SmallList());
  WideDrive(c);
  settings.IsExist = 0;
  settings.CountDirDepth = 3;
  // The scan's first folder, then one of 100 programs that the helpers read slowly
  // (100 ms each: ten seconds for the folder) while the scan waits for it.
  c.Pe(L"A0\\one.exe", Program(L"One Co", L"One", L"1.0", L"one.exe"));
  for (int i = 0; i < 100; ++i)
    c.Pe(plat::Format(L"A1\\p%03d.exe", i), Program(L"One Co", L"One", L"1.0", L"one.exe"));
  // The run works on this thread, so a read on any other thread is a helper's.
  const std::thread::id scanThread = std::this_thread::get_id();
  std::atomic<bool> slowReadBegun{false}, firstRead{true};
  std::chrono::steady_clock::time_point answered;
  bool cancelled = false;
  Run([&](InspectRun& run) {
    run.walkHelpersAfterFolders = 0;
    run.onFileRead = [&](const std::string& name) {
      if (std::this_thread::get_id() == scanThread) {
        // The scan lingers over its first file: the helpers take the next folders.
        if (firstRead.exchange(false)) std::this_thread::sleep_for(std::chrono::milliseconds(500));
        return;
      }
      // The names that begin with p are the programs of A1. The flag tells the checkpoint below
      // that a helper is in the middle of them.
      if (name.rfind("p", 0) == 0) {
        slowReadBegun = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    };
    run.onCheckpoint = [&, runPtr = &run](InspectPhase phase) {
      // Without a slow read under way a quick end would show nothing, so the cancel waits for one.
      if (phase != InspectPhase::Scanning || cancelled || !slowReadBegun) return;
      cancelled = true;
      runPtr->RequestStop();
      runPtr->SignalCancel();  // the answer is there before the question is asked
      answered = std::chrono::steady_clock::now();
    };
  });
  const auto ended = std::chrono::steady_clock::now();
  ASSERT_TRUE(cancelled);
  EXPECT_EQ(Last(WM_RUN_END), (PostedMessage{WM_RUN_END, 0, 1}));
  // Answered while the helpers still had seconds of reading to do.
  EXPECT_LT(ended - answered, std::chrono::seconds(3));
}

TEST_F(InspectRunTest, CancelIsAnsweredInAScanOfFoldersWithoutFiles) {
  LoadList(SmallList());
  // There is no file anywhere, so a scan that looked for a stop just before each file would never
  // notice the cancel.
  for (int i = 0; i < 20; ++i) c.Folder(plat::Format(L"E%02d\\F", i));
  bool stopped = false;
  EXPECT_EQ(Run([&](InspectRun& run) {
              run.onCheckpoint = [&, runPtr = &run](InspectPhase phase) {
                if (phase != InspectPhase::Scanning || stopped) return;
                stopped = true;
                runPtr->RequestStop();
                runPtr->SignalCancel();
              };
            }),
            0);
  ASSERT_TRUE(stopped);
  EXPECT_EQ(Last(WM_RUN_END), (PostedMessage{WM_RUN_END, 0, 1}));
  // The cancel came at the first checkpoint, before any folder was reported as done.
  EXPECT_EQ(CountOf(WM_SCAN_FOLDER), 0);
}

// ---- folders swapped for links out of the drive ----

namespace {
// Records the opens and reads of files and folders in the folders it watches, by this
// process (fanotify; where that is not allowed, Available is false).
class OpenRecorder {
 public:
  explicit OpenRecorder(const std::vector<fs::path>& folders) {
    // Non-blocking, so that Take ends when no event is left instead of waiting for the next one.
    fd_ = ::fanotify_init(FAN_CLASS_NOTIF | FAN_NONBLOCK | FAN_CLOEXEC, O_RDONLY | O_LARGEFILE);
    // A mark covers a folder and its direct entries, not deeper levels, so every folder to be
    // watched has to be named. After a failed mark fd_ is -1 and the remaining folders are
    // skipped.
    for (const auto& folder : folders)
      if (fd_ >= 0 && ::fanotify_mark(fd_, FAN_MARK_ADD, FAN_OPEN | FAN_ACCESS | FAN_EVENT_ON_CHILD | FAN_ONDIR,
                                      AT_FDCWD, folder.c_str()) != 0) {
        ::close(fd_);
        fd_ = -1;
      }
  }
  ~OpenRecorder() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool Available() const { return fd_ >= 0; }
  // Opens and reads by this process since the last call.
  int Take() {
    int count = 0;
    // The event records are read in place from this buffer, so it needs their alignment.
    alignas(fanotify_event_metadata) char buffer[4096];
    for (;;) {
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n <= 0) break;
      ssize_t left = n;
      for (auto* m = reinterpret_cast<fanotify_event_metadata*>(buffer); FAN_EVENT_OK(m, left);
           m = FAN_EVENT_NEXT(m, left)) {
        // Each event can bring an open descriptor that belongs to the reader; unclosed, they would
        // pile up. It is closed for other processes' events too, which are not counted.
        if (m->fd >= 0) ::close(m->fd);
        if (m->pid == ::getpid()) ++count;
      }
    }
    return count;
  }

 private:
  int fd_ = -1;
};
}  // namespace

TEST_F(InspectRunTest, FolderSwappedForALinkOutOfTheDriveOpensNothingThere) {
  LoadList(SmallList());
  settings.IsExist = 0;
  settings.CountDirDepth = 3;
  const auto one = Program(L"One Co", L"One", L"1.0", L"one.exe");
  const auto two = Program(L"Two Co", L"Two", L"2.0", L"two.exe");
  // Outside the drive: the same programs, stored as left out or not.
  kextest::TempDir outside;
  const std::vector<std::string> outsideFiles = {"one.exe", "B/two.exe", "B/C/D/two.exe"};
  for (const auto& file : outsideFiles) {
    fs::create_directories((outside.path() / file).parent_path());
    ASSERT_TRUE(pewriter::WritePeFile((outside.path() / file).string(), file == "one.exe" ? one : two));
  }
  struct Case {
    const wchar_t* swapped;  // the folder replaced by a link to the same place outside
    const char* target;
    // Swapping A takes all three programs away. Swapping D leaves A\one.exe and A\B\two.exe on the
    // drive.
    std::size_t rows;
  } cases[] = {
      {L"A", ".", 0},               // above two queued folders scanned flat and one scanned whole
      {L"A\\B\\C\\D", "B/C/D", 2},  // below the folder scanned whole
  };
  for (const Case& k : cases)
    for (const bool storedSkip : {false, true})
      for (const std::size_t maxPlanned : {std::size_t(2000000), std::size_t(0)}) {
        SCOPED_TRACE(testing::Message() << plat::ToUtf8(k.swapped) << ", outside left out " << storedSkip
                                        << ", planned " << maxPlanned);
        fs::remove_all(c.Native(L"A"));
        c.Pe(L"A\\one.exe", one);
        c.Pe(L"A\\B\\two.exe", two);
        c.Pe(L"A\\B\\C\\D\\two.exe", two);
        for (const auto& file : outsideFiles) {
          // The outside files carry attribute bits that would either leave them out or let them
          // in. The result must be the same, which shows that the bits are not consulted.
          const std::string bits = storedSkip ? "4" : "0";
          ASSERT_EQ(::setxattr((outside.path() / file).c_str(), invfs::kAttributeXattr, bits.data(), bits.size(), 0),
                    0);
        }
        OpenRecorder recorder({outside.path(), outside.path() / "B", outside.path() / "B/C", outside.path() / "B/C/D"});
        results.Clear();
        queue.Clear();
        runConfig.m_nFilesExamined = 0;
        int scanning = 0;
        EXPECT_EQ(Run([&](InspectRun& run) {
                    run.maxPlannedFiles = maxPlanned;
                    run.onCheckpoint = [&](InspectPhase phase) {
                      // Swaps once, at the first checkpoint of the scan, when counting and
                      // collecting are done and the queue still names the real folders.
                      if (phase != InspectPhase::Scanning || ++scanning != 1) return;
                      fs::remove_all(c.Native(k.swapped));
                      fs::create_directory_symlink(fs::weakly_canonical(outside.path() / k.target),
                                                   c.Native(k.swapped));
                      // Throws away what was recorded up to here, including events from the test's
                      // own set-up, so that the count below belongs to the scan.
                      if (recorder.Available()) recorder.Take();
                    };
                  }),
                  0);
        ASSERT_GT(scanning, 0);
        EXPECT_EQ(Rows().size(), k.rows);
        for (const auto& row : Rows()) EXPECT_EQ(CellOrEmpty(row, 11).rfind(L"C:\\A", 0), 0u);
        // Only what is still on the drive counts, whatever is stored outside.
        EXPECT_EQ(runConfig.m_nFilesExamined, static_cast<int>(k.rows));
        if (recorder.Available()) {
          // Stricter than the rows: not even an open or a read may happen outside, whether or not
          // something would have come of it.
          EXPECT_EQ(recorder.Take(), 0);
        }
        // Removes the link and not its target, so the outside files serve the next round.
        fs::remove(c.Native(k.swapped));
      }
}
