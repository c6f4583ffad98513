/*
 * Runs the share-mode and replacement rules of data files against real files on disk. Two opens of
 * one path are tried within this process, then files are replaced whole or in pieces, by name or
 * through an open holder. After a refused or failed replacement the tests look at the reported
 * stage or error, at the previous bytes, and at the number of folder entries, which would betray a
 * leftover temporary file. Each test makes its own temporary folder, so none depends on another
 * having run.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "collector/data/SharedFile.h"
#include "data_test_support.h"

namespace {

std::string ReadText(const std::filesystem::path& p) {
  auto bytes = kextest::ReadFileBytes(p);
  return std::string(bytes.begin(), bytes.end());
}

using namespace plat;
using namespace datafile;

TEST(SharedFile, ShareModesAmongOpensOfThisProcess) {
  kextest::TempDir dir;
  std::wstring path = datatest::Win(dir / "f.dat");
  kextest::WriteFileText(dir / "f.dat", "data");
  // The first open stays in force while the second is tried. The rule works both ways: either open
  // may be the one whose share mode objects to the access of the other.
  struct Case {
    unsigned first, second;
    bool granted;
  } cases[] = {
      {kFileReadWrite | kShareDenyNone, kFileReadWrite | kShareDenyNone, true},
      {kFileReadWrite | kShareDenyNone, kFileReadWrite | kShareDenyWrite, false},  // first writes
      {kFileRead | kShareDenyWrite, kFileRead | kShareDenyWrite, true},
      {kFileRead | kShareDenyWrite, kFileReadWrite | kShareDenyNone, false},       // first denies writers
      {kFileReadWrite | kShareDenyWrite, kFileRead | kShareDenyNone, true},
      {kFileReadWrite | kShareDenyWrite, kFileRead | kShareDenyWrite, false},      // second denies the writer
      {kFileRead | kShareExclusive, kFileRead | kShareDenyNone, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.first << " then " << c.second);
    // New objects for each case, because an open left over from one case could make the first open
    // of the next one fail.
    SharedFile a, b;
    ASSERT_TRUE(a.Open(path, c.first));
    EXPECT_EQ(b.Open(path, c.second), c.granted);
    if (!c.granted) {
      EXPECT_EQ(b.LastError(), plat::kErrorSharingViolation);
    }
    a.Close();
    // A granted second open is still open here, so IsOpen() settles it; a refused one gets its
    // retry.
    EXPECT_TRUE(b.IsOpen() || b.Open(path, c.second));  // granted once the first is closed
  }
  SharedFile trunc;
  SharedFile holder;
  ASSERT_TRUE(holder.Open(path, kFileRead | kShareDenyWrite));
  // The holder denies writers, so this open is refused. The file must still have the 4 bytes of
  // "data", which shows that truncation waits for the share check.
  EXPECT_FALSE(trunc.Open(path, kFileReadWrite | kFileTruncate));
  EXPECT_EQ(kextest::ReadFileBytes(dir / "f.dat").size(), 4u);  // a refused open truncates nothing
}

TEST(SharedFile, ReplacingKeepsModesAndTheHolder) {
  kextest::TempDir dir;
  std::wstring path = datatest::Win(dir / "f.dat");
  kextest::WriteFileText(dir / "f.dat", "old");
  ::chmod((dir / "f.dat").c_str(), 0640);
  SharedFile held;
  ASSERT_TRUE(held.Open(path, kFileReadWrite | kShareDenyWrite));
  ASSERT_TRUE(held.ReplaceContents({'n', 'e', 'w', '!'}));
  EXPECT_EQ(kextest::ReadFileBytes(dir / "f.dat"), (std::vector<std::uint8_t>{'n', 'e', 'w', '!'}));
  struct stat st {};
  ASSERT_EQ(::stat((dir / "f.dat").c_str(), &st), 0);
  // The mask drops the file-type bits: a regular file's 0100640 becomes 0640, the mode set before
  // the replacement.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(held.File().Length(), 4);  // the holder now has the new file
  SharedFile writer;
  EXPECT_FALSE(writer.Open(path, kFileReadWrite));  // and still denies writers
  EXPECT_FALSE(ReplaceFile(path, kFileReadWrite | kShareDenyNone, {'x'}).ok());
  held.Close();
  EXPECT_TRUE(ReplaceFile(path, kFileReadWrite | kShareDenyNone, {'x'}).ok());
  // One entry, f.dat itself; a temporary file left by a replacement would raise the count.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
  // Common Linux file systems allow 255 bytes in a name, so 250 leave just 5 for a suffix.
  std::string longName(250, 'n');  // near the name limit: the temporary name must still fit
  EXPECT_TRUE(ReplaceFile(datatest::Win(dir / longName), kFileReadWrite, {'y'}).ok());
  EXPECT_EQ(kextest::ReadFileBytes(dir / longName), (std::vector<std::uint8_t>{'y'}));
}

TEST(SharedFile, AFailedReplaceLeavesTheFileAndNoTemporary) {
  kextest::TempDir dir;
  std::wstring path = datatest::Win(dir / "f.dat");
  kextest::WriteFileText(dir / "f.dat", "previous");
  ByteArray big(64 * 1024, 'z');
  {
    // 64 KiB against a limit of 1024 bytes, so the write cannot finish. The inner block bounds the
    // limit's lifetime.
    datatest::FileSizeLimit limit(1024);
    WriteResult r = ReplaceFile(path, kFileReadWrite | kShareDenyNone, big);
    EXPECT_EQ(r.stage, WriteStage::Write);
    EXPECT_EQ(r.error, plat::kErrorDiskFull);
    SharedFile held;
    ASSERT_TRUE(held.Open(path, kFileReadWrite));
    // ReplaceContents returns just a bool, so the reason for the same failure is read from
    // LastError().
    EXPECT_FALSE(held.ReplaceContents(big));
    EXPECT_EQ(held.LastError(), plat::kErrorDiskFull);
  }
  EXPECT_EQ(kextest::ReadFileBytes(dir / "f.dat").size(), 8u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
  // A folder as target has to fail at the Open stage, before a write is tried.
  WriteResult dirTarget = ReplaceFile(datatest::Win(dir.path()), kFileReadWrite, {'x'});
  EXPECT_EQ(dirTarget.stage, WriteStage::Open);
  EXPECT_EQ(plat::SystemMessageText(dirTarget.error), L"Access is denied.");
}

// A link where a data file is saved (another login may replace its own file in a shared
// folder with one): the save is refused, nothing is written through it, the link stays.
TEST(SharedFile, NothingIsWrittenThroughALink) {
  namespace fs = std::filesystem;
  kextest::TempDir dir;
  kextest::WriteFileText(dir / "outside.dat", "not ours");
  kextest::WriteFileText(dir / "f.dat", "held");
  SharedFile held;
  ASSERT_TRUE(held.Open(datatest::Win(dir / "f.dat"), kFileReadWrite | kShareDenyWrite));
  // The held file's name now a link: the owner put it there after the open.
  fs::remove(dir / "f.dat");
  fs::create_symlink(dir / "outside.dat", dir / "f.dat");
  EXPECT_FALSE(held.ReplaceContents({'x'}));
  EXPECT_EQ(held.LastError(), plat::kErrorAccessDenied);
  // Closed so that the loop meets the link at f.dat and not a share conflict with this open.
  held.Close();

  fs::create_symlink(dir / "nowhere.dat", dir / "dangling.dat");
  ::mkfifo((dir / "pipe.dat").c_str(), 0600);
  // A link to an existing file, a link to a missing one, and a FIFO, where a blocking write-only
  // open would wait for a reader.
  for (const char* name : {"f.dat", "dangling.dat", "pipe.dat"}) {
    SCOPED_TRACE(name);
    const std::wstring path = datatest::Win(dir / name);
    WriteResult whole = ReplaceFile(path, kFileReadWrite | kShareDenyNone, {'x'});
    EXPECT_EQ(whole.stage, WriteStage::Open);
    EXPECT_EQ(whole.error, plat::kErrorAccessDenied);
    WriteResult pieces = ReplaceFileInPieces(path, kFileReadWrite | kShareDenyNone,
                                             [](const std::function<bool(const std::uint8_t*, std::size_t)>& write) {
                                               const std::uint8_t x = 'x';
                                               return write(&x, 1);
                                             });
    EXPECT_EQ(pieces.stage, WriteStage::Open);
    // symlink_status looks at the name itself; status would follow f.dat to outside.dat and report
    // a regular file.
    EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(dir / name)));
  }
  EXPECT_EQ(ReadText(dir / "outside.dat"), "not ours");
  EXPECT_FALSE(fs::exists(dir / "nowhere.dat"));
  // The four are outside.dat, f.dat, dangling.dat and pipe.dat.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 4);  // no temporary left
}

// Contents handed over in pieces: all of them make the file; a producer that stops
// early, or a piece the disk refuses, leaves the previous file and no temporary.
TEST(SharedFile, ReplacingInPieces) {
  kextest::TempDir dir;
  std::wstring path = datatest::Win(dir / "f.dat");
  kextest::WriteFileText(dir / "f.dat", "previous");
  // Builds a producer of two pieces, 3000 and 2 bytes. With stopEarly it gives up after the first
  // piece was accepted; a refused write ends it too, by passing the false on. stopEarly is
  // captured by value because the producer outlives this call.
  auto pieces = [](bool stopEarly) {
    return [stopEarly](const std::function<bool(const std::uint8_t*, std::size_t)>& write) {
      const std::string a(3000, 'a'), b = "bc";
      if (!write(reinterpret_cast<const std::uint8_t*>(a.data()), a.size())) return false;
      if (stopEarly) return false;
      return write(reinterpret_cast<const std::uint8_t*>(b.data()), b.size());
    };
  };
  WriteResult stopped = ReplaceFileInPieces(path, kFileReadWrite | kShareDenyNone, pieces(true));
  EXPECT_EQ(stopped.stage, WriteStage::Write);
  EXPECT_EQ(ReadText(dir / "f.dat"), "previous");
  {
    // The first piece alone, 3000 bytes, is over the 1024 allowed.
    datatest::FileSizeLimit limit(1024);
    WriteResult full = ReplaceFileInPieces(path, kFileReadWrite | kShareDenyNone, pieces(false));
    EXPECT_EQ(full.stage, WriteStage::Write);
    EXPECT_EQ(full.error, plat::kErrorDiskFull);
  }
  EXPECT_EQ(ReadText(dir / "f.dat"), "previous");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
  EXPECT_TRUE(ReplaceFileInPieces(path, kFileReadWrite | kShareDenyNone, pieces(false)).ok());
  EXPECT_EQ(ReadText(dir / "f.dat"), std::string(3000, 'a') + "bc");
}

}  // namespace
