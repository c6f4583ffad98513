// The check-list window's engine on key files in a temporary program folder: search by
// type and filter, package members, the word lists, the stale-index guard after a
// reload; the "CHECK" drag data byte for byte; the target-PC offer and installations.
#include <gtest/gtest.h>

#include "collector/data/FileRST.h"
#include "collector/data/KeyFileStore.h"
#include "collector/data/tests/data_test_support.h"
#include "collector/shell/checklist/core/ChecklistPayload.h"
#include "collector/shell/checklist/core/ChecklistSearch.h"
#include "collector/shell/checklist/core/PcSelect.h"
#include "platform/archive.h"

using datatest::Section;

namespace {

// A "#CHECKLIST" row with the cells the window reads; the others "-" or "null".
std::wstring CheckRow(const std::wstring& dbId, const std::wstring& company, const std::wstring& product,
                      const std::wstring& orig, const std::wstring& exe, const std::wstring& price) {
  return dbId + L"\tC\tP\t1.0\t" + orig + L"\t" + exe + L"\t" + company + L"\t" + product + L"\t" + price +
         L"\t0\t1\tG\t1\t-\tnull\tNULL\tnull";
}

std::wstring CheckListText(const std::vector<std::wstring>& rows) {
  return Section(L"#HEADER", {L"20250314093000"}) + Section(L"#CHECKLIST", rows);
}

std::vector<std::wstring> SampleRows() {
  return {CheckRow(L"1001", L"MicroFocus", L"Visual COBOL", L"cobol.exe", L"cobol.exe", L"1000"),
          CheckRow(L"1002", L"Microsoft Corporation", L"Windows 10 Pro", L"-", L"-", L"289000"),
          CheckRow(L"1003", L"Microsoft Corporation", L"Windows 11 Pro", L" - ", L"-", L"289000"),
          CheckRow(L"1004", L"한글과컴퓨터", L"한컴오피스 한글", L"Hwp.exe", L"Hwp.exe", L"20000"),
          CheckRow(L"1005", L"Adobe Inc.", L"Acrobat Reader", L"AcroRd32.exe", L"AcroRd32.exe", L"0")};
}

std::wstring PackageText(std::vector<std::wstring> subs = {}) {
  if (subs.empty())
    subs = {L"2001\tHome\t189000\t1;", L"2001\tPro\t599000\t1;2;", L"2001\tHome\t189000\t1;",
            L"9999\tOrphan\t1\t1;", L"2002\t-\t50000\t3;"};
  return Section(L"#HEADER", {L"20250314093000"}) +
         Section(L"#PACKAGE", {L"2001\tMicrosoft Corporation\tOffice 2019\t0\t1\tG\t0\t1;2",
                               L"2002\tHancom\tHancom Office\t0\t1\tG\t0\t3"}) +
         Section(L"#SUB", subs);
}

class ChecklistEngine : public datatest::ProgramFolder {
 protected:
  void SetUp() override {
    ProgramFolder::SetUp();
    UnloadKeyFiles();
    SetKeyFileFolder(folder);
    Write("windowchecklist.dat", CheckListText(SampleRows()));
    Write("windowpcklist.dat", PackageText());
  }
  void TearDown() override {
    UnloadKeyFiles();
    ProgramFolder::TearDown();
  }
  // "kind:index" of each hit.
  std::vector<std::wstring> Run(int type, const std::wstring& c = L"", const std::wstring& p = L"") {
    std::vector<ChecklistHit> hits;
    EXPECT_EQ(search.Search(type, c, p, hits), ChecklistSearch::Status::Ok);
    std::vector<std::wstring> out;
    for (const auto& h : hits)
      out.push_back(std::wstring(h.kind == ChecklistHit::Member ? L"M" : h.kind == ChecklistHit::Windows ? L"W" : L"P") +
                    std::to_wstring(h.index));
    return out;
  }
  ChecklistSearch search;
};

using V = std::vector<std::wstring>;

TEST_F(ChecklistEngine, TypesListTheirRowsMembersFirst) {
  // Members: the orphan (no "#PACKAGE" 9999) never, the second "Home" once.
  EXPECT_EQ(Run(kTypeAll), (V{L"M0", L"M1", L"M4", L"P0", L"W1", L"W2", L"P3", L"P4"}));
  // Under 단품 and Windows the file cells are compared as stored: " - " is no Windows entry.
  EXPECT_EQ(Run(kTypeSingle), (V{L"P0", L"P2", L"P3", L"P4"}));
  EXPECT_EQ(Run(kTypeWindows), (V{L"W1"}));
  EXPECT_EQ(Run(kTypePackage), (V{L"M0", L"M1", L"M4"}));
  EXPECT_EQ(search.PackageMembers(), (std::vector<int>{0, 1, 4}));
}

TEST_F(ChecklistEngine, FiltersAreTrimmedLowerCasedSubstrings) {
  EXPECT_EQ(Run(kTypeAll, L"  Micro "), (V{L"M0", L"M1", L"P0", L"W1", L"W2"}));
  EXPECT_EQ(Run(kTypeAll, L"Micro Focus"), V{});  // a blank inside counts
  EXPECT_EQ(Run(kTypeAll, L"", L"(pro)"), (V{L"M1"}));  // the member name with its edition
  EXPECT_EQ(Run(kTypeAll, L"microsoft", L"PRO"), (V{L"M1", L"W1", L"W2"}));
  EXPECT_EQ(Run(kTypeSingle, L"한글과"), (V{L"P3"}));
  EXPECT_EQ(Run(kTypePackage, L"hancom", L"office"), (V{L"M4"}));
}

TEST_F(ChecklistEngine, CellsOfProgramsAndMembers) {
  Run(kTypeAll);
  ChecklistCells m = search.Cells({ChecklistHit::Member, 1});
  EXPECT_EQ(m.type, L"패키지");
  EXPECT_EQ(m.company, L"Microsoft Corporation");
  EXPECT_EQ(m.product, L"Office 2019(Pro)");
  EXPECT_EQ(m.exe, L"-");
  EXPECT_EQ(m.price, L"599,000");
  EXPECT_EQ(search.Cells({ChecklistHit::Member, 4}).product, L"Hancom Office");
  ChecklistCells p = search.Cells({ChecklistHit::Program, 3});
  EXPECT_EQ(p.type, L"단품");
  EXPECT_EQ(p.company, L"한글과컴퓨터");
  EXPECT_EQ(p.exe, L"Hwp.exe");
  EXPECT_EQ(p.price, L"20,000");
  EXPECT_EQ(search.Cells({ChecklistHit::Windows, 1}).type, L"Windows");
}

TEST_F(ChecklistEngine, MissingFilesGiveTheirStatus) {
  std::filesystem::remove(Native("windowpcklist.dat"));
  std::vector<ChecklistHit> hits{{ChecklistHit::Program, 7}};
  EXPECT_EQ(search.Search(kTypeAll, L"", L"", hits), ChecklistSearch::Status::NoPackage);
  EXPECT_EQ(search.Search(kTypePackage, L"", L"", hits), ChecklistSearch::Status::NoPackage);
  EXPECT_EQ(hits.size(), 1u);  // left as it was
  EXPECT_EQ(Run(kTypeSingle).size(), 4u);  // needs the check list only
  UnloadKeyFiles();
  std::filesystem::remove(Native("windowchecklist.dat"));
  EXPECT_EQ(search.Search(kTypeSingle, L"", L"", hits), ChecklistSearch::Status::NoCheckList);
  // Nothing found before may be handed on now.
  EXPECT_TRUE(search.ValidEntries({{L"단품", 0}}).empty());
  std::vector<std::wstring> c{L"x"}, p{L"y"};
  EXPECT_FALSE(search.BuildWords(kTypeAll, c, p));
  EXPECT_EQ(c, V{L"x"});
}

TEST_F(ChecklistEngine, WordListsPerType) {
  V c, p;
  ASSERT_TRUE(search.BuildWords(kTypeAll, c, p));
  EXPECT_EQ(c, (V{L"MicroFocus", L"Microsoft Corporation", L"한글과컴퓨터", L"Adobe Inc.", L"Hancom"}));
  EXPECT_EQ(p.size(), 7u);
  ASSERT_TRUE(search.BuildWords(kTypePackage, c, p));
  EXPECT_EQ(c, (V{L"Microsoft Corporation", L"Hancom"}));
  EXPECT_EQ(p, (V{L"Office 2019", L"Hancom Office"}));
  ASSERT_TRUE(search.BuildWords(kTypeWindows, c, p));
  EXPECT_EQ(c, V{L"Microsoft"});
  EXPECT_EQ(p, V{L"Windows"});
}

// Search, reload the key files with a changed check list, add: nothing is handed on
// until the window has searched again, and then the indexes are those of the new list.
TEST_F(ChecklistEngine, IndexesNeverOutliveAReload) {
  Run(kTypeAll);
  EXPECT_TRUE(search.IsCurrent());
  EXPECT_EQ(search.ValidEntries({{L"단품", 3}, {L"패키지", 4}, {L"Windows", 1}}).size(), 3u);
  auto rows = SampleRows();
  rows.erase(rows.begin(), rows.begin() + 3);  // two rows left
  Write("windowchecklist.dat", CheckListText(rows));
  Write("windowpcklist.dat", PackageText({L"2002\tBasic\t1000\t3;"}));
  ReloadKeyFiles();
  EXPECT_FALSE(search.IsCurrent());
  EXPECT_TRUE(search.ValidEntries({{L"단품", 0}, {L"패키지", 0}}).empty());
  EXPECT_EQ(Run(kTypeAll), (V{L"M0", L"P0", L"P1"}));  // members rebuilt from the new list
  EXPECT_TRUE(search.IsCurrent());
  std::vector<ChecklistEntry> ok = search.ValidEntries(
      {{L"단품", 1}, {L"단품", 3}, {L"패키지", 0}, {L"패키지", 4}, {L"Windows", -1}, {L"기타", 0}});
  EXPECT_EQ(ok, (std::vector<ChecklistEntry>{{L"단품", 1}, {L"패키지", 0}}));
  EXPECT_EQ(search.Cells({ChecklistHit::Program, 1}).product, L"Acrobat Reader");
}

TEST_F(ChecklistEngine, OddKeyFilesNeitherCrashNorMislead) {
  // Empty names, a cell row of the wrong width (refused by the table), and one package
  // with 10,000 editions.
  V rows = {CheckRow(L"1", L"", L"", L"", L"", L""), L"short\trow", CheckRow(L"2", L"X", L"Y", L"a", L"b", L"abc")};
  Write("windowchecklist.dat", CheckListText(rows));
  V subs;
  for (int i = 0; i < 10000; ++i) subs.push_back(L"2001\tEd" + std::to_wstring(i) + L"\t" + std::to_wstring(i) + L"\t1;");
  Write("windowpcklist.dat", PackageText(subs));
  UnloadKeyFiles();
  std::vector<ChecklistHit> hits;
  ASSERT_EQ(search.Search(kTypeAll, L"", L"", hits), ChecklistSearch::Status::Ok);
  EXPECT_EQ(search.PackageMembers().size(), 10000u);
  EXPECT_EQ(hits.size(), 10000u + static_cast<std::size_t>(GetCheckListFile()->m_pCheckList->GetRowCount()));
  ChecklistCells blank = search.Cells(hits[10000]);
  EXPECT_EQ(blank.company, L"-");  // an empty cell is stored as "-"
  // A typed text outside code page 949 simply finds nothing.
  EXPECT_EQ(search.Search(kTypeSingle, L"\U0001F600", L"", hits), ChecklistSearch::Status::Ok);
  EXPECT_TRUE(hits.empty());
}

// ---- the "CHECK" drag data ----

std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int v : b) s.push_back(static_cast<char>(v));
  return s;
}

std::string Utf16(const char* ascii) {
  std::string s;
  for (; *ascii; ++ascii) {
    s.push_back(*ascii);
    s.push_back('\0');
  }
  return s;
}

TEST(ChecklistPayload, BytesOfThreeEntries) {
  const std::string expected = Bytes({0xFF, 0xFE, 0xFF, 0x0E}) + Utf16("FROM_CHECKLIST") + Bytes({3, 0, 0, 0}) +
                               Bytes({0xFF, 0xFE, 0xFF, 2, 0xE8, 0xB2, 0x88, 0xD4}) + Bytes({3, 0, 0, 0}) +
                               Bytes({0xFF, 0xFE, 0xFF, 3, 0x28, 0xD3, 0xA4, 0xD0, 0xC0, 0xC9}) + Bytes({0, 0, 0, 0}) +
                               Bytes({0xFF, 0xFE, 0xFF, 7}) + Utf16("Windows") + Bytes({0x12, 0x01, 0, 0});
  const std::vector<ChecklistEntry> entries = {{L"단품", 3}, {L"패키지", 0}, {L"Windows", 274}};
  EXPECT_EQ(EncodeChecklistPayload(entries), expected);
  std::vector<ChecklistEntry> back;
  ASSERT_TRUE(DecodeChecklistPayload(expected, back));
  EXPECT_EQ(back, entries);
  ASSERT_TRUE(DecodeChecklistPayload(EncodeChecklistPayload({}), back));
  EXPECT_TRUE(back.empty());
}

TEST(ChecklistPayload, ForeignOrBrokenDataIsRefused) {
  std::vector<ChecklistEntry> out;
  const std::string good = EncodeChecklistPayload({{L"단품", 1}, {L"단품", 2}});
  // A huge count with nothing behind it.
  plat::ArchiveWriter huge;
  huge.WriteString(kFromChecklist);
  huge.WriteUInt32(0xFFFFFFFFu);
  bool shortOfCount = false;
  EXPECT_TRUE(DecodeChecklistPayload(huge.Bytes(), out, &shortOfCount));
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(shortOfCount);
  // Cut inside the marker, the count or an entry: refused, nothing half-read. Cut
  // between entries: the complete entries are kept and the payload counts as short.
  const std::size_t header = EncodeChecklistPayload({}).size();
  const std::size_t first = header + (good.size() - header) / 2;
  for (std::size_t n = 0; n < good.size(); ++n) {
    SCOPED_TRACE(n);
    if (n == header || n == first) {
      EXPECT_TRUE(DecodeChecklistPayload(good.substr(0, n), out, &shortOfCount));
      EXPECT_EQ(out.size(), n == first ? 1u : 0u);
      EXPECT_TRUE(shortOfCount);
    } else {
      EXPECT_FALSE(DecodeChecklistPayload(good.substr(0, n), out));
      EXPECT_TRUE(out.empty());
    }
  }
  // Another marker (the per-PC list's drag data).
  plat::ArchiveWriter kvd;
  kvd.WriteString(L"FROM_KVD");
  kvd.WriteUInt32(0);
  EXPECT_FALSE(DecodeChecklistPayload(kvd.Bytes(), out));
}

// ---- the target-PC offer ----

class PcOffers : public ::testing::Test {
 protected:
  void SetUp() override {
    users = file.GetTable(L"#USERINFO");
    sw = file.GetTable(L"#SWLIST");
    history = file.GetTable(L"#PCHISTORY");
    for (const wchar_t* u : {L"1\t본사\tPC-1\t김철수\t-\t-\t0\t-\t-", L"2\t지사\tPC-2\t이영희\t-\t-\t1\t-\t-",
                             L"3\t본사\tPC-3\t박민수\t-\t-\t0\t-\t-"})
      ASSERT_GE(users->AddRowText(u, L"\t"), 0);
    ASSERT_GE(sw->AddRowText(L"10\t1\t1001\tV\tP\t0\t3\t-\t0\t-\t-\t-\t0", L"\t"), 0);
    ASSERT_GE(sw->AddRowText(L"11\t1\t1002\tV\tQ\t0\tx\t-\t0\t-\t-\t-\t0", L"\t"), 0);
  }
  void Install(const std::wstring& user, const std::wstring& swId) {
    ASSERT_GE(history->AddRowText(user + L"\t" + swId + L"\ta.exe\t-\t-\t-\t-", L"\t"), 0);
  }
  std::vector<int> Rows(int swRow) {
    std::vector<int> r;
    for (const auto& o : OfferPcs(file, swRow)) r.push_back(o.userRow);
    return r;
  }
  CFileRST file;
  CTable *users = nullptr, *sw = nullptr, *history = nullptr;
};

TEST_F(PcOffers, WithoutAProgramEveryPcNumberedFromOne) {
  auto offers = OfferPcs(file, -1);
  ASSERT_EQ(offers.size(), 3u);
  EXPECT_EQ(offers[1].number, L"2");
  EXPECT_EQ(offers[1].group, L"지사");
  EXPECT_EQ(offers[1].user, L"이영희");
  EXPECT_EQ(offers[1].pc, L"PC-2");
  EXPECT_EQ(offers[1].kind, L"조립");
  EXPECT_EQ(offers[0].kind, L"브랜드");
}

TEST_F(PcOffers, PcsWithTheProgramAreLeftOutAndTheRestNumberedWithoutGaps) {
  Install(L"1", L"10");
  Install(L"1", L"10");  // twice on one PC
  auto offers = OfferPcs(file, 0);
  ASSERT_EQ(offers.size(), 2u);
  EXPECT_EQ(offers[0].userRow, 1);
  EXPECT_EQ(offers[1].userRow, 2);
  EXPECT_EQ(offers[1].number, L"2");
}

// Three installations for three PCs, one of them on a PC that is gone: a PC is still
// left to offer.
TEST_F(PcOffers, AnOrphanInstallationLeavesAPcToOffer) {
  Install(L"1", L"10");
  Install(L"2", L"10");
  Install(L"99", L"10");
  EXPECT_EQ(Rows(0), (std::vector<int>{2}));
  Install(L"3", L"10");
  EXPECT_TRUE(Rows(0).empty());  // now none is left
}

TEST_F(PcOffers, InstallationsRaiseTheCountByTheRowsAdded) {
  EXPECT_EQ(AddInstallations(file, 0, {0, 2}, L"p.exe"), 2);
  EXPECT_EQ(sw->GetCell(0, L"INSTALL_CNT"), L"5");
  ASSERT_EQ(history->GetRowCount(), 2);
  EXPECT_EQ(history->GetRowText(1), L"3\t10\tp.exe\t-\t-\t-\t-");
  // A count that is not a number counts as -1.
  EXPECT_EQ(AddInstallations(file, 1, {1}, L"-"), 1);
  EXPECT_EQ(sw->GetCell(1, L"INSTALL_CNT"), L"0");
  EXPECT_EQ(AddInstallations(file, 5, {1}, L"-"), 0);  // no such program
}

}  // namespace
