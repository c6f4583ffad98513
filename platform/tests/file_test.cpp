#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/direntry.h"
#include "platform/file.h"
#include "platform/filesafe.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/testsupport/testsupport.h"

using namespace plat;
namespace fs = std::filesystem;

namespace {

// C: is a fresh temporary folder.
class FileTest : public ::testing::Test {
 protected:
  void SetUp() override { SetDriveTable({{L'C', dir_.path().string()}}); }
  // Runs even when an ASSERT left the test early, so neither an injected fault nor the mapping
  // reaches the next test. The mapping is dropped while the folder still exists, because dir_ is
  // destroyed after this.
  void TearDown() override {
    testhooks::SetFaultInjection({});
    SetDriveTable({});
  }
  std::string N(const std::string& rel) const { return (dir_.path() / rel).string(); }
  std::string Text(const std::string& rel) const {
    auto b = kextest::ReadFileBytes(N(rel));
    return std::string(b.begin(), b.end());
  }
  // Names in the folder, to see that no temporary file stays behind.
  std::vector<std::string> Names() const {
    // A directory iterator gives no fixed order, so the names are sorted to be comparable with a
    // literal list.
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(dir_.path())) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

  kextest::TempDir dir_;
};

}  // namespace

TEST_F(FileTest, ShareModesRefuseConflictingOpens) {
  kextest::WriteFileText(N("a.dat"), "content");
  // The first open is still held when the second is tried, and the conflict counts in both
  // directions: a deny-write holder refuses a later writer, and a deny-write open is refused while
  // a writer is there. An exclusive open fails even against a plain reader.
  struct Case {
    unsigned first, second;
    bool allowed;
  } cases[] = {
      {kFileRead | kShareDenyWrite, kFileRead, true},
      {kFileRead | kShareDenyWrite, kFileRead | kShareDenyWrite, true},
      {kFileRead | kShareDenyWrite, kFileReadWrite, false},
      {kFileRead | kShareDenyWrite, kFileWrite, false},
      {kFileReadWrite, kFileRead | kShareDenyWrite, false},
      {kFileWrite, kFileRead | kShareDenyWrite, false},
      {kFileRead, kFileRead | kShareDenyWrite, true},
      {kFileRead | kShareExclusive, kFileRead, false},
      {kFileRead, kFileRead | kShareExclusive, false},
      {kFileReadWrite, kFileReadWrite, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.first << " then " << c.second);
    File a, b;
    ASSERT_TRUE(a.Open(L"C:\\a.dat", c.first));
    // The other spelling shows that the conflict is found by the file itself and not by the text
    // of the path.
    EXPECT_EQ(b.Open(L"C:\\A.DAT", c.second), c.allowed);
    if (!c.allowed) {
      EXPECT_EQ(b.LastError(), kErrorSharingViolation);
      a.Close();
      // The refused open must leave nothing behind in b: the same object, with the same flags,
      // gets the file as soon as a lets go.
      EXPECT_TRUE(b.Open(L"C:\\a.dat", c.second)) << "allowed once the first is closed";
    }
  }
  // A refused create-always open truncates nothing.
  File holder, other;
  ASSERT_TRUE(holder.Open(L"C:\\a.dat", kFileRead | kShareDenyWrite));
  EXPECT_FALSE(other.Open(L"C:\\a.dat", kFileReadWrite | kFileCreate | kFileTruncate));
  EXPECT_EQ(Text("a.dat"), "content");
  // A moved-from file gives its place in the table to the new owner.
  File moved(std::move(holder));
  // The deny-write claim now belongs to moved, so the writer is still refused. Closing moved alone
  // must release it, although holder is still in scope.
  EXPECT_FALSE(other.Open(L"C:\\a.dat", kFileWrite));
  moved.Close();
  EXPECT_TRUE(other.Open(L"C:\\a.dat", kFileWrite));
}

namespace {
// A child process that holds a file open until the parent closes its pipe end.
struct Holder {
  pid_t pid = -1;
  int ready = -1;  // parent reads the child's 'y' or 'n'
  int done = -1;   // closing it lets the child end

  // Returns true once the child has the file open. The child sends its answer over the first pipe
  // after Open() has finished, so the parent cannot run ahead of the hold; the second pipe then
  // keeps the child alive until Stop().
  bool Start(const std::wstring& path, unsigned flags) {
    int r[2], d[2];
    if (::pipe(r) != 0 || ::pipe(d) != 0) return false;
    pid = ::fork();
    if (pid == 0) {
      ::close(r[0]);
      ::close(d[1]);
      // The child leaves through _exit(), so neither this destructor nor the test's own objects
      // run there. The end of the process closes the descriptor.
      File f;
      char c = f.Open(path, flags) ? 'y' : 'n';
      if (::write(r[1], &c, 1) != 1) ::_exit(2);
      // End of file comes when the last write end is closed. That is why the child closed its own
      // copy of d[1] first: with it open, this read would wait for ever.
      ssize_t ignored = ::read(d[0], &c, 1);  // returns at end of file too
      (void)ignored;
      ::_exit(0);
    }
    ::close(r[1]);
    ::close(d[0]);
    ready = r[0];
    done = d[1];
    char c = 0;
    // The order of the tests matters: after a failed fork pid is -1 and nothing is read. The two
    // descriptors are already stored, so Stop() can close them in that case too.
    return pid > 0 && ::read(ready, &c, 1) == 1 && c == 'y';
  }
  // Closes done before it waits; the other way round, parent and child would wait for each other.
  // It may be called twice: the fields go back to -1, and a second call does nothing and returns
  // -1. The result is the raw wait status.
  int Stop() {
    int status = -1;
    if (done >= 0) ::close(done);
    if (ready >= 0) ::close(ready);
    done = ready = -1;
    if (pid > 0) ::waitpid(pid, &status, 0);
    pid = -1;
    return status;
  }
  ~Holder() { Stop(); }
};
}  // namespace

TEST_F(FileTest, ShareModesHoldAcrossProcesses) {
  kextest::WriteFileText(N("b.dat"), "x");
  // The casts give both values one type, which the braced list needs. The two children cover both
  // directions: one denies writing, the other writes.
  for (unsigned childFlags : {unsigned(kFileRead | kShareDenyWrite), unsigned(kFileWrite)}) {
    SCOPED_TRACE(childFlags);
    Holder child;
    ASSERT_TRUE(child.Start(L"C:\\b.dat", childFlags));
    File f;
    if (childFlags & kShareDenyWrite) {
      EXPECT_FALSE(f.Open(L"C:\\b.dat", kFileReadWrite));
      EXPECT_EQ(f.LastError(), kErrorSharingViolation);
      EXPECT_TRUE(f.Open(L"C:\\b.dat", kFileRead));
      f.Close();
    } else {
      // The child writes: a deny-write open must wait for it to finish.
      EXPECT_FALSE(f.Open(L"C:\\b.dat", kFileRead | kShareDenyWrite));
      EXPECT_EQ(f.LastError(), kErrorSharingViolation);
    }
    EXPECT_FALSE(DeleteFileW(L"C:\\b.dat"));
    EXPECT_EQ(GetLastError(), kErrorSharingViolation);
    EXPECT_FALSE(MoveFileW(L"C:\\b.dat", L"C:\\c.dat"));
    EXPECT_EQ(GetLastError(), kErrorSharingViolation);
    // Stop() returns after the child has ended, so its hold is gone before the next open. Exit
    // status 0 shows that the child got past its write and read and did not die early.
    int status = child.Stop();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // A writing, deny-write open conflicts with both kinds of child, so its success shows that
    // nothing of the hold is left.
    EXPECT_TRUE(f.Open(L"C:\\b.dat", kFileReadWrite | kShareDenyWrite));
  }
}

TEST_F(FileTest, BriefReadsYieldOnlyToDenyReadAndHoldNothing) {
  kextest::WriteFileText(N("r.dat"), "content");
  // What counts is whether the holder denies reading. A writer without such a flag, as in the
  // third row, does not stop a brief read; the last two rows deny reading, one by exclusive use
  // and one by kShareDenyRead.
  struct Case {
    unsigned holder;
    bool allowed;
  } cases[] = {
      {kFileRead, true},
      {kFileRead | kShareDenyWrite, true},
      {kFileReadWrite, true},
      {kFileRead | kShareExclusive, false},
      {kFileWrite | kShareDenyRead, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.holder);
    File holder, brief;
    ASSERT_TRUE(holder.Open(L"C:\\r.dat", c.holder));
    EXPECT_EQ(brief.Open(L"C:\\R.DAT", kFileRead | kFileBriefRead), c.allowed);
    if (!c.allowed) {
      EXPECT_EQ(brief.LastError(), kErrorSharingViolation);
    }
  }
  // A deny-read open of another file coming and going leaves the refusal in place.
  {
    kextest::WriteFileText(N("q.dat"), "q");
    File holder;
    ASSERT_TRUE(holder.Open(L"C:\\r.dat", kFileRead | kShareExclusive));
    {
      File other;
      // Both files are held with reading denied for a moment. When q.dat is closed, its release
      // must take back its own claim and leave the one on r.dat.
      ASSERT_TRUE(other.Open(L"C:\\q.dat", kFileRead | kShareDenyRead));
    }
    File brief;
    EXPECT_FALSE(brief.Open(L"C:\\r.dat", kFileRead | kFileBriefRead));
  }
  // A brief read opens a folder but cannot read it; its facts are read when asked for.
  {
    fs::create_directories(N("dir"));
    File folder;
    ASSERT_TRUE(folder.Open(L"C:\\dir", kFileRead | kFileBriefRead));
    char c;
    // The open succeeds here, while a plain read open of a folder is refused with access denied.
    // The failure moves to Read(), which returns a negative count.
    EXPECT_LT(folder.Read(&c, 1), 0);
    struct stat st {};
    ASSERT_EQ(::stat(N("dir").c_str(), &st), 0);
    // The inode is compared with what stat() gives for the same path, so the facts must come from
    // the folder that was opened.
    EXPECT_EQ(folder.OpenedInode(), static_cast<std::uint64_t>(st.st_ino));
  }
  // While it is open nothing else is refused: exclusive opens, moves and deletes.
  File brief;
  ASSERT_TRUE(brief.Open(L"C:\\r.dat", kFileRead | kFileBriefRead));
  EXPECT_EQ(brief.OpenedSize(), 7u);
  {
    File exclusive;
    EXPECT_TRUE(exclusive.Open(L"C:\\r.dat", kFileReadWrite | kShareExclusive));
  }
  EXPECT_TRUE(MoveFileW(L"C:\\r.dat", L"C:\\s.dat"));
  EXPECT_TRUE(DeleteFileW(L"C:\\s.dat"));
  char buf[8] = {};
  // The name has been moved and deleted by now, but an open descriptor keeps the file's data. The
  // 8-byte buffer is larger than the content, so the read stops at the end after 7.
  EXPECT_EQ(brief.Read(buf, sizeof buf), 7);  // the open file stays readable
  brief.Close();
  // Held files still refuse delete and move once brief reads came and went.
  kextest::WriteFileText(N("h.dat"), "x");
  FileHold hold;
  ASSERT_TRUE(hold.Hold(L"C:\\h.dat"));
  {
    File other;
    ASSERT_TRUE(other.Open(L"C:\\h.dat", kFileRead | kFileBriefRead));
  }
  EXPECT_FALSE(DeleteFileW(L"C:\\h.dat"));
  EXPECT_EQ(GetLastError(), kErrorSharingViolation);
  EXPECT_FALSE(MoveFileW(L"C:\\h.dat", L"C:\\i.dat"));
  EXPECT_EQ(GetLastError(), kErrorSharingViolation);
}

// Only "not supported" tells that a file system keeps no stored attributes; an entry
// without one (or one that cannot be read) says nothing of the others.
TEST_F(FileTest, AttributeReadsStopOnlyWhereTheFileSystemHasNone) {
  kextest::WriteFileText(N("plain.txt"), "p");
  kextest::WriteFileText(N("system.txt"), "s");
  // Written past the library, to fix the stored form: the text 0x4, three characters without a
  // terminating zero.
  ASSERT_EQ(::lsetxattr(N("system.txt").c_str(), "user.kex.attrib", "0x4", 3, 0), 0);
  struct stat st {};
  ASSERT_EQ(::stat(N("plain.txt").c_str(), &st), 0);
  const auto dev = static_cast<std::uint64_t>(st.st_dev);
  const int dir = ::open(dir_.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(dir, 0);
  UserAttributeSupport support;
  std::uint64_t size = 0;
  // Starts at a value other than the expected one, so the 0 below must have been written by the
  // call.
  std::uint32_t bits = 1;
  ASSERT_TRUE(EntrySizeAndAttributesAt(dir, dir_.path().string(), "plain.txt", size, bits, &support));
  EXPECT_EQ(bits, 0u);
  // These errors speak of one entry: no such attribute, no permission, or a value too long for the
  // buffer. Noted for the whole device, they must not stop the next entry's attribute from being
  // read.
  for (int err : {ENODATA, EPERM, EACCES, ERANGE}) support.Note(dev, err);
  ASSERT_TRUE(EntrySizeAndAttributesAt(dir, dir_.path().string(), "system.txt", size, bits, &support));
  EXPECT_EQ(bits, 0x4u);
  EXPECT_EQ(size, 1u);
  // Once the device answered so, its entries are not asked; other devices still are.
  support.Note(dev, EOPNOTSUPP);
  EXPECT_FALSE(support.MayHave(dev));
  EXPECT_TRUE(support.MayHave(dev + 1));
  // The attribute is still stored on the file, yet 0 comes back: the noted answer makes the call
  // skip the read. The call itself still succeeds.
  ASSERT_TRUE(EntrySizeAndAttributesAt(dir, dir_.path().string(), "system.txt", size, bits, &support));
  EXPECT_EQ(bits, 0u);
  support.Clear();
  EXPECT_TRUE(support.MayHave(dev));
  ::close(dir);
}

TEST_F(FileTest, OpenBelowRefusesLinksOnTheWay) {
  fs::create_directories(N("a/b"));
  kextest::WriteFileText(N("a/b/f.txt"), "abc");
  // A folder that is not below the root, with a file of the same name but 7 bytes long, so that an
  // escape through the link could be told from the 3-byte file inside.
  kextest::TempDir outside;
  kextest::WriteFileText((outside.path() / "f.txt").string(), "outside");
  fs::create_directory_symlink(outside.path(), N("a/out"));
  fs::create_directory_symlink(N("a/b"), N("a/inside"));
  fs::create_symlink(N("a/b/f.txt"), N("a/b/link.txt"));
  const int root = ::open(dir_.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(root, 0);
  struct Case {
    const char* relative;
    std::uint32_t error;  // 0: opens
    bool throughLink;
  } cases[] = {
      {"a/b/f.txt", 0, false},
      {"a/b/link.txt", 0, true},  // the last component may be a link
      {"a/out/f.txt", kErrorPathNotFound, false},
      {"a/inside/f.txt", kErrorPathNotFound, false},  // even one that stays inside
      {"a/b/none.txt", kErrorFileNotFound, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.relative);
    File f;
    EXPECT_EQ(f.OpenBelow(root, c.relative, kFileRead | kFileBriefRead), c.error == 0);
    // LastError() is compared on success as well: an open that works must leave 0, even after an
    // earlier failure.
    EXPECT_EQ(f.LastError(), c.error);
    if (c.error) continue;
    EXPECT_EQ(f.OpenedThroughLink(), c.throughLink);
    // For link.txt this is the size of the file it names, 3 bytes, and not the length of the
    // link's text.
    EXPECT_EQ(f.OpenedSize(), 3u);
  }
  File f;
  // Creating is not offered below a root. The flag is refused as a bad parameter before anything
  // is made, which the check for a/new.txt confirms.
  EXPECT_FALSE(f.OpenBelow(root, "a/new.txt", kFileReadWrite | kFileCreate));
  EXPECT_EQ(f.LastError(), kErrorInvalidParameter);
  EXPECT_FALSE(fs::exists(N("a/new.txt")));
  ::close(root);
}

TEST_F(FileTest, OpenErrorsAndCreateModes) {
  File f;
  // Which part is missing decides the error: file not found for the last name, path not found for
  // a folder before it or for a drive that the table does not map.
  EXPECT_FALSE(f.Open(L"C:\\missing.txt", kFileRead));
  EXPECT_EQ(f.LastError(), kErrorFileNotFound);
  EXPECT_FALSE(f.Open(L"C:\\no\\such\\folder.txt", kFileRead));
  EXPECT_EQ(f.LastError(), kErrorPathNotFound);
  EXPECT_FALSE(f.Open(L"Q:\\x.txt", kFileRead));
  EXPECT_EQ(f.LastError(), kErrorPathNotFound);
  fs::create_directories(N("sub"));
  EXPECT_FALSE(f.Open(L"C:\\sub", kFileRead));
  EXPECT_EQ(f.LastError(), kErrorAccessDenied);
  ASSERT_TRUE(f.Open(L"C:\\new.txt", kFileReadWrite | kFileMustNotExist));
  EXPECT_TRUE(f.Write("abc", 3));
  f.Close();
  // A name that differs only in case counts as existing. On a case-sensitive file system a plain
  // exclusive create would have made a second file.
  EXPECT_FALSE(f.Open(L"C:\\NEW.txt", kFileReadWrite | kFileMustNotExist));
  EXPECT_EQ(f.LastError(), kErrorFileExists);
  ASSERT_TRUE(f.Open(L"C:\\new.txt", kFileWrite | kFileCreate | kFileTruncate));
  // The file held 3 bytes from the write above, so a length of 0 shows that the open emptied it.
  EXPECT_EQ(f.Length(), 0);
  f.Close();

  // Regular files only: a link (dangling or not), a pipe (its open does not block) and a
  // folder are refused, nothing is made through a link; a regular file opens or is made.
  kextest::WriteFileText(N("target.txt"), "kept");
  fs::create_symlink(N("target.txt"), N("link.txt"));
  fs::create_symlink(N("nowhere.txt"), N("dangling.txt"));
  ASSERT_EQ(::mkfifo(N("pipe.txt").c_str(), 0600), 0);
  const unsigned regularOnly = kFileReadWrite | kFileCreate | kFileRegularOnly;
  for (const wchar_t* path : {L"C:\\link.txt", L"C:\\dangling.txt", L"C:\\pipe.txt", L"C:\\sub"}) {
    SCOPED_TRACE(plat::ToUtf8(path));
    // The flags include kFileCreate, so a dangling link would let a plain open make the file it
    // names. The check for nowhere.txt below proves that this did not happen.
    EXPECT_FALSE(f.Open(path, regularOnly));
    EXPECT_EQ(f.LastError(), kErrorAccessDenied);
  }
  EXPECT_FALSE(fs::exists(N("nowhere.txt")));
  EXPECT_EQ(Text("target.txt"), "kept");
  EXPECT_TRUE(f.Open(L"C:\\target.txt", regularOnly));
  f.Close();
  EXPECT_TRUE(f.Open(L"C:\\made.txt", regularOnly));
}

TEST_F(FileTest, AttributesLiveInAnExtendedAttribute) {
  kextest::WriteFileText(N("k.dat"), "old");
  fs::create_directories(N("dir"));
  // Nothing is stored for either entry yet. NORMAL stands for the lack of other bits, and
  // DIRECTORY comes from the kind of entry.
  EXPECT_EQ(GetFileAttributesW(L"C:\\k.dat"), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(GetFileAttributesW(L"C:\\dir"), FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(GetFileAttributesW(L"C:\\none"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), kErrorFileNotFound);
  EXPECT_EQ(GetFileAttributesW(L"C:\\none\\x"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), kErrorPathNotFound);

  // The usual read, change and write back. It passes NORMAL together with HIDDEN (0x80 | 0x02),
  // and what is read afterwards is 0x02 alone.
  ASSERT_TRUE(SetFileAttributesW(L"C:\\k.dat", GetFileAttributesW(L"C:\\k.dat") | FILE_ATTRIBUTE_HIDDEN));
  EXPECT_EQ(GetFileAttributesW(L"C:\\K.DAT"), FILE_ATTRIBUTE_HIDDEN);  // NORMAL goes when another bit is set
  char buf[32] = {};
  EXPECT_GT(::getxattr(N("k.dat").c_str(), "user.kex.attrib", buf, sizeof buf), 0);
  ASSERT_TRUE(SetFileAttributesW(L"C:\\dir", FILE_ATTRIBUTE_SYSTEM));
  // DIRECTORY was not passed to the set call. It is added on reading, so storing other bits on a
  // folder cannot lose it.
  EXPECT_EQ(GetFileAttributesW(L"C:\\dir"), FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY);

  // Read-only is honoured even for root, who ignores permission bits.
  ASSERT_TRUE(SetFileAttributesW(L"C:\\k.dat", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  File f;
  EXPECT_FALSE(f.Open(L"C:\\k.dat", kFileReadWrite));
  EXPECT_EQ(f.LastError(), kErrorAccessDenied);
  // The refusal has to come before the truncation, or the content checked next would be gone.
  EXPECT_FALSE(f.Open(L"C:\\k.dat", kFileWrite | kFileCreate | kFileTruncate));
  EXPECT_EQ(Text("k.dat"), "old");
  EXPECT_TRUE(f.Open(L"C:\\k.dat", kFileRead));
  f.Close();
  EXPECT_FALSE(DeleteFileW(L"C:\\k.dat"));
  EXPECT_EQ(GetLastError(), kErrorAccessDenied);
  // A rename needs write permission on the folder and not on the file, so the system would let a
  // read-only file be replaced. The attribute must be looked at before the new file takes its
  // place.
  EXPECT_EQ(ReplaceFileAtomically(L"C:\\k.dat", "new"), kErrorAccessDenied);
  EXPECT_EQ(Text("k.dat"), "old");

  // NORMAL alone clears every bit.
  ASSERT_TRUE(SetFileAttributesW(L"C:\\k.dat", FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(GetFileAttributesW(L"C:\\k.dat"), FILE_ATTRIBUTE_NORMAL);
  // The extended attribute is removed rather than stored as zero, so the file is back in the state
  // of one that had none.
  EXPECT_LT(::getxattr(N("k.dat").c_str(), "user.kex.attrib", buf, sizeof buf), 0);
  EXPECT_TRUE(f.Open(L"C:\\k.dat", kFileReadWrite));
  f.Close();
  EXPECT_TRUE(DeleteFileW(L"C:\\k.dat"));
  EXPECT_FALSE(FileExists(L"C:\\k.dat"));
}

TEST_F(FileTest, MoveNeverReplaces) {
  kextest::WriteFileText(N("a.txt"), "A");
  kextest::WriteFileText(N("b.txt"), "B");
  // B.TXT has to be resolved to the existing b.txt. Taken literally it would be a free name, and
  // the move would leave two files that differ only in case.
  EXPECT_FALSE(MoveFileW(L"C:\\a.txt", L"C:\\B.TXT"));
  EXPECT_EQ(GetLastError(), kErrorAlreadyExists);
  EXPECT_EQ(Text("a.txt"), "A");
  EXPECT_EQ(Text("b.txt"), "B");

  ASSERT_TRUE(SetFileAttributesW(L"C:\\a.txt", FILE_ATTRIBUTE_HIDDEN));
  EXPECT_TRUE(MoveFileW(L"C:\\a.txt", L"C:\\c.txt"));
  EXPECT_FALSE(FileExists(L"C:\\a.txt"));
  EXPECT_EQ(Text("c.txt"), "A");
  EXPECT_EQ(GetFileAttributesW(L"C:\\c.txt"), FILE_ATTRIBUTE_HIDDEN);  // attributes travel with the file

  // A lookup that ignores case finds the source itself at the target name. That must not count as
  // an existing target, or a change of case would be impossible.
  EXPECT_TRUE(MoveFileW(L"C:\\c.txt", L"C:\\C.TXT"));  // only the case changes
  EXPECT_EQ(Text("C.TXT"), "A");

  EXPECT_FALSE(MoveFileW(L"C:\\none.txt", L"C:\\d.txt"));
  EXPECT_EQ(GetLastError(), kErrorFileNotFound);
  EXPECT_FALSE(MoveFileW(L"C:\\b.txt", L"C:\\no\\d.txt"));
  EXPECT_EQ(GetLastError(), kErrorPathNotFound);

  fs::create_directories(N("f1/inner"));
  fs::create_directories(N("f2"));
  // f2 is empty, and rename() lets a folder take the place of an empty one. The refusal therefore
  // cannot be left to a plain rename.
  EXPECT_FALSE(MoveFileW(L"C:\\f1", L"C:\\f2"));
  EXPECT_EQ(GetLastError(), kErrorAlreadyExists);
  EXPECT_TRUE(MoveFileW(L"C:\\f1", L"C:\\f3"));
  EXPECT_TRUE(FolderExists(L"C:\\f3\\inner"));

  File open;
  ASSERT_TRUE(open.Open(L"C:\\b.txt", kFileRead));
  // A plain read open without share flags is enough to block the move; a brief read is the kind of
  // open that does not.
  EXPECT_FALSE(MoveFileW(L"C:\\b.txt", L"C:\\e.txt"));
  EXPECT_EQ(GetLastError(), kErrorSharingViolation);
}

TEST_F(FileTest, MoveWithReplaceAndHeldFiles) {
  kextest::WriteFileText(N("a.txt"), "new");
  kextest::WriteFileText(N("b.txt"), "old");
  fs::create_directories(N("dir"));

  // A held file neither moves nor goes away; the same move works once it is let go.
  FileHold hold;
  ASSERT_TRUE(hold.Hold(L"C:\\A.TXT"));
  EXPECT_FALSE(MoveFileExW(L"C:\\a.txt", L"C:\\b.txt", MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(GetLastError(), kErrorSharingViolation);
  // c.txt does not exist, so the refusal cannot come from the target. It is the held source that
  // reports a sharing violation.
  EXPECT_FALSE(MoveFileExW(L"C:\\a.txt", L"C:\\c.txt", MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(GetLastError(), kErrorSharingViolation);
  EXPECT_FALSE(DeleteFileW(L"C:\\a.txt"));
  EXPECT_EQ(GetLastError(), kErrorSharingViolation);
  File reader;  // others may still read it
  EXPECT_TRUE(reader.Open(L"C:\\a.txt", kFileRead));
  reader.Close();
  hold.Release();

  EXPECT_TRUE(MoveFileExW(L"C:\\a.txt", L"C:\\B.TXT", MOVEFILE_REPLACE_EXISTING));
  EXPECT_FALSE(FileExists(L"C:\\a.txt"));
  // The result stands under b.txt although the call said B.TXT: the name already in the folder
  // keeps its spelling.
  EXPECT_EQ(Text("b.txt"), "new");

  // A target that is a folder, read-only or held is not replaced.
  kextest::WriteFileText(N("c.txt"), "c");
  EXPECT_FALSE(MoveFileExW(L"C:\\c.txt", L"C:\\dir", MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(GetLastError(), kErrorAccessDenied);
  ASSERT_TRUE(hold.Hold(L"C:\\b.txt"));
  EXPECT_FALSE(MoveFileExW(L"C:\\c.txt", L"C:\\b.txt", MOVEFILE_REPLACE_EXISTING));
  // The side decides the error: a held source gives a sharing violation, while a held target gives
  // access denied, the same as a folder or a read-only file there.
  EXPECT_EQ(GetLastError(), kErrorAccessDenied);
  hold.Release();
  // Set after the release, so that the attribute is the one reason left for the next refusal.
  ASSERT_TRUE(SetFileAttributesW(L"C:\\b.txt", FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(MoveFileExW(L"C:\\c.txt", L"C:\\b.txt", MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(GetLastError(), kErrorAccessDenied);
  EXPECT_EQ(Text("b.txt"), "new");
  EXPECT_EQ(Text("c.txt"), "c");

  // Without the flag nothing is replaced; a missing source reports 2.
  EXPECT_FALSE(MoveFileExW(L"C:\\c.txt", L"C:\\b.txt", 0));
  EXPECT_EQ(GetLastError(), kErrorAlreadyExists);
  // The target is still read-only here too. The missing source is reported first, so the caller
  // does not hear of access to a file that was not the problem.
  EXPECT_FALSE(MoveFileExW(L"C:\\gone.txt", L"C:\\b.txt", MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(GetLastError(), kErrorFileNotFound);
  EXPECT_FALSE(hold.Hold(L"C:\\gone.txt"));
  EXPECT_EQ(hold.LastError(), kErrorFileNotFound);
}

TEST_F(FileTest, DeleteAndExistence) {
  fs::create_directories(N("dir"));
  kextest::WriteFileText(N("f.txt"), "x");
  EXPECT_TRUE(FileExists(L"C:\\F.txt"));
  EXPECT_FALSE(FileExists(L"C:\\dir"));
  EXPECT_TRUE(FolderExists(L"C:\\DIR"));
  EXPECT_FALSE(FolderExists(L"C:\\f.txt"));
  // Deleting a folder with the file call is refused as access denied, not as a missing file,
  // although FileExists() says no for it.
  EXPECT_FALSE(DeleteFileW(L"C:\\dir"));
  EXPECT_EQ(GetLastError(), kErrorAccessDenied);
  EXPECT_FALSE(DeleteFileW(L"C:\\gone.txt"));
  EXPECT_EQ(GetLastError(), kErrorFileNotFound);
  {
    File f;
    ASSERT_TRUE(f.Open(L"C:\\f.txt", kFileRead));
    EXPECT_FALSE(DeleteFileW(L"C:\\f.txt"));
    EXPECT_EQ(GetLastError(), kErrorSharingViolation);
  }
  // The same call was refused a moment ago; the end of the block closed f, and with it the only
  // obstacle.
  EXPECT_TRUE(DeleteFileW(L"C:\\f.txt"));
  EXPECT_FALSE(fs::exists(N("f.txt")));
}

TEST_F(FileTest, TimesAsFileTime) {
  // File times count 100-nanosecond steps from 1601, and this is the step number of the start of
  // 1970.
  EXPECT_EQ(FileTimeFromUnix(0), 116444736000000000ULL);
  // 999 ns is 9 whole steps; the rest is cut off, and going back to seconds drops the steps as
  // well.
  EXPECT_EQ(FileTimeToUnix(FileTimeFromUnix(1577934245, 999)), 1577934245);
  // One second is 10000000 steps and 500 ns are 5, so the base grows by 10000005.
  EXPECT_EQ(FileTimeFromUnix(1, 500), 116444736010000005ULL);

  kextest::WriteFileText(N("t.txt"), "x");
  // utimensat() takes the access time first. The write time's nanoseconds are a multiple of 100,
  // so they survive the conversion exactly.
  struct timespec times[2] = {{1577934245, 0}, {1600000000, 123456700}};  // access, write
  ASSERT_EQ(::utimensat(AT_FDCWD, N("t.txt").c_str(), times, 0), 0);
  FileTimes t;
  ASSERT_TRUE(GetFileTimes(L"C:\\T.TXT", t));
  EXPECT_EQ(t.lastAccess, FileTimeFromUnix(1577934245));
  EXPECT_EQ(t.lastWrite, FileTimeFromUnix(1600000000, 123456700));
  // Birth time where the file system keeps one (it is now), else the write time.
  EXPECT_TRUE(t.creation == t.lastWrite || FileTimeToUnix(t.creation) >= ::time(nullptr) - 60);
  File f;
  FileTimes viaHandle;
  ASSERT_TRUE(f.Open(L"C:\\t.txt", kFileRead));
  ASSERT_TRUE(f.GetTimes(viaHandle));
  EXPECT_EQ(viaHandle.lastWrite, t.lastWrite);
  EXPECT_FALSE(GetFileTimes(L"C:\\none", t));
}

TEST_F(FileTest, AtomicReplaceWritesWholeFilesOnly) {
  EXPECT_EQ(ReplaceFileAtomically(L"C:\\s.ini", "first"), 0u);
  EXPECT_EQ(Text("s.ini"), "first");
  ::chmod(N("s.ini").c_str(), 0640);
  ASSERT_TRUE(SetFileAttributesW(L"C:\\s.ini", FILE_ATTRIBUTE_HIDDEN));
  // The old file's mode and hidden attribute are set before this call. The content arrives in a
  // new file that is renamed over the old one, so both have to be copied to it, or they would be
  // lost.
  EXPECT_EQ(ReplaceFileAtomically(L"C:\\S.INI", "second"), 0u);
  EXPECT_EQ(Text("s.ini"), "second");
  struct stat st {};
  ASSERT_EQ(::stat(N("s.ini").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(GetFileAttributesW(L"C:\\s.ini"), FILE_ATTRIBUTE_HIDDEN);

  // A failure at any step leaves the old file and no temporary file.
  for (const char* step : {"write", "fsync", "rename"}) {
    SCOPED_TRACE(step);
    std::string s = step;
    // The hook is asked at each step by name and returns the errno to fail with, or 0 to go on.
    // The lambda keeps its own copy of the step name. ENOSPC must come out as disk full, whichever
    // step it hits.
    testhooks::SetFaultInjection([s](std::string_view at) { return at == s ? ENOSPC : 0; });
    EXPECT_EQ(ReplaceFileAtomically(L"C:\\s.ini", "third"), kErrorDiskFull);
    testhooks::SetFaultInjection({});
    EXPECT_EQ(Text("s.ini"), "second");
    // The folder has to hold the one file: a temporary left by the failed attempt would be listed
    // beside it.
    EXPECT_EQ(Names(), std::vector<std::string>{"s.ini"});
  }
  {
    AtomicFileWriter w;
    // The writer goes out of scope without Commit(), so its destructor must remove the temporary
    // file and leave the old content alone.
    ASSERT_EQ(w.Open(L"C:\\s.ini"), 0u);
    w.Write("abandoned", 9);
  }  // never committed
  EXPECT_EQ(Text("s.ini"), "second");
  EXPECT_EQ(Names(), std::vector<std::string>{"s.ini"});

  AtomicFileWriter w;
  ASSERT_EQ(w.Open(L"C:\\s.ini"), 0u);
  EXPECT_TRUE(w.Write("stre", 4));
  EXPECT_TRUE(w.Write("amed", 4));
  // Up to here the text is in the temporary file. The two writes become visible together, as one
  // file, at the commit.
  EXPECT_EQ(w.Commit(), 0u);
  EXPECT_EQ(Text("s.ini"), "streamed");

  EXPECT_EQ(ReplaceFileAtomically(L"C:\\no\\s.ini", "x"), kErrorPathNotFound);
  File holder;
  ASSERT_TRUE(holder.Open(L"C:\\s.ini", kFileRead | kShareDenyWrite));
  // The rename would succeed in spite of the reader, because the holder keeps the old file's data.
  // The refusal comes from the share modes, as for a write open.
  EXPECT_EQ(ReplaceFileAtomically(L"C:\\s.ini", "x"), kErrorSharingViolation);
  holder.Close();

  // Through a symbolic link the file it names is replaced; the link stays.
  fs::create_symlink(N("s.ini"), N("link.ini"));
  EXPECT_EQ(ReplaceFileAtomically(L"C:\\link.ini", "via link"), 0u);
  EXPECT_TRUE(fs::is_symlink(N("link.ini")));
  EXPECT_EQ(Text("s.ini"), "via link");
  // A writer for regular files only refuses the link; one planted after its open is
  // replaced by the new file, not written through.
  AtomicFileWriter strict;
  // The refused Open() leaves the writer usable: the same object opens new.ini on the next line.
  EXPECT_EQ(strict.Open(L"C:\\link.ini", AtomicFileWriter::AtPath::kRegularFileOnly), kErrorAccessDenied);
  ASSERT_EQ(strict.Open(L"C:\\new.ini", AtomicFileWriter::AtPath::kRegularFileOnly), 0u);
  strict.Write("mine", 4);
  // The link appears between Open() and Commit(), after the check for a regular file. A rename
  // acts on the link itself, so s.ini keeps its text.
  fs::create_symlink(N("s.ini"), N("new.ini"));
  EXPECT_EQ(strict.Commit(), 0u);
  EXPECT_FALSE(fs::is_symlink(N("new.ini")));
  EXPECT_EQ(Text("new.ini"), "mine");
  EXPECT_EQ(Text("s.ini"), "via link");
}

// What a user is told when a save fails: what stands at the path when that refused the
// write, else the system's words for the error, below the headline with the path.
TEST_F(FileTest, WriteFailureReasonsNameWhatStandsInTheWay) {
  fs::create_directories(N("folder.kvd"));
  kextest::WriteFileText(N("target.kvd"), "x");
  fs::create_symlink(N("target.kvd"), N("link.kvd"));
  ASSERT_EQ(::mkfifo(N("pipe.kvd").c_str(), 0600), 0);
  kextest::WriteFileText(N("locked.kvd"), "x");
  ASSERT_TRUE(SetFileAttributesW(L"C:\\locked.kvd", FILE_ATTRIBUTE_READONLY));
  const struct {
    const wchar_t* path;
    const wchar_t* reason;
  } cases[] = {
      {L"C:\\folder.kvd", L"같은 이름의 폴더가 있습니다."},
      {L"C:\\link.kvd", L"같은 이름의 심볼릭 링크가 있습니다."},
      {L"C:\\pipe.kvd", L"같은 이름으로 파일이 아닌 항목(파이프나 장치)이 있습니다."},
      {L"C:\\locked.kvd", L"읽기 전용 파일입니다."},
      {L"C:\\no\\such.kvd", L"지정한 경로를 찾을 수 없습니다."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(plat::ToUtf8(c.path));
    AtomicFileWriter w;
    // The error comes from a real refused open, so the test also covers what the writer reports
    // for these paths.
    const std::uint32_t error = w.Open(c.path, AtomicFileWriter::AtPath::kRegularFileOnly);
    ASSERT_NE(error, 0u);
    // A folder and a link both give access denied, so the code alone cannot tell them apart. The
    // path is looked at again to name what stands there.
    EXPECT_EQ(WriteFailureReason(c.path, error), c.reason);
  }
  // A full disk, a file another program holds, nothing to write.
  EXPECT_EQ(WriteFailureReason(L"C:\\target.kvd", kErrorDiskFull), L"디스크 공간이 부족합니다.");
  EXPECT_EQ(WriteFailureReason(L"C:\\target.kvd", kErrorSharingViolation), L"다른 프로그램이 파일을 사용하고 있습니다.");
  EXPECT_EQ(WriteFailureReason(L"C:\\target.kvd", 0), L"저장할 내용을 만들지 못했습니다.");
  EXPECT_EQ(WriteFailureReason(L"C:\\target.kvd", 9999), L"파일 오류(9999)");

  EXPECT_EQ(WriteFailureMessage(L"KVD 파일을 저장하지 못했습니다.", L"C:\\folder.kvd", kErrorAccessDenied),
            L"KVD 파일을 저장하지 못했습니다.\n\n파일 경로: " + plat::FromUtf8(N("folder.kvd")) +
                L"\n\n오류 내용: 같은 이름의 폴더가 있습니다.");
}

TEST_F(FileTest, KnowsWhetherAPathNamesItsOpenFile) {
  kextest::WriteFileText(N("a.dat"), "a");
  kextest::WriteFileText(N("b.dat"), "b");
  File f;
  EXPECT_FALSE(f.IsFileAt(L"C:\\a.dat"));  // closed
  ASSERT_TRUE(f.Open(L"C:\\a.dat", kFileRead));
  EXPECT_TRUE(f.IsFileAt(L"C:\\a.dat"));
  EXPECT_TRUE(f.IsFileAt(L"C:\\A.DAT"));  // found as Windows finds it
  // The real path of the system is accepted beside the drive form and leads to the same file.
  EXPECT_TRUE(f.IsFileAt(plat::FromUtf8(N("a.dat"))));
  EXPECT_FALSE(f.IsFileAt(L"C:\\b.dat"));
  EXPECT_FALSE(f.IsFileAt(L"C:\\none.dat"));
  // Another file renamed over the name: the name no longer names the open file.
  fs::rename(N("b.dat"), N("a.dat"));
  // f still has the old file open, while a.dat now names what was b.dat. The comparison must use
  // the identity of the file; comparing names would still say yes.
  EXPECT_FALSE(f.IsFileAt(L"C:\\a.dat"));
}

TEST(FilePattern, WindowsWildcards) {
  // The rows hold the Windows peculiarities: *.* also matches a name without a dot, and noext.*
  // matches noext itself. In the last row many stars meet a name without a c, where trying every
  // split would take very long.
  struct Case {
    const wchar_t* name;
    const wchar_t* pattern;
    bool match;
  } cases[] = {
      {L"setup.EXE", L"*.exe", true}, {L"setup.exe.bak", L"*.exe", false}, {L"noext", L"*.*", true},
      {L"a.b.c", L"*.c", true},       {L"noext", L"noext.*", true},        {L"noext2", L"noext.*", false},
      {L"abc", L"a?c", true},         {L"ac", L"a?c", false},              {L"한글.hwp", L"*.HWP", true},
      {L"aaaaaaaaaaaaaaaaaaaab", L"*a*a*a*a*a*a*c", false},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchesPattern(c.name, c.pattern), c.match) << c.pattern;
}

TEST_F(FileTest, FindFilesListsLikeFindFirstFile) {
  kextest::WriteFileText(N("b.EXE"), "12345");
  kextest::WriteFileText(N("A.exe"), "1");
  kextest::WriteFileText(N("c.txt"), "");
  kextest::WriteFileText(N("noext"), "");
  fs::create_directories(N("Sub"));
  fs::create_directory_symlink(N("Sub"), N("link"));
  ASSERT_TRUE(SetFileAttributesW(L"C:\\Sub", FILE_ATTRIBUTE_SYSTEM));

  std::vector<FindData> found;
  ASSERT_EQ(FindFiles(L"C:\\*.exe", found), 0u);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].name, L"A.exe");
  EXPECT_EQ(found[1].name, L"b.EXE");
  // The size tells the files apart: b.EXE has 5 bytes and A.exe has 1, so the facts must belong to
  // the name beside them.
  EXPECT_EQ(found[1].size, 5u);
  EXPECT_EQ(found[1].attributes, FILE_ATTRIBUTE_NORMAL);
  EXPECT_FALSE(found[1].isFolder);
  EXPECT_NE(found[1].times.lastWrite, 0u);

  ASSERT_EQ(FindFiles(L"C:\\*.*", found), 0u);
  std::vector<std::wstring> names;
  for (auto& f : found) names.push_back(f.name);
  // The order ignores case. By byte values Sub would stand before b.EXE; here it comes last.
  EXPECT_EQ(names, (std::vector<std::wstring>{L"A.exe", L"b.EXE", L"c.txt", L"link", L"noext", L"Sub"}));
  const FindData& link = found[3];
  EXPECT_TRUE(link.isSymlink);
  EXPECT_TRUE(link.isFolder);
  // A link to a folder is listed as a folder and as a link, with size 0 in place of the length of
  // the link's text.
  EXPECT_EQ(link.size, 0u);
  EXPECT_EQ(link.attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY),
            FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(found[5].attributes, FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY);

  // The folder part is resolved first, with .. taken away, and the entry is returned as it is
  // spelled on the disk.
  ASSERT_EQ(FindFiles(L"C:\\SUB\\..\\C.TXT", found), 0u);  // no wildcard: that one name, any case
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].name, L"c.txt");
  EXPECT_EQ(FindFiles(L"C:\\*.doc", found), kErrorFileNotFound);
  // The list held one entry from the call before, so a search without a match must empty it and
  // not just return the error.
  EXPECT_TRUE(found.empty());
  EXPECT_EQ(FindFiles(L"C:\\missing\\*.*", found), kErrorPathNotFound);

  // A name that is not UTF-8 (code page 949 bytes) is listed but marked.
  kextest::WriteFileText(N("\xB0\xA1.exe"), "");
  ASSERT_EQ(FindFiles(L"C:\\*.exe", found), 0u);
  ASSERT_EQ(found.size(), 3u);
  EXPECT_TRUE(found[0].nameIsText);
  EXPECT_FALSE(found[2].nameIsText);
  // Neither byte is valid UTF-8 here, so each becomes one replacement character. The name can be
  // shown but does not lead back to the file, which is what nameIsText warns of. It sorts after
  // the other two.
  EXPECT_EQ(found[2].name, L"\xFFFD\xFFFD.exe");
}
