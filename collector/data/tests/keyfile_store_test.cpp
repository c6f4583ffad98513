/*
 * Exercises the process-wide store of key files: getters that load a file on first use, and calls
 * that load, reload or unload the set. Each test starts with an empty store aimed at a fresh
 * program folder, writes enciphered files there and asks the store for them. An object that was
 * handed out stays usable after the store has dropped or replaced it, and the tests with threads
 * build on that.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "collector/data/KeyFileStore.h"
#include "data_test_support.h"

using datatest::Section;

namespace {

// Row i gets the DB_ID 100 + i and 17 cells: three with content, then dashes for indexes 3 to 16.
// With 5 rows the ids run from 100 to 104, so a search for 104 must give row 4.
std::wstring CheckList(int rows, const std::wstring& version = L"20250314093000") {
  std::vector<std::wstring> lines;
  for (int i = 0; i < rows; ++i) {
    std::wstring row = std::to_wstring(100 + i) + L"\tVendor\tProduct " + std::to_wstring(i);
    for (int c = 3; c < 17; ++c) row += L"\t-";
    lines.push_back(row);
  }
  return Section(L"#HEADER", {version}) + Section(L"#CHECKLIST", lines);
}

// A user check list row has 16 cells, one fewer than a row of the other check lists.
std::wstring UserCheckList() {
  std::wstring row = L"1";
  for (int c = 1; c < 16; ++c) row += L"\t-";
  return Section(L"#HEADER", {L"20250314093000"}) + Section(L"#CHECKLIST", {row});
}

// The id 900 ties the edition row to its package. It is the first #SUB row, so the package's entry
// in m_mapPackageSubRows is the text 0.
std::wstring PackageList() {
  return Section(L"#HEADER", {L"20250314093000"}) + Section(L"#PACKAGE", {L"900\tV\tSuite\t상용\t1\tG\t1\t100;101"}) +
         Section(L"#SUB", {L"900\tPro\t10000\t100;101;"});
}

std::wstring FilterList() {
  return Section(L"#HEADER", {L"20250314093000"}) + Section(L"#SWLIST", {L"V\tP\t1.0\tp.exe"});
}

class KeyFileStore : public datatest::ProgramFolder {
 protected:
  void SetUp() override {
    ProgramFolder::SetUp();
    // The store outlives a single test. Emptying it before the folder is set keeps objects from
    // another test's folder out of this one.
    UnloadKeyFiles();
    SetKeyFileFolder(folder);
  }
  void TearDown() override {
    UnloadKeyFiles();
    ProgramFolder::TearDown();
  }
  void WriteAll() {
    Write("windowchecklist.dat", CheckList(5));
    Write("fontchecklist.dat", CheckList(2));
    Write("userchecklist.dat", UserCheckList());
    Write("windowpcklist.dat", PackageList());
    Write("windowfilterlist.dat", FilterList());
  }
};

TEST_F(KeyFileStore, LoadsOnDemandAndRetriesAMissingFile) {
  EXPECT_EQ(GetKeyFileFolder(), folder);
  EXPECT_EQ(GetCheckListFile(), nullptr);
  // A miss is not remembered: the same getter succeeds as soon as the file has been written.
  EXPECT_EQ(GetCheckListFile(), nullptr);
  Write("windowchecklist.dat", CheckList(5));
  auto list = GetCheckListFile();
  ASSERT_NE(list, nullptr);
  // The store puts its own backslash between folder and name, and the folder already ends in one,
  // so the stored path has two in a row.
  EXPECT_EQ(list->m_strFileName, folder + L"\\windowchecklist.dat");
  EXPECT_EQ(GetCheckListFile(), list);  // loaded once
  EXPECT_EQ(list->FindRowByDbId(L"104"), 4);
}

TEST_F(KeyFileStore, AnUnloadableFileGivesNullAndStaysUntouched) {
  // Five bytes are too few to hold a section marker, whatever they decipher to.
  kextest::WriteFileBytes(Native("windowpcklist.dat"), {1, 2, 3, 4, 5});
  // The time is compared as well, because rewriting the same bytes would leave the content equal.
  auto before = std::filesystem::last_write_time(Native("windowpcklist.dat"));
  EXPECT_EQ(GetPackageFile(), nullptr);
  EXPECT_EQ(GetPackageFile(), nullptr);
  EXPECT_EQ(kextest::ReadFileBytes(Native("windowpcklist.dat")), (std::vector<std::uint8_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(std::filesystem::last_write_time(Native("windowpcklist.dat")), before);
  EXPECT_TRUE(datatest::NotHeld(Path("windowpcklist.dat")));
}

TEST_F(KeyFileStore, TheFontAndUserListsComeOnlyWithLoadKeyFiles) {
  WriteAll();
  UnloadKeyFiles();  // on an empty store: nothing happens
  ASSERT_NE(GetCheckListFile(), nullptr);
  ASSERT_NE(GetPackageFile(), nullptr);
  // The two getters have loaded just the files they were asked for; the snapshot itself loads
  // nothing.
  KeyFileSnapshot s = GetLoadedKeyFiles();
  EXPECT_EQ(s.fontCheckList, nullptr);
  EXPECT_EQ(s.userCheckList, nullptr);
  EXPECT_EQ(s.filter, nullptr);
  LoadKeyFiles();
  s = GetLoadedKeyFiles();
  ASSERT_NE(s.fontCheckList, nullptr);
  EXPECT_EQ(s.fontCheckList->GetTable(L"#CHECKLIST")->GetRowCount(), 2);
  ASSERT_NE(s.userCheckList, nullptr);
  ASSERT_NE(s.filter, nullptr);
  EXPECT_EQ(s.checkList, GetCheckListFile());  // already loaded ones are kept

  UnloadKeyFiles();
  s = GetLoadedKeyFiles();
  EXPECT_TRUE(!s.checkList && !s.fontCheckList && !s.userCheckList && !s.package && !s.filter);
  EXPECT_TRUE(datatest::NotHeld(Path("windowchecklist.dat")));
  EXPECT_TRUE(datatest::NotHeld(Path("userchecklist.dat")));
  ASSERT_NE(GetFilterFile(), nullptr);  // loads again after an unload
}

TEST_F(KeyFileStore, AHeldObjectOutlivesAReload) {
  WriteAll();
  auto held = GetCheckListFile();
  ASSERT_NE(held, nullptr);
  ReloadKeyFiles();
  // While held keeps the first object alive, a new one cannot be given the same address, so
  // differing pointers do prove a reload.
  EXPECT_NE(GetCheckListFile(), held);
  EXPECT_NE(GetLoadedKeyFiles().userCheckList, nullptr);  // the reload loaded it too
  // Neither the store nor a holder keeps a key file open: it can be replaced.
  EXPECT_TRUE(datatest::NotHeld(Path("userchecklist.dat")));
  EXPECT_TRUE(datatest::NotHeld(Path("windowchecklist.dat")));
  // A new generation of the file arrives while a reader still holds the old object.
  UnloadKeyFiles();
  // Row count and version both differ from the first generation, so each object shows which file
  // it was read from.
  Write("windowchecklist.dat", CheckList(7, L"20250401000000"));
  LoadKeyFiles();
  auto fresh = GetCheckListFile();
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, held);
  EXPECT_EQ(fresh->GetTable(L"#CHECKLIST")->GetRowCount(), 7);
  EXPECT_EQ(held->GetTable(L"#CHECKLIST")->GetRowCount(), 5);
  EXPECT_EQ(held->GetTable(L"#HEADER")->GetCell(0, L"Version"), L"20250314093000");
}

TEST_F(KeyFileStore, ReadersOnOneThreadWhileAnotherReloads) {
  WriteAll();
  std::atomic<bool> done{false};
  std::atomic<int> reloads{0};
  std::thread reloader([&] {
    for (int i = 0; i < 40; ++i) {
      // Readers meet both kinds of change: a set that is replaced, and a store that is emptied and
      // then filled again.
      ReloadKeyFiles();
      UnloadKeyFiles();
      LoadKeyFiles();
      ++reloads;
    }
    done = true;
  });
  int reads = 0;
  // Reading goes on until the reloader has finished, and for at least 50 rounds if it finishes
  // early.
  while (!done || reads < 50) {
    auto list = GetCheckListFile();
    auto pkg = GetPackageFile();
    // The files exist throughout, so a getter that comes right after an unload has to load the
    // file itself and may not return null.
    ASSERT_NE(list, nullptr);
    ASSERT_NE(pkg, nullptr);
    EXPECT_EQ(list->GetTable(L"#CHECKLIST")->GetCell(3, L"PRODUCT"), L"Product 3");
    EXPECT_EQ(list->FindRowByDbId(L"102"), 2);
    EXPECT_EQ(pkg->FindRowByDbId(L"900"), 0);
    EXPECT_EQ(pkg->GetPackageName(0, 0), L"Suite(Pro)");
    EXPECT_EQ(pkg->m_mapPackageSubRows.at(L"900"), L"0");
    ++reads;
  }
  reloader.join();
  EXPECT_EQ(reloads, 40);
}

TEST_F(KeyFileStore, OneObjectIsSafeToSearchFromTwoThreads) {
  Write("windowchecklist.dat", CheckList(2000));
  auto list = GetCheckListFile();
  ASSERT_NE(list, nullptr);
  std::atomic<int> found{0};
  // Nothing has searched this list before the threads start, so their first lookups can overlap.
  auto search = [&] {
    for (int i = 0; i < 2000; i += 7)
      if (list->FindRowByDbId(std::to_wstring(100 + i)) == i) ++found;
  };
  std::thread a(search), b(search);
  a.join();
  b.join();
  // The loop visits 0, 7, up to 1995, which is 286 rows. The rounded-up division gives the same:
  // 2006 / 7 is 286, or 572 hits for both threads.
  EXPECT_EQ(found, 2 * ((2000 + 6) / 7));
}

}  // namespace
