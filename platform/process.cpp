/*
 * Starts child programs with posix_spawn, with or without waiting for them, and reads or raises
 * this process's limit on open descriptors. StartProgram resolves the path, offers the call to an
 * installed hook and otherwise spawns, leaving a detached thread to reap the child.
 * RunProgramAndWait takes a native path, does not consult the hook, and drains the child's output
 * before it reaps the child. Failures of posix_spawn and pipe2 pass through WinErrorOf, so callers
 * see Windows codes.
 */
#include "platform/process.h"
#include "platform/fdlimit.h"

#include <dirent.h>
#include <spawn.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <thread>

#include "platform/file.h"
#include "platform/paths.h"
#include "platform/text.h"

extern char** environ;

namespace plat {
namespace {
std::mutex g_hookMutex;
StartProgramHook g_hook;

std::uint32_t WinErrorOf(int err) {
  switch (err) {
    case ENOENT: case ENOTDIR: return kErrorFileNotFound;
    case EACCES: case EPERM: return kErrorAccessDenied;
    case ENOMEM: return kErrorNotEnoughMemory;
    default: return kErrorInvalidParameter;
  }
}
}  // namespace

void SetStartProgramHook(StartProgramHook hook) {
  std::lock_guard<std::mutex> lock(g_hookMutex);
  g_hook = std::move(hook);
}

bool StartProgram(const std::wstring& program, const std::vector<std::wstring>& args, std::uint32_t* error) {
  if (error) *error = kErrorSuccess;
  std::string native = ResolveNativePath(program);
  if (native.empty()) {
    if (error) *error = kErrorPathNotFound;
    return false;
  }
  std::vector<std::string> argv;
  argv.reserve(args.size() + 1);
  argv.push_back(native);
  for (const auto& a : args) argv.push_back(ToUtf8(a));
  {
    std::lock_guard<std::mutex> lock(g_hookMutex);
    // The hook runs with g_hookMutex held, so SetStartProgramHook waits for a running hook. A hook
    // must not call StartProgram or SetStartProgramHook itself, as the mutex is not recursive.
    if (g_hook) return g_hook(native, argv);
  }
  // The pointers lead into argv's own strings, so argv must stay unchanged until posix_spawn has
  // returned.
  std::vector<char*> cargv;
  for (auto& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawn, not posix_spawnp: the path is used as given, never searched in PATH.
  int rc = ::posix_spawn(&pid, native.c_str(), nullptr, nullptr, cargv.data(), environ);
  if (rc != 0) {
    if (error) *error = WinErrorOf(rc);
    return false;
  }
  // The started program lives on its own; a waiting thread keeps it from lingering
  // as a zombie once it ends.
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

}  // namespace plat

namespace plat {

int RunProgramAndWait(const std::string& nativeProgram, const std::vector<std::string>& args, std::string& output,
                      std::uint32_t* error) {
  output.clear();
  if (error) *error = kErrorSuccess;
  int pipeFds[2];
  // O_CLOEXEC keeps the pipe's own two descriptors out of the child; the copies that dup2 puts on
  // 1 and 2 lose the flag and stay open there.
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
    if (error) *error = WinErrorOf(errno);
    return -1;
  }
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  ::posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
  ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  std::vector<std::string> argv;
  argv.push_back(nativeProgram);
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv;
  for (auto& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  pid_t pid = 0;
  int rc = ::posix_spawn(&pid, nativeProgram.c_str(), &actions, nullptr, cargv.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  if (rc != 0) {
    ::close(pipeFds[0]);
    if (error) *error = WinErrorOf(rc);
    return -1;
  }
  // The parent's write end is closed by now. Otherwise read would not report the end of the
  // output, and this loop would wait for good.
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(pipeFds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    // Beyond 1 MB the data is still read but dropped, since a child facing a full pipe would block
    // and not end.
    if (output.size() < (1u << 20)) output.append(buf, static_cast<std::size_t>(n));
  }
  ::close(pipeFds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace plat

namespace plat {

std::uint64_t RaiseOpenFileLimit() {
  rlimit lim{};
  if (::getrlimit(RLIMIT_NOFILE, &lim) != 0) return 0;
  if (lim.rlim_cur != lim.rlim_max) {
    // A process may raise its soft limit up to the hard one without special rights. If that fails,
    // the old limit is returned.
    rlimit raised = lim;
    raised.rlim_cur = lim.rlim_max;
    if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) lim = raised;
  }
  return lim.rlim_cur == RLIM_INFINITY ? UINT64_MAX : static_cast<std::uint64_t>(lim.rlim_cur);
}

std::uint64_t OpenFileLimit() {
  rlimit lim{};
  if (::getrlimit(RLIMIT_NOFILE, &lim) != 0) return 0;
  return lim.rlim_cur == RLIM_INFINITY ? UINT64_MAX : static_cast<std::uint64_t>(lim.rlim_cur);
}

std::uint64_t OpenDescriptorCount() {
  DIR* dir = ::opendir("/proc/self/fd");
  if (!dir) return 0;
  // With descriptors 0, 1 and 2 open, the listing shows four entries, its own included, and the
  // result is 3.
  std::uint64_t count = 0;
  while (const dirent* e = ::readdir(dir))
    if (e->d_name[0] != '.') ++count;
  ::closedir(dir);
  return count > 0 ? count - 1 : 0;  // less the listing's own
}

}  // namespace plat
