// Sub-folders opened and listed ahead of a walk: the same folders in the walk's order
// with or without the helper, and nothing left open by a batch dropped half-taken.
#include <gtest/gtest.h>

#include <sys/xattr.h>

#include <filesystem>
#include <string>

#include "agent/inventory/FolderPrefetch.h"
#include "agent/inventory/InspectFs.h"
#include "platform/testsupport/testsupport.h"

namespace fs = std::filesystem;

namespace {

std::size_t OpenDescriptors() {
  std::size_t n = 0;
  for (auto it = fs::directory_iterator("/proc/self/fd"); it != fs::directory_iterator(); ++it) ++n;
  return n;
}

std::string Name(int i) { return "d" + std::to_string(100 + i); }

}  // namespace

TEST(FolderPrefetchTest, WalkOrderWithOrWithoutHelperAndNothingLeftOpen) {
  kextest::TempDir dir;
  constexpr int kFolders = 40;
  for (int i = 0; i < kFolders; ++i) {
    fs::create_directories(dir.path() / Name(i) / "sub");
    kextest::WriteFileText(dir.path() / Name(i) / ("p" + std::to_string(i) + ".exe"), "x");
    kextest::WriteFileText(dir.path() / Name(i) / "note.txt", "x");
  }
  ASSERT_EQ(::lsetxattr((dir.path() / Name(5)).c_str(), invfs::kAttributeXattr, "0x4", 3, 0), 0);
  fs::remove_all(dir.path() / Name(7));  // gone after the parent was listed
  invfs::Folder root;
  ASSERT_TRUE(root.Open(dir.path().string()));
  std::vector<invfs::FolderPrefetch::Request> requests;
  for (int i = 0; i < kFolders; ++i) requests.push_back({&root, Name(i)});

  const std::size_t before = OpenDescriptors();
  for (bool helper : {false, true}) {
    SCOPED_TRACE(helper);
    plat::UserAttributeSupport support;
    invfs::FolderPrefetch prefetch(helper, invfs::MountKeepsOneDevice(root), root.Id().dev,
                                   invfs::ListFilter{true, invfs::ListFilter::Files::Exe}, invfs::kAttrWalkSkipped,
                                   &support);
    {
      invfs::FolderPrefetch::Batch batch(prefetch, requests);
      for (int i = 0; i < kFolders; ++i) {
        SCOPED_TRACE(i);
        invfs::PreparedFolder& p = batch.Take(static_cast<std::size_t>(i));
        if (i == 7) {
          EXPECT_FALSE(p.folder.IsOpen());
          continue;
        }
        ASSERT_TRUE(p.folder.IsOpen());
        if (i == 5) {  // left out by its attributes: not listed
          EXPECT_EQ(p.attributes, 0x4u);
          EXPECT_TRUE(p.entries.empty());
          continue;
        }
        ASSERT_EQ(p.entries.size(), 2u);
        EXPECT_EQ(p.entries[0].name, "p" + std::to_string(i) + ".exe");
        EXPECT_EQ(p.entries[1].name, "sub");
        EXPECT_EQ(p.otherFiles, 1u);
        p.folder.Close();
      }
    }
    // A batch dropped after two folders were taken closes what it prepared.
    {
      invfs::FolderPrefetch::Batch batch(prefetch, requests);
      batch.Take(0);
      batch.Take(1).folder.Close();
    }
    EXPECT_EQ(OpenDescriptors(), before);
  }
}
