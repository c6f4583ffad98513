/*
 * Checks the compound file reader against files that libgsf writes in memory. SampleFile() builds
 * one small tree with known contents from Pattern(), and the tests open it from disk or memory,
 * intact or with single header, FAT or directory fields overwritten through Put32(). Intact files
 * must give back exact bytes; damaged ones may be refused or read in part, but the walk in
 * ReadEverything() has to end within a bounded number of bytes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-output.h>

#include "platform/compound.h"
#include "platform/paths.h"
#include "platform/testsupport/testsupport.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Gives repeatable bytes that depend on index and seed: seed 1 starts 1, 132, 7 (263 & 0xFF). The
// seeds 1, 2 and 3 used here differ at every index, so data taken from the wrong stream shows up.
std::string Pattern(std::size_t n, unsigned seed) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + seed) & 0xFF);
  return s;
}

void AddStream(GsfOutfile* dir, const char* name, const std::string& bytes) {
  GsfOutput* child = gsf_outfile_new_child(dir, name, FALSE);
  gsf_output_write(child, bytes.size(), reinterpret_cast<const guint8*>(bytes.data()));
  // The child has to be closed before its parent, because the parent's close writes out what its
  // children left; the unref then drops the reference that new_child returned.
  gsf_output_close(child);
  g_object_unref(child);
}

// Root: "Small" (mini stream), "Large" (regular sectors), storage "Folder" holding
// "Inner" and a 31-character stream name.
Bytes SampleFile() {
  // The tree is closed from the inside out, and closing the root is what completes the sectors and
  // directory in the sink. The bytes belong to the sink, so they are copied before its last
  // reference goes.
  GsfOutput* sink = gsf_output_memory_new();
  GsfOutfile* root = gsf_outfile_msole_new(sink);
  AddStream(root, "Small", Pattern(100, 1));
  AddStream(root, "Large", Pattern(20000, 2));
  GsfOutput* folder = gsf_outfile_new_child(root, "Folder", TRUE);
  AddStream(GSF_OUTFILE(folder), "Inner", Pattern(5000, 3));
  AddStream(GSF_OUTFILE(folder), "ABCDEFGHIJKLMNOPQRSTUVWXYZabcde", "x");
  gsf_output_close(folder);
  g_object_unref(folder);
  gsf_output_close(GSF_OUTPUT(root));
  g_object_unref(root);
  const guint8* data = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink));
  Bytes out(data, data + gsf_output_size(sink));
  g_object_unref(sink);
  return out;
}

// Reads from the current position but asks for the whole size, so it expects a stream that has not
// been read yet.
std::string ReadAll(plat::CompoundStream& s) {
  std::string out(static_cast<std::size_t>(s.Size()), '\0');
  const std::int64_t n = s.Read(out.data(), out.size());
  EXPECT_EQ(n, static_cast<std::int64_t>(out.size()));
  return out;
}

TEST(CompoundFile, OpensChildrenByNameAndReadsExactBytes) {
  kextest::TempDir dir;
  kextest::WriteFileBytes(dir / "a.cfb", SampleFile());
  plat::CompoundStatus status{};
  auto root = plat::CompoundStorage::OpenFile(plat::ToWindowsPath((dir / "a.cfb").string()), &status);
  ASSERT_TRUE(root);
  EXPECT_EQ(status, plat::CompoundStatus::Ok);

  auto small = root->OpenStream(L"Small");
  ASSERT_TRUE(small);
  EXPECT_EQ(small->Size(), 100u);
  EXPECT_EQ(ReadAll(*small), Pattern(100, 1));
  // The stream stands at its end here. Asking for zero bytes is no failure, and the null buffer is
  // acceptable because nothing is stored.
  EXPECT_EQ(small->Read(nullptr, 0), 0);
  EXPECT_TRUE(small->Seek(0));
  char two[2];
  EXPECT_EQ(small->Read(two, 2), 2);
  EXPECT_EQ(small->Position(), 2u);

  auto large = root->OpenStream(L"large");  // names compare ignoring A-Z case
  ASSERT_TRUE(large);
  EXPECT_EQ(large->Size(), 20000u);
  EXPECT_EQ(ReadAll(*large), Pattern(20000, 2));

  auto folder = root->OpenStorage(L"Folder");
  ASSERT_TRUE(folder);
  EXPECT_EQ(folder->ChildNames().size(), 2u);
  auto inner = folder->OpenStream(L"Inner");
  ASSERT_TRUE(inner);
  EXPECT_EQ(ReadAll(*inner), Pattern(5000, 3));
  // 31 characters is the longest name a directory entry holds: its 64 bytes are 32 UTF-16 units
  // with the terminating zero.
  EXPECT_TRUE(folder->OpenStream(L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcde"));

  // Absent names and the wrong kind of child give null.
  EXPECT_FALSE(root->OpenStream(L"Missing", &status));
  EXPECT_EQ(status, plat::CompoundStatus::NotFound);
  EXPECT_FALSE(root->OpenStream(L"Folder"));
  EXPECT_FALSE(root->OpenStorage(L"Small"));

  // A child outlives the handles it was opened from.
  root.reset();
  folder.reset();
  // 4990 + 10 is exactly the stream's 5000 bytes, so the full count must come back although the
  // read touches the end.
  EXPECT_TRUE(inner->Seek(4990));
  char tail[10];
  EXPECT_EQ(inner->Read(tail, sizeof tail), 10);
  EXPECT_EQ(std::string(tail, 10), Pattern(5000, 3).substr(4990));
}

TEST(CompoundFile, RefusesWhatIsNoCompoundFile) {
  kextest::TempDir dir;
  kextest::WriteFileText(dir / "empty.hwp", "");
  kextest::WriteFileText(dir / "text.hwp", "%PDF-1.4\nnot a compound file\n");
  std::filesystem::create_directory(dir / "folder.hwp");
  plat::CompoundStatus status{};
  EXPECT_FALSE(plat::CompoundStorage::OpenFile(plat::ToWindowsPath((dir / "empty.hwp").string()), &status));
  EXPECT_EQ(status, plat::CompoundStatus::NotCompound);
  EXPECT_FALSE(plat::CompoundStorage::OpenFile(plat::ToWindowsPath((dir / "text.hwp").string()), &status));
  EXPECT_EQ(status, plat::CompoundStatus::NotCompound);
  // The status separates two failures: NotCompound for content that was reached but is something
  // else, CannotOpen for a path that gives no readable file, such as a folder or a missing name.
  EXPECT_FALSE(plat::CompoundStorage::OpenFile(plat::ToWindowsPath((dir / "folder.hwp").string()), &status));
  EXPECT_EQ(status, plat::CompoundStatus::CannotOpen);
  EXPECT_FALSE(plat::CompoundStorage::OpenFile(plat::ToWindowsPath((dir / "none.hwp").string()), &status));
  EXPECT_EQ(status, plat::CompoundStatus::CannotOpen);
  EXPECT_FALSE(plat::CompoundStorage::OpenMemory("", 0));
}

TEST(CompoundFile, ReadFailsWhenTheFileShrinksUnderIt) {
  kextest::TempDir dir;
  const auto path = dir / "a.cfb";
  kextest::WriteFileBytes(path, SampleFile());
  auto root = plat::CompoundStorage::OpenFile(plat::ToWindowsPath(path.string()));
  ASSERT_TRUE(root);
  auto large = root->OpenStream(L"Large");
  ASSERT_TRUE(large);
  // The stream is opened before the cut, so the failure falls in Read(). 1024 bytes leave the
  // header and one sector, far less than the 20000 asked for, and the result must be -1, not a
  // short count.
  std::filesystem::resize_file(path, 1024);
  std::string buf(20000, '\0');
  EXPECT_EQ(large->Read(buf.data(), buf.size()), -1);
}

// Opens every child below storage and reads it whole; returns the bytes read.
std::size_t ReadEverything(const plat::CompoundStorage& storage, int depth = 0) {
  std::size_t total = 0;
  // A damaged directory can make a storage contain itself. Levels 0 to 8 are walked and deeper
  // ones count as empty, which bounds the recursion.
  if (depth > 8) return total;
  for (const auto& name : storage.ChildNames()) {
    // The names do not tell the kind of child, so each is tried both ways; the wrong kind gives
    // null and adds nothing.
    if (auto sub = storage.OpenStorage(name)) total += ReadEverything(*sub, depth + 1);
    if (auto stream = storage.OpenStream(name)) {
      std::vector<char> buf(64 * 1024);
      // The loop ends on 0 at the end of the stream and on -1 for a broken chain; bytes read
      // before a failure still count.
      for (std::int64_t n; (n = stream->Read(buf.data(), buf.size())) > 0;) total += static_cast<std::size_t>(n);
    }
  }
  return total;
}

// Stores little-endian, as the format does. A write that would pass the end is dropped, so the
// damages can run over a fixed number of entries whatever the size of the file.
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
  if (at + 4 > b.size()) return;
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
// Unlike Put32() this does not check the range: at + 3 must lie inside b. The top byte is widened
// first, since shifting it by 24 as an int could reach the sign bit.
std::uint32_t Get32(const Bytes& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t(b[at + 3]) << 24);
}

TEST(CompoundFile, BrokenChainsAndDirectoriesFailCleanly) {
  const Bytes good = SampleFile();
  // Offset 0x1E holds the sector size as a 16-bit power of two, and 1 << 9 is 512. The mask drops
  // the two bytes of the next field that Get32() also fetched.
  ASSERT_EQ(Get32(good, 0x1E) & 0xFFFF, 9u);  // 512-byte sectors
  const std::uint32_t firstFat = Get32(good, 0x4C);
  const std::uint32_t dirStart = Get32(good, 0x30);
  // Sector n starts at (n + 1) * 512 because the header takes the first 512 bytes. If the FAT were
  // in sector 0, the entry for sector 3 would be at 512 + 12 = 524. One FAT sector holds 128 such
  // entries.
  const auto fatEntry = [&](std::uint32_t sector) { return (firstFat + 1) * 512 + 4 * sector; };
  // Directory entries are 128 bytes, four to a sector, so indexes 0 to 3 can be reached without
  // following the directory's chain.
  const auto dirEntry = [&](int i) { return (dirStart + 1) * 512 + 128 * i; };

  const std::vector<std::pair<const char*, std::function<void(Bytes&)>>> damages = {
      {"directory chain loops on itself", [&](Bytes& b) { Put32(b, fatEntry(dirStart), dirStart); }},
      {"every FAT entry points to sector 0", [&](Bytes& b) { for (int i = 0; i < 128; ++i) Put32(b, fatEntry(i), 0); }},
      {"FAT entries beyond the file", [&](Bytes& b) { for (int i = 0; i < 128; ++i) Put32(b, fatEntry(i), 0x00FFFFF0); }},
      {"huge FAT sector count", [&](Bytes& b) { Put32(b, 0x2C, 0x7FFFFFFF); }},
      {"huge stream sizes", [&](Bytes& b) { for (int i = 1; i < 4; ++i) Put32(b, dirEntry(i) + 0x78, 0xFFFFFFF0); }},
      {"sibling points to itself", [&](Bytes& b) { for (int i = 0; i < 4; ++i) Put32(b, dirEntry(i) + 0x44, i); }},
      {"child points to the root", [&](Bytes& b) { for (int i = 0; i < 4; ++i) Put32(b, dirEntry(i) + 0x4C, 0); }},
      {"truncated to half", [&](Bytes& b) { b.resize(b.size() / 2); }},
      {"header only", [&](Bytes& b) { b.resize(512); }},
  };
  for (const auto& [what, damage] : damages) {
    SCOPED_TRACE(what);
    // Each damage starts from a fresh copy, so they do not add up.
    Bytes bad = good;
    damage(bad);
    auto root = plat::CompoundStorage::OpenMemory(bad.data(), bad.size());
    if (root) {
      // A null root is an accepted outcome. If it opens, four times the file size is the ceiling:
      // a chain or directory that loops would soon pass it.
      EXPECT_LE(ReadEverything(*root), 4 * good.size());
    }
  }
}

// The root entry heads the directory and has no siblings; libgsf would build entries
// for them that belong to no storage (and never free them), so such a file is refused.
TEST(CompoundFile, RootEntryWithASiblingIsRefused) {
  const Bytes good = SampleFile();
  // The root is the first entry of the first directory sector. Within it 0x44 is the left and 0x48
  // the right sibling link.
  const std::size_t rootEntry = (Get32(good, 0x30) + 1) * 512;
  kextest::TempDir dir;
  struct Case {
    const char* what;
    std::size_t field;
    std::uint32_t link;
    bool opens;
  };
  // The sample uses six entries, 0 to 5, so link 40 names none of them. 0xFFFFFFFF is the format's
  // mark for no link.
  const Case cases[] = {
      {"right sibling names a child of the root", 0x48, 2, false},
      {"left sibling names a child of the root", 0x44, 1, false},
      {"right sibling names an unused entry", 0x48, 40, false},
      {"sibling links to the root itself", 0x48, 0, true},
      {"no siblings", 0x44, 0xFFFFFFFFu, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes bytes = good;
    Put32(bytes, rootEntry + c.field, c.link);
    plat::CompoundStatus status{};
    auto root = plat::CompoundStorage::OpenMemory(bytes.data(), bytes.size(), &status);
    EXPECT_EQ(root != nullptr, c.opens);
    EXPECT_EQ(status, c.opens ? plat::CompoundStatus::Ok : plat::CompoundStatus::NotCompound);
    if (root) {
      // Small, Large and Folder: the accepted links must not hide or repeat a child.
      EXPECT_EQ(root->ChildNames().size(), 3u);
    }
    const auto path = dir / "root.cfb";
    // The same bytes go through the file route too, which must reach the same verdict as the
    // memory route.
    kextest::WriteFileBytes(path, bytes);
    root = plat::CompoundStorage::OpenFile(plat::ToWindowsPath(path.string()), &status);
    EXPECT_EQ(root != nullptr, c.opens);
    EXPECT_EQ(status, c.opens ? plat::CompoundStatus::Ok : plat::CompoundStatus::NotCompound);
  }
}

}  // namespace
