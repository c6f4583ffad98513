// The agent's readers on the sample key files that the build generates from the
// readable tables in tools/keyfiles/tables.
#include <gtest/gtest.h>

#include <fstream>

#include "InventoryTestSupport.h"
#include "agent/inventory/CheckList.h"
#include "agent/inventory/KeyLists.h"
#include "platform/text.h"

namespace fs = std::filesystem;
using invtest::Win;

namespace {
fs::path Sample(const char* name) { return fs::path(KEX_SAMPLE_DIR) / name; }

// Data rows of a table: lines that are no comment, after the column line.
std::vector<std::vector<std::wstring>> TableRows(const char* table) {
  // Reads from the source tree, not from the build output, so the expectations come from the same
  // tables the key files are made of. A file that cannot be opened gives no rows.
  std::ifstream in(kextest::SourceDir() / "tools" / "keyfiles" / "tables" / table);
  std::vector<std::vector<std::wstring>> rows;
  std::string line;
  // Turns true at the first line that is neither empty nor a comment. That line holds the column
  // names and is skipped.
  bool columns = false;
  while (std::getline(in, line)) {
    // getline leaves the carriage return of a CRLF file, which would otherwise end up in the last
    // cell.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (!columns) {
      columns = true;
      continue;
    }
    rows.push_back(plat::SplitW(plat::FromUtf8(line), L"\t"));
  }
  return rows;
}

// Skips the tests when the key files were not built. Just windowchecklist.dat is looked for; a
// skip in SetUp keeps the test body from running.
class SampleKeyFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(Sample("windowchecklist.dat"))) GTEST_SKIP() << "sample key files not built";
  }
};
}  // namespace

TEST_F(SampleKeyFiles, CheckListFindsEveryRowByItsKey) {
  CheckList list;
  std::wstring title;
  ASSERT_TRUE(list.Load(title, Win(Sample("windowchecklist.dat")))) << plat::ToUtf8(title);
  EXPECT_EQ(list.header.size(), 14u);
  const auto rows = TableRows("checklist.tsv");
  ASSERT_FALSE(rows.empty());
  // Equal counts show that no table row was lost on the way into the key file and back.
  EXPECT_EQ(list.rowById.size(), rows.size());
  for (const auto& r : rows) {
    // The lookup is made with a normalised version: blanks go and commas become dots, so "9, 6, 1"
    // is searched as "9.6.1".
    std::wstring version = r[3];
    plat::ReplaceAll(version, L" ", L"");
    plat::ReplaceAll(version, L",", L".");
    // The id found by the key is then used to fetch the details of the same row.
    int id = -1;
    EXPECT_TRUE(list.FindProductIdByKey(plat::TrimW(r[1]), plat::TrimW(r[2]), version, plat::TrimW(r[4]), id))
        << plat::ToUtf8(r[0]);
    std::wstring dc, dp, price, type, reg;
    EXPECT_TRUE(list.GetRowDetails(id, dc, dp, price, type, reg));
  }
}

TEST_F(SampleKeyFiles, FilterFontAndPackageLists) {
  std::wstring title;
  FilterList filter;
  ASSERT_TRUE(filter.Load(title, Win(Sample("windowfilterlist.dat")))) << plat::ToUtf8(title);
  const auto filterRows = TableRows("filter.tsv");
  EXPECT_EQ(filter.rows.size(), filterRows.size());
  for (const auto& r : filterRows) {
    int pos = -1;
    EXPECT_TRUE(filter.Contains(r[0], r[1], r[2], r[3], pos)) << plat::ToUtf8(r[1]);
  }

  FontList font;
  ASSERT_TRUE(font.Load(title, Win(Sample("fontchecklist.dat")))) << plat::ToUtf8(title);
  const auto fontRows = TableRows("fontlist.tsv");
  EXPECT_EQ(font.rows.size(), fontRows.size());
  for (const auto& r : fontRows) {
    int pos = -1;
    // The search is given the name in lower case. It is an ASSERT because GetRowFields needs the
    // position found here.
    ASSERT_TRUE(font.FindByFileName(plat::LowerAZ(r[5]), pos)) << plat::ToUtf8(r[5]);
    std::wstring f[8];
    EXPECT_TRUE(font.GetRowFields(pos, f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]));
  }

  PackageList package;
  ASSERT_TRUE(package.Load(title, Win(Sample("windowpcklist.dat")))) << plat::ToUtf8(title);
  EXPECT_EQ(package.packagesById.size(), TableRows("package.tsv").size());
  std::size_t subs = 0;
  // Sub rows are grouped under their package id, so the group sizes have to be added up to compare
  // with the flat table.
  for (const auto& [id, list] : package.subsByPackageId) subs += list.size();
  EXPECT_EQ(subs, TableRows("package_sub.tsv").size());
  for (const auto& r : TableRows("package.tsv")) {
    // Starts empty for each row, so a text afterwards proves that the product name led to a
    // package.
    std::wstring id;
    package.GetPackageIdFromProduct(r[2], id);
    EXPECT_FALSE(id.empty());
  }
}
