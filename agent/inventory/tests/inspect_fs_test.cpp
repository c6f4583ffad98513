// Folder descriptors closed a few at a time: exactly those handed over, whatever lies
// between them; listings that end without a further read; dates as rows show them.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "InspectTestSupport.h"
#include "agent/inventory/InspectFs.h"
#include "platform/testsupport/testsupport.h"

TEST(CloseBatchTest, ClosesWhatItHoldsAndNothingElse) {
  std::vector<int> fds;
  for (int i = 0; i < 40; ++i) {
    fds.push_back(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    ASSERT_GE(fds.back(), 0);
  }
  {
    invfs::CloseBatch batch;
    // Every third one stays open: the runs handed over have holes, and more are
    // handed over than the batch holds at once.
    for (int i = 39; i >= 0; --i)
      if (i % 3 != 1) batch.Add(fds[static_cast<std::size_t>(i)]);
  }
  for (int i = 0; i < 40; ++i) {
    SCOPED_TRACE(i);
    const bool open = ::fcntl(fds[static_cast<std::size_t>(i)], F_GETFD) != -1;
    EXPECT_EQ(open, i % 3 == 1);
    if (open) ::close(fds[static_cast<std::size_t>(i)]);
  }
}

TEST(FolderListTest, EveryEntryIsListedHoweverManyReadsItTakes) {
  kextest::TempDir dir;
  const std::filesystem::path root = dir.path();
  // One read, several reads of a full buffer, and none.
  const std::pair<const char*, int> folders[] = {{"few", 3}, {"many", 3000}, {"none", 0}};
  for (const auto& [name, count] : folders) {
    std::filesystem::create_directory(root / name);
    for (int i = 0; i < count; ++i) std::ofstream(root / name / ("file" + std::to_string(i) + ".exe")) << "x";
  }
  invfs::Folder top;
  ASSERT_TRUE(top.Open(root.string()));
  const bool onMountOnly = invfs::MountKeepsOneDevice(top);
  for (const auto& [name, count] : folders) {
    SCOPED_TRACE(name);
    invfs::Folder child;
    ASSERT_TRUE(child.OpenChild(top, name, onMountOnly));
    std::vector<invfs::DirEntry> entries;
    ASSERT_TRUE(child.List(entries));
    EXPECT_EQ(entries.size(), static_cast<std::size_t>(count));
    // Listed again from the start.
    ASSERT_TRUE(child.List(entries));
    EXPECT_EQ(entries.size(), static_cast<std::size_t>(count));
  }
}

TEST(LocalDateTextTest, FourDigitYearsAndTwoDigitMonthsAndDays) {
  inspecttest::ScopedTimeZone utc("UTC");
  const std::pair<std::int64_t, const wchar_t*> cases[] = {
      {0, L"1970-01-01"},
      {1700000000, L"2023-11-14"},
      {-62135596800, L"0001-01-01"},
      {253402300799, L"9999-12-31"},
      {253402300800, L"10000-01-01"},  // past four digits, as printf writes it
  };
  for (const auto& [t, text] : cases) EXPECT_EQ(invfs::LocalDateText(t), text) << t;
  inspecttest::ScopedTimeZone seoul("Asia/Seoul");
  EXPECT_EQ(invfs::LocalDateText(1700000000), L"2023-11-15");
}
