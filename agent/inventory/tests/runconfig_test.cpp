// The run record: drives, sizes, scope and the external address hand-over.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <thread>

#include "InventoryTestSupport.h"
#include "agent/inventory/AgentSystem.h"
#include "agent/inventory/RunConfig.h"
#include "platform/paths.h"

using invtest::LogCapture;

namespace {
struct FakeDrives : agentsys::DriveQuery {
  std::uint32_t mask = 0;
  std::map<wchar_t, std::uint32_t> types;
  std::map<wchar_t, std::wstring> names;  // absent: the volume cannot be read
  std::map<wchar_t, std::uint64_t> sizes;  // absent: the size cannot be read
  std::uint32_t LogicalDrives(std::uint32_t& error) override {
    error = mask ? 0 : 21;
    return mask;
  }
  std::uint32_t DriveTypeOf(const std::wstring& root) override {
    auto it = types.find(root[0]);
    return it == types.end() ? agentsys::kDriveUnknown : it->second;
  }
  bool VolumeName(const std::wstring& root, std::wstring& name) override {
    auto it = names.find(root[0]);
    if (it == names.end()) return false;
    name = it->second;
    return true;
  }
  bool TotalBytes(const std::wstring& root, std::uint64_t& bytes) override {
    auto it = sizes.find(root[0]);
    if (it == sizes.end()) return false;
    bytes = it->second;
    return true;
  }
};

class DriveScope {
 public:
  explicit DriveScope(FakeDrives& d) { agentsys::SetDriveQuery(&d); }
  ~DriveScope() { agentsys::SetDriveQuery(nullptr); }
};
}  // namespace

TEST(RunConfigDrives, OnlyFixedDrivesAreKept) {
  FakeDrives drives;
  drives.mask = (1u << 2) | (1u << 3) | (1u << 4) | (1u << 5);
  drives.types = {{L'C', agentsys::kDriveFixed}, {L'D', agentsys::kDriveCdRom}, {L'E', agentsys::kDriveRemovable},
                  {L'F', agentsys::kDriveFixed}};
  drives.names = {{L'C', L""}, {L'F', L"자료"}};
  drives.sizes = {{L'C', 500107862016ull}};
  DriveScope scope(drives);
  LogCapture log;
  RunConfig rc;
  rc.m_drives['Z'] = DriveInfo{'Z', L"Z:\\", L"old", L"", 1};
  ASSERT_TRUE(rc.EnumerateDrives());
  ASSERT_EQ(rc.m_drives.size(), 2u);
  const DriveInfo& c = rc.m_drives.at('C');
  EXPECT_EQ(c.letter, 'C');
  EXPECT_EQ(c.root, L"C:\\");
  EXPECT_EQ(c.volumeLabel, L"로컬 디스크");
  EXPECT_EQ(c.sizeText, L"465GB");
  EXPECT_EQ(c.selected, 0);
  EXPECT_EQ(rc.m_drives.at('F').volumeLabel, L"자료");
  EXPECT_EQ(rc.m_drives.at('F').sizeText, L"");
  EXPECT_EQ(log.Messages(), (std::vector<std::string>{
                                "[RunConfig] Fixed drive(C:\\).", "[RunConfig] CD-ROM drive(D:\\).",
                                "[RunConfig] Removable drive(E:\\).", "[RunConfig] Fixed drive(F:\\).",
                                "[RunConfig] Failed to get disk size of drive(F:\\)."}));
  EXPECT_EQ(log.Levels(), (std::vector<int>{1, 1, 1, 1, 3}));

  DriveMap copy{{'C', DriveInfo{'C', L"mine", L"", L"", 1}}};
  rc.CopyDriveMap(copy);
  EXPECT_EQ(copy.at('C').root, L"mine");
  EXPECT_EQ(copy.at('F').root, L"F:\\");
  DestroyDriveMap(copy);
  EXPECT_TRUE(copy.empty());
}

TEST(RunConfigDrives, OtherTypesAndFailures) {
  FakeDrives drives;
  drives.mask = (1u << 0) | (1u << 1) | (1u << 6) | (1u << 7) | (1u << 8);
  drives.types = {{L'A', agentsys::kDriveUnknown}, {L'B', agentsys::kDriveNoRootDir}, {L'G', agentsys::kDriveRemote},
                  {L'H', agentsys::kDriveRamDisk}, {L'I', 77}};
  DriveScope scope(drives);
  LogCapture log;
  RunConfig rc;
  ASSERT_TRUE(rc.EnumerateDrives());
  EXPECT_TRUE(rc.m_drives.empty());
  EXPECT_EQ(log.Messages(), (std::vector<std::string>{
                                "[RunConfig] Cannot be determined drive type(A:\\).", "[RunConfig] Invalid drive(B:\\).",
                                "[RunConfig] Remote network drive(G:\\).", "[RunConfig] RAM disk(H:\\).",
                                "[RunConfig] Unknown drive type(I:\\)."}));

  drives.mask = 1u << 2;
  drives.types = {{L'C', agentsys::kDriveFixed}};
  drives.names.clear();
  log.Clear();
  ASSERT_TRUE(rc.EnumerateDrives());
  EXPECT_EQ(rc.m_drives.at('C').volumeLabel, L"");
  EXPECT_TRUE(log.Contains(L"[RunConfig] Failed to get volume information of drive(C:\\)."));

  drives.mask = 0;
  log.Clear();
  EXPECT_FALSE(rc.EnumerateDrives());
  EXPECT_TRUE(rc.m_drives.empty());
  EXPECT_EQ(log.Messages(), std::vector<std::string>{"[RunConfig] Failed to get drive infos(21)."});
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
  const bool ok = rc.EnumerateDrives();
  plat::SetDriveTable({});
  ASSERT_TRUE(ok);
  ASSERT_EQ(rc.m_drives.size(), 1u);
  EXPECT_EQ(rc.m_drives.at('C').volumeLabel, L"로컬 디스크");
  EXPECT_FALSE(rc.m_drives.at('C').sizeText.empty());
  EXPECT_EQ(log.Messages(), (std::vector<std::string>{"[RunConfig] Fixed drive(C:\\).", "[RunConfig] CD-ROM drive(D:\\).",
                                                      "[RunConfig] Removable drive(E:\\)."}));
}

TEST(RunConfigDrives, SizeTexts) {
  FakeDrives drives;
  DriveScope scope(drives);
  const std::pair<std::uint64_t, const wchar_t*> cases[] = {
      {0, L"0"},         {1024, L"1024"},           {1025, L"1KB"},
      {1048576, L"1024KB"}, {1048577, L"1024KB"}, {1049600, L"1MB"},     {500107862016ull, L"465GB"},
      {~0ull, L"15EB"},
  };
  RunConfig rc;
  for (const auto& [bytes, text] : cases) {
    drives.sizes[L'C'] = bytes;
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

  EXPECT_FALSE(rc.IsCompanySelected(L"Adobe"));
  rc.m_selectedCompanies = {{L"Adobe", true}, {L"Hancom", false}};
  EXPECT_TRUE(rc.IsCompanySelected(L"Adobe"));
  EXPECT_FALSE(rc.IsCompanySelected(L"adobe"));
  EXPECT_FALSE(rc.IsCompanySelected(L"Hancom"));

  std::thread writer([&] {
    for (int i = 0; i < 1000; ++i) rc.SetExternalIp(i % 2 ? L"203.0.113.5" : L"198.51.100.7");
  });
  for (int i = 0; i < 1000; ++i) {
    const std::wstring ip = rc.GetExternalIp();
    EXPECT_TRUE(ip.empty() || ip == L"203.0.113.5" || ip == L"198.51.100.7");
  }
  writer.join();
}
