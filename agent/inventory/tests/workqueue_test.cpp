// Folder queue, skip rules and the retrying post of the workers.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

#include "InventoryTestSupport.h"
#include "agent/inventory/AgentPaths.h"
#include "agent/inventory/AgentSystem.h"
#include "agent/inventory/PcIdentity.h"
#include "agent/inventory/WorkQueue.h"
#include "platform/net.h"
#include "platform/text.h"

namespace fs = std::filesystem;
using invtest::LogCapture;
using invtest::Win;

// The contract of GetAt as a walk: it returns the item at an index and hands back the index to ask
// for next, or -1 when the index has no item.
TEST(LockedStringListTest, WalkWithNext) {
  LockedStringList list;
  // Starts at a value GetAt would not give here, so the -1 below shows that GetAt writes next even
  // for an empty list.
  int next = 5;
  EXPECT_EQ(list.GetAt(0, next), L"");
  EXPECT_EQ(next, -1);
  list.Append(L"C:\\a");
  list.Append(L"C:\\b");
  EXPECT_EQ(list.GetCount(), 2);
  std::vector<std::wstring> seen;
  // With two items next goes 1, 2, -1. The last item still yields 2, and only the read past it
  // yields -1, so the item must be kept only when next is not -1.
  for (int i = 0; i != -1;) {
    const std::wstring item = list.GetAt(i, next);
    if (next != -1) seen.push_back(item);
    i = next;
  }
  EXPECT_EQ(seen, (std::vector<std::wstring>{L"C:\\a", L"C:\\b"}));
  EXPECT_EQ(list.GetAt(2, next), L"");
  EXPECT_EQ(next, -1);
  // A negative index is answered like one past the end, so feeding the final -1 back in does no
  // harm.
  EXPECT_EQ(list.GetAt(-1, next), L"");
  EXPECT_EQ(next, -1);
  list.Clear();
  EXPECT_EQ(list.GetCount(), 0);
}

// One thread appends while the other reads by index, so a read can come before the item it asks
// for exists.
TEST(LockedStringListTest, AppendAndReadFromTwoThreads) {
  LockedStringList list;
  std::thread worker([&] {
    for (int i = 0; i < 2000; ++i) list.Append(L"folder");
  });
  int read = 0;
  while (read < 2000) {
    int next = 0;
    // The items are never empty strings, so an empty answer means the worker has not come this
    // far; the same index is asked again.
    if (!list.GetAt(read, next).empty()) ++read;
  }
  // The thread must be joined before its object goes out of scope, or std::terminate is called.
  worker.join();
  EXPECT_EQ(list.GetCount(), 2000);
}

// Two rules at work: certain words skip a path wherever they stand in it, while a set member skips
// only the exact folder, whatever its case. C:\Windows2 and C:\Windows\Temp therefore pass.
TEST(SkipRules, WordsAndMembers) {
  const SkipFolderSet set = {L"c:\\windows", L"c:\\recovery"};
  const std::pair<const wchar_t*, bool> skipped[] = {
      {L"C:\\Users\\kim\\OneDrive", true}, {L"D:\\Google Drive\\x", true}, {L"C:\\$WINDOWS.~BT", true},
      {L"C:\\Windows", true},             {L"C:\\WINDOWS", true},         {L"C:\\Windows2", false},
      {L"C:\\Windows\\Temp", false},      {L"C:\\Program Files\\Maker", false},
  };
  for (const auto& [path, expected] : skipped) EXPECT_EQ(IsSkippedPath(path, set), expected) << path;
  // Unlike IsSkippedPath above, this also covers what lies below a member of the set.
  EXPECT_TRUE(IsUnderSkippedPath(L"C:\\Windows\\Temp", set));
  EXPECT_TRUE(IsUnderSkippedPath(L"C:\\Windows2\\x.exe", set));  // substring test
  EXPECT_TRUE(IsUnderSkippedPath(L"E:\\onedrive\\x.exe", set));   // parent folder by the words
  EXPECT_FALSE(IsUnderSkippedPath(L"C:\\Tools\\x.exe", set));
  // A bare file name has no parent folder to judge, so it is not skipped.
  EXPECT_FALSE(IsUnderSkippedPath(L"x.exe", set));
}

TEST(SkipRules, SkipFolderSet) {
  kextest::TempDir dir;
  fs::create_directories(dir / "Users" / "kim");
  fs::create_directories(dir / "Users" / "Lee");
  const std::wstring profiles = Win(dir / "Users");
  plat::SetProfilesDirectoryOverride(profiles);
  agentsys::SetSystemFoldersForTests(L"C:\\WINDOWS", L"C:\\WINDOWS\\system32");
  // An entry present beforehand shows that the call adds to the set and does not replace it.
  SkipFolderSet set{L"kept"};
  ASSERT_TRUE(GetSkipFolders(set));
  // The global keeps the folder's own case; only the set entries are lowered.
  EXPECT_EQ(g_strWindowsFolder, L"C:\\WINDOWS");
  // The temporary folder's path may hold capitals, so the expected entries are lowered the same
  // way. Each folder under the profiles directory gives three cloud entries, so Lee appears as
  // lee.
  const std::wstring p = plat::LowerAZ(profiles);
  const SkipFolderSet expected = {
      L"kept",
      L"c:\\windows",
      L"c:\\windows\\system32",
      L"c:\\program files (x86)\\windows kits",
      L"c:\\recovery",
      p + L"\\" + plat::LowerAZ(GetCurrentUserName()) + L"\\appdata\\local\\temp",
      p + L"\\kim\\onedrive",
      p + L"\\kim\\dropbox",
      p + L"\\kim\\iclouddrive",
      p + L"\\lee\\onedrive",
      p + L"\\lee\\dropbox",
      p + L"\\lee\\iclouddrive",
  };
  EXPECT_EQ(set, expected);

  // A system folder that cannot be had leaves the set as it was.
  LogCapture log;
  agentsys::SetSystemFoldersForTests(L"C:\\WINDOWS", L"");
  SkipFolderSet untouched{L"only"};
  EXPECT_FALSE(GetSkipFolders(untouched));
  EXPECT_EQ(untouched, SkipFolderSet{L"only"});
  EXPECT_TRUE(log.Contains(L"[Util] Failed to get 'System' directory(2)."));
  // Both folders are given this time, but "Windows" names no drive, so the call fails at a later
  // step and still adds nothing.
  agentsys::SetSystemFoldersForTests(L"Windows", L"x");
  EXPECT_FALSE(GetSkipFolders(untouched));
  EXPECT_TRUE(log.Contains(L"[Util] Failed to find 'System drive'."));
  EXPECT_EQ(untouched, SkipFolderSet{L"only"});
  // The overrides are global state and would otherwise reach the tests that run next.
  agentsys::ResetSystemFolders();
  plat::SetProfilesDirectoryOverride(L"");
}

namespace {
// A window that refuses every post and records when each try came.
struct RefusingWindow : plat::MessageTarget {
  std::mutex m;
  std::vector<std::chrono::steady_clock::time_point> tries;
  bool Post(std::uint32_t, plat::WPARAM, plat::LPARAM) override {
    std::lock_guard<std::mutex> lock(m);
    tries.push_back(std::chrono::steady_clock::now());
    return false;
  }
};
// Takes the first post, so a count above one would mean a retry after success.
struct AcceptingWindow : plat::MessageTarget {
  int posts = 0;
  bool Post(std::uint32_t, plat::WPARAM, plat::LPARAM) override {
    ++posts;
    return true;
  }
};
}  // namespace

TEST(PostRetry, FailingPostTriesTheConfiguredCountWithPauses) {
  ASSERT_EQ(GetPostMsgTryCount(), 5);  // before the settings are loaded
  // Pairs of setting and tries made: the count is held between 3 and 10, so 2 becomes 3 and 12
  // becomes 10.
  const std::pair<int, int> counts[] = {{5, 5}, {2, 3}, {3, 3}, {10, 10}, {12, 10}};
  for (const auto& [setting, expected] : counts) {
    SetPostMsgTryCount(setting);
    // A new window for each setting, so tries starts empty.
    auto window = std::make_shared<RefusingWindow>();
    plat::WindowHandle hwnd(window);
    LogCapture log;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(PostMessageWithRetry(hwnd, plat::WM_APP + 2, 7, 9));
    const auto end = std::chrono::steady_clock::now();
    ASSERT_EQ(static_cast<int>(window->tries.size()), expected) << setting;
    // A pause of 10 ms follows every failed try, the last one included.
    for (std::size_t i = 1; i < window->tries.size(); ++i)
      EXPECT_GE(window->tries[i] - window->tries[i - 1], std::chrono::milliseconds(10));
    EXPECT_GE(end - window->tries.back(), std::chrono::milliseconds(10));
    EXPECT_GE(end - start, std::chrono::milliseconds(10 * expected));
    // One line for the whole call, not one per try. The code is WM_APP, 0x8000, plus 2.
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"[Util] Failed to post message(0x8002) after " +
                                                       std::to_string(expected) + " tries."});
    EXPECT_EQ(log.Levels(), std::vector<int>{4});
  }
  // The count is global; 5 is the default that the first assertion expects if the test is repeated
  // in the same process.
  SetPostMsgTryCount(5);
}

TEST(PostRetry, SuccessPostsOnceAndGoneWindowFails) {
  auto window = std::make_shared<AcceptingWindow>();
  plat::WindowHandle hwnd(window);
  LogCapture log;
  EXPECT_TRUE(PostMessageWithRetry(hwnd, plat::WM_APP + 1, 0, 0));
  EXPECT_EQ(window->posts, 1);
  EXPECT_TRUE(log.Messages().empty());
  // The handle stays usable as an argument but no longer reaches the window, so the post fails,
  // the count stays at 1 and the failure is logged once.
  hwnd.Detach();
  EXPECT_FALSE(PostMessageWithRetry(hwnd, plat::WM_APP + 1, 0, 0));
  EXPECT_EQ(window->posts, 1);
  EXPECT_EQ(log.Messages().size(), 1u);
}
