// The AutoCAD inventory over the registry fixture: releases read and skipped,
// toolsets, uninstall entries, program folder dates, check-list ids and rows.
#include <gtest/gtest.h>

#include <ctime>

#include "InspectTestSupport.h"
#include "InventoryTestSupport.h"
#include "agent/inventory/AutoCadInventory.h"
#include "agent/inventory/CheckList.h"
#include "agent/inventory/InspectFs.h"
#include "platform/registry.h"
#include "platform/text.h"

using inspecttest::CheckListRow;
using inspecttest::FakeDrive;

namespace {

// Gives each test the registry fixture, a check list of three products and a fake C: with one
// acad.exe. Collect reads the registry into inventory.products, and BuildResultRows then turns
// those products into rows.
class AutoCadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    inspecttest::LoadRegistryFixture("autocad.reg");
    // 7001 and 7002 share release R24.1 and acad.exe, so just the product text tells them apart.
    // Raster Design and Map 3D have no entry, which is why their rows carry id 0.
    inspecttest::LoadCheckList(
        checkList, keys.path(),
        {CheckListRow(7001, L"Autodesk, Inc.", L"AutoCAD 2022", L"R24.1", L"acad.exe", L"Autodesk Inc.",
                      L"AutoCAD 2022", L"3000000", L"상용"),
         CheckListRow(7002, L"Autodesk, Inc.", L"AutoCAD Mechanical 2022", L"R24.1", L"acad.exe", L"Autodesk Inc.",
                      L"AutoCAD Mechanical 2022", L"4000000", L"상용"),
         CheckListRow(7003, L"Autodesk, Inc.", L"AutoCAD 2025", L"R25.0", L"acad.exe", L"Autodesk Inc.",
                      L"AutoCAD 2025", L"5000000", L"상용")});
    // The folder on disk has another letter case than the registry's text.
    c.Bytes(L"program files\\AUTODESK\\AutoCAD 2022\\acad.exe", "MZ");
    // Both R24.1 products live in this folder, so 2023-05-06 turns up in two rows.
    c.SetAccessDate(L"program files\\AUTODESK\\AutoCAD 2022\\acad.exe", 2023, 5, 6);
  }
  void TearDown() override { inspecttest::ResetRegistry(); }

  inspecttest::ScopedTimeZone tz{"Asia/Seoul"};
  kextest::TempDir keys;
  FakeDrive c{L'C'};
  CheckList checkList;
  // Holds a pointer to checkList, so it is declared after it and goes away before it.
  AutoCadInventory inventory{&checkList};
};

std::wstring Row(int id, const std::wstring& product, const std::wstring& release, const std::wstring& path,
                 const std::wstring& access, const std::wstring& installed) {
  // The product text fills two columns, the second beside the publisher. Rows with id 0 pass empty
  // texts for path, access date and install date.
  return plat::Format(
      L"1\t%d\tAutodesk, Inc.\t%s\t%s\tacad.exe\tacad.exe\tAutodesk Inc.\t%s\t\t%s\t%s\t\t0\t-\t-\t-\t-\t%s\t-\t-\t-", id,
      product, release, product, path, access, installed);
}

}  // namespace

TEST_F(AutoCadTest, ProductsAndRows) {
  invtest::LogCapture log;
  EXPECT_EQ(inventory.Collect(), 1);
  for (const wchar_t* skipped : {L"R100.0", L"R23.1", L"R24.0"})
    EXPECT_TRUE(log.Contains(plat::Format(L"[AutoCAD] Skip sub-key of AutoCADs.(%s)", skipped)));
  // Logged by Collect, before any row is built: the id is looked up while the registry is read.
  EXPECT_TRUE(log.Contains(L"[AutoCAD] Failed to get db_id of Autodesk AutoCAD Raster Design 2025."));

  std::vector<std::wstring> releases;
  for (const auto& [release, products] : inventory.products) releases.push_back(release);
  // Releases are kept in text order, not by number: R3 comes after R25.0 because 3 sorts after 2.
  // The rows below follow the same order.
  EXPECT_EQ(releases, (std::vector<std::wstring>{L"R24.1", L"R25.0", L"R3"}));
  // ACAD and acadm; ACADLT is no toolset.
  ASSERT_EQ(inventory.products[L"R24.1"].size(), 2u);
  EXPECT_EQ(inventory.products[L"R24.1"][2].code, L"ACAD");
  // Toolsets are filed under numbers, 2 and 4 here, and the code is held in upper case even where
  // the key is written acadm.
  EXPECT_EQ(inventory.products[L"R24.1"][4].code, L"ACADM");
  EXPECT_EQ(inventory.products[L"R24.1"][2].displayVersion, L"24.1.51.0");

  std::vector<std::wstring> rows;
  EXPECT_EQ(inventory.BuildResultRows(rows), 1);
  const std::wstring today = invfs::LocalDateText(std::time(nullptr));
  EXPECT_EQ(rows, (std::vector<std::wstring>{
                      // The uninstall entry of the language pack does not match: stripped it differs.
                      Row(7001, L"AutoCAD 2022", L"R24.1", L"C:\\Program Files\\Autodesk\\AutoCAD 2022", L"2023-05-06",
                          L"2022-03-15"),
                      // Seven digits are kept as they are.
                      Row(7002, L"AutoCAD Mechanical 2022", L"R24.1", L"C:\\Program Files\\Autodesk\\AutoCAD 2022",
                          L"2023-05-06", L"2022031"),
                      // No acad.exe: today; the system component entry is passed over.
                      Row(7003, L"AutoCAD 2025", L"R25.0", L"C:\\Program Files\\Autodesk\\AutoCAD 2025", today,
                          L"2024-05-01"),
                      // Not in the check list: a row with 0 and empty texts.
                      Row(0, L"AutoCAD Raster Design 2025", L"R25.0", L"", L"", L""),
                      // A release the table lacks.
                      Row(0, L"AutoCAD Map 3D ????", L"R3", L"", L"", L""),
                  }));
}

TEST_F(AutoCadTest, ASecondCollectAfterRemovalGivesNoRows) {
  inventory.Collect();
  inspecttest::ResetRegistry();
  // Collect has to drop what the run before gathered. If it only added, the products of the first
  // call would still give rows although the registry is empty by now.
  inventory.Collect();
  std::vector<std::wstring> rows;
  inventory.BuildResultRows(rows);
  EXPECT_TRUE(rows.empty());
}

TEST(AutoCadTexts, SuffixAndDate) {
  EXPECT_EQ(AutoCadInventory::StripDashSuffix(L"Autodesk AutoCAD 2022 - English"), L"Autodesk AutoCAD 2022");
  EXPECT_EQ(AutoCadInventory::StripDashSuffix(L" Autodesk AutoCAD 2022 "), L"Autodesk AutoCAD 2022");
  // Only the last dash part goes, so A - B - C becomes A - B; spaces around the whole text are
  // trimmed too.
  EXPECT_EQ(AutoCadInventory::StripDashSuffix(L"A - B - C"), L"A - B");
  EXPECT_EQ(AutoCadInventory::FormatInstallDate(L"20220315"), L"2022-03-15");
  // Just the eight-digit form gets dashes. Seven digits, or none, come back unchanged rather than
  // being cut into a wrong date.
  EXPECT_EQ(AutoCadInventory::FormatInstallDate(L"2022031"), L"2022031");
  EXPECT_EQ(AutoCadInventory::FormatInstallDate(L""), L"");
  AutoCadInventory inventory;
  EXPECT_EQ(inventory.releaseTable.size(), 22u);
  EXPECT_EQ(inventory.GetReleaseYear(L"R24.3"), L"2024");
  // A release the table lacks gives four question marks, the same text that stands in the product
  // name of the R3 row above.
  EXPECT_EQ(inventory.GetReleaseYear(L"R9.0"), L"????");
}
