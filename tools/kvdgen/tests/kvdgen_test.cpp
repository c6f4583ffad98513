// Generated per-PC files: they load as per-PC files with the asked number of rows,
// carry every kind of row, repeat for a seed, and their office suites fold into the
// sample package list's editions.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "collector/data/FileKVD.h"
#include "collector/data/FilePackage.h"
#include "collector/data/FileTLS.h"
#include "platform/paths.h"
#include "platform/testsupport/testsupport.h"
#include "platform/text.h"
#include "tools/kvdgen/KvdGen.h"

namespace {

// EXPECT_TRUE rather than ASSERT_TRUE, because a fatal assertion can't be used in a function that
// returns a value; after a failed load the test goes on with whatever the catalogue holds.
kvdgen::Catalogue Catalogue() {
  kvdgen::Catalogue c;
  std::string error;
  EXPECT_TRUE(kvdgen::LoadCatalogue(KEX_KEYFILE_TABLES, c, error)) << error;
  return c;
}

std::wstring Win(const std::filesystem::path& p) { return plat::ToWindowsPath(p.string()); }

}  // namespace

TEST(KvdGen, FilesLoadWithEveryKindOfRow) {
  kvdgen::Catalogue c = Catalogue();
  kvdgen::Options o;
  o.pcs = 30;
  kextest::TempDir dir;
  std::string error;
  ASSERT_TRUE(kvdgen::WriteKvdFiles(c, o, dir.path(), error)) << error;
  std::map<std::wstring, int> kinds;
  int repeated = 0;
  std::set<std::wstring> pcNames;
  for (int i = 0; i < o.pcs; ++i) {
    CFileKVD kvd;
    ASSERT_TRUE(kvd.Load(Win(dir.path() / plat::ToUtf8(kvdgen::KvdName(i))), true));
    // 300 is the default of Options::rows, which this test leaves alone; a new default must be
    // carried to this line and the loop below.
    ASSERT_EQ(kvd.m_pSwList->GetRowCount(), 300);
    int os = 0;
    std::map<std::wstring, int> programs;
    for (int r = 0; r < 300; ++r) {
      ++kinds[kvd.m_pSwList->GetCell(r, L"GUBUN")];
      if (kvd.m_pSwList->GetCell(r, L"ETC") == L"OS") ++os;
      if (kvd.m_pSwList->GetCell(r, L"GUBUN") == L"1") ++programs[kvd.m_pSwList->GetCell(r, L"DB_ID")];
    }
    EXPECT_EQ(os, 1);
    // Adds one for each program listed more than once on this PC, not one per extra row: counts of
    // 1, 2 and 3 add 2.
    for (const auto& p : programs) repeated += p.second > 1;
    pcNames.insert(kvd.m_pUserInfo->GetCell(0, L"PC_NAME"));
    EXPECT_NE(kvd.m_pUserInfo->GetCell(0, L"PC_CPU"), L"ERROR : NULL");
  }
  EXPECT_EQ(pcNames.size(), 30u);
  EXPECT_GT(repeated, 0);
  // operator[] gives 0 for a kind that never occurred, so a missing kind fails the check by name.
  for (const wchar_t* kind : {L"1", L"2", L"8", L"9", L"99"}) EXPECT_GT(kinds[kind], 0) << plat::ToUtf8(kind);

  EXPECT_EQ(kvdgen::KvdBytes(c, o, 7), kvdgen::KvdBytes(c, o, 7));
  kvdgen::Options other = o;
  other.seed = 2;
  EXPECT_NE(kvdgen::KvdBytes(c, o, 7), kvdgen::KvdBytes(c, other, 7));
  // With one row there is room only for the operating system. The tabs on both sides make the
  // search match a whole cell, not a part of a longer text.
  other.rows = 1;
  EXPECT_NE(kvdgen::KvdText(c, other, 3).find(L"\tOS\t"), std::wstring::npos);
}

TEST(KvdGen, OfficeSuitesFoldIntoTheSamplePackages) {
  kvdgen::Catalogue c = Catalogue();
  kvdgen::Options o;
  o.pcs = 20;
  o.rows = 60;
  kextest::TempDir dir;
  std::string error;
  ASSERT_TRUE(kvdgen::WriteKvdFiles(c, o, dir.path(), error)) << error;
  auto package = std::make_shared<CFilePackage>();
  ASSERT_TRUE(package->Load(Win(std::filesystem::path(KEX_SAMPLE_DIR) / "windowpcklist.dat"), true));
  // The package list is attached before the first AddKvd, so it is in place for every PC that is
  // merged.
  CFileTLS tls;
  tls.m_pPackageFile = package;
  for (int i = 0; i < o.pcs; ++i) {
    CFileKVD kvd;
    ASSERT_TRUE(kvd.Load(Win(dir.path() / plat::ToUtf8(kvdgen::KvdName(i))), true));
    ASSERT_TRUE(tls.AddKvd(&kvd));
  }
  int folded = 0;
  // Rows of kind 0 are the folded suites. rfind with position 0 is a starts-with test, so the
  // edition after the bracket may vary.
  for (int r = 0; r < tls.m_pSwList->GetRowCount(); ++r)
    if (tls.m_pSwList->GetCell(r, L"GUBUN") == L"0") {
      EXPECT_EQ(tls.m_pSwList->GetCell(r, L"PRODUCT").rfind(L"Microsoft Office 2019(", 0), 0u);
      folded += std::stoi(tls.m_pSwList->GetCell(r, L"INSTALL_CNT"));
    }
  // Without this sum the loop would also pass when no suite folded at all, since its checks would
  // never run.
  EXPECT_GT(folded, 0);
  EXPECT_EQ(tls.m_pUserInfo->GetRowCount(), 20);
}
