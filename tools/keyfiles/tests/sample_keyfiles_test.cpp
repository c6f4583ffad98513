// The generated sample key files load with the collector's classes, and the
// generator refuses tables that would make a broken key file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

#include "collector/data/FileCheckList.h"
#include "collector/data/FilePackage.h"
#include "platform/paths.h"
#include "platform/testsupport/testsupport.h"
#include "platform/text.h"

namespace fs = std::filesystem;

namespace {

std::wstring Sample(const char* name) { return plat::ToWindowsPath((fs::path(KEX_SAMPLE_DIR) / name).string()); }

void ExpectVersion(CFileFramework& file) {
  // The whole text has to match: "20" and 12 more digits, 14 in all. This is stricter than the
  // generator, which takes any 14 digits.
  std::wstring v = file.GetTable(L"#HEADER")->GetCell(0, L"Version");
  EXPECT_TRUE(std::regex_match(plat::ToUtf8(v), std::regex("20[0-9]{12}"))) << plat::ToUtf8(v);
}

TEST(SampleKeyFiles, EveryListLoadsWithAllItsRows) {
  CFileCheckList check, font;
  // ASSERT and not EXPECT for the loads: the lines below use the loaded tables through pointers.
  ASSERT_TRUE(check.Load(Sample("windowchecklist.dat"), true));
  ASSERT_TRUE(font.Load(Sample("fontchecklist.dat"), true));
  CFileUserCheckList user;
  ASSERT_TRUE(user.Load(Sample("userchecklist.dat"), true));
  CFileFilter filter;
  ASSERT_TRUE(filter.Load(Sample("windowfilterlist.dat"), true));
  CFilePackage package;
  ASSERT_TRUE(package.Load(Sample("windowpcklist.dat"), true));
  for (CFileFramework* f : std::initializer_list<CFileFramework*>{&check, &font, &user, &filter, &package})
    ExpectVersion(*f);

  // Lower bounds and not exact counts, so that rows can be added to the sample tables without
  // touching the test.
  EXPECT_GE(check.GetTable(L"#CHECKLIST")->GetRowCount(), 30);
  EXPECT_GE(font.GetTable(L"#CHECKLIST")->GetRowCount(), 15);
  EXPECT_GE(user.GetTable(L"#CHECKLIST")->GetRowCount(), 1);
  EXPECT_GE(filter.GetTable(L"#SWLIST")->GetRowCount(), 5);
  int hwp = check.FindRowByDbId(L"1010");
  ASSERT_GE(hwp, 0);
  EXPECT_EQ(check.GetTable(L"#CHECKLIST")->GetCell(hwp, L"DISP_COMPANY"), L"한글과컴퓨터");

  // The suite's editions are keyed by their members, every member in the check list.
  ASSERT_EQ(package.GetTable(L"#PACKAGE")->GetRowCount(), 1);
  std::wstring id = package.GetTable(L"#PACKAGE")->GetCell(0, L"DB_ID");
  // Checked before the map is indexed below, since operator[] would quietly add an empty entry for
  // an unknown package.
  ASSERT_EQ(package.m_mapPackageSubRows.count(id), 1u);
  StringArray subRows;
  SplitString(package.m_mapPackageSubRows[id], L";", subRows);
  EXPECT_GE(subRows.size(), 2u);
  // Each piece is the row number of an edition in #SUB, which is why it serves as an index for
  // GetCell. The edition must also give a name other than the plain product name.
  for (const auto& sub : subRows) {
    int s = std::stoi(sub);
    EXPECT_NE(package.GetPackageName(0, s), package.GetTable(L"#PACKAGE")->GetCell(0, L"PRODUCT"));
    StringArray members;
    SplitString(package.GetTable(L"#SUB")->GetCell(s, L"SUIT"), L";", members);
    for (const auto& m : members) EXPECT_GE(check.FindRowByDbId(m), 0) << plat::ToUtf8(m);
  }
}

TEST(SampleKeyFiles, TheGeneratorRefusesBrokenTables) {
  // Each case spoils one thing only. The short row loses its GRP_SEQ cell, leaving 16 cells for 17
  // columns; the reordered SUIT keeps the same valid members, so only the ascending rule can
  // refuse it.
  struct Case {
    const char* what;
    const char* file;
    std::string from, to;
  } cases[] = {
      {"a short row", "checklist.tsv", "\t상용\t1\t오피스\t1\t", "\t상용\t1\t오피스\t"},
      {"a bad version", "checklist.tsv", "#Version\t20250314093000", "#Version\t2025"},
      {"a member out of order", "package_sub.tsv", "1001;1002;1003;\n", "1002;1001;1003;\n"},
      {"an unknown licence type", "checklist.tsv", "\t프리웨어\t", "\tfree\t"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    kextest::TempDir dir;
    fs::create_directories(dir / "tables");
    // All the tables are copied afresh for each case, because the tool reads every one of them and
    // an earlier change must not carry over.
    for (const auto& e : fs::directory_iterator(KEX_KEYFILE_TABLES)) fs::copy_file(e.path(), dir / "tables" / e.path().filename());
    auto bytes = kextest::ReadFileBytes(dir / "tables" / c.file);
    std::string text(bytes.begin(), bytes.end());
    std::size_t at = text.find(c.from);
    // If the sample no longer contains the text, nothing would be spoilt and the case would prove
    // nothing. Only the first occurrence is replaced.
    ASSERT_NE(at, std::string::npos);
    text.replace(at, c.from.size(), c.to);
    kextest::WriteFileText(dir / "tables" / c.file, text);
    std::string cmd = std::string("'") + KEX_KEYFILES_TOOL + "' '" + (dir / "tables").string() + "' '" +
                      (dir / "out").string() + "' 2>/dev/null";
    EXPECT_NE(std::system(cmd.c_str()), 0);
    // The generator makes its output folder after the checks, so a missing file shows that it
    // refused before writing.
    EXPECT_FALSE(fs::exists(dir / "out" / "windowchecklist.dat"));
  }
}

}  // namespace
