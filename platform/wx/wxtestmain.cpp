// main() of GUI test programs: GoogleTest inside a started wxWidgets application.
// Listing the tests needs no display, so discovery works on a machine without X.
// A watchdog ends a run that hangs (a modal dialog nobody closes, say) instead of
// letting it block CI: KEX_GUI_TEST_TIMEOUT seconds, 120 by default, 0 for none.
#include "platform/wx/wxpch.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

void OnWatchdog(int) {
  static const char kText[] = "GUI test run took too long: stopped by the watchdog\n";
  (void)!::write(STDERR_FILENO, kText, sizeof kText - 1);
  ::_exit(124);
}

void StartWatchdog() {
  unsigned seconds = 120;
  if (const char* s = std::getenv("KEX_GUI_TEST_TIMEOUT")) seconds = static_cast<unsigned>(std::strtoul(s, nullptr, 10));
  if (seconds == 0) return;
  ::signal(SIGALRM, OnWatchdog);
  ::alarm(seconds);
}

}  // namespace

int main(int argc, char** argv) {
  // Look for the listing flag first: InitGoogleTest takes its own flags out of argv.
  bool listOnly = false;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--gtest_list_tests") == 0) listOnly = true;
  ::testing::InitGoogleTest(&argc, argv);
  if (listOnly) return RUN_ALL_TESTS();
  StartWatchdog();
  wxApp::SetInstance(new wxApp);
  if (!wxEntryStart(argc, argv)) {
    std::fprintf(stderr, "wxWidgets could not start (no display?)\n");
    return 1;
  }
  wxTheApp->CallOnInit();
  // Tests create and destroy windows with no main loop around them.
  wxTheApp->SetExitOnFrameDelete(false);
  int rc = RUN_ALL_TESTS();
  wxTheApp->OnExit();
  wxEntryCleanup();
  return rc;
}
