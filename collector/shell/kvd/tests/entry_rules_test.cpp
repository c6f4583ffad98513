// The entry dialogs' rules without a display: refusal order and focus, trimming,
// length limits, the texts read from version resources, the install-date test, the
// program information dialog's texts and change tracking, and package executables.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "collector/data/FileCheckList.h"
#include "collector/data/FilePackage.h"
#include "collector/shell/kvd/core/EntryDialogIds.h"
#include "collector/shell/kvd/core/EntryRules.h"
#include "collector/shell/kvd/core/ProgramInfoRules.h"
#include "platform/testsupport/testsupport.h"
#include "platform/text.h"
#include "tools/pewriter/PeWriter.h"

using namespace res;

namespace {

// Runs the entry and program-information rules on plain values and compares the texts, control ids
// and flags they return, so no window is needed. The entry tests start from a complete entry,
// spoil chosen fields, trim and then check, which is how input of blanks only comes to count as
// missing. The version-resource test writes its own program files into a temporary folder, and the
// package test fills key-file tables in memory. Tests share no state beyond these constant
// starting entries.
UserEntry FullUser() { return UserEntry{0, L"홍길동", L"PC-01", L"총무팀"}; }
// The initializer follows the field order company, exeFile, represent, origFile, product, version.
// That is not the order in which CheckSwEntry refuses, so keep the two apart when adding cases.
SwEntry FullSw() { return SwEntry{L"Maker", L"app.exe", L"App Suite", L"app.exe", L"App", L"1.0"}; }

}  // namespace

TEST(UserEntryRules, RefusesTheFirstMissingInputInOrder) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas below capture nothing.
    void (*change)(UserEntry&);
    const wchar_t* message;
    // 0 means the entry is accepted; the loop derives the expected ok flag from it, so no real
    // control may have the id 0.
    int focus;
  };
  // Each row starts from FullUser, so only its change can cause the refusal. Together they fix the
  // order computer name, PC kind, company, user name, and accept only the kinds 0 and 1.
  const Case cases[] = {
      {"all present", [](UserEntry&) {}, L"", 0},
      {"all missing", [](UserEntry& e) { e = UserEntry{}; }, L"컴퓨터명을 입력해 주세요.", IDC_USER_EDIT_COMPUTER},
      {"computer blanks only", [](UserEntry& e) { e.computerName = L"  \t "; }, L"컴퓨터명을 입력해 주세요.",
       IDC_USER_EDIT_COMPUTER},
      {"no kind, names missing",
       [](UserEntry& e) {
         // -1 means no kind is chosen. Company and user name are cleared as well, so the PC kind
         // message proves that the kind is checked before them.
         e.pcKind = -1;
         e.company.clear();
         e.userName.clear();
       },
       L"PC 종류를 선택해 주세요.", IDC_USER_RADIO_BRAND},
      {"kind 2", [](UserEntry& e) { e.pcKind = 2; }, L"PC 종류를 선택해 주세요.", IDC_USER_RADIO_BRAND},
      {"company and user missing",
       [](UserEntry& e) {
         e.company = L" ";
         e.userName.clear();
       },
       L"회사(부서)명을 입력해 주세요.", IDC_USER_EDIT_COMPANY},
      {"user missing", [](UserEntry& e) { e.userName = L"   "; }, L"사용자명을 입력해 주세요.", IDC_USER_EDIT_USER},
      {"assembled PC", [](UserEntry& e) { e.pcKind = 1; }, L"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UserEntry e = FullUser();
    c.change(e);
    // Trimming comes first: it turns "  \t " into an empty string, which the check then reports as
    // missing.
    TrimUserEntry(e);
    EntryCheck check = CheckUserEntry(e);
    EXPECT_EQ(check.ok, c.focus == 0);
    EXPECT_EQ(check.message, c.message);
    EXPECT_EQ(check.focusId, c.focus);
  }
}

TEST(UserEntryRules, TrimsBothEnds) {
  // Tabs and line breaks count as blanks at either end, while the blank inside "PC 01" is part of
  // the name and stays.
  UserEntry e{1, L"  홍길동\t", L" PC 01 ", L"\r\n총무 팀 "};
  TrimUserEntry(e);
  EXPECT_EQ(e.userName, L"홍길동");
  EXPECT_EQ(e.computerName, L"PC 01");
  EXPECT_EQ(e.company, L"총무 팀");
}

TEST(SwEntryRules, RefusesTheFirstMissingInputInOrder) {
  struct Case {
    // A member pointer lets one loop blank any field by its position in the table.
    std::wstring SwEntry::*field;  // emptied, with every field after it in the order
    const wchar_t* message;
    int focus;
  };
  // The refusal order: company, program, executable, version, representative, original.
  const Case order[] = {
      {&SwEntry::company, L"저작권사명을 입력해 주세요", IDC_SW_EDIT_COMPANY},
      {&SwEntry::product, L"프로그램명을 입력해 주세요", IDC_SW_EDIT_PRODUCT},
      {&SwEntry::exeFile, L"실행파일명을 입력해 주세요", IDC_SW_EDIT_EXEFILE},
      {&SwEntry::version, L"프로그램 버전을 입력해 주세요", IDC_SW_EDIT_VERSION},
      {&SwEntry::represent, L"대표프로그램명을 입력해 주세요", IDC_SW_EDIT_REPRESENT},
      {&SwEntry::origFile, L"원본파일명을 입력해 주세요", IDC_SW_EDIT_ORIGFILE},
  };
  // Six fields in two passes give twelve entries. For i = 2 the second pass blanks executable,
  // version, representative and original name, and the executable must still be the one reported.
  for (std::size_t i = 0; i < std::size(order); ++i) {
    SCOPED_TRACE(i);
    // Only this field missing (blanks), and this with every later one missing.
    for (bool laterToo : {false, true}) {
      SwEntry e = FullSw();
      e.*order[i].field = L"  ";
      if (laterToo)
        for (std::size_t j = i + 1; j < std::size(order); ++j) e.*order[j].field = L"";
      TrimSwEntry(e);
      EntryCheck check = CheckSwEntry(e);
      EXPECT_FALSE(check.ok);
      EXPECT_EQ(check.message, order[i].message);
      EXPECT_EQ(check.focusId, order[i].focus);
    }
  }
  SwEntry e{L" Maker ", L" app.exe", L"App Suite ", L"\tapp.exe", L"App\n", L" 1.0 "};
  TrimSwEntry(e);
  EXPECT_TRUE(CheckSwEntry(e).ok);
  EXPECT_EQ(e.company, L"Maker");
  EXPECT_EQ(e.product, L"App");
  EXPECT_EQ(e.version, L"1.0");
}

TEST(EntryRules, LengthLimitsCountUtf16Units) {
  // The limit is inclusive: 30 units pass and 31 are refused. The id matters only on refusal, when
  // it becomes the control to focus, so any number serves here.
  EXPECT_TRUE(CheckFieldLength(1, std::wstring(30, L'가'), 30).ok);
  EntryCheck check = CheckFieldLength(IDC_SW_EDIT_ORIGFILE, std::wstring(31, L'a'), 30);
  EXPECT_FALSE(check.ok);
  EXPECT_EQ(check.message, L"30자 이하로 입력해 주세요.");
  EXPECT_EQ(check.focusId, IDC_SW_EDIT_ORIGFILE);
  // A character outside the basic plane takes two units.
  EXPECT_FALSE(CheckFieldLength(1, std::wstring(29, L'a') + L"\U0001F600", 30).ok);
  // 28 + 2 = 30 units just fits, and 29 + 2 = 31 above does not. Where wchar_t has 32 bits, size()
  // would give 30 for the longer text and let it through, so the rule can't rely on size().
  EXPECT_TRUE(CheckFieldLength(1, std::wstring(28, L'a') + L"\U0001F600", 30).ok);
  // The limits of the Part's fields.
  auto limitOf = [](const std::vector<FieldLimit>& limits, int id) {
    for (const FieldLimit& l : limits)
      if (l.id == id) return static_cast<int>(l.maxUnits);
    // -1 marks a control that has no entry in the list.
    return -1;
  };
  EXPECT_EQ(limitOf(UserEntryLimits(), IDC_USER_EDIT_COMPUTER), 50);
  EXPECT_EQ(limitOf(UserEntryLimits(), IDC_USER_EDIT_COMPANY), 100);
  EXPECT_EQ(limitOf(UserEntryLimits(), IDC_USER_EDIT_USER), 50);
  EXPECT_EQ(limitOf(SwEntryLimits(), IDC_SW_EDIT_REPRESENT), 255);
  EXPECT_EQ(limitOf(SwEntryLimits(), IDC_SW_EDIT_PRODUCT), 100);
  EXPECT_EQ(limitOf(SwEntryLimits(), IDC_SW_EDIT_COMPANY), 50);
  EXPECT_EQ(limitOf(SwEntryLimits(), IDC_SW_EDIT_EXEFILE), 50);
  EXPECT_EQ(limitOf(SwEntryLimits(), IDC_SW_EDIT_ORIGFILE), 30);
  // The version field has no length limit, so the lookup falls through to -1.
  EXPECT_EQ(limitOf(SwEntryLimits(), IDC_SW_EDIT_VERSION), -1);
}

TEST(SwEntryRules, FillsFromTheVersionResource) {
  kextest::TempDir dir;
  const std::string withVersion = (dir / "tool.exe").string();
  // The file on disk is named differently from the OriginalFilename inside it, so the checks below
  // can tell which of the two was used.
  ASSERT_TRUE(pewriter::WritePeFile(
      withVersion, pewriter::MakeSpec(L"한글 저작권사", L"도구 프로그램", L"3.2.1", L"ORIGTOOL.EXE")));
  SwEntry e;
  ASSERT_TRUE(SwEntryFromExecutable(plat::FromUtf8(withVersion), e));
  // The one product name fills both the representative and the program name.
  EXPECT_EQ(e.represent, L"도구 프로그램");
  EXPECT_EQ(e.product, L"도구 프로그램");
  EXPECT_EQ(e.company, L"한글 저작권사");
  EXPECT_EQ(e.version, L"3.2.1");
  // Both file names are the resource's OriginalFilename, not the chosen file's name.
  EXPECT_EQ(e.exeFile, L"ORIGTOOL.EXE");
  EXPECT_EQ(e.origFile, L"ORIGTOOL.EXE");

  // A missing value leaves its field empty, so OK asks for it.
  pewriter::PeVersionSpec partial = pewriter::MakeSpec(L"Maker", L"Prod", L"1.0", L"p.exe");
  // Drops only ProductVersion from the first string table; the other values stay readable.
  partial.tables[0].values.erase(std::remove_if(partial.tables[0].values.begin(), partial.tables[0].values.end(),
                                                [](const auto& v) { return v.first == L"ProductVersion"; }),
                                 partial.tables[0].values.end());
  const std::string partialPath = (dir / "partial.exe").string();
  ASSERT_TRUE(pewriter::WritePeFile(partialPath, partial));
  // e still holds "3.2.1" from the first file, so an empty version shows that a successful read
  // clears what the resource lacks instead of keeping the old text.
  ASSERT_TRUE(SwEntryFromExecutable(plat::FromUtf8(partialPath), e));
  EXPECT_EQ(e.version, L"");
  EXPECT_EQ(e.company, L"Maker");
  TrimSwEntry(e);
  // Company, program and executable are filled, so the check gets as far as the version, fourth in
  // the refusal order.
  EXPECT_EQ(CheckSwEntry(e).focusId, IDC_SW_EDIT_VERSION);

  // No version resource, or not a PE file: nothing changes.
  pewriter::PeVersionSpec none = pewriter::MakeSpec(L"X", L"Y", L"1", L"z.exe");
  none.withVersion = false;
  const std::string nonePath = (dir / "none.exe").string();
  ASSERT_TRUE(pewriter::WritePeFile(nonePath, none));
  kextest::WriteFileText(dir / "text.exe", "not a program");
  // Starts filled, so that a failed read which cleared or half-filled the entry would show.
  SwEntry kept = FullSw();
  for (const std::string& p : {nonePath, (dir / "text.exe").string(), (dir / "missing.exe").string()}) {
    EXPECT_FALSE(SwEntryFromExecutable(plat::FromUtf8(p), kept)) << p;
    EXPECT_EQ(kept.company, L"Maker");
    EXPECT_EQ(kept.version, L"1.0");
  }
}

TEST(ProgramInfoRules, InstallDates) {
  struct Case {
    const wchar_t* text;
    bool valid;
  };
  // An empty text and "-" pass as no date. Otherwise the form is exactly YYYY-MM-DD in ASCII
  // digits, from 1970-01-01 to 3000-12-31, and the day must exist: 2024-02-29 passes, 2023-02-29
  // does not. Signs, surrounding blanks and full-width digits are refused.
  const Case cases[] = {
      {L"", true},           {L"-", true},          {L"2024-04-05", true},  {L"1970-01-01", true},
      {L"3000-12-31", true}, {L"2024-02-29", true}, {L"2000-02-29", true},  {L"2024-4-5", false},
      {L"2024/04/05", false}, {L"1969-12-31", false}, {L"3001-01-01", false}, {L"2024-02-30", false},
      {L"2023-02-29", false}, {L"1900-02-29", false}, {L"2024-04-31", false}, {L"2024-13-01", false},
      {L"2024-00-10", false}, {L"2024-01-00", false}, {L"2024-0a-05", false}, {L"2024-+1-05", false},
      {L" 2024-04-05", false}, {L"2024-04-05 ", false}, {L"--", false},       {L"２０２４-04-05", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidInstallDate(c.text), c.valid) << plat::ToUtf8(c.text);
}

TEST(ProgramInfoRules, KindTypeAndPackageButton) {
  EXPECT_EQ(ProgramKindText(L"0"), L"패키지(0)");
  EXPECT_EQ(ProgramKindText(L"1"), L"단일제품(1)");
  EXPECT_EQ(ProgramKindText(L"8"), L"폰트(8)");
  EXPECT_EQ(ProgramKindText(L"9"), L"폰트(9)");
  // An unknown kind comes back unchanged, unlike an unknown type below, which becomes "-".
  EXPECT_EQ(ProgramKindText(L"99"), L"99");
  EXPECT_EQ(ProgramKindText(L"-"), L"-");

  const std::pair<const wchar_t*, const wchar_t*> types[] = {
      {L"0", L"상용"},   {L"상용", L"상용"}, {L"1", L"쉐어웨어"}, {L"2", L"프리웨어"},
      {L"3", L"폰트"},   {L"4", L"-"},       {L"", L"-"},         {L"쉐어", L"-"}};
  for (const auto& [in, out] : types) EXPECT_EQ(ProgramTypeText(in), out) << plat::ToUtf8(in);

  struct Button {
    const wchar_t* gubun;
    const wchar_t* dbId;
    bool shown;
  };
  // The button needs kind "0" and an id whose leading number is not zero: " 42x" reads as 42 and
  // "-7" counts, while "abc" gives nothing. 2147483646 is the largest id shown; 2147483647 and
  // numbers beyond 32 bits hide the button.
  const Button buttons[] = {
      {L"0", L"900", true},         {L"0", L" 42x", true},         {L"0", L"-7", true},
      {L"0", L"0", false},          {L"0", L"abc", false},         {L"0", L"", false},
      {L"0", L"2147483647", false}, {L"0", L"99999999999", false}, {L"0", L"-99999999999", false},
      {L"0", L"2147483646", true},  {L"1", L"900", false},         {L"9", L"900", false},
  };
  for (const Button& b : buttons)
    EXPECT_EQ(ShowsPackageButton(b.gubun, b.dbId), b.shown) << plat::ToUtf8(b.gubun) << " " << plat::ToUtf8(b.dbId);
}

TEST(ProgramInfoRules, ChangeTrackingAndOkEnabling) {
  // One item: a change of letter case or of blanks around the text is no change.
  ProgramInfoChanges one(1, L"2024-01-02", L"app.exe", L"c:\\Program");
  one.SetText(kFieldPath, L"  C:\\PROGRAM ");
  EXPECT_FALSE(one.Changed(kFieldPath));
  EXPECT_FALSE(one.OkEnabled());
  one.SetText(kFieldExeFile, L"app2.exe");
  EXPECT_TRUE(one.OkEnabled());
  // The comparison is with the text given at construction, not with the previous one, so going
  // back to "app.exe" in other case disables OK again.
  one.SetText(kFieldExeFile, L"APP.EXE");
  EXPECT_FALSE(one.OkEnabled());

  // Several items: a changed field counts only while its box is ticked.
  ProgramInfoChanges several(3, L"-", L"a.exe", L"p");
  several.SetText(kFieldInstallDate, L"2024-01-02");
  // Changed() ignores the box; only OkEnabled() combines the two.
  EXPECT_TRUE(several.Changed(kFieldInstallDate));
  EXPECT_FALSE(several.OkEnabled());
  several.SetApply(kFieldInstallDate, true);
  EXPECT_TRUE(several.OkEnabled());
  several.SetApply(kFieldPath, true);  // ticked but unchanged
  several.SetApply(kFieldInstallDate, false);
  // The date is changed but not ticked and the path is ticked but not changed. OK needs both on
  // the same field.
  EXPECT_FALSE(several.OkEnabled());
}

TEST(ProgramInfoRules, ChecksOnOkAndQuestions) {
  const std::wstring ok1024(1024, L'x'), long1025(1025, L'x');
  EXPECT_EQ(CheckProgramInfoTexts(L"2024-04-05", ok1024, ok1024), L"");
  // All three inputs are wrong here. The executable is reported first, then the path, then the
  // date, as the next two lines show by mending one input at a time.
  EXPECT_EQ(CheckProgramInfoTexts(L"bad", long1025, long1025), L"실행 파일 길이가 너무 깁니다.(Max: 1024)");
  EXPECT_EQ(CheckProgramInfoTexts(L"bad", ok1024, long1025), L"파일 경로 길이가 너무 깁니다.(Max: 1024)");
  EXPECT_EQ(CheckProgramInfoTexts(L"2024-4-5", L"a", L"b"), L"설치일이 잘못되었습니다.\n(형식: YYYY-MM-DD, 예: 2024-04-05)");
  EXPECT_EQ(ProgramInfoQuestion(1), L"변경하시겠습니까?");
  EXPECT_EQ(ProgramInfoQuestion(2), L"선택한 모든 항목에 적용됩니다.\n\n변경하시겠습니까?");
  EXPECT_EQ(ProgramInfoCaption(1), L"SW 정보 수정");
  EXPECT_EQ(ProgramInfoCaption(5), L"SW 정보 수정 --<<두 개 이상의 항목이 선택되었습니다!>>--");
}

TEST(ProgramInfoRules, PackageExecutables) {
  CFileCheckList checkList;
  CFilePackage packages;
  auto row = [](const std::wstring& dbId, const std::wstring& exe) {
    std::wstring r = dbId + L"\tV\tP\t1\tO\t" + exe;
    // Six cells are set above, and columns 6 to 16 add eleven more, giving the 17 cells of a
    // check-list row.
    for (int c = 6; c < 17; ++c) r += L"\t-";
    return r;
  };
  for (const auto& r : {row(L"100", L"B.exe"), row(L"101", L"a.exe"), row(L"102", L"zz.exe"), row(L"103", L"b.EXE"),
                        row(L"104", L"c.exe"), row(L"100", L"x.exe")})
    ASSERT_GE(checkList.GetTable(L"#CHECKLIST")->AddRowText(r, L"\t"), 0);
  CTable* pk = packages.GetTable(L"#PACKAGE");
  ASSERT_GE(pk->AddRowText(L"900\tV\tSuite\t0\t1\tG\t1\t101;103;100", L"\t"), 0);
  ASSERT_GE(pk->AddRowText(L"900\tV\tSuite\t0\t1\tG\t1\t104", L"\t"), 0);  // a later row of the same DB_ID
  // Member 555 has no check-list row, and the trailing ";" must not produce a further member.
  ASSERT_GE(pk->AddRowText(L"901\tV\tEmpty\t0\t1\tG\t1\t555;", L"\t"), 0);

  std::wstring out = L"kept";
  ASSERT_TRUE(PackageExeFiles(L"900", &checkList, &packages, out));
  // B.exe (first row) and b.EXE (fourth row) share one lower-case name: the later row
  // wins. Member 100 has two rows, both listed; the second package row 900 is not read.
  EXPECT_EQ(out, L"a.exe;b.EXE;x.exe;");
  // A package whose members are all unknown still succeeds and replaces the earlier list with an
  // empty one.
  ASSERT_TRUE(PackageExeFiles(L"901", &checkList, &packages, out));
  EXPECT_EQ(out, L"");
  // Ids are compared whole: "9" must not match 900 or 901. An unknown package is an empty list,
  // not a failure.
  ASSERT_TRUE(PackageExeFiles(L"9", &checkList, &packages, out));
  EXPECT_EQ(out, L"");

  // Only a missing table returns false, and then the caller's text must be left as it was.
  out = L"kept";
  EXPECT_FALSE(PackageExeFiles(L"900", nullptr, &packages, out));
  EXPECT_FALSE(PackageExeFiles(L"900", &checkList, nullptr, out));
  EXPECT_EQ(out, L"kept");
}
