// File search without a window: the pattern rules, the size texts, and the walk over
// a fake drive (what matches, in which order, the progress units, pause and cancel).
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstring>

#include <thread>

#include "agent/app/core/FileSearch.h"
#include "agent/inventory/InspectFs.h"
#include "platform/paths.h"
#include "platform/testsupport/fakepost.h"
#include "platform/testsupport/testsupport.h"
#include "platform/text.h"

namespace {

namespace fs = std::filesystem;
using kextest::FakeWindow;
using kextest::PostedMessage;

// Checks the search in two layers: first the pure functions that accept, refuse and match patterns
// or format sizes, then SearchFileJob over temporary folders mapped to drives C and D. The
// FakeDrives fixture runs a job on the calling thread, with a FakeWindow collecting the messages a
// dialog would receive, so message order and counts can be compared exactly. The tests steer the
// job through onCheckpoint, which it calls during the walk, and through waitOverride, which
// replaces the wait of a paused search. The last test cancels from a second thread through the
// real events instead.
TEST(SearchPattern, RulesInOrder) {
  // An empty error marks a pattern that must be accepted. Where a pattern breaks several rules,
  // the expected text tells which one wins: a*?.exe is refused for its name part, *.* for having
  // wildcards on both sides of the dot.
  struct Case {
    std::wstring pattern, error;
  } cases[] = {
      {L"a<b.exe", L"< 는 사용할 수 없습니다."},
      {L"a>b.exe", L"> 는 사용할 수 없습니다."},
      {L"c:a.exe", L": 는 사용할 수 없습니다."},
      {L"a\"b.exe", L"\" 는 사용할 수 없습니다."},
      {L"a/b.exe", L"/ 는 사용할 수 없습니다."},
      {L"a\\b.exe", L"\\ 는 사용할 수 없습니다."},
      {L"a|b.exe", L"| 는 사용할 수 없습니다."},
      {L"<>:\"/\\|", L"< 는 사용할 수 없습니다."},  // every forbidden character: the first rule
      {L"a*b?", L"파일명에서 *와 ?를 동시에 사용할 수 없습니다."},
      {L"*", L"파일명에서 *만 사용할 수 없습니다."},
      {L"??", L"파일명에서 ?만 사용할 수 없습니다."},
      {L".exe", L"파일명을 입력하세요."},
      {L"setup.", L"파일 확장자를 입력하세요."},
      {L"a*?.exe", L"파일명에서 *와 ?를 동시에 사용할 수 없습니다."},
      {L"a.e*?", L"파일 확장자에서 *와 ?를 동시에 사용할 수 없습니다."},
      {L"*.*", L"*와 ?는 파일명이나 확장자에서 동시에 사용할 수 없습니다."},
      {L"a*.x?", L"*와 ?는 파일명이나 확장자에서 동시에 사용할 수 없습니다."},
      {L"hwp.exe", L""}, {L"*.kvd", L""}, {L"setup*.exe", L""}, {L"report.*", L""}, {L"a?c", L""},
  };
  for (const auto& c : cases) {
    // Fresh for each case, because an accepted pattern is expected to leave it empty and a message
    // from the case before would spoil that.
    std::wstring error;
    EXPECT_EQ(CheckFileNamePattern(c.pattern, error), c.error.empty()) << plat::ToUtf8(c.pattern);
    EXPECT_EQ(error, c.error) << plat::ToUtf8(c.pattern);
  }
}

TEST(SearchPattern, FieldTextAndSizes) {
  std::wstring pattern, message;
  EXPECT_FALSE(CheckSearchPatternText(L" *.kvd", pattern, message));
  EXPECT_EQ(message, L"검색할 파일명에서 공백을 제거하세요.");
  EXPECT_FALSE(CheckSearchPatternText(L"a b.exe", pattern, message));
  EXPECT_EQ(message, L"검색할 파일명에서 공백을 제거하세요.");
  // Spaces alone count as no name at all, so this gets a different message from a name with a
  // space in it.
  EXPECT_FALSE(CheckSearchPatternText(L"   ", pattern, message));
  EXPECT_EQ(message, L"검색할 파일명을 입력하세요.");
  EXPECT_FALSE(CheckSearchPatternText(L"*.*", pattern, message));
  // The field check puts its own heading and a blank line before the text of the broken rule.
  EXPECT_EQ(message, L"파일명이 잘못되었습니다.\n\n*와 ?는 파일명이나 확장자에서 동시에 사용할 수 없습니다.");
  EXPECT_TRUE(CheckSearchPatternText(L"*.kvd", pattern, message));
  EXPECT_EQ(pattern, L"*.kvd");

  // Units are steps of 1024 with one decimal: 1536 / 1024 = 1.5 KB and 2097152 / 1024 / 1024 = 2.0
  // MB. Zero stays in KB.
  EXPECT_EQ(FormatFoundSize(1536), L"1.5 KB");
  EXPECT_EQ(FormatFoundSize(2097152), L"2.0 MB");
  EXPECT_EQ(FormatFoundSize(0), L"0.0 KB");
}

// The pattern has to cover the whole name, so *.exe refuses setup.exe.bak, and the dot is literal,
// so report.* refuses reports.pdf. The name a한c holds a character of three UTF-8 bytes that a
// single question mark must cover.
TEST(SearchPattern, MatchesIgnoringCaseWithOneCharacterPerQuestionMark) {
  struct Case {
    const wchar_t* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {L"*.exe", "SETUP.EXE", true},   {L"*.exe", "setup.exe.bak", false}, {L"setup*.exe", "Setup64.Exe", true},
      {L"a?c", "abc", true},           {L"a?c", "ac", false},              {L"a?c", "a한c", true},
      {L"report.*", "report.pdf", true}, {L"report.*", "reports.pdf", false}, {L"hwp.exe", "HWP.exe", true},
  };
  for (const auto& c : cases) EXPECT_EQ(NamePattern(c.pattern).Matches(c.name), c.match) << c.name;
}

class FakeDrives : public ::testing::Test {
 protected:
  void SetUp() override {
    // The drive table outlives the test, so it is saved here and put back in TearDown(). The
    // folders c and d do not exist until File() or a test creates them.
    saved_ = plat::GetDriveTable();
    plat::SetDriveTable({plat::DriveEntry(L'C', (dir_ / "c").string()), plat::DriveEntry(L'D', (dir_ / "d").string())});
  }
  void TearDown() override { plat::SetDriveTable(saved_); }
  std::vector<plat::DriveEntry> saved_;
  void File(const std::string& relative, std::size_t size = 1) {
    fs::create_directories((dir_ / relative).parent_path());
    kextest::WriteFileBytes(dir_ / relative, std::vector<std::uint8_t>(size, 'x'));
  }
  // Stores the bits as hexadecimal text without a terminating zero, so 0x10 becomes the two bytes
  // "10". The file or folder must exist already, and the call acts on a link itself, not on its
  // target.
  void Attributes(const std::string& relative, std::uint32_t bits) {
    const std::string text = plat::ToUtf8(plat::Format(L"%x", bits));
    ASSERT_EQ(::lsetxattr((dir_ / relative).c_str(), invfs::kAttributeXattr, text.data(), text.size(), 0), 0);
  }
  struct Outcome {
    std::vector<PostedMessage> messages;
    std::vector<FoundFile> found;
    int rc;
  };
  // The setUp callback sees the job before it starts, which is the moment to install hooks.
  // Messages and found files are collected after Run() has returned, so nothing takes a batch away
  // during the walk.
  Outcome Search(const std::wstring& pattern, std::vector<wchar_t> drives,
                 const std::function<void(SearchFileJob&)>& setUp = {}) {
    std::shared_ptr<FakeWindow> window;
    SearchFileJob job(kextest::MakeFakeWindow(window), pattern, std::move(drives));
    if (setUp) setUp(job);
    Outcome o;
    o.rc = job.Run();
    o.messages = window->Received();
    o.found = job.TakeFound();
    return o;
  }
  static std::vector<std::wstring> Paths(const std::vector<FoundFile>& found) {
    std::vector<std::wstring> out;
    for (const auto& f : found) out.push_back(f.folder + f.name);
    return out;
  }
  static int Count(const Outcome& o, std::uint32_t msg) {
    int n = 0;
    for (const auto& m : o.messages) n += m.msg == msg;
    return n;
  }
  kextest::TempDir dir_;
};

TEST_F(FakeDrives, FindsMatchesDepthFirstWithProgressByFirstLevelFolders) {
  File("c/Setup.exe", 1536);
  File("c/b/inner.EXE");
  File("c/b/deep/x.exe");
  File("c/a/one.exe");
  File("c/a/readme.txt");
  // The hidden file is expected among the results, whereas the system file below matches the
  // pattern too and must be left out.
  File("c/a/.hidden.exe");
  Attributes("c/a/.hidden.exe", invfs::kAttrHidden);
  File("c/a/sys.exe");
  Attributes("c/a/sys.exe", invfs::kAttrSystem);
  File("c/tmp/t.exe");
  Attributes("c/tmp", invfs::kAttrTemporary);  // a temporary folder is not entered or counted
  File("d/z.exe");
  // Holds no match but still counts as a progress unit, as the total is made of folders and not of
  // files.
  fs::create_directories(dir_ / "d" / "empty");
  fs::create_symlink(dir_ / "c" / "a", dir_ / "c" / "link");  // a link is not followed

  const Outcome o = Search(L"*.exe", {L'C', L'D'});
  EXPECT_EQ(o.rc, 0);
  // A folder's own files come before its subfolders, names are in sorted order, and the drives
  // follow the order they were asked for in.
  EXPECT_EQ(Paths(o.found), (std::vector<std::wstring>{L"C:\\Setup.exe", L"C:\\a\\.hidden.exe", L"C:\\a\\one.exe",
                                                       L"C:\\b\\inner.EXE", L"C:\\b\\deep\\x.exe", L"D:\\z.exe"}));
  EXPECT_EQ(o.found[0].size, 1536u);
  EXPECT_EQ(o.messages.front(), (PostedMessage{WM_SEARCH_BEGIN, 0, 0}));
  // The total for both drives is posted before the walk reports anything else. The folder b/deep
  // adds nothing, being on the second level, and neither do tmp and link.
  EXPECT_EQ(o.messages[1], (PostedMessage{WM_SEARCH_PROGRESS, 3, 0}));  // a, b and d's empty
  EXPECT_EQ(Count(o, WM_SEARCH_STEP), 3);
  EXPECT_EQ(o.messages.back(), (PostedMessage{WM_SEARCH_END, 0, 0}));
}

TEST_F(FakeDrives, PipesDevicesAndSocketsNeitherWaitNorCount) {
  File("c/a/one.exe");
  fs::create_directories(dir_ / "c" / "b");
  // Opening a pipe for reading blocks until a writer appears, so a walk that opened this entry
  // could hang. The names in this folder all match the pattern, which leaves the file type as the
  // reason to skip them.
  ASSERT_EQ(::mkfifo((dir_ / "c/b/pipe.exe").c_str(), 0644), 0);
  ::mknod((dir_ / "c/b/device.exe").c_str(), S_IFCHR | 0644, makedev(1, 3));  // where allowed
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string socket = (dir_ / "c/b/socket.exe").string();
  // A socket path has to fit into sun_path with its terminating zero, hence the strict comparison.
  // With a longer temporary folder the test goes on without the socket.
  if (socket.size() < sizeof addr.sun_path) {
    std::memcpy(addr.sun_path, socket.c_str(), socket.size() + 1);
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(s, 0);
    // Binding creates the socket's entry in the folder, and closing the descriptor does not remove
    // it.
    ASSERT_EQ(::bind(s, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
    ::close(s);
  }
  fs::create_symlink(dir_ / "c/b/pipe.exe", dir_ / "c/b/linked.exe");
  const Outcome o = Search(L"*.exe", {L'C'});
  EXPECT_EQ(o.rc, 0);
  EXPECT_EQ(Paths(o.found), std::vector<std::wstring>{L"C:\\a\\one.exe"});
  EXPECT_EQ(o.messages.back(), (PostedMessage{WM_SEARCH_END, 0, 0}));
}

TEST_F(FakeDrives, FoundFilesArriveInBatches) {
  for (int i = 0; i < 500; ++i) File("c/f" + std::to_string(i) + ".dat");
  const Outcome o = Search(L"*.dat", {L'C'});
  EXPECT_EQ(o.found.size(), 500u);
  // The job announces a batch once and stays silent until it is taken, so a receiver has to take
  // everything waiting when the message comes, not one file per message.
  EXPECT_EQ(Count(o, WM_SEARCH_FILE_FOUND), 1);  // nobody took the batch meanwhile
}

TEST_F(FakeDrives, PauseThenResumeOrCancel) {
  for (const char* f : {"c/a/1.exe", "c/a/2.exe", "c/b/3.exe", "c/b/4.exe"}) File(f);
  struct Case {
    std::uint32_t answer;
    std::size_t found;
    // The end message carries failure in its first value and cancellation in its second; both are
    // zero when the search ran to its end.
    PostedMessage end;
  } cases[] = {
      {plat::kWaitObject0, 4, {WM_SEARCH_END, 0, 0}},      // resumed where it stopped
      {plat::kWaitObject0 + 1, 1, {WM_SEARCH_END, 0, 1}},  // cancelled, the file found so far kept
      {plat::kWaitFailed, 1, {WM_SEARCH_END, 1, 0}},       // a failed wait fails the search
  };
  for (const auto& c : cases) {
    int checkpoints = 0;
    const Outcome o = Search(L"*.exe", {L'C'}, [&](SearchFileJob& job) {
      // Stop once the first file was found.
      job.onCheckpoint = [&job, &checkpoints] {
        // Testing for equality makes the stop happen once: after a resume the count goes on to 6,
        // 7 and so on, and the search is not paused again.
        if (++checkpoints == 5) job.RequestStop();
      };
      // Supplies the result of the paused wait directly, so the case needs no second thread and
      // can also produce a failed wait.
      job.waitOverride = [&c] { return c.answer; };
    });
    EXPECT_EQ(o.found.size(), c.found) << c.answer;
    EXPECT_EQ(o.messages.back(), c.end) << c.answer;
  }
}

TEST_F(FakeDrives, DriveThatIsGoneFindsNothing) {
  File("c/a.exe");
  // The missing drive is named first, so the test would notice if it ended the search before C was
  // reached.
  const Outcome o = Search(L"*.exe", {L'D', L'C'});  // D's folder does not exist
  EXPECT_EQ(Paths(o.found), std::vector<std::wstring>{L"C:\\a.exe"});
  EXPECT_EQ(o.messages.back(), (PostedMessage{WM_SEARCH_END, 0, 0}));
}

TEST_F(FakeDrives, CancelFromAnotherThreadThroughTheEvents) {
  for (int i = 0; i < 50; ++i) File("c/d" + std::to_string(i) + "/f.exe");
  std::shared_ptr<FakeWindow> window;
  SearchFileJob job(kextest::MakeFakeWindow(window), L"*.exe", {L'C'});
  plat::Event stopped;
  int n = 0;
  job.onCheckpoint = [&] {
    if (++n == 10) {
      // The stop is requested before the event is set, so the other thread cannot cancel ahead of
      // the request. The job then waits on its own events, as no waitOverride is installed.
      job.RequestStop();
      stopped.Set();
    }
  };
  std::thread ui([&] {
    stopped.Wait(5000);
    job.SignalCancel();
  });
  // A cancelled search still returns 0; the cancellation shows in the end message alone.
  EXPECT_EQ(job.Run(), 0);
  // Joined before the checks, since the thread uses job and stopped, which are locals of this
  // test.
  ui.join();
  EXPECT_EQ(window->Received().back(), (PostedMessage{WM_SEARCH_END, 0, 1}));
  // Each of the 50 folders holds one match, so fewer than 50 found files show that the walk ended
  // early.
  EXPECT_LT(job.TakeFound().size(), 50u);
}

}  // namespace
