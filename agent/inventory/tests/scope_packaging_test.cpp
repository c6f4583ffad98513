// The scope of a run by copyright holder, and the folding of member programs into
// package editions with a scripted edition choice.
#include <gtest/gtest.h>

#include "InspectTestSupport.h"
#include "InventoryTestSupport.h"
#include "agent/inventory/CheckList.h"
#include "agent/inventory/CopyrightScope.h"
#include "agent/inventory/KeyLists.h"
#include "agent/inventory/PackagingContext.h"
#include "agent/inventory/ResultList.h"
#include "agent/inventory/RunConfig.h"
#include "platform/prompt.h"
#include "platform/text.h"

using inspecttest::CheckListRow;

// ---- scope ----

namespace {
class ScopeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    inspecttest::LoadCheckList(
        checkList, keys.path(),
        {CheckListRow(1, L"c", L"p1", L"1", L"a.exe", L"Microsoft Corporation", L"d", L"1", L"상용"),
         CheckListRow(2, L"c", L"p2", L"1", L"b.exe", L"microsoft corporation", L"d", L"1", L"상용"),
         CheckListRow(3, L"c", L"p3", L"1", L"c.exe", L"Autodesk Inc.", L"d", L"1", L"상용"),
         CheckListRow(4, L"c", L"p4", L"1", L"d.exe", L"Micronics", L"d", L"1", L"상용"),
         CheckListRow(5, L"c", L"p5", L"1", L"e.exe", L"한글소프트", L"d", L"1", L"상용"),
         CheckListRow(6, L"c", L"p6", L"1", L"f.exe", L"Autodesk Inc.", L"d", L"1", L"상용")});
    scope.Load(checkList);
  }
  kextest::TempDir keys;
  CheckList checkList;
  CopyrightScope scope;
  RunConfig runConfig;
};
}  // namespace

// Holders are listed once each, in character code order: capital M comes before small m, and
// Hangul comes last. Rows 3 and 6 share a holder and give one entry.
TEST_F(ScopeTest, SearchChooseAndCommit) {
  // Holders that differ only in case are two holders.
  EXPECT_EQ(scope.Available(), (std::vector<std::wstring>{L"Autodesk Inc.", L"Micronics", L"Microsoft Corporation",
                                                          L"microsoft corporation", L"한글소프트"}));
  // The search text is trimmed and ignores case, although the holders themselves are told apart by
  // case.
  EXPECT_EQ(scope.Available(L"  micro "),
            (std::vector<std::wstring>{L"Micronics", L"Microsoft Corporation", L"microsoft corporation"}));

  // A name that is not among the holders is dropped without an error.
  scope.Choose({L"Microsoft Corporation", L"한글소프트", L"Unknown"});
  EXPECT_EQ(scope.Chosen(), (std::vector<std::wstring>{L"Microsoft Corporation", L"한글소프트"}));
  // Chosen holders never show among the available ones, with or without a search.
  EXPECT_EQ(scope.Available(L"micro"), (std::vector<std::wstring>{L"Micronics", L"microsoft corporation"}));
  // Choose adds to the earlier choice and does not replace it, so an empty list leaves both
  // holders chosen.
  scope.Choose({});
  EXPECT_EQ(scope.Chosen().size(), 2u);
  scope.Unchoose({L"한글소프트"});
  EXPECT_EQ(scope.Chosen(), (std::vector<std::wstring>{L"Microsoft Corporation"}));

  // The commit replaces the whole map: "Old" must vanish. All five holders are entered, the one
  // chosen as true and the other four as false, which is why the size is 5 and not 1.
  runConfig.m_selectedCompanies = {{L"Old", true}};
  ASSERT_TRUE(scope.CommitTo(runConfig));
  EXPECT_EQ(runConfig.m_selectedCompanies.size(), 5u);
  EXPECT_TRUE(runConfig.IsCompanySelected(L"Microsoft Corporation"));
  EXPECT_FALSE(runConfig.IsCompanySelected(L"microsoft corporation"));
  EXPECT_FALSE(runConfig.IsCompanySelected(L"Old"));
}

TEST_F(ScopeTest, NothingChosenLeavesTheRunRecord) {
  runConfig.m_selectedCompanies = {{L"Old", true}};
  // Without a choice the commit is refused and the earlier selection stays as it was, so a run
  // cannot end up with an empty scope this way.
  EXPECT_FALSE(scope.CommitTo(runConfig));
  EXPECT_TRUE(runConfig.IsCompanySelected(L"Old"));
  // An empty check list gives no holders, hence nothing that could be chosen or committed.
  CopyrightScope empty;
  CheckList none;
  empty.Load(none);
  EXPECT_TRUE(empty.Available().empty());
  EXPECT_FALSE(empty.CommitTo(runConfig));
}

// ---- package editions ----

namespace {

// Answers the edition question from a script and records what it was asked.
class ScriptedChooser : public EditionChooser {
 public:
  // Records the question before it looks at the script, so a cancelled call is visible in asked
  // and offered too. On cancel the output list is left alone. On OK the indexes in pick refer to
  // the candidates, and at() throws if the script names one that was not offered.
  int ChooseEditions(const std::wstring& product, const std::vector<PackageEdition>& candidates,
                     std::vector<PackageEdition>& chosen) override {
    asked.push_back(product);
    offered = candidates;
    if (!answerOk) return plat::IDCANCEL;
    for (std::size_t i : pick) chosen.push_back(candidates.at(i));
    return plat::IDOK;
  }
  bool answerOk = true;
  std::vector<std::size_t> pick;
  std::vector<std::wstring> asked;
  std::vector<PackageEdition> offered;
};

// A program line of 23 cells.
std::wstring ProgramLine(int number, const std::wstring& gubun, const std::wstring& dbId, const std::wstring& file,
                         const std::wstring& created, const std::wstring& installed) {
  return plat::Format(L"%d\t%s\t%s\tCo\tP%s\t1.0\t%s\t%s\tCo\tP\t100\tC:\\%s\t%s\t-\t0\t-\t-\t-\t-\t%s\t-\t-\t-", number,
                      gubun, dbId, dbId, file, file, dbId, created, installed);
}

// A test loads packages and editions, adds program lines to results, and calls Resolve, which
// rewrites results in place; Rows then copies the lines out for comparison. Lines stay in results
// between calls, so a second Resolve works on what the first one left.
class PackagingTest : public ::testing::Test {
 protected:
  void Packages(const std::vector<std::wstring>& rows, const std::vector<std::wstring>& subs) {
    inspecttest::LoadPackageList(packageList, keys.path(), rows, subs);
  }
  std::vector<std::wstring> Rows() const {
    ResultRowArray rows;
    results.CopyTo(rows);
    return rows;
  }
  void Resolve() {
    // A new context for each call, working on the fixture's own lists through pointers. The result
    // is 0 in all these tests, also when the user cancels or nothing is folded.
    PackagingContext context(&packageList, &results, &chooser);
    EXPECT_EQ(context.ResolvePackageEditions(), 0);
  }
  kextest::TempDir keys;
  PackageList packageList;
  ResultList results;
  ScriptedChooser chooser;
};

}  // namespace

// The installed members form the key "205;1031;", and an edition has to carry exactly this text.
// "1031;205;" and "205;1031" without the last semicolon do not match, so a single edition remains
// and the user is not asked.
TEST_F(PackagingTest, OneEditionFoldsItsMembers) {
  Packages({L"10\tOffice Co\tSuite\t상용\t1\tg\t1\t205;1031;"},
           {L"10\t Home and Student \t300\t205;1031;", L"10\tReordered\t400\t1031;205;", L"10\tNoLast\t500\t205;1031"});
  for (const auto& line : {ProgramLine(1, L"1", L"1031", L"b.exe", L"2021-01-01", L"2020-01-01"),
                           ProgramLine(2, L"1", L"205", L"a.exe", L"2022-02-02", L"2019-02-02"),
                           ProgramLine(3, L"9", L"205", L"font.ttf", L"-", L"-"),
                           ProgramLine(4, L"1", L"205", L"again.exe", L"-", L"-"),
                           ProgramLine(5, L"1", L"-", L"dash.exe", L"-", L"-")})
    results.Add(line);
  Resolve();
  EXPECT_TRUE(chooser.asked.empty());
  // The remaining lines keep their numbers and their order, and the package line goes to the end
  // as number 6, after the five lines there were. The order of the members is numeric: as text,
  // "1031" would come before "205".
  EXPECT_EQ(Rows(), (std::vector<std::wstring>{
                        ProgramLine(3, L"9", L"205", L"font.ttf", L"-", L"-"),
                        ProgramLine(4, L"1", L"205", L"again.exe", L"-", L"-"),
                        ProgramLine(5, L"1", L"-", L"dash.exe", L"-", L"-"),
                        // Members by ascending DB_ID; the dates of the largest.
                        L"6\t0\t10\tOffice Co\tSuite(HomeandStudent)\t-\ta.exe;b.exe;\ta.exe;b.exe;\tOffice Co\t"
                        L"Suite(HomeandStudent)\t300\tC:\\205;C:\\1031;\t2021-01-01\t-\t0\t0\t-\t-\t-\t2020-01-01\t-\t-\t-",
                    }));
}

TEST_F(PackagingTest, OnlyTheInstalledMembersFormTheKey) {
  // The package has members 1, 2 and 3, but just 2 is installed, so the key is "2;" and the
  // edition with the full list does not match. The edition found is named "0", which adds nothing
  // to the product name.
  Packages({L"20\tCo\tTrio\t상용\t1\tg\t1\t1;2;3;"}, {L"20\t0\t10\t2;", L"20\tAll\t30\t1;2;3;"});
  // DB_ID 7 belongs to no package, so this line must come through unchanged.
  results.Add(ProgramLine(1, L"1", L"7", L"other.exe", L"-", L"-"));
  results.Add(ProgramLine(2, L"1", L"2", L"two.exe", L"d1", L"d2"));
  Resolve();
  EXPECT_EQ(Rows(), (std::vector<std::wstring>{
                        ProgramLine(1, L"1", L"7", L"other.exe", L"-", L"-"),
                        L"3\t0\t20\tCo\tTrio\t-\ttwo.exe;\ttwo.exe;\tCo\tTrio\t10\tC:\\2;\td1\t-\t0\t0\t-\t-\t-\td2\t-\t-\t-",
                    }));
}

TEST_F(PackagingTest, SeveralEditionsAreChosenByTheUser) {
  // Both editions have the same member list, so the key "5;6;" cannot decide between them and the
  // question goes to the chooser.
  Packages({L"30\tCo\tDuo\t상용\t1\tg\t1\t5;6;"}, {L"30\tStandard\t100\t5;6;", L"30\tPro\t200\t5;6;"});
  const std::vector<std::wstring> programs = {ProgramLine(1, L"1", L"5", L"five.exe", L"-", L"-"),
                                              ProgramLine(2, L"1", L"6", L"six.exe", L"-", L"-")};

  // Cancel leaves the member lines.
  for (const auto& p : programs) results.Add(p);
  chooser.answerOk = false;
  Resolve();
  // One question for the product, not one for each edition, with the candidates in the order of
  // the edition rows.
  EXPECT_EQ(chooser.asked, (std::vector<std::wstring>{L"Duo"}));
  EXPECT_EQ(chooser.offered, (std::vector<PackageEdition>{{L"Standard", L"100"}, {L"Pro", L"200"}}));
  EXPECT_EQ(Rows(), programs);

  // Both chosen: two package lines with the same lists, members removed once.
  chooser.answerOk = true;
  chooser.pick = {0, 1};
  // The member lines are not added again: the cancelled call left them in results, and this call
  // folds those same lines.
  Resolve();
  const auto rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], L"3\t0\t30\tCo\tDuo(Standard)\t-\tfive.exe;six.exe;\tfive.exe;six.exe;\tCo\tDuo(Standard)\t100\t"
                     L"C:\\5;C:\\6;\t-\t-\t0\t0\t-\t-\t-\t-\t-\t-\t-");
  // The first 25 characters reach into the member list, far enough to show the next number, 4, and
  // the other edition name.
  EXPECT_EQ(rows[1].substr(0, 25), L"4\t0\t30\tCo\tDuo(Pro)\t-\tfive");
}

TEST(PackagingNames, EditionNameRule) {
  // Blanks are removed from the name, also inside it. What is then empty, "0" or "-" adds no
  // brackets. The comparison is with the whole name, so "00" and "Pro-Plus" are kept.
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L" Home and Student ", L"Suite(HomeandStudent)"},
      {L"0", L"Suite"},
      {L"   ", L"Suite"},
      {L"", L"Suite"},
      {L"-", L"Suite"},  // no name of its own, like "" and "0"
      {L" - ", L"Suite"},
      {L"Pro-Plus", L"Suite(Pro-Plus)"},
      {L"00", L"Suite(00)"},
  };
  for (const auto& [name, expected] : cases)
    EXPECT_EQ(PackagingContext::PackageProductText(L"Suite", name), expected) << plat::ToUtf8(name);
}

TEST_F(PackagingTest, NothingToFoldAndBadNumbers) {
  // An empty package list changes nothing.
  results.Add(ProgramLine(1, L"1", L"5", L"five.exe", L"-", L"-"));
  Resolve();
  EXPECT_EQ(Rows().size(), 1u);

  // No member installed: only an edition with an empty member list matches the empty key.
  Packages({L"40\tCo\tNone\t상용\t1\tg\t1\t8;9;", L"41\tCo\tEmpty\t상용\t1\tg\t1\t99999999999;8;"},
           {L"40\tX\t1\t8;", L"41\tE\t2\t"});
  // The second cell does not fit into 32 bits, so this line is no program of kind 1 and its DB_ID
  // 8 does not count as installed. Both packages therefore end up with an empty key.
  results.Add(L"2\t99999999999\t8\tCo\tP\t1\tx\tx\tCo\tP\t1\tC:\\\t-\t-\t0\t-\t-\t-\t-\t-\t-\t-\t-");
  invtest::LogCapture log;
  Resolve();
  // One overflow comes from this line and one from the member list of package 41. The test asks
  // for at least two, so converting the same text again does no harm.
  EXPECT_GE(log.Count(L"[Util] Out of range for converting to integer."), 2);
  const auto rows = Rows();
  ASSERT_EQ(rows.size(), 3u);
  // Package 41 has an edition with an empty member list and gets a line; package 40 needs "8;" and
  // gets none. With no member to take them from, the files, paths and both dates are empty and not
  // "-".
  EXPECT_EQ(rows[2], L"3\t0\t41\tCo\tEmpty(E)\t-\t\t\tCo\tEmpty(E)\t2\t\t\t-\t0\t0\t-\t-\t-\t\t-\t-\t-");
}
