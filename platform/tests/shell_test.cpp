#include <gtest/gtest.h>

#include "platform/shell.h"

// The opener's verdict decides: a path it cannot open, or an opener that is missing,
// is a failure the caller can tell the user about.
TEST(Shell, OpenWithDesktopReportsTheOpenersVerdict) {
  const struct {
    const char* path;
    const char* opener;
    bool opened;
  } cases[] = {
      {"/tmp", "true", true},
      {"/tmp", "false", false},
      {"/tmp", "/nonexistent/kex-opener", false},
      {"", "true", false},
  };
  for (const auto& c : cases) EXPECT_EQ(plat::OpenWithDesktop(c.path, c.opener), c.opened) << c.opener << " " << c.path;
}
