// Adding programs to a result file: lines chosen in the check list (programs, Windows
// entries, package editions, stale and unknown rows, missing key files), direct entry
// in both views, and the drop of "CHECK" data onto a result list.
#include <gtest/gtest.h>

#include <climits>

#include "collector/data/tests/data_test_support.h"
#include "collector/shell/checklist/core/ChecklistPayload.h"
#include "collector/shell/rst/core/RstAdding.h"
#include "platform/archive.h"
#include "platform/prompt.h"

using datatest::Section;

namespace {

// Builds one tab-separated "#CHECKLIST" row. The program file name fills two neighbouring columns,
// and the columns without a parameter hold fixed filler, so a case varies just the values the
// adding is tested on.
std::wstring CheckRow(const std::wstring& dbId, const std::wstring& company, const std::wstring& product,
                      const std::wstring& exe, const std::wstring& price, const std::wstring& swType) {
  return dbId + L"\tC\tP\t1.0\t" + exe + L"\t" + exe + L"\t" + company + L"\t" + product + L"\t" + price + L"\t" +
         swType + L"\t1\tG\t1\t-\tnull\tNULL\tnull";
}

std::wstring CheckListText(const std::vector<std::wstring>& rows) {
  return Section(L"#HEADER", {L"20250314093000"}) + Section(L"#CHECKLIST", rows);
}

// The tests name these rows by their position from 0: 0 is the program already in the result, 1
// the Windows entry, 2 has a word as SW_TYPE, 3 has no company and 4 has a manual twin. A row put
// in between would shift the numbers in the cases.
const std::vector<std::wstring> kCheckRows = {
    CheckRow(L"1001", L"MicroFocus", L"Visual COBOL", L"cobol.exe", L"1000", L"0"),
    CheckRow(L"1002", L"Microsoft Corporation", L"Windows 10 Pro", L"-", L"289000", L"0"),
    CheckRow(L"1003", L"한글과컴퓨터", L"한컴오피스 한글", L"Hwp.exe", L"20000", L"상용"),
    CheckRow(L"1004", L"", L"Nameless", L"n.exe", L"0", L"1"),
    CheckRow(L"1005", L"Adobe Inc.", L"Acrobat Reader", L"AcroRd32.exe", L"0", L"2")};

// Package lines are chosen by their position in "#SUB", whose first column leads to the package.
// Position 1 is Pro of 2001, position 2 points to 9999, which has no package, and positions 3 and
// 4 are two editions of 2002, whose product name ends in a blank that must be trimmed.
std::wstring PackageText() {
  return Section(L"#HEADER", {L"20250314093000"}) +
         Section(L"#PACKAGE", {L"2001\tMicrosoft Corporation\tOffice 2019\t0\t1\tG\t0\t1;2",
                               L"2002\tHancom\tHancom Office \t4\t1\tG\t0\t3"}) +
         Section(L"#SUB", {L"2001\tHome\t189000\t1;", L"2001\tPro\t599000\t1;2;", L"9999\tOrphan\t1\t1;",
                           L"2002\t-\t50000\t3;", L"2002\t0\t40000\t3;"});
}

class ResultAdding : public datatest::ProgramFolder {
 protected:
  void SetUp() override {
    ProgramFolder::SetUp();
    // Key files are held outside the fixture, so those of an earlier test are dropped first. The
    // folder and both files have to be in place before a test first asks for them.
    UnloadKeyFiles();
    SetKeyFileFolder(folder);
    Write("windowchecklist.dat", CheckListText(kCheckRows));
    Write("windowpcklist.dat", PackageText());
    // The PC IDs are 1, 2 and 5, so row 2 holds ID 5. Code that mixes up a row index with an ID
    // then writes a visibly wrong installation row.
    for (const wchar_t* u : {L"1\t영업부\tPC-A\t김철수\tcpu\tos\t0\t-\t-", L"2\t개발부\tPC-B\t이영희\tcpu\tos\t1\t-\t-",
                             L"5\t총무부\tPC-C\t박민수\tcpu\tos\t0\t-\t-"})
      ASSERT_GE(file.m_pUserInfo->AddRowText(u, L"\t"), 0);
    // A licensed program (other letter case than the check list), a manual twin of
    // check-list row 4, and a package edition already present.
    for (const wchar_t* s : {L"1\t1\t1001\tmicrofocus\tVISUAL cobol\t1000\t1\t-\t0\t-\t-\t-\t0",
                             L"2\t3\t0\tAdobe Inc.\tAcrobat Reader\t0\t1\tAdobe Inc.\t0\tAR\tar.exe\t1\t0",
                             L"7\t0\t2001\tMicrosoft Corporation\tOffice 2019(Home)\t189000\t1\t-\t0\t-\t-\t-\t0"})
      ASSERT_GE(file.m_pSwList->AddRowText(s, L"\t"), 0);
    for (const wchar_t* h : {L"1\t1\tcobol.exe\t-\t-\t-\t-", L"2\t2\tar.exe\t-\t-\t-\t-", L"1\t7\t-\t-\t-\t-\t-"})
      ASSERT_GE(file.m_pPcHistory->AddRowText(h, L"\t"), 0);
  }
  void TearDown() override {
    UnloadKeyFiles();
    ProgramFolder::TearDown();
  }
  // Returns the rows from the given index on. With 3, the number of rows SetUp puts into each
  // table, just the added ones are left, and the list is empty when nothing was added.
  std::vector<std::wstring> Rows(CTable& t, int from) {
    std::vector<std::wstring> out;
    for (int i = from; i < t.GetRowCount(); ++i) out.push_back(t.GetRowText(i));
    return out;
  }
  CFileRST file;
};

TEST_F(ResultAdding, ChecklistLinesTable) {
  // The word decides which table the row index refers to: "단품" and "Windows" count in
  // "#CHECKLIST", "패키지" in "#SUB". Users are PC IDs, not row indexes, and the result is the row of
  // the program in "#SWLIST", so 0 is a success.
  struct Case {
    const char* what;
    const wchar_t* word;
    unsigned row;
    int mode;
    std::vector<std::wstring> users;
    int result;                               // -1: nothing added
    std::vector<std::wstring> newPrograms;    // rows appended to "#SWLIST"
    std::vector<std::wstring> newInstalls;    // rows appended to "#PCHISTORY"
  };
  // In mode 1 a new check-list program becomes manual (3), in mode 0 licensed (1). For example,
  // row 4 for PCs 1 and 5 in mode 0 gives ID 8, kind 1, a count of 2 and two installation rows. A
  // program that is found gets just the installation row.
  const std::vector<Case> cases = {
      {"program found ignoring case, per-PC view", L"단품", 0, 1, {L"1"}, 0, {}, {L"1\t1\tcobol.exe\t-\t-\t-\t-"}},
      {"manual twin is no match: new manual row in the per-PC view", L"단품", 4, 1, {L"2"}, 3,
       {L"8\t3\t1005\tAdobe Inc.\tAcrobat Reader\t0\t1\t-\t2\t-\t-\t-\t0"}, {L"2\t8\tAcroRd32.exe\t-\t-\t-\t-"}},
      {"new program for two PCs in the per-program view", L"단품", 4, 0, {L"1", L"5"}, 3,
       {L"8\t1\t1005\tAdobe Inc.\tAcrobat Reader\t0\t1\t-\t2\t-\t-\t-\t0"},
       {L"1\t8\tAcroRd32.exe\t-\t-\t-\t-", L"5\t8\tAcroRd32.exe\t-\t-\t-\t-"}},
      {"Windows entry gets ETC OS", L"Windows", 1, 0, {L"5"}, 3,
       {L"8\t1\t1002\tMicrosoft Corporation\tWindows 10 Pro\t289000\t1\tOS\t0\t-\t-\t-\t0"},
       {L"5\t8\t-\t-\t-\t-\t-"}},
      {"SW_TYPE as the key file writes it", L"단품", 2, 1, {L"1"}, 3,
       {L"8\t3\t1003\t한글과컴퓨터\t한컴오피스 한글\t20000\t1\t-\t상용\t-\t-\t-\t0"}, {L"1\t8\tHwp.exe\t-\t-\t-\t-"}},
      {"an empty company is written as -", L"단품", 3, 1, {L"1"}, 3,
       {L"8\t3\t1004\t-\tNameless\t0\t1\t-\t1\t-\t-\t-\t0"}, {L"1\t8\tn.exe\t-\t-\t-\t-"}},
      {"package edition found", L"패키지", 0, 1, {L"2"}, 2, {}, {L"2\t7\t-\t-\t-\t-\t-"}},
      {"new package edition", L"패키지", 1, 0, {L"1"}, 3,
       {L"8\t0\t2001\tMicrosoft Corporation\tOffice 2019(Pro)\t599000\t1\t-\t0\t-\t-\t-\t0"},
       {L"1\t8\t-\t-\t-\t-\t-"}},
      {"edition named - has no suffix, product trimmed", L"패키지", 3, 0, {L"1"}, 3,
       {L"8\t0\t2002\tHancom\tHancom Office\t50000\t1\t-\t4\t-\t-\t-\t0"}, {L"1\t8\t-\t-\t-\t-\t-"}},
      {"edition named 0 finds the same program", L"패키지", 4, 1, {L"1"}, -1, {}, {}},
      {"package unknown", L"패키지", 2, 0, {L"1"}, -1, {}, {}},
      {"check-list row out of range", L"단품", 5, 1, {L"1"}, -1, {}, {}},
      {"huge row index", L"Windows", UINT_MAX, 1, {L"1"}, -1, {}, {}},
      {"sub row out of range", L"패키지", 5, 0, {L"1"}, -1, {}, {}},
      {"another word", L"폰트", 0, 1, {L"1"}, -1, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh result is filled from the fixture's rows for each case, so rows added by one case
    // cannot be found by the next and new IDs start at 8 again.
    CFileRST f;
    for (int i = 0; i < file.m_pUserInfo->GetRowCount(); ++i) f.m_pUserInfo->AddRow(*file.m_pUserInfo->GetRow(i));
    for (int i = 0; i < file.m_pSwList->GetRowCount(); ++i) f.m_pSwList->AddRow(*file.m_pSwList->GetRow(i));
    for (int i = 0; i < file.m_pPcHistory->GetRowCount(); ++i) f.m_pPcHistory->AddRow(*file.m_pPcHistory->GetRow(i));
    // This case is picked out by the words "named 0" in its label, and the row, users and -1 in
    // the table are not used for it. With another label it would take the common path and fail,
    // since the edition is added there as row 3.
    const bool editionZero = std::string(c.what).find("named 0") != std::string::npos;
    if (editionZero) {
      // The "-" edition first, then the "0" edition of the same package: one program.
      ASSERT_EQ(rst::AddChecklistLine(f, GetCheckListFile().get(), GetPackageFile().get(), 3, L"패키지", 1, {L"1"}), 3);
      EXPECT_EQ(rst::AddChecklistLine(f, GetCheckListFile().get(), GetPackageFile().get(), 4, L"패키지", 1, {L"2"}), 3);
      // Three seeded programs and one new one: the second call found row 3 because neither edition
      // name adds a suffix, although their prices are 50000 and 40000.
      EXPECT_EQ(f.m_pSwList->GetRowCount(), 4);
      EXPECT_EQ(Rows(*f.m_pPcHistory, 3), (std::vector<std::wstring>{L"1\t8\t-\t-\t-\t-\t-", L"2\t8\t-\t-\t-\t-\t-"}));
      continue;
    }
    EXPECT_EQ(rst::AddChecklistLine(f, GetCheckListFile().get(), GetPackageFile().get(), c.row, c.word, c.mode, c.users),
              c.result);
    EXPECT_EQ(Rows(*f.m_pSwList, 3), c.newPrograms);
    EXPECT_EQ(Rows(*f.m_pPcHistory, 3), c.newInstalls);
  }
}

TEST_F(ResultAdding, MissingOrReloadedKeyFilesAddNothingWrong) {
  // No key file at all: every line is skipped.
  EXPECT_EQ(rst::AddChecklistLine(file, nullptr, nullptr, 0, L"단품", 1, {L"1"}), -1);
  EXPECT_EQ(rst::AddChecklistLine(file, nullptr, nullptr, 0, L"패키지", 1, {L"1"}), -1);
  // A check list alone does not help a package line, even though index 1 would be valid in it.
  EXPECT_EQ(rst::AddChecklistLine(file, GetCheckListFile().get(), nullptr, 1, L"패키지", 1, {L"1"}), -1);
  EXPECT_EQ(file.m_pSwList->GetRowCount(), 3);
  EXPECT_EQ(file.m_pPcHistory->GetRowCount(), 3);

  // Row 4 was chosen; then the check list was replaced by a shorter one.
  ASSERT_TRUE(GetCheckListFile());
  // The new list has two rows in swapped order: index 4 is now past the end, and index 1 means the
  // COBOL program where it meant the Windows entry before. The reload is needed because the old
  // list is already loaded.
  Write("windowchecklist.dat", CheckListText({kCheckRows[1], kCheckRows[0]}));
  ReloadKeyFiles();
  auto now = GetCheckListFile();
  ASSERT_TRUE(now);
  EXPECT_EQ(rst::AddChecklistLine(file, now.get(), GetPackageFile().get(), 4, L"단품", 0, {L"1"}), -1);
  // An index still inside the new table names the new table's row.
  EXPECT_EQ(rst::AddChecklistLine(file, now.get(), GetPackageFile().get(), 1, L"단품", 0, {L"2"}), 0);
  for (int i = 0; i < file.m_pSwList->GetRowCount(); ++i)
    EXPECT_EQ(file.m_pSwList->GetRowText(i).find(L"ERROR"), std::wstring::npos);
  // PC 2 is linked to program ID 1, which shows that index 1 was looked up in the new table.
  EXPECT_EQ(file.m_pPcHistory->GetRowText(3), L"2\t1\tcobol.exe\t-\t-\t-\t-");
}

TEST_F(ResultAdding, SameProgramTwiceCountsTwiceAfterTheRecount) {
  for (int k = 0; k < 2; ++k)
    ASSERT_EQ(rst::AddChecklistLine(file, GetCheckListFile().get(), nullptr, 0, L"단품", 1, {L"2"}), 0);
  // Adding does not merge repeated installations, so PC 2 now has two rows for the program. The
  // recount counts rows, not different PCs, which gives 3 and not 2.
  file.RecountTotals();
  EXPECT_EQ(file.m_pSwList->GetCell(0, L"INSTALL_CNT"), L"3");  // PC 1 once, PC 2 twice
}

TEST_F(ResultAdding, DirectEntryOnOnePc) {
  rst::DirectEntryTexts t{L"MICROFOCUS", L"visual COBOL", L"", L"", L"", L"vc.exe"};
  // A licensed program of the same names gets the installation.
  auto r = rst::DirectEntryOnPc(file, 2, rst::NormalizeDirectEntry(t));
  EXPECT_EQ(r.status, rst::DirectEntryResult::Added);
  EXPECT_EQ(r.swRow, 0);
  // Direct entry raises the count itself, from 1 to 2, without a call of RecountTotals.
  EXPECT_EQ(file.m_pSwList->GetCell(0, L"INSTALL_CNT"), L"2");
  // The second argument is a row index: row 2 is the PC with ID 5. The last of the typed texts is
  // the file name written here.
  EXPECT_EQ(file.m_pPcHistory->GetRowText(3), L"5\t1\tvc.exe\t-\t-\t-\t-");

  // A manual twin is never attached to: a new manual row, typed texts in ETC and GRP_*;
  // TAB and line breaks typed in become blanks, empty texts "-".
  t = {L"adobe inc.", L"ACROBAT reader", L"Acro\tbat", L"", L"1.0\r\n", L"a.exe"};
  r = rst::DirectEntryOnPc(file, 1, rst::NormalizeDirectEntry(t));
  EXPECT_EQ(r.status, rst::DirectEntryResult::Added);
  EXPECT_EQ(r.swRow, 3);
  // CR and LF become one blank each, so "1.0\r\n" ends in two blanks. The check-list ID is 0, as a
  // typed program has no entry there.
  EXPECT_EQ(file.m_pSwList->GetRowText(3), L"8\t3\t0\tadobe inc.\tACROBAT reader\t0\t1\tadobe inc.\t0\tAcro bat\t-\t1.0  \t0");
  EXPECT_EQ(file.m_pPcHistory->GetRowText(4), L"2\t8\ta.exe\t-\t-\t-\t-");

  // A PC row that does not exist, and no ID left: nothing.
  EXPECT_EQ(rst::DirectEntryOnPc(file, 3, rst::NormalizeDirectEntry(t)).status, rst::DirectEntryResult::Nothing);
  // With the largest 32-bit ID taken, there is no higher one to give. The entry in t needs a new
  // row, since manual twins are not attached to, so it has to be dropped without a trace.
  ASSERT_GE(file.m_pSwList->AddRowText(L"2147483647\t1\t1\tX\tY\t0\t1\t-\t0\t-\t-\t-\t0", L"\t"), 0);
  EXPECT_EQ(rst::DirectEntryOnPc(file, 0, rst::NormalizeDirectEntry(t)).status, rst::DirectEntryResult::Nothing);
  // Three seeded programs, one typed and the one with the largest ID make 5. The installations are
  // the three seeded and the two from the successful entries.
  EXPECT_EQ(file.m_pSwList->GetRowCount(), 5);
  EXPECT_EQ(file.m_pPcHistory->GetRowCount(), 5);
}

TEST_F(ResultAdding, DirectEntryForChosenPcs) {
  // The existence check of the per-program view looks at every GUBUN, ignoring case.
  EXPECT_EQ(rst::FindProgramRow(file, nullptr, L"ADOBE INC.", L"acrobat reader"), 1);
  // Names are compared whole: "Adobe" does not match "Adobe Inc.".
  EXPECT_EQ(rst::FindProgramRow(file, nullptr, L"Adobe", L"Acrobat Reader"), -1);

  const auto t = rst::NormalizeDirectEntry({L"Tiny", L"Tool", L"Tiny Tool", L"t.exe", L"2.0", L"tt.exe"});
  // The PCs are given as row indexes: 0 and 2 lead to IDs 1 and 5. The bad index is skipped
  // without giving up the others, and the count of 2 in the new row leaves it out too.
  auto r = rst::DirectEntryOnPcs(file, {0, 2, 7}, t);  // row 7 does not exist
  EXPECT_EQ(r.status, rst::DirectEntryResult::Added);
  EXPECT_EQ(r.installs, 2);
  EXPECT_EQ(file.m_pSwList->GetRowText(3), L"8\t3\t0\tTiny\tTool\t0\t2\tTiny\t0\tTiny Tool\tt.exe\t2.0\t0");
  EXPECT_EQ(Rows(*file.m_pPcHistory, 3),
            (std::vector<std::wstring>{L"1\t8\ttt.exe\t-\t-\t-\t-", L"5\t8\ttt.exe\t-\t-\t-\t-"}));
  // The item shown until the list is rebuilt: the representative name, all copies
  // unlicensed, row data the table row.
  const CKexListItem item = rst::DirectEntryListItem(file, 3);
  // The number shown is the table row plus one, padded to three digits: row 3 gives "004". Two
  // installations against no licence leave 2 unlicensed, which is 100 percent.
  EXPECT_EQ(item.m_cells, (std::vector<std::wstring>{L"004", L"3", L"상용", L"Tiny", L"Tiny Tool", L"2", L"0", L"2",
                                                     L"100", L"Tiny", L"0", L"0"}));
  EXPECT_EQ(item.m_nRowData, 3);
}

// ---- the drop ----

class ResultDrop : public ::testing::Test {
 protected:
  void SetUp() override { plat::SetPromptService(&prompts); }
  // The service is registered by pointer and prompts is a member of the fixture, so the pointer
  // has to be taken back before the fixture is destroyed.
  void TearDown() override { plat::SetPromptService(nullptr); }
  // Builds a request that is accepted unless a test changes it. The bytes are kept in the fixture,
  // so they outlive the request even where it merely refers to them. A second call overwrites
  // them.
  rst::DropRequest Request(const std::string& bytes) {
    payload = bytes;
    rst::DropRequest q;
    q.offersCheck = true;
    q.checkBytes = payload;
    // The callback records what it was given and reads addResult when it is called, so a case can
    // still change the answer after the request has been built.
    q.add = [this](const std::vector<unsigned>& r, const std::vector<std::wstring>& w) {
      ++calls;
      rows = r;
      words = w;
      return addResult;
    };
    return q;
  }
  plat::ScriptedPrompts prompts;
  std::string payload;
  int calls = 0, addResult = 1;
  std::vector<unsigned> rows;
  std::vector<std::wstring> words;
};

TEST_F(ResultDrop, EncodedRowsReachTheAddingNegativeOnesSkipped) {
  // The entry with -1 must vanish from both lists, or rows and words would no longer match by
  // position. The text of 300 characters is longer than a one-byte length can hold.
  const std::string bytes =
      EncodeChecklistPayload({{L"단품", 4}, {L"패키지", -1}, {L"Windows", 1}, {std::wstring(300, L'가'), 2}});
  EXPECT_TRUE(rst::HandleResultDrop(Request(bytes)));
  EXPECT_EQ(prompts.texts, std::vector<std::wstring>{rst::kAddQuestionText});
  EXPECT_EQ(rows, (std::vector<unsigned>{4, 1, 2}));
  EXPECT_EQ(words, (std::vector<std::wstring>{L"단품", L"Windows", std::wstring(300, L'가')}));

  // The per-PC view with exactly one PC selected is the same.
  auto q = Request(bytes);
  q.viewMode = 1;
  q.selectedPcs = 1;
  EXPECT_TRUE(rst::HandleResultDrop(q));
  // The counter was not reset, so 2 stands for one call from each of the two drops.
  EXPECT_EQ(calls, 2);
}

TEST_F(ResultDrop, RefusalsTable) {
  const std::string good = EncodeChecklistPayload({{L"단품", 0}, {L"단품", 1}});
  // This payload is well formed and differs in its marker, which ends the drop without a message.
  // The next one has the right marker but announces 4294967295 entries and holds none, so the
  // count must be checked against the bytes that are there.
  plat::ArchiveWriter other;
  other.WriteString(L"FROM_KVD");
  other.WriteUInt32(0);
  plat::ArchiveWriter huge;
  huge.WriteString(L"FROM_CHECKLIST");
  huge.WriteUInt32(0xFFFFFFFFu);
  struct Case {
    const char* what;
    std::function<void(rst::DropRequest&)> change;
    int answer;                          // to the question, when asked
    std::vector<std::wstring> prompts;   // texts shown, in order
    int calls;
  };
  const std::wstring q = rst::kAddQuestionText;
  // The expected texts also fix the order of the checks. Disabled drops, a missing format and a
  // missing file are settled before the question. The payload and the number of selected PCs are
  // looked at after a Yes, so their messages follow the question.
  const std::vector<Case> cases = {
      {"drops disabled", [](rst::DropRequest& r) { r.dropEnabled = false; }, plat::IDYES, {}, 0},
      {"no usable format", [](rst::DropRequest& r) { r.offersCheck = false; }, plat::IDYES, {rst::kDropNoInfoText}, 0},
      {"no result file", [](rst::DropRequest& r) { r.hasFile = false; }, plat::IDYES, {rst::kDropNoInfoText}, 0},
      {"answer No", [](rst::DropRequest&) {}, plat::IDNO, {q}, 0},
      {"RST only changes nothing",
       [](rst::DropRequest& r) {
         r.offersCheck = false;
         r.offersRst = true;
       },
       plat::IDYES, {q}, 0},
      {"another marker", [&](rst::DropRequest& r) { r.checkBytes = other.Bytes(); }, plat::IDYES, {q}, 0},
      {"truncated payload",
       [&](rst::DropRequest& r) { r.checkBytes = std::string_view(good).substr(0, good.size() - 3); }, plat::IDYES,
       {q, rst::kDropNoInfoText}, 0},
      {"count beyond the bytes", [&](rst::DropRequest& r) { r.checkBytes = huge.Bytes(); }, plat::IDYES,
       {q, rst::kDropNoInfoText}, 0},
      {"per-PC view, no PC",
       [](rst::DropRequest& r) { r.viewMode = 1; }, plat::IDYES, {q, rst::kDropSelectPcText}, 0},
      {"per-PC view, two PCs",
       [](rst::DropRequest& r) {
         r.viewMode = 1;
         r.selectedPcs = 2;
       },
       plat::IDYES, {q, rst::kDropOnePcText}, 0},
      {"adding refused", [this](rst::DropRequest&) { addResult = 0; }, plat::IDYES, {q, rst::kDropRefusedText}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    prompts.texts.clear();
    prompts.answers = {c.answer};
    calls = 0;
    // The reset has to come before the change is applied, because the last case sets addResult to
    // 0 in its change.
    addResult = 1;
    auto r = Request(good);
    c.change(r);
    EXPECT_FALSE(rst::HandleResultDrop(r));
    EXPECT_EQ(prompts.texts, c.prompts);
    // A refusal must not reach the callback. The last case is the exception with one call, since
    // there the callback itself refuses.
    EXPECT_EQ(calls, c.calls);
  }
}

}  // namespace
