// main() of GUI test programs: GoogleTest inside a started wxWidgets application.
// Listing the tests needs no display, so discovery works on a machine without X.
// A failed check of the toolkit (its assert) fails the running test instead of opening
// the toolkit's assert dialog.
// A watchdog ends a run that hangs (a modal dialog nobody closes, say) instead of
// letting it block CI: KEX_GUI_TEST_TIMEOUT seconds, 120 by default, 0 for none.
#include "platform/wx/wxpch.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>
#include <algorithm>

namespace {

void OnWatchdog(int) {
  static const char kText[] = "GUI test run took too long: stopped by the watchdog\n";
  (void)!::write(STDERR_FILENO, kText, sizeof kText - 1);
  ::_exit(124);
}

void FailOnToolkitAssert(const wxString& file, int line, const wxString& function, const wxString& condition,
                         const wxString& message) {
  ADD_FAILURE_AT(file.utf8_str().data(), line)
      << "toolkit check failed in " << function.utf8_str().data() << "(): \"" << condition.utf8_str().data()
      << "\" " << message.utf8_str().data();
}

void StartWatchdog() {
  unsigned seconds = 120;
  if (const char* s = std::getenv("KEX_GUI_TEST_TIMEOUT")) seconds = static_cast<unsigned>(std::strtoul(s, nullptr, 10));
  if (seconds == 0) return;
  ::signal(SIGALRM, OnWatchdog);
  ::alarm(seconds);
}

// Opens and closes one X connection through libxcb, so that a failure of the toolkit
// can be told apart from a failure to reach the X server at all. Returns 0 on success,
// the xcb error code otherwise, -1 when there is no libxcb to ask.
int ProbeXcb(int* savedErrno) {
  using Connect = void* (*)(const char*, int*);
  using HasError = int (*)(void*);
  using Disconnect = void (*)(void*);
  static void* lib = ::dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
  if (!lib) return -1;
  auto connect = reinterpret_cast<Connect>(::dlsym(lib, "xcb_connect"));
  auto hasError = reinterpret_cast<HasError>(::dlsym(lib, "xcb_connection_has_error"));
  auto disconnect = reinterpret_cast<Disconnect>(::dlsym(lib, "xcb_disconnect"));
  if (!connect || !hasError || !disconnect) return -1;
  errno = 0;
  void* c = connect(nullptr, nullptr);
  *savedErrno = errno;
  int rc = hasError(c);
  disconnect(c);
  return rc;
}

// The same through Xlib, which GDK opens the display with: 1 on success, 0 on
// failure, -1 when Xlib cannot be asked.
int ProbeXlib(int* savedErrno) {
  using Open = void* (*)(const char*);
  using Close = int (*)(void*);
  auto open = reinterpret_cast<Open>(::dlsym(RTLD_DEFAULT, "XOpenDisplay"));
  auto close = reinterpret_cast<Close>(::dlsym(RTLD_DEFAULT, "XCloseDisplay"));
  if (!open || !close) return -1;
  errno = 0;
  void* d = open(nullptr);
  *savedErrno = errno;
  if (!d) return 0;
  close(d);
  return 1;
}

const char* XcbErrorText(int code) {
  switch (code) {
    case 0: return "xcb connects";
    case 1: return "xcb: connection failed or refused by the server";
    case 5: return "xcb: display name could not be parsed (DISPLAY unset?)";
    case 6: return "xcb: no such screen";
    case -1: return "xcb not available";
    default: return "xcb: other error";
  }
}

// Opens the toolkit's display before wxWidgets starts, retrying for a while: on a
// machine loaded by a parallel test run the first attempt can fail although the X
// server is there. Each failure says what a plain xcb and Xlib connection did at that
// moment. Once GTK has its display, wxWidgets' own start reuses it.
bool OpenToolkitDisplay(int argc, char** argv) {
  // GDK alone: GTK's own start (and its locale handling, which wxWidgets sets up)
  // is left to wxWidgets, which then finds the display open.
  using InitCheck = int (*)(int*, char***);
  auto initCheck = reinterpret_cast<InitCheck>(::dlsym(RTLD_DEFAULT, "gdk_init_check"));
  if (!initCheck) return true;  // not GTK: let wxWidgets try
  const char* display = std::getenv("DISPLAY");
  const auto start = std::chrono::steady_clock::now();
  for (int attempt = 1;; ++attempt) {
    // GDK takes its own options out of the vector it is given: hand it a copy.
    std::vector<char*> args(argv, argv + argc);
    args.push_back(nullptr);
    int n = argc;
    char** v = args.data();
    if (initCheck(&n, &v)) {
      if (attempt > 1) std::fprintf(stderr, "Display \"%s\" opened at attempt %d\n", display ? display : "", attempt);
      return true;
    }
    int xcbErrno = 0, xlibErrno = 0;
    int xcb = ProbeXcb(&xcbErrno);
    int xlib = ProbeXlib(&xlibErrno);
    std::fprintf(stderr, "GTK could not open display \"%s\" (attempt %d); %s%s%s; Xlib %s%s%s\n",
                 display ? display : "", attempt, XcbErrorText(xcb), xcbErrno ? ": " : "",
                 xcbErrno ? std::strerror(xcbErrno) : "",
                 xlib == 1 ? "connects" : xlib == 0 ? "fails" : "not available", xlibErrno ? ": " : "",
                 xlibErrno ? std::strerror(xlibErrno) : "");
    if (!display || !*display) return false;
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(30)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(100 * attempt, 1000)));
  }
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
  if (!OpenToolkitDisplay(argc, argv)) return 1;
  // The toolkit's own reasons for not starting go to stderr, not to a message box.
  delete wxLog::SetActiveTarget(new wxLogStderr);
  wxSetAssertHandler(FailOnToolkitAssert);
  wxApp::SetInstance(new wxApp);
  if (!wxEntryStart(argc, argv)) {
    wxLog::FlushActive();
    std::fprintf(stderr, "wxWidgets could not start on display \"%s\"\n",
                 std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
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
