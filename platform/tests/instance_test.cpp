/*
 * Checks who owns a SingleInstanceLock within one process, between processes and after a holder is
 * gone. The fixture points XDG_RUNTIME_DIR at a temporary folder, where the lock files then
 * appear. Forked children try the same names and report through their exit codes, while a pipe or
 * waitpid fixes the order of events, so no check depends on a sleep being long enough.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

#include "platform/instance.h"
#include "platform/testsupport/testsupport.h"

extern char** environ;

using plat::SingleInstanceLock;

namespace {

// Every test gets its own lock folder through XDG_RUNTIME_DIR, so a running program
// or a parallel test never meets these locks.
class InstanceLock : public ::testing::Test {
 protected:
  void SetUp() override {
    // Copied into a string because the setenv call that follows may invalidate the pointer from
    // getenv.
    if (const char* old = std::getenv("XDG_RUNTIME_DIR")) saved_ = old;
    ::setenv("XDG_RUNTIME_DIR", dir_.path().c_str(), 1);
  }
  void TearDown() override {
    if (saved_) {
      ::setenv("XDG_RUNTIME_DIR", saved_->c_str(), 1);
    } else {
      ::unsetenv("XDG_RUNTIME_DIR");
    }
  }
  kextest::TempDir dir_;
  // Empty means the variable was not set before, so TearDown removes it instead of leaving it as
  // an empty string.
  std::optional<std::string> saved_;
};

// Runs fn in a child process and returns its exit code.
template <class F>
int InChild(F fn) {
  // The child leaves through _exit, so it neither runs the exit handlers copied from the test
  // process nor flushes its buffered output a second time. A child ended by a signal gives -1,
  // which matches none of the lock codes.
  pid_t pid = ::fork();
  if (pid == 0) ::_exit(fn());
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Child exit codes: 0 owns the lock, 1 already exists, 2 failed.
int TryLockInChild(const std::wstring& name) {
  return InChild([&] {
    SingleInstanceLock lock(name);
    return lock.Owns() ? 0 : lock.AlreadyExists() ? 1 : 2;
  });
}

}  // namespace

TEST_F(InstanceLock, SecondHolderInTheSameProcessFindsTheFirst) {
  // Held in an optional so that reset() can release it in the middle of the test.
  std::optional<SingleInstanceLock> first(std::in_place, L"KexA2015_Mutex");
  ASSERT_TRUE(first->IsValid());
  EXPECT_TRUE(first->Owns());
  EXPECT_FALSE(first->AlreadyExists());
  EXPECT_EQ(first->LastError(), 0u);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "KexA2015_Mutex.lock"));

  SingleInstanceLock second(L"KexA2015_Mutex");
  EXPECT_TRUE(second.IsValid());
  EXPECT_TRUE(second.AlreadyExists());
  EXPECT_FALSE(second.Owns());
  EXPECT_EQ(second.LastError(), 183u);

  SingleInstanceLock other(L"Kex2015_Mutex");
  EXPECT_TRUE(other.Owns()) << "agent and collector locks are independent";

  // second is still alive here. An object that only found the lock taken must not keep it from
  // third.
  first.reset();
  SingleInstanceLock third(L"KexA2015_Mutex");
  EXPECT_TRUE(third.Owns());
}

TEST_F(InstanceLock, WorksAcrossProcessesAndEndsWithTheProcess) {
  {
    SingleInstanceLock held(L"Kex2015_Mutex");
    ASSERT_TRUE(held.Owns());
    // The child is forked while the parent holds the lock, so a copy of the parent's state must
    // not make it an owner.
    EXPECT_EQ(TryLockInChild(L"Kex2015_Mutex"), 1);
    EXPECT_EQ(TryLockInChild(L"KexA2015_Mutex"), 0);
  }
  EXPECT_EQ(TryLockInChild(L"Kex2015_Mutex"), 0);

  // A holder that dies without cleaning up leaves nothing behind.
  int ready[2];
  // The pipe makes the parent wait until the child has tried to take the lock; without it, the
  // check below could run first and find the lock free.
  ASSERT_EQ(::pipe(ready), 0);
  pid_t pid = ::fork();
  if (pid == 0) {
    SingleInstanceLock lock(L"Kex2015_Mutex");
    char c = lock.Owns() ? 'y' : 'n';
    (void)!::write(ready[1], &c, 1);
    ::pause();
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  EXPECT_EQ(c, 'y');
  EXPECT_TRUE(SingleInstanceLock(L"Kex2015_Mutex").AlreadyExists());
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  // SIGKILL takes effect at some later moment, so this check must come after waitpid, when the
  // holder has really ended.
  EXPECT_TRUE(SingleInstanceLock(L"Kex2015_Mutex").Owns());
}

TEST_F(InstanceLock, StartedProgramsDoNotInheritTheLock) {
  pid_t child = 0;
  {
    SingleInstanceLock lock(L"Kex2015_Mutex");
    ASSERT_TRUE(lock.Owns());
    // The program runs for five seconds, well past the checks, so anything it inherited would
    // still be open when the lock is tried again.
    const char* argv[] = {"sleep", "5", nullptr};
    ASSERT_EQ(::posix_spawnp(&child, "sleep", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
  }
  SingleInstanceLock again(L"Kex2015_Mutex");
  EXPECT_TRUE(again.Owns()) << "the started program must not keep the lock";
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
}

TEST_F(InstanceLock, FolderAndFileNames) {
  EXPECT_EQ(SingleInstanceLock::LockFolder(), dir_.path());
  {
    // Each slash and backslash becomes '_', so a name containing ".." still gives one file inside
    // the lock folder.
    SingleInstanceLock lock(L"Global\\Kex/../x");
    EXPECT_TRUE(lock.Owns());
  }
  EXPECT_TRUE(std::filesystem::exists(dir_ / "Global_Kex_.._x.lock"));

  // A runtime folder others may write into is not used.
  std::filesystem::permissions(dir_.path(), std::filesystem::perms::group_write, std::filesystem::perm_options::add);
  // The user id keeps users apart in the shared /tmp: id 1000 gets /tmp/kex-1000.
  std::string fallback = "/tmp/kex-" + std::to_string(::getuid());
  EXPECT_EQ(SingleInstanceLock::LockFolder(), fallback);
  ::unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(SingleInstanceLock::LockFolder(), fallback);
}
