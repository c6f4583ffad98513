/*
 * Checks the two-way mapping between Windows paths and native paths through one process-wide drive
 * table. The table comes from a list given to SetDriveTable, from the KEX_DRIVES variable or from
 * the machine's mounts, and the path, drive-type, volume and file functions take their answers
 * from it. The fixture installs a small table over a temporary folder before each of its tests and
 * empties it afterwards, because a table left behind would change the results of later tests.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/file.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/testsupport/testsupport.h"

using namespace plat;
namespace fs = std::filesystem;

namespace {

// A machine with a system disk, a second disk, a removable stick, a CD, network
// folders, pseudo file systems, a bind mount and the EFI partition.
const char kMountInfo[] =
    "22 1 0:21 / /proc rw,relatime - proc proc rw\n"
    "23 1 0:22 / /sys rw,relatime shared:7 - sysfs sysfs rw\n"
    "28 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
    "29 28 8:1 / /boot/efi rw,relatime shared:2 - vfat /dev/sda1 rw\n"
    "30 28 0:26 / /dev/shm rw - tmpfs tmpfs rw\n"
    "31 28 8:17 / /mnt/data\\040disk rw,relatime shared:3 - ext4 /dev/sdb1 rw\n"
    "32 28 8:17 /sub /srv/bind rw,relatime - ext4 /dev/sdb1 rw\n"
    "33 28 8:33 / /media/stick rw - vfat /dev/sdc1 rw\n"
    "34 28 11:0 / /media/cdrom ro - iso9660 /dev/sr0 ro\n"
    "35 28 0:40 / /net/pub rw - cifs //fs01/Public/docs rw\n"
    "36 28 0:41 / /net/home rw - nfs4 nas:/export/home rw\n"
    "37 28 0:42 / /net/ssh rw - fuse.sshfs kim@build.example:/srv/src rw\n"
    "38 28 0:43 / /net/root rw - nfs nas2:/ rw\n"
    "garbage line\n";

// The four entries cover the awkward forms: D lies inside C and is given in lower case with a
// trailing slash, E has a folder that does not exist, and the share has letter 0 and is known by
// its UNC name.
class DriveTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = (dir_.path() / "c").string();
    fs::create_directories(root_ + "/d");
    fs::create_directories(root_ + "/net/docs");
    SetDriveTable({{L'C', root_},
                   {L'd', root_ + "/d/"},
                   {L'E', "/nonexistent-kex-drive", DRIVE_CDROM},
                   {0, root_ + "/net", DRIVE_REMOTE, L"\\\\fs01\\Public"}});
  }
  void TearDown() override { SetDriveTable({}); }

  kextest::TempDir dir_;
  std::string root_;
};

}  // namespace

// Letters go out in the order of the mount lines, starting at C for the root: the data disk
// becomes D, the stick E and the CD F. Network mounts follow with letter 0 and a UNC name.
TEST(DrivesFromMountInfo, LettersForDisksUncForNetworkNothingForPseudo) {
  std::vector<std::string> hidden;
  // Names device 8:33, the third field of the stick's line, as the only removable one.
  auto removable = [](unsigned major, unsigned minor) { return major == 8 && minor == 33; };
  std::vector<DriveEntry> d = DrivesFromMountInfo(kMountInfo, removable, &hidden);
  ASSERT_EQ(d.size(), 7u);
  EXPECT_EQ(d[0].letter, L'C');
  EXPECT_EQ(d[0].folder, "/");
  EXPECT_EQ(d[1].letter, L'D');  // the EFI partition gets none, the bind mount neither
  // The mount table writes a blank as the octal escape \040, which has to be decoded.
  EXPECT_EQ(d[1].folder, "/mnt/data disk");
  EXPECT_EQ(d[1].type, DRIVE_FIXED);
  EXPECT_EQ(d[2].letter, L'E');
  EXPECT_EQ(d[2].type, DRIVE_REMOVABLE);
  EXPECT_EQ(d[3].letter, L'F');
  EXPECT_EQ(d[3].type, DRIVE_CDROM);
  EXPECT_EQ(d[4].letter, 0);
  EXPECT_EQ(d[4].unc, L"\\\\fs01\\Public\\docs");
  EXPECT_EQ(d[4].type, DRIVE_REMOTE);
  // The NFS form host:/path turns into \\host\path; the sshfs form on the next line also loses the
  // user name before its @.
  EXPECT_EQ(d[5].unc, L"\\\\nas\\export\\home");
  EXPECT_EQ(d[6].unc, L"\\\\build.example\\srv\\src");
  // Pseudo file systems and a network root without a share are entered from no drive.
  EXPECT_EQ(hidden, (std::vector<std::string>{"/proc", "/sys", "/dev/shm", "/net/root"}));
}

TEST(ParseDriveSpec, LettersUncAndTypes) {
  // Six parts go in and four come out: "bad" has no equals sign and Q has a folder that is not
  // absolute. Blanks around a part, a lower-case letter and a colon after it are accepted.
  auto e = ParseDriveSpec(" C=/srv/win ; d:=/mnt/cd,cdrom;\\\\fs\\pub=/mnt/pub;bad;Q=relative;E=/a,b");
  ASSERT_EQ(e.size(), 4u);
  EXPECT_EQ(e[0].letter, L'C');
  EXPECT_EQ(e[0].folder, "/srv/win");
  EXPECT_EQ(e[1].letter, L'D');
  EXPECT_EQ(e[1].type, DRIVE_CDROM);
  EXPECT_EQ(e[2].unc, L"\\\\fs\\pub");
  EXPECT_EQ(e[2].type, DRIVE_REMOTE);
  EXPECT_EQ(e[3].folder, "/a,b");  // a comma not followed by a type is part of the folder
}

// For a path that is not empty, an empty result means that no drive or share maps it, as for Z: or
// \\fs01 without a share name. In C:\x\.\..\..\..\etc\passwd the first ".." removes x and the
// other two find nothing left to remove. \a\b, which has no letter, is taken on drive C.
TEST_F(DriveTableTest, MapsWindowsPathsToNative) {
  const std::string r = root_;
  struct Case {
    const wchar_t* windows;
    std::string native;
  } cases[] = {
      {L"C:\\a\\b.txt", r + "/a/b.txt"},
      {L"c:/a//b", r + "/a/b"},
      {L"C:\\", r},
      {L"C:", r},
      {L"C:\\x\\.\\..\\..\\..\\etc\\passwd", r + "/etc/passwd"},  // ".." stops at the drive's root
      {L"D:\\x", r + "/d/x"},
      {L"\\\\FS01\\public\\dir\\f", r + "/net/dir/f"},
      {L"\\\\fs01\\Public", r + "/net"},
      {L"\\\\?\\C:\\a", r + "/a"},
      {L"\\\\?\\UNC\\fs01\\public\\a", r + "/net/a"},
      {L"\\\\?\\unix\\tmp\\x", "/tmp/x"},
      {L"\\a\\b", r + "/a/b"},
      {L"Z:\\x", ""},
      {L"\\\\other\\share\\x", ""},
      {L"\\\\fs01", ""},
      {L"/native/as/is", "/native/as/is"},
      {L"rel\\x.ini", "rel/x.ini"},
      {L"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ToNativePath(c.windows), c.native) << ToUtf8(c.windows);
}

TEST_F(DriveTableTest, MapsNativePathsToWindows) {
  const std::string r = root_;
  EXPECT_EQ(ToWindowsPath(r + "/a/b"), L"C:\\a\\b");
  EXPECT_EQ(ToWindowsPath(r), L"C:\\");
  EXPECT_EQ(ToWindowsPath(r + "//a/./b/"), L"C:\\a\\b");
  EXPECT_EQ(ToWindowsPath(r + "/d/x"), L"D:\\x");  // the deeper drive wins
  // Prefixes match whole folder names: /dd begins with the text /d but does not lie on drive D.
  EXPECT_EQ(ToWindowsPath(r + "/dd"), L"C:\\dd");
  EXPECT_EQ(ToWindowsPath(r + "/net/x/y"), L"\\\\fs01\\Public\\x\\y");
  EXPECT_EQ(ToWindowsPath(r + "/net"), L"\\\\fs01\\Public");
  EXPECT_EQ(ToWindowsPath("/outside/한글"), L"\\\\?\\unix\\outside\\한글");
  EXPECT_EQ(ToNativePath(ToWindowsPath("/outside/한글")), "/outside/한글");
  EXPECT_EQ(ToWindowsPath("rel/x"), L"rel\\x");
  EXPECT_TRUE(IsNetworkPath(ToWindowsPath(r + "/net/x")));
  EXPECT_FALSE(IsNetworkPath(ToWindowsPath(r + "/x")));
}

TEST_F(DriveTableTest, ShownPathsAreTheOnesOfThisSystem) {
  const std::string r = root_;
  // This folder exists on disk, so reports becomes Reports, while a.rst, which does not exist,
  // keeps the spelling it was given.
  std::filesystem::create_directories(r + "/Reports");
  struct Case {
    std::wstring given, shown;
  } cases[] = {
      {L"C:\\reports\\a.rst", FromUtf8(r + "/Reports/a.rst")},  // the case found on disk
      {L"D:\\x\\f.kvd", FromUtf8(r + "/d/x/f.kvd")},
      {L"\\\\fs01\\public\\f.kvd", FromUtf8(r + "/net/f.kvd")},
      {L"\\\\?\\unix\\tmp\\x.kvd", L"/tmp/x.kvd"},
      {L"/native/f.kvd", L"/native/f.kvd"},
      {L"f.kvd", L"f.kvd"},
      {L"Z:\\nowhere\\f.kvd", L"Z:\\nowhere\\f.kvd"},  // no drive maps it: as given
      {L"", L""},
  };
  for (const Case& c : cases) EXPECT_EQ(ShownPath(c.given), c.shown) << ToUtf8(c.given);
}

TEST_F(DriveTableTest, DrivesTypesAndMountPoints) {
  // Bit 0 stands for A, so C, D and E are bits 2, 3 and 4, together 0x1C. E counts although its
  // folder is missing; the share has no letter and so no bit.
  EXPECT_EQ(GetLogicalDrives(), (1u << 2) | (1u << 3) | (1u << 4));
  EXPECT_EQ(GetDriveTypeW(L"C:\\"), DRIVE_FIXED);
  EXPECT_EQ(GetDriveTypeW(L"d:"), DRIVE_FIXED);
  EXPECT_EQ(GetDriveTypeW(L"E:\\"), DRIVE_NO_ROOT_DIR);  // its folder is missing
  EXPECT_EQ(GetDriveTypeW(L"Q:\\"), DRIVE_NO_ROOT_DIR);
  EXPECT_EQ(GetDriveTypeW(L"\\\\fs01\\public\\"), DRIVE_REMOTE);
  EXPECT_EQ(GetDriveTypeW(L"\\\\nobody\\x\\"), DRIVE_NO_ROOT_DIR);
  EXPECT_EQ(GetFixedDrives(), (std::vector<wchar_t>{L'C', L'D'}));
  EXPECT_TRUE(IsOtherDriveMountPoint(root_ + "/d"));
  EXPECT_TRUE(IsOtherDriveMountPoint(root_ + "/d/"));
  EXPECT_TRUE(IsOtherDriveMountPoint(root_ + "/net"));
  EXPECT_FALSE(IsOtherDriveMountPoint(root_));
  EXPECT_FALSE(IsOtherDriveMountPoint(root_ + "/a"));
}

TEST_F(DriveTableTest, VolumeNamesAndSizesOfTheTable) {
  // Replaces the fixture's table, and TearDown empties this one as well. C carries its own volume
  // name and size, D leaves them to be found out, and E has both but no folder.
  SetDriveTable({DriveEntry(L'C', root_, DRIVE_FIXED, L"", L"시스템", 500107862016ull),
                 DriveEntry(L'D', root_ + "/d"),
                 DriveEntry(L'E', "/nonexistent-kex-drive", DRIVE_FIXED, L"", L"gone", 1)});
  std::wstring name = L"old";
  std::uint64_t bytes = 7;
  EXPECT_TRUE(GetVolumeInformationW(L"C:\\", name));
  EXPECT_EQ(name, L"시스템");
  EXPECT_TRUE(GetDiskTotalBytes(L"c:", bytes));
  EXPECT_EQ(bytes, 500107862016ull);
  // Without a name and a size in the table: a volume without a name, the size of the
  // file system that holds the folder.
  EXPECT_TRUE(GetVolumeInformationW(L"D:\\", name));
  EXPECT_EQ(name, L"");
  EXPECT_TRUE(GetDiskTotalBytes(L"D:\\", bytes));
  EXPECT_GT(bytes, 0u);
  // No such drive, or its folder is missing: nothing is read.
  name = L"kept";
  bytes = 7;
  // C:\Windows fails because it is not the root of a drive, and the share because the table set
  // above has no entry for it.
  for (const wchar_t* root : {L"E:\\", L"Q:\\", L"C:\\Windows", L"\\\\fs01\\Public\\"}) {
    EXPECT_FALSE(GetVolumeInformationW(root, name)) << ToUtf8(root);
    EXPECT_FALSE(GetDiskTotalBytes(root, bytes)) << ToUtf8(root);
  }
  EXPECT_EQ(name, L"kept");
  EXPECT_EQ(bytes, 7u);
}

TEST(DriveTable, EnvironmentOverrideAndDefault) {
  kextest::TempDir dir;
  ::setenv("KEX_DRIVES", ("C=" + dir.path().string() + ";D=/").c_str(), 1);
  SetDriveTable({});  // read again at next use
  EXPECT_EQ(ToNativePath(L"C:\\x"), dir.path().string() + "/x");
  EXPECT_EQ(ToNativePath(L"D:\\etc"), "/etc");
  ::unsetenv("KEX_DRIVES");
  SetDriveTable({});
  // Detected from the machine: C: is the root; the test program is local.
  EXPECT_EQ(ToNativePath(L"C:\\"), "/");
  EXPECT_NE(GetLogicalDrives() & (1u << 2), 0u);
  std::wstring self = GetModuleFileNameW();
  ASSERT_GE(self.size(), 3u);
  EXPECT_EQ(self[1], L':');
  EXPECT_FALSE(IsNetworkPath(self));
  EXPECT_EQ(ToNativePath(self), std::filesystem::read_symlink("/proc/self/exe").string());
  EXPECT_FALSE(IsOtherDriveMountPoint("/"));
  EXPECT_TRUE(IsOtherDriveMountPoint("/proc"));
}

TEST(ModuleFileName, OverrideWins) {
  SetModuleFileNameOverride(L"C:\\Kex\\Kex2025A.exe");
  EXPECT_EQ(GetModuleFileNameW(), L"C:\\Kex\\Kex2025A.exe");
  SetModuleFileNameOverride(L"");
  EXPECT_NE(GetModuleFileNameW(), L"C:\\Kex\\Kex2025A.exe");
}

TEST_F(DriveTableTest, FindsNamesIgnoringCase) {
  fs::create_directories(root_ + "/CheckOut/KVD");
  kextest::WriteFileText(root_ + "/CheckOut/KVD/Pc_One.kvd", "x");
  // Two names differing only in case: the exact one is used.
  fs::create_directories(root_ + "/Two");
  fs::create_directories(root_ + "/two");
  EXPECT_EQ(ResolveCaseInsensitive(root_ + "/checkout/kvd/PC_ONE.KVD"), root_ + "/CheckOut/KVD/Pc_One.kvd");
  // Matching goes folder by folder: CHECKOUT is found as CheckOut, and from new on nothing exists,
  // so the rest stays as typed.
  EXPECT_EQ(ResolveCaseInsensitive(root_ + "/CHECKOUT/new/x.txt"), root_ + "/CheckOut/new/x.txt");
  EXPECT_EQ(ResolveCaseInsensitive(root_ + "/two"), root_ + "/two");
  // 'T' is 0x54 and 't' is 0x74, so Two comes before two.
  EXPECT_EQ(ResolveCaseInsensitive(root_ + "/TWO"), root_ + "/Two");  // several matches: the first by bytes
  EXPECT_EQ(ResolveNativePath(L"C:\\CHECKOUT\\kvd\\pc_one.KVD"), root_ + "/CheckOut/KVD/Pc_One.kvd");

  File f;
  EXPECT_TRUE(f.Open(L"C:\\checkout\\KVD\\PC_ONE.kvd", kFileRead));
  f.Close();
  // A new file goes into the folder that already exists under another case.
  EXPECT_TRUE(CreateFolderTree(L"C:\\CHECKOUT\\Logs"));
  EXPECT_TRUE(fs::is_directory(root_ + "/CheckOut/Logs"));
  EXPECT_FALSE(fs::exists(root_ + "/CHECKOUT"));
}
