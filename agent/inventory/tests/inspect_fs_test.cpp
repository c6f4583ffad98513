// Folder descriptors closed a few at a time: exactly those handed over, whatever lies
// between them.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <vector>

#include "agent/inventory/InspectFs.h"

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
