// main() of GUI test programs: GoogleTest inside a started wxWidgets application.
// Listing the tests needs no display, so discovery works on a machine without X.
// A failed check of the toolkit (its assert) fails the running test instead of opening
// the toolkit's assert dialog.
// A watchdog ends a run that hangs (a modal dialog nobody closes, say) instead of
// letting it block CI: KEX_GUI_TEST_TIMEOUT seconds, 120 by default, 0 for none.
// KEX_TEST_SCREEN=<width>x<height> runs the tests on a screen of that size of their
// own (an Xvfb server on a free display, with openbox), started here and ended with
// the run: how a program behaves on a small screen is seen on a small screen.
#include "platform/wx/wxpch.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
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

// Runs a program as a child that ends when this process ends (whichever way it ends);
// keepFd stays open in the child. The child's process id, -1 on failure.
pid_t StartChild(const std::vector<std::string>& args, int keepFd = -1) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (keepFd >= 0) ::fcntl(keepFd, F_SETFD, 0);
  const int null = ::open("/dev/null", O_RDWR);
  if (null >= 0) {
    ::dup2(null, STDIN_FILENO);
    ::dup2(null, STDOUT_FILENO);
  }
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  ::execvp(argv[0], argv.data());
  ::_exit(127);
}

// Whether a window manager runs on the display: its check window is on the root window.
bool WindowManagerRuns() {
  using Open = void* (*)(const char*);
  using Close = int (*)(void*);
  using InternAtom = unsigned long (*)(void*, const char*, int);
  using RootWindow = unsigned long (*)(void*);
  using GetProperty = int (*)(void*, unsigned long, unsigned long, long, long, int, unsigned long, unsigned long*,
                              int*, unsigned long*, unsigned long*, unsigned char**);
  using Free = int (*)(void*);
  static void* lib = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  if (!lib) return true;  // cannot ask: go on
  auto open = reinterpret_cast<Open>(::dlsym(lib, "XOpenDisplay"));
  auto close = reinterpret_cast<Close>(::dlsym(lib, "XCloseDisplay"));
  auto intern = reinterpret_cast<InternAtom>(::dlsym(lib, "XInternAtom"));
  auto root = reinterpret_cast<RootWindow>(::dlsym(lib, "XDefaultRootWindow"));
  auto get = reinterpret_cast<GetProperty>(::dlsym(lib, "XGetWindowProperty"));
  auto release = reinterpret_cast<Free>(::dlsym(lib, "XFree"));
  if (!open || !close || !intern || !root || !get || !release) return true;
  void* display = open(nullptr);
  if (!display) return false;
  bool found = false;
  if (const unsigned long atom = intern(display, "_NET_SUPPORTING_WM_CHECK", 1)) {
    unsigned long type = 0, count = 0, after = 0;
    int format = 0;
    unsigned char* data = nullptr;
    if (get(display, root(display), atom, 0, 1, 0, 0 /* AnyPropertyType */, &type, &format, &count, &after, &data) == 0) {
      found = count > 0;
      if (data) release(data);
    }
  }
  close(display);
  return found;
}

// The screen of KEX_TEST_SCREEN: Xvfb picks a free display and tells its number
// through a pipe; openbox manages it; both end with this process.
class PrivateScreen {
 public:
  bool Start(const std::string& size) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    xvfb_ = StartChild({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", size + "x24", "-nolisten", "tcp"},
                       fds[1]);
    ::close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    while (xvfb_ > 0 && ::poll(&p, 1, 20000) == 1 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (number.empty()) {
      std::fprintf(stderr, "KEX_TEST_SCREEN: Xvfb did not start\n");
      return false;
    }
    ::setenv("DISPLAY", (":" + number).c_str(), 1);
    wm_ = StartChild({"openbox"});
    for (int i = 0; i < 100 && !WindowManagerRuns(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return true;
  }
  ~PrivateScreen() {
    for (pid_t pid : {wm_, xvfb_}) {
      if (pid <= 0) continue;
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
  }

 private:
  pid_t xvfb_ = -1, wm_ = -1;
};

}  // namespace

int main(int argc, char** argv) {
  // Look for the listing flag first: InitGoogleTest takes its own flags out of argv.
  bool listOnly = false;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--gtest_list_tests") == 0) listOnly = true;
  ::testing::InitGoogleTest(&argc, argv);
  if (listOnly) return RUN_ALL_TESTS();
  StartWatchdog();
  PrivateScreen screen;
  if (const char* size = std::getenv("KEX_TEST_SCREEN"); size && *size) {
    if (!screen.Start(size)) return 1;
  }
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
