// The run record: drives, sizes, scope and the external address hand-over.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <thread>

#include "InventoryTestSupport.h"
#include "agent/inventory/RunConfig.h"
#include "platform/paths.h"

using invtest::LogCapture;

namespace {
// A drive table of temporary folders: letter, sub-folder (created unless missing),
// type, volume name and size.
struct DriveSpec {
  wchar_t letter;
  const char* folder;
  plat::DriveType type = plat::DRIVE_FIXED;
  std::wstring volume = L"";
  // Left empty, it hands the drive entry no size of its own; a test that compares size texts
  // exactly must set it.
  std::optional<std::uint64_t> bytes = std::nullopt;
  // Skips creating the folder while the drive still enters the table, which gives a letter whose
  // root does not exist.
  bool missing = false;
};

// Installs a process-wide drive table for as long as the object lives. The destructor body empties
// the table before dir_ is destroyed, so no entry outlives its folder. Two of these must not
// overlap: the second replaces the first's table, and whichever ends first clears it for both.
class DriveTable {
 public:
  explicit DriveTable(const std::vector<DriveSpec>& specs) {
    std::vector<plat::DriveEntry> table;
    for (const auto& d : specs) {
      if (!d.missing) std::filesystem::create_directories(dir_ / d.folder);
      table.emplace_back(d.letter, (dir_ / d.folder).string(), d.type, L"", d.volume, d.bytes);
    }
    plat::SetDriveTable(std::move(table));
  }
  ~DriveTable() { plat::SetDriveTable({}); }

 private:
  kextest::TempDir dir_;
};
}  // namespace

TEST(RunConfigDrives, OnlyFixedDrivesAreKept) {
  DriveTable table({{L'C', "c", plat::DRIVE_FIXED, L"", 500107862016ull},
                    {L'D', "d", plat::DRIVE_CDROM},
                    {L'E', "e", plat::DRIVE_REMOVABLE},
                    {L'F', "f", plat::DRIVE_FIXED, L"자료", 1025}});
  LogCapture log;
  RunConfig rc;
  // A leftover entry from an earlier run. EnumerateDrives has to start from an empty map, so Z
  // must be gone and the count below is 2, not 3.
  rc.m_drives['Z'] = DriveInfo{'Z', L"Z:\\", L"old", L"", 1};
  ASSERT_TRUE(rc.EnumerateDrives());
  ASSERT_EQ(rc.m_drives.size(), 2u);
  const DriveInfo& c = rc.m_drives.at('C');
  EXPECT_EQ(c.letter, 'C');
  EXPECT_EQ(c.root, L"C:\\");
  // C was given no volume name, so it gets the default label, while F below keeps its own.
  EXPECT_EQ(c.volumeLabel, L"로컬 디스크");
  // 500107862016 / 1024^3 is about 465.76, and the fraction is cut off, not rounded.
  EXPECT_EQ(c.sizeText, L"465GB");
  EXPECT_EQ(c.selected, 0);
  EXPECT_EQ(rc.m_drives.at('F').volumeLabel, L"자료");
  EXPECT_EQ(rc.m_drives.at('F').sizeText, L"1KB");
  // Rejected drives are logged too, one line per drive in table order.
  EXPECT_EQ(log.Messages(), (std::vector<std::string>{"[RunConfig] Fixed drive(C:\\).", "[RunConfig] CD-ROM drive(D:\\).",
                                                      "[RunConfig] Removable drive(E:\\).",
                                                      "[RunConfig] Fixed drive(F:\\)."}));
  EXPECT_EQ(log.Levels(), (std::vector<int>{1, 1, 1, 1}));

  // A drive whose size cannot be read.
  log.Clear();
  std::wstring size = L"kept";
  // Q is not in the table. On failure the output text must stay as the caller had it.
  EXPECT_FALSE(rc.GetDiskSize(L"Q:\\", size));
  EXPECT_EQ(size, L"kept");
  EXPECT_EQ(log.Messages(), std::vector<std::string>{"[RunConfig] Failed to get disk size of drive(Q:\\)."});
  EXPECT_EQ(log.Levels(), std::vector<int>{3});

  // Copying fills gaps and does not overwrite: the C already in the target keeps its root "mine",
  // and the absent F is added.
  DriveMap copy{{'C', DriveInfo{'C', L"mine", L"", L"", 1}}};
  rc.CopyDriveMap(copy);
  EXPECT_EQ(copy.at('C').root, L"mine");
  EXPECT_EQ(copy.at('F').root, L"F:\\");
  DestroyDriveMap(copy);
  EXPECT_TRUE(copy.empty());
}

TEST(RunConfigDrives, OtherTypesAndFailures) {
  {
    // One drive for each remaining branch of the type switch. B is of the fixed type, yet its
    // missing folder makes it invalid, and 77 is a value outside the types used here, which ends
    // in the unknown branch.
    DriveTable table({{L'A', "a", plat::DRIVE_UNKNOWN},
                      {L'B', "b", plat::DRIVE_FIXED, L"", std::nullopt, true},  // its folder is missing
                      {L'G', "g", plat::DRIVE_REMOTE},
                      {L'H', "h", plat::DRIVE_RAMDISK},
                      {L'I', "i", static_cast<plat::DriveType>(77)}});
    LogCapture log;
    RunConfig rc;
    // Finding drives but keeping none still counts as success, with an empty map. Failure is
    // reserved for a table without any drive letter, as in the second half.
    ASSERT_TRUE(rc.EnumerateDrives());
    EXPECT_TRUE(rc.m_drives.empty());
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{
                                  "[RunConfig] Cannot be determined drive type(A:\\).", "[RunConfig] Invalid drive(B:\\).",
                                  "[RunConfig] Remote network drive(G:\\).", "[RunConfig] RAM disk(H:\\).",
                                  "[RunConfig] Unknown drive type(I:\\)."}));
  }
  // No drive letters at all (only a network folder).
  kextest::TempDir dir;
  // Letter 0 marks an entry that has a network name but no drive letter, so there is nothing to
  // enumerate.
  plat::SetDriveTable({plat::DriveEntry(0, dir.path().string(), plat::DRIVE_REMOTE, L"\\\\fs\\pub")});
  LogCapture log;
  RunConfig rc;
  // Put in beforehand to show that the map is emptied even when the enumeration fails.
  rc.m_drives['C'] = DriveInfo{'C', L"C:\\", L"", L"", 0};
  EXPECT_FALSE(rc.EnumerateDrives());
  plat::SetDriveTable({});
  EXPECT_TRUE(rc.m_drives.empty());
  EXPECT_EQ(log.Messages(), std::vector<std::string>{"[RunConfig] Failed to get drive infos(3)."});
  EXPECT_EQ(log.Levels(), std::vector<int>{5});
}

TEST(RunConfigDrives, ThePlatformDriveTable) {
  kextest::TempDir dir;
  for (const char* d : {"c", "d", "e"}) std::filesystem::create_directories(dir / d);
  plat::SetDriveTable({{L'C', (dir / "c").string(), plat::DRIVE_FIXED},
                       {L'D', (dir / "d").string(), plat::DRIVE_CDROM},
                       {L'E', (dir / "e").string(), plat::DRIVE_REMOVABLE}});
  LogCapture log;
  RunConfig rc;
  // The result is kept and the table reset before the first ASSERT, because a failing ASSERT
  // leaves the test at once and the table would then leak into later tests.
  const bool ok = rc.EnumerateDrives();
  plat::SetDriveTable({});
  ASSERT_TRUE(ok);
  ASSERT_EQ(rc.m_drives.size(), 1u);
  EXPECT_EQ(rc.m_drives.at('C').volumeLabel, L"로컬 디스크");
  // No size was given for this drive, so the test asks for some text and not for a certain figure.
  EXPECT_FALSE(rc.m_drives.at('C').sizeText.empty());
  EXPECT_EQ(log.Messages(), (std::vector<std::string>{"[RunConfig] Fixed drive(C:\\).", "[RunConfig] CD-ROM drive(D:\\).",
                                                      "[RunConfig] Removable drive(E:\\)."}));
}

TEST(RunConfigDrives, SizeTexts) {
  // A size moves to the next unit when it is above 1024, not at 1024, and each division drops the
  // remainder. So 1048577 / 1024 = 1024 stays "1024KB", while 1049600 / 1024 = 1025 goes on to
  // "1MB". The largest 64-bit value is just under 16 EB and gives "15EB".
  const std::pair<std::uint64_t, const wchar_t*> cases[] = {
      {0, L"0"},         {1024, L"1024"},           {1025, L"1KB"},
      {1048576, L"1024KB"}, {1048577, L"1024KB"}, {1049600, L"1MB"},     {500107862016ull, L"465GB"},
      {~0ull, L"15EB"},
  };
  RunConfig rc;
  for (const auto& [bytes, text] : cases) {
    // Built anew in each turn and destroyed at its end, so the table is cleared before the next
    // size is installed.
    DriveTable table({{L'C', "c", plat::DRIVE_FIXED, L"", bytes}});
    std::wstring out;
    ASSERT_TRUE(rc.GetDiskSize(L"C:\\", out));
    EXPECT_EQ(out, text) << bytes;
  }
}

TEST(RunConfigTest, DefaultsScopeAndExternalAddress) {
  RunConfig rc;
  EXPECT_TRUE(rc.m_strCompany.empty());
  EXPECT_EQ(rc.m_tStart, 0);
  EXPECT_EQ(rc.m_nTransferStatus, 0);
  rc.SetCompany(L"회사");
  rc.SetUser(L"홍길동");
  rc.SetFileName(L"20250101");
  EXPECT_EQ(rc.m_strCompany + rc.m_strUserName + rc.m_strFileNamePart, L"회사홍길동20250101");
  // Times past 2038 fit.
  rc.m_tEnd = 4102444800;  // 2100-01-01
  EXPECT_EQ(rc.m_tEnd - rc.m_tStart, 4102444800);

  // With no scope set, no company counts as selected. Afterwards the name must match in case, and
  // its flag must be true: Hancom is in the map but stays unselected.
  EXPECT_FALSE(rc.IsCompanySelected(L"Adobe"));
  rc.m_selectedCompanies = {{L"Adobe", true}, {L"Hancom", false}};
  EXPECT_TRUE(rc.IsCompanySelected(L"Adobe"));
  EXPECT_FALSE(rc.IsCompanySelected(L"adobe"));
  EXPECT_FALSE(rc.IsCompanySelected(L"Hancom"));

  // One thread writes while the other reads. The addresses differ in length (12 and 11
  // characters), so a half-written text would match neither; empty is allowed because the reader
  // may come before the first write.
  std::thread writer([&] {
    for (int i = 0; i < 1000; ++i) rc.SetExternalIp(i % 2 ? L"203.0.113.5" : L"198.51.100.7");
  });
  for (int i = 0; i < 1000; ++i) {
    const std::wstring ip = rc.GetExternalIp();
    // EXPECT and not ASSERT: leaving the test here would destroy a thread that is not joined,
    // which ends the process.
    EXPECT_TRUE(ip.empty() || ip == L"203.0.113.5" || ip == L"198.51.100.7");
  }
  writer.join();
}
