// The result file's editing operations on a small result file: three PCs, four
// programs (one counted "-", one counted 0), six installations.
#include <gtest/gtest.h>

#include "collector/data/FileRST.h"
#include "data_test_support.h"
#include "platform/prompt.h"

using datatest::Section;

namespace {

// One #BASEINFO row of 21 cells. Cell 16, counted from 0, is PC_COUNT and the first is AREA; the
// others hold "v" and their index, so a shifted column would show.
std::wstring BaseInfo(const std::wstring& pcCount) {
  std::wstring row = L"서울";
  for (int i = 1; i < 21; ++i) row += L"\t" + (i == 16 ? pcCount : L"v" + std::to_wstring(i));
  return row;
}

std::wstring Pc(int id) {
  return std::to_wstring(id) + L"\tG" + std::to_wstring(id) + L"\tPC" + std::to_wstring(id) + L"\tU" +
         std::to_wstring(id) + L"\t-\tWin\t0\t10.0.0." + std::to_wstring(id) + L"\tcpu";
}

// Thirteen cells, with INSTALL_CNT the seventh and RIGHT_CNT the last. The third cell is "1"
// followed by the id, which lets a merge test see that this cell survives when the ID is
// renumbered.
std::wstring Program(const std::wstring& id, const std::wstring& company, const std::wstring& product,
                     const std::wstring& install, const std::wstring& right, const std::wstring& gubun = L"1") {
  return id + L"\t" + gubun + L"\t1" + id + L"\t" + company + L"\t" + product + L"\t100\t" + install + L"\t-\t0\tg\tg\tg\t" +
         right;
}

// An installation; its PATH names it.
std::wstring Install(const std::wstring& user, const std::wstring& sw, const std::wstring& path) {
  return user + L"\t" + sw + L"\tx.exe\t" + path + L"\t-\t-\t-";
}

// Program 0 is installed as h0, h2 and h4, program 1 as h1 and h3, program 2 as h5, and program 5
// not at all. The PC count says 9 although three PCs are listed, so a test can tell whether it was
// rewritten. The gap before ID 5 shows that new programs are numbered from 6, not from the row
// count.
std::wstring BaseText() {
  return Section(L"#HEADER", {L"Kestralux2019.20190415"}) + Section(L"#BASEINFO", {BaseInfo(L"9")}) +
         Section(L"#USERINFO", {Pc(0), Pc(1), Pc(2)}) +
         Section(L"#SWLIST", {Program(L"0", L"A", L"P", L"3", L"3"), Program(L"1", L"B", L"Q", L"-", L"-"),
                              Program(L"2", L"C", L"R", L"1", L"0"), Program(L"5", L"D", L"S", L"0", L"0")}) +
         Section(L"#PCHISTORY", {Install(L"0", L"0", L"h0"), Install(L"1", L"1", L"h1"), Install(L"1", L"0", L"h2"),
                                 Install(L"0", L"1", L"h3"), Install(L"2", L"0", L"h4"), Install(L"2", L"2", L"h5")});
}

class Editing : public datatest::ProgramFolder {
 protected:
  void SetUp() override {
    ProgramFolder::SetUp();
    Write("CheckOut/RST/base.rst", BaseText());
    ASSERT_TRUE(rst.Load(Path("CheckOut/RST/base.rst"), true));
    plat::SetPromptService(&prompts);
  }
  void TearDown() override {
    // The service holds a pointer to a member of this fixture, so it is taken back before the
    // fixture is destroyed.
    plat::SetPromptService(nullptr);
    ProgramFolder::TearDown();
  }
  // The programs as ID:INSTALL_CNT:RIGHT_CNT.
  static std::vector<std::wstring> ProgramsOf(const CFileRST& f) {
    std::vector<std::wstring> out;
    for (int r = 0; r < f.m_pSwList->GetRowCount(); ++r)
      out.push_back(f.m_pSwList->GetCell(r, L"ID") + L":" + f.m_pSwList->GetCell(r, L"INSTALL_CNT") + L":" +
                    f.m_pSwList->GetCell(r, L"RIGHT_CNT"));
    return out;
  }
  std::vector<std::wstring> Programs() const { return ProgramsOf(rst); }
  std::vector<std::wstring> Installs() const { return Column(rst.m_pPcHistory.get(), L"PATH"); }
  static std::vector<std::wstring> Column(const CTable* t, const wchar_t* column) {
    std::vector<std::wstring> out;
    for (int r = 0; r < t->GetRowCount(); ++r) out.push_back(t->GetCell(r, column));
    return out;
  }
  std::wstring PcCount() const { return rst.m_pBaseInfo->GetCell(0, L"PC_COUNT"); }

  CFileRST rst;
  plat::ScriptedPrompts prompts;
};

using V = std::vector<std::wstring>;
using U = std::vector<unsigned>;

}  // namespace

// Ordinals count from 1 among one program's installations, in the order of #PCHISTORY. Those that
// were found are taken out of the caller's list and the rest stay in it: for program 0, {3, 9, 1}
// deletes h4 and h0 and leaves {9}. A call that deletes something also drops programs whose count
// is 0, so program 5 goes; a call that deletes nothing returns false and keeps it.
TEST_F(Editing, DeleteInstallRows) {
  struct Case {
    const char* what;
    int program;
    U ordinals;
    bool result;
    // What the caller's list must hold afterwards: the ordinals that matched no installation.
    U left;
    V programs;
    V installs;
  };
  const Case cases[] = {
      {"the second of three", 0, {2}, true, {}, {L"0:2:2", L"1:-:-", L"2:1:0"}, {L"h0", L"h1", L"h3", L"h4", L"h5"}},
      {"no such installation", 0, {5}, false, {5}, {L"0:3:3", L"1:-:-", L"2:1:0", L"5:0:0"},
       {L"h0", L"h1", L"h2", L"h3", L"h4", L"h5"}},
      {"some of the ordinals", 0, {3, 9, 1}, true, {9}, {L"0:1:1", L"1:-:-", L"2:1:0"}, {L"h1", L"h2", L"h3", L"h5"}},
      // The count read "-": the installation left keeps the program (and its count).
      {"count not a number", 1, {1}, true, {}, {L"0:3:3", L"1:1:-1", L"2:1:0"},
       {L"h0", L"h2", L"h3", L"h4", L"h5"}},
      {"the last installation", 2, {1}, true, {}, {L"0:3:3", L"1:-:-"}, {L"h0", L"h1", L"h2", L"h3", L"h4"}},
      {"no ordinals", 0, {}, false, {}, {L"0:3:3", L"1:-:-", L"2:1:0", L"5:0:0"},
       {L"h0", L"h1", L"h2", L"h3", L"h4", L"h5"}},
      {"no such program", 9, {1}, false, {1}, {L"0:3:3", L"1:-:-", L"2:1:0", L"5:0:0"},
       {L"h0", L"h1", L"h2", L"h3", L"h4", L"h5"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts from a new object with the rows loaded in SetUp, so that one deletion does
    // not shift the ordinals of the next.
    CFileRST fresh;
    fresh.m_pSwList->m_arrRows = rst.m_pSwList->m_arrRows;
    fresh.m_pPcHistory->m_arrRows = rst.m_pPcHistory->m_arrRows;
    // A copy, because the cases are const and the call changes the list it is given.
    U ordinals = c.ordinals;
    EXPECT_EQ(fresh.DeleteInstallRows(c.program, &ordinals), c.result);
    EXPECT_EQ(ordinals, c.left);
    EXPECT_EQ(ProgramsOf(fresh), c.programs);
    EXPECT_EQ(Column(fresh.m_pPcHistory.get(), L"PATH"), c.installs);
  }
}

TEST_F(Editing, DeleteSwRowsTakesTheirInstallationsAlong) {
  U none;
  EXPECT_FALSE(rst.DeleteSwRows(&none));
  // With nothing to delete, program 5 stays although its count is 0.
  EXPECT_EQ(Programs().size(), 4u);
  U rows{0, 2};
  EXPECT_TRUE(rst.DeleteSwRows(&rows));
  // The list comes back in descending order, the order in which removing one row does not shift
  // the rows still to be removed.
  EXPECT_EQ(rows, (U{2, 0}));
  EXPECT_EQ(Programs(), V{L"1:-:-"});  // the uninstalled one goes too; counts are not touched
  EXPECT_EQ(Installs(), (V{L"h1", L"h3"}));
}

// Deleting PC 1 takes h1 and h2 along. Program 0 then has h0 and h4 left and becomes 2:2; program
// 1 has h3 left, so its "-" counts become 1 and -1.
TEST_F(Editing, DeleteUserRowsRecountsAndWritesThePcCount) {
  U outOfRange{7};
  // The call fails but still has an effect: program 5, which has no installations, is removed even
  // though no PC was.
  EXPECT_FALSE(rst.DeleteUserRows(&outOfRange));
  EXPECT_EQ(Programs(), (V{L"0:3:3", L"1:-:-", L"2:1:0"}));  // no recount, but no program without installations
  EXPECT_EQ(PcCount(), L"9");

  U rows{1};
  EXPECT_TRUE(rst.DeleteUserRows(&rows));
  EXPECT_EQ(Column(rst.m_pUserInfo.get(), L"ID"), (V{L"0", L"2"}));
  EXPECT_EQ(Installs(), (V{L"h0", L"h3", L"h4", L"h5"}));
  EXPECT_EQ(Programs(), (V{L"0:2:2", L"1:1:-1", L"2:1:0"}));
  EXPECT_EQ(PcCount(), L"2");

  // A PC without installations.
  rst.m_pUserInfo->AddRowText(Pc(3), L"\t");
  // A row index, not a PC ID: after the first deletion the rows are PCs 0, 2 and 3, so index 2 is
  // the PC just added.
  U last{2};
  EXPECT_TRUE(rst.DeleteUserRows(&last));
  EXPECT_EQ(Column(rst.m_pUserInfo.get(), L"ID"), (V{L"0", L"2"}));
  EXPECT_EQ(PcCount(), L"2");
}

TEST_F(Editing, RecountTotalsAndRemoveUninstalledRows) {
  // A right count above the number of installations is lowered to it, so 5 becomes 3. A "-" comes
  // back as -1, and program 2 keeps its 0 although it has one installation.
  rst.m_pSwList->SetCell(0, L"RIGHT_CNT", L"5");
  rst.RecountTotals();
  // Program 5 is still listed: the recount writes its 0 but does not remove the row.
  EXPECT_EQ(Programs(), (V{L"0:3:3", L"1:2:-1", L"2:1:0", L"5:0:0"}));
  EXPECT_EQ(PcCount(), L"3");
  EXPECT_EQ(rst.m_pBaseInfo->GetCell(0, L"AREA"), L"서울");

  CFileRST noBase;  // "#BASEINFO" without a row stays without one
  noBase.m_pUserInfo->AddRowText(Pc(0), L"\t");
  noBase.RecountTotals();
  EXPECT_EQ(noBase.m_pBaseInfo->GetRowCount(), 0);

  CFileRST zeros;
  // Several zero rows stand next to each other, which would catch a loop that skips the row after
  // a removed one. "00" counts as zero too, while "-" does not, so programs 1 and 5 remain.
  for (const auto& p : {Program(L"0", L"A", L"P", L"0", L"0"), Program(L"1", L"A", L"P", L"-", L"0"),
                        Program(L"2", L"A", L"P", L"0", L"0"), Program(L"3", L"A", L"P", L"0", L"0"),
                        Program(L"4", L"A", L"P", L"00", L"0"), Program(L"5", L"A", L"P", L"2", L"0")})
    zeros.m_pSwList->AddRowText(p, L"\t");
  EXPECT_TRUE(zeros.RemoveUninstalledRows());
  EXPECT_EQ(Column(zeros.m_pSwList.get(), L"ID"), (V{L"1", L"5"}));
}

TEST_F(Editing, ClearPersonalInfo) {
  // The argument picks the column to overwrite with "-": 3 is PC_IP, and 0 to 2 together cover the
  // three cells after the ID.
  EXPECT_TRUE(rst.ClearPersonalInfo(3));
  EXPECT_EQ(Column(rst.m_pUserInfo.get(), L"PC_IP"), (V{L"-", L"-", L"-"}));
  EXPECT_EQ(Column(rst.m_pUserInfo.get(), L"PC_NAME"), (V{L"PC0", L"PC1", L"PC2"}));
  // A number that stands for no column still returns true and changes nothing.
  EXPECT_TRUE(rst.ClearPersonalInfo(7));
  EXPECT_EQ(Column(rst.m_pUserInfo.get(), L"GROUP_NAME"), (V{L"G0", L"G1", L"G2"}));
  EXPECT_TRUE(rst.ClearPersonalInfo(0));
  EXPECT_TRUE(rst.ClearPersonalInfo(1));
  EXPECT_TRUE(rst.ClearPersonalInfo(2));
  EXPECT_EQ(rst.m_pUserInfo->GetRowText(1), L"1\t-\t-\t-\t-\tWin\t0\t-\tcpu");
}

namespace {
// PC and program IDs differ from those in the base file, so installations end up right only if
// both of their IDs are translated. The PC count of 77 must not reach the target.
std::wstring SourceText() {
  return Section(L"#HEADER", {L"other"}) + Section(L"#BASEINFO", {BaseInfo(L"77")}) +
         Section(L"#USERINFO", {Pc(7), Pc(8)}) +
         Section(L"#SWLIST", {Program(L"3", L"a", L"p", L"-", L"2"),      // matches A/P ignoring case
                              Program(L"4", L"b", L"Q", L"2", L"-"),      // matches B/Q, whose counts read "-"
                              Program(L"9", L"New", L"App", L"1", L"1", L"3")}) +
         Section(L"#PCHISTORY", {Install(L"7", L"3", L"s0"), Install(L"8", L"4", L"s1"), Install(L"7", L"9", L"s2"),
                                 Install(L"99", L"9", L"s3")});  // a PC the source does not list
}
}  // namespace

// The source's PCs 7 and 8 become 3 and 4. Its programs 3 and 4 match the existing 0 and 1 by
// company and product, and program 9 is added as 6. The installations follow these new IDs, and s3
// is dropped because its PC 99 is not listed.
TEST_F(Editing, MergeRstAddsPcsAndSumsMatchingPrograms) {
  EXPECT_FALSE(rst.MergeRst(nullptr));
  Write("src.rst", SourceText());
  CFileRST source;
  ASSERT_TRUE(source.Load(Path("src.rst"), true));
  ASSERT_TRUE(rst.MergeRst(&source));
  EXPECT_EQ(Column(rst.m_pUserInfo.get(), L"ID"), (V{L"0", L"1", L"2", L"3", L"4"}));
  // Just the ID is rewritten; the other cells of the PC's row are taken over as they are.
  EXPECT_EQ(rst.m_pUserInfo->GetRowText(3), L"3\tG7\tPC7\tU7\t-\tWin\t0\t10.0.0.7\tcpu");
  // A count that is not a number adds nothing (and two of them leave the cell alone).
  EXPECT_EQ(Programs(), (V{L"0:3:5", L"1:2:-", L"2:1:0", L"5:0:0", L"6:1:1"}));
  // The row keeps its third cell "19" from the source, where the program's ID was 9.
  EXPECT_EQ(rst.m_pSwList->GetRowText(4), L"6\t3\t19\tNew\tApp\t100\t1\t-\t0\tg\tg\tg\t1");
  EXPECT_EQ(rst.m_pPcHistory->GetRowCount(), 9);
  EXPECT_EQ(rst.m_pPcHistory->GetRowText(6), Install(L"3", L"0", L"s0"));
  EXPECT_EQ(rst.m_pPcHistory->GetRowText(7), Install(L"4", L"1", L"s1"));
  EXPECT_EQ(rst.m_pPcHistory->GetRowText(8), Install(L"3", L"6", L"s2"));
  EXPECT_EQ(rst.m_pHeader->GetCell(0, L"KestraluxVer"), L"Kestralux2019.20190415");
  // Merging does not recount: five PCs are listed now, but the count keeps the target's old 9,
  // neither adding the source's 77 nor taking it over.
  EXPECT_EQ(PcCount(), L"9");
}

// PC IDs match as exact texts, program IDs ignoring A-Z case; IDs that are not plain
// numbers ("07", "A"), large ones and a repeated one (its last row wins) included.
TEST_F(Editing, MergeRstMatchesIdsAsTheirTexts) {
  auto pc = [](const std::wstring& id) { return id + L"\tG\tPC\tU\t-\tWin\t0\t10.0.0.1\tcpu"; };
  Write("ids.rst",
        Section(L"#HEADER", {L"other"}) + Section(L"#BASEINFO", {BaseInfo(L"6")}) +
            Section(L"#USERINFO", {pc(L"07"), pc(L"7"), pc(L"A"), pc(L"262144"), pc(L"5"), pc(L"5")}) +
            Section(L"#SWLIST", {Program(L"P1", L"X", L"p1", L"3", L"0"), Program(L"300000", L"X", L"big", L"1", L"0"),
                                 Program(L"07", L"X", L"zero", L"1", L"0")}) +
            Section(L"#PCHISTORY", {Install(L"07", L"p1", L"s0"), Install(L"7", L"300000", L"s1"),
                                    Install(L"a", L"P1", L"s2"), Install(L"A", L"07", L"s3"),
                                    Install(L"262144", L"7", L"s4"), Install(L"5", L"P1", L"s5"),
                                    Install(L"007", L"p1", L"s6")}));
  CFileRST source;
  ASSERT_TRUE(source.Load(Path("ids.rst"), true));
  ASSERT_TRUE(rst.MergeRst(&source));
  // In source order "07", "7", "A", "262144" and the two "5" rows become 3 to 8. Both "5" rows are
  // kept as PCs, though installations go to the later one, 8.
  EXPECT_EQ(Column(rst.m_pUserInfo.get(), L"ID"), (V{L"0", L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8"}));
  EXPECT_EQ(Column(rst.m_pSwList.get(), L"ID"), (V{L"0", L"1", L"2", L"5", L"6", L"7", L"8"}));
  // Four of the seven installations arrive. s2 names PC "a" where the list has "A", s4 names
  // program "7" where it has "07", and s6 names PC "007".
  ASSERT_EQ(rst.m_pPcHistory->GetRowCount(), 10);
  EXPECT_EQ(rst.m_pPcHistory->GetRowText(6), Install(L"3", L"6", L"s0"));
  // The new rows are grouped by program in the source's program order, which is why s5 comes
  // straight after s0: both belong to P1, now 6.
  EXPECT_EQ(rst.m_pPcHistory->GetRowText(7), Install(L"8", L"6", L"s5"));
  EXPECT_EQ(rst.m_pPcHistory->GetRowText(8), Install(L"4", L"7", L"s1"));
  EXPECT_EQ(rst.m_pPcHistory->GetRowText(9), Install(L"5", L"8", L"s3"));
}

TEST_F(Editing, MergeRstFilesSkipsItselfAndAsksForFilesItCannotMerge) {
  Write("src.rst", SourceText());
  // The first path is the file that rst itself was loaded from. It is passed over without a
  // question.
  StringArray paths{Path("CheckOut/RST/base.rst"), Path("src.rst"), Path("src.rst")};
  ASSERT_TRUE(rst.MergeRstFiles(&paths));
  EXPECT_TRUE(prompts.texts.empty());
  EXPECT_EQ(rst.m_pUserInfo->GetRowCount(), 7);  // the same file twice adds its PCs twice
  // Each of the two merges adds the source's right count of 2 to the 3 already there, while its
  // "-" install count adds nothing.
  EXPECT_EQ(Programs()[0], L"0:3:7");

  // A file that another object holds cannot be loaded; a missing one neither.
  Write("held.rst", SourceText());
  CFileRST holder;
  ASSERT_TRUE(holder.Load(Path("held.rst"), true));
  // No to the missing file lets the run go on to the next. Yes to the held one ends it with false,
  // so src.rst is not merged a third time and the PCs stay at 7.
  prompts.answers = {plat::IDNO, plat::IDYES};
  StringArray more{Path("missing.rst"), Path("held.rst"), Path("src.rst")};
  EXPECT_FALSE(rst.MergeRstFiles(&more));
  // The files named as this system names them, not in the program's Windows form.
  EXPECT_EQ(prompts.texts, (V{plat::FromUtf8(Native("missing.rst").string()) + L" 파일을 병합할 수 없습니다. 중지하시겠습니까?",
                              plat::FromUtf8(Native("held.rst").string()) + L" 파일을 병합할 수 없습니다. 중지하시겠습니까?"}));
  EXPECT_EQ(prompts.types[0], plat::MB_ICONQUESTION | plat::MB_YESNO);
  EXPECT_EQ(rst.m_pUserInfo->GetRowCount(), 7);
}

// Both columns compare ignoring case: companies "A" and "a" form one group, ordered by product as
// b, P, Z.
TEST_F(Editing, SortSwList) {
  rst.m_pSwList->AddRowText(Program(L"6", L"a", L"Z", L"1", L"0"), L"\t");
  rst.m_pSwList->AddRowText(Program(L"7", L"a", L"b", L"1", L"0"), L"\t");
  rst.SortSwList(L"COMPANY", true, L"PRODUCT");
  EXPECT_EQ(Column(rst.m_pSwList.get(), L"ID"), (V{L"7", L"0", L"6", L"1", L"2", L"5"}));
  // Without a second column, rows of equal company keep the order they had, even when sorting
  // downwards: 7, 0, 6 stay as the first sort left them.
  rst.SortSwList(L"COMPANY", false, L"");
  EXPECT_EQ(Column(rst.m_pSwList.get(), L"ID"), (V{L"5", L"2", L"1", L"7", L"0", L"6"}));
}
