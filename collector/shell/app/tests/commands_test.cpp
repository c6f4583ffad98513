/*
 * Checks the collector's number formatting, its save question before a merge, and the lookup of
 * package and program names. The first two compare fixed inputs with literal texts; the lookup
 * test runs on the sample key files and takes its expected values from the loaded tables
 * themselves.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "collector/shell/app/core/AppCommands.h"
#include "collector/shell/app/core/PackageNames.h"
#include "collector/shell/DataServices.h"
#include "platform/testsupport/testsupport.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace fs = std::filesystem;

namespace {

TEST(FormatThousandsInt64, Table) {
  // Zero, negatives and non-numbers give an empty text, and grouped input comes back unchanged.
  // The largest 64-bit value is expected to be empty too, just like the number beyond its range.
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"0", L""},         {L"-5", L""},       {L"abc", L""},          {L"1,000", L"1,000"},
      {L"999", L"999"},    {L"1000", L"1,000"}, {L"12345", L"12,345"}, {L"1234567", L"1,234,567"},
      {L"9223372036854775807", L""}, {L"99999999999999999999", L""}, {L"-9223372036854775808", L""}};
  for (const auto& c : cases) EXPECT_EQ(FormatThousandsInt64(c.first), c.second) << plat::ToUtf8(c.first);
}

TEST(SaveModifiedKvdText, CountsTitlesAndTheRest) {
  std::wstring one = BuildSaveModifiedKvdText({L"a.kvd"}, 1, false);
  EXPECT_EQ(one, L"KVD 파일이 변경되었습니다.\n\n[a.kvd]\n\n\n변경된 KVD 파일을 먼저 저장하시겠습니까?"
                 L"\n\n예(Yes) : 저장한 후 취합\n아니오(No) : 저장하지 않고 취합\n취소(Cancel) : 취합 취소");
  // The count is passed apart from the names: 7 changed files with 5 names listed leave "외 2개".
  // The last argument, true here, brings the cancel line for the whole merge.
  std::wstring seven = BuildSaveModifiedKvdText({L"1", L"2", L"3", L"4", L"5"}, 7, true);
  EXPECT_EQ(seven.rfind(L"7 개의 KVD 파일이 변경되었습니다.\n\n[1]\n[2]\n[3]\n[4]\n[5]\n\n외 2개", 0), 0u);
  EXPECT_NE(seven.find(L"변경된 KVD 파일들을"), std::wstring::npos);
  EXPECT_NE(seven.find(L"취소(Cancel) : 전체 취합 취소"), std::wstring::npos);
}

TEST(PackageNames, MapsEditionsAndLooksUp) {
  // The folder must be set before the key files are fetched from it.
  SetKeyFileFolder(plat::ToWindowsPath(KEX_SAMPLE_DIR) + L"\\");
  auto package = GetPackageFile();
  ASSERT_TRUE(package);
  CPackageNames names;
  ASSERT_TRUE(names.Load(package.get()));
  EXPECT_FALSE(names.m_mapPackageDbId.empty());
  for (const auto& [name, dbId] : names.m_mapPackageDbId) {
    std::wstring id, company, price, type;
    // With true the name is sought among the packages and no check list is needed; the calls with
    // false below pass the check list and no package file.
    EXPECT_TRUE(names.LookupSoftwareNames(name, id, company, price, type, true, nullptr, package.get()));
    EXPECT_EQ(id, dbId);
    EXPECT_EQ(price, names.m_mapPackagePrice[name]);
    EXPECT_FALSE(company.empty());
  }
  std::wstring id, company, price, type;
  EXPECT_FALSE(names.LookupSoftwareNames(L"no such package", id, company, price, type, true, nullptr, package.get()));
  // Program names come from the check list: the first row of that DISP_PRODUCT.
  auto checkList = GetCheckListFile();
  ASSERT_TRUE(checkList);
  CTable* rows = checkList->GetTable(L"#CHECKLIST");
  ASSERT_TRUE(rows && rows->GetRowCount() > 0);
  const std::wstring product = rows->GetCell(0, L"DISP_PRODUCT");
  EXPECT_TRUE(names.LookupSoftwareNames(product, id, company, price, type, false, checkList.get(), nullptr));
  EXPECT_EQ(id, rows->GetCell(0, L"DB_ID"));
  EXPECT_EQ(company, rows->GetCell(0, L"DISP_COMPANY"));
  EXPECT_EQ(type, rows->GetCell(0, L"SW_TYPE"));
  // A preset value shows that a failed lookup leaves the caller's id untouched.
  id = L"kept";
  EXPECT_FALSE(names.LookupSoftwareNames(L"no such program", id, company, price, type, false, checkList.get(), nullptr));
  EXPECT_EQ(id, L"kept");
  // A failed load also empties the map filled above, so no earlier names remain.
  EXPECT_FALSE(names.Load(nullptr));
  EXPECT_TRUE(names.m_mapPackageDbId.empty());
  UnloadKeyFiles();
}

}  // namespace
