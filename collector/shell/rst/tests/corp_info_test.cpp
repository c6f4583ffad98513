// The company panel's rules without windows: defaults, reading and building the
// "#BASEINFO" row, the checks.
#include <gtest/gtest.h>

#include <filesystem>

#include "collector/data/FileRST.h"
#include "collector/shell/rst/core/CorpInfo.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "platform/testsupport/testsupport.h"
#include "platform/text.h"

namespace {

constexpr plat::TimeT kNow = 1781000000;  // a fixed clock for today's date

// The fixed clock is formatted in local time, so the expected date follows the machine's time zone
// and must not be replaced by a literal.
std::wstring Today() { return plat::FormatLocalTime(L"%Y-%m-%d", kNow); }
std::wstring DateText(const CorpDate& d) { return plat::Format(L"%04d-%02d-%02d", d.year, d.month, d.day); }

// A filled-in row as a saved result holds it.
const wchar_t kRow[] =
    L"서울\t-\t체신청\t홍길동\t2024-03-05\t체신청\t제조업\t중소기업\t1234567890123\t가나상사\t1234567890\t대표\t"
    L"8001011234567\t확인자\t총무팀\t과장\t12\t0212345678\t서울시 중구\t<a@b.c><BR>x<BR>y<TAB>z\t35";

TEST(CorpInfo, DefaultsComeFromTheSettings) {
  kextest::TempDir dir;
  const std::wstring ini = plat::ToWindowsPath((dir.path() / "KexSetting.ini").string());
  // The ini file has not been written yet, so this call shows what a missing key gives: no area,
  // no form, and agency 2.
  CorpInfo none = CorpDefaults(ini, kNow);
  EXPECT_EQ(none.area, 0);
  EXPECT_EQ(none.reguForm, -1);
  EXPECT_EQ(none.reguOrgan, 2);  // the panel's own default
  EXPECT_EQ(none.pcCount, L"0");
  EXPECT_EQ(DateText(none.date), Today());

  plat::WriteProfileText(L"RST", L"Area", L"9", ini);
  plat::WriteProfileText(L"RST", L"ReguForm", L"2", ini);
  plat::WriteProfileText(L"RST", L"Regulator", L"점검관", ini);
  plat::WriteProfileText(L"RST", L"ReguOrgan", L"40", ini);  // beyond the list: nothing chosen
  CorpInfo set = CorpDefaults(ini, kNow);
  EXPECT_EQ(set.area, 9);
  // The form number in the settings counts from 1 and the field from 0: the stored 2 becomes 1,
  // which leaves -1 free for "none". Area is taken unchanged, 9 stays 9.
  EXPECT_EQ(set.reguForm, 1);
  EXPECT_EQ(set.regulator, L"점검관");
  // An out-of-range agency and a missing one differ: 40 gives 0, while the absent key above gave
  // 2.
  EXPECT_EQ(set.reguOrgan, 0);
}

TEST(CorpInfo, DefaultRowOfANewResult) {
  CFileRST rst;
  rst.m_pBaseInfo->AddRowText(CorpDefaultRow(kNow), L"\t");
  const CTable& t = *rst.m_pBaseInfo;
  EXPECT_EQ(t.GetCell(0, L"AREA"), L"(선택)");
  EXPECT_EQ(t.GetCell(0, L"REGU_DATE"), Today());
  EXPECT_EQ(t.GetCell(0, L"PC_COUNT"), L"0");
  EXPECT_EQ(t.GetCell(0, L"PEOPLE_COUNT"), L"0");
  EXPECT_EQ(t.GetCell(0, L"CORP_NAME"), L"-");
  CorpInfo info;
  // Reading the default row back has to undo its placeholders: "(선택)" becomes area 0 and "-" an
  // empty text, so a new result does not show a dash as the company name.
  ASSERT_TRUE(CorpInfoFromRow(t, info, kNow));
  EXPECT_EQ(info.area, 0);
  EXPECT_EQ(info.corpName, L"");
}

TEST(CorpInfo, ReadsARowAndWritesItBack) {
  CFileRST rst;
  rst.m_pBaseInfo->AddRowText(kRow, L"\t");
  CorpInfo info;
  ASSERT_TRUE(CorpInfoFromRow(*rst.m_pBaseInfo, info, kNow));
  EXPECT_EQ(info.area, 9);
  EXPECT_EQ(info.reguForm, -1);  // "체신청" is no form
  EXPECT_EQ(info.reguOrgan, 1);  // "체신청" reads as 문체부(특사경)
  EXPECT_EQ(info.busiType, 1);
  EXPECT_EQ(info.busiDivision, 2);
  EXPECT_EQ(DateText(info.date), L"2024-03-05");
  EXPECT_EQ(info.email, L"a@b.c");
  // The address and the line break after it are cut off first. In the rest, <BR> turns into CR LF
  // and <TAB> into a real tab.
  EXPECT_EQ(info.memo, L"x\r\ny\tz");
  EXPECT_EQ(info.pcCount, L"12");

  info.reguForm = 3;
  info.reguOrgan = 2;
  // The checks below read row 0 again and expect the new values, so adding to this table has to
  // put the latest row there.
  rst.m_pBaseInfo->AddRowText(CorpRow(info), L"\t");
  const CTable& t = *rst.m_pBaseInfo;
  EXPECT_EQ(t.GetCell(0, L"REGU_FORM"), L"기타");
  EXPECT_EQ(t.GetCell(0, L"REGU_ORGAN"), L"경찰");
  EXPECT_EQ(t.GetCell(0, L"REGU_HOST"), L"-");
  EXPECT_EQ(t.GetCell(0, L"CEO_NO"), L"-");  // never kept
  EXPECT_EQ(t.GetCell(0, L"CORP_NO"), L"1234567890123");
  EXPECT_EQ(t.GetCell(0, L"MEMO"), L"<a@b.c><BR>x<BR>y<TAB>z");
  EXPECT_EQ(t.GetCell(0, L"PEOPLE_COUNT"), L"35");
  // The whole row is searched, not just CEO_NO, so the number may not turn up in another column
  // either.
  EXPECT_EQ(t.GetRowText(0).find(L"8001011234567"), std::wstring::npos);
}

TEST(CorpInfo, AgencyAliasesAndDates) {
  const std::pair<const wchar_t*, int> organs[] = {{L"체신청", 1}, {L"기타", 2}, {L"검찰", 3}, {L"없음", 0}};
  for (const auto& [cell, index] : organs) {
    CFileRST rst;
    std::wstring row = kRow;
    // "체신청" stands twice in kRow, first in the form column. Searching for it together with the
    // date before it makes the replacement hit the agency column.
    const std::wstring old = L"2024-03-05\t체신청";
    row.replace(row.find(old), old.size(), std::wstring(L"2024-03-05\t") + cell);
    rst.m_pBaseInfo->AddRowText(row, L"\t");
    CorpInfo info;
    CorpInfoFromRow(*rst.m_pBaseInfo, info, kNow);
    EXPECT_EQ(info.reguOrgan, index) << plat::ToUtf8(cell);
  }
  // A null second text means that the date is refused and today is used. Accepted years run from
  // 1971 to 3000, month and day need two digits each, and the day must exist: 29 February passes
  // in 2024 but not in 2023.
  const std::pair<const wchar_t*, const wchar_t*> dates[] = {
      {L"1971-01-01", L"1971-01-01"}, {L"3000-12-31", L"3000-12-31"}, {L"2024-02-29", L"2024-02-29"},
      {L"1970-12-31", nullptr},       {L"3001-01-01", nullptr},       {L"2024-13-01", nullptr},
      {L"2024-00-10", nullptr},       {L"2023-02-29", nullptr},       {L"2024-1-05", nullptr},
      {L"20x4-01-05", nullptr},       {L"-", nullptr}};
  for (const auto& [cell, date] : dates)
    EXPECT_EQ(DateText(ParseReguDate(cell, kNow)), date ? date : Today()) << plat::ToUtf8(cell);
}

TEST(CorpInfo, MemoAndEmailShareOneCell) {
  struct Case {
    const wchar_t* cell;
    const wchar_t* memo;
    const wchar_t* email;
  };
  // The address counts when the text before the first <BR> is one bracketed piece and nothing
  // else. That <BR> belongs to the address, so in the first case the memo starts at x without an
  // empty line.
  const Case cases[] = {
      {L"<a@b.c><BR>x<BR>y", L"x\r\ny", L"a@b.c"},
      {L"<a@b.c> more<BR>x", L"<a@b.c> more\r\nx", L""},  // more text after the address: all memo
      {L"<a@b.c>", L"", L"a@b.c"},
      {L"-", L"", L""},
      {L"plain", L"plain", L""},
      {L"<a>b><BR>x", L"<a>b>\r\nx", L""},  // the first ">" is not the last
  };
  for (const Case& c : cases) {
    std::wstring memo, email;
    SplitMemoCell(c.cell, memo, email);
    EXPECT_EQ(memo, c.memo) << plat::ToUtf8(c.cell);
    EXPECT_EQ(email, c.email) << plat::ToUtf8(c.cell);
  }
  // Joining reverses the first case above: CR LF becomes a single <BR>, not one for each
  // character.
  EXPECT_EQ(JoinMemoCell(L"x\r\ny", L"a@b.c"), L"<a@b.c><BR>x<BR>y");
  // Bare line breaks of either kind never reach the cell.
  EXPECT_EQ(JoinMemoCell(L"1\n2\r3\t4", L"a\tb"), L"<a b><BR>1<BR>2<BR>3<TAB>4");
}

TEST(CorpInfo, CellTextsLoseTabsAndLineBreaks) {
  // CR LF counts as one break and gives one blank, while a lone CR or LF gives one blank of its
  // own.
  EXPECT_EQ(CorpCellText(L"a\tb\r\nc\nd\re"), L"a b c d e");
  CorpInfo info;
  info.area = 1;
  info.corpName = L"가\t나";
  info.corpAddress = L"1층\r\n2층";
  info.regulator = L"점\n검";
  CFileRST rst;
  // The row is split at tabs, so a tab left in the company name would push the address and the
  // columns after it one place to the right.
  rst.m_pBaseInfo->AddRowText(CorpRow(info), L"\t");
  EXPECT_EQ(rst.m_pBaseInfo->GetCell(0, L"CORP_NAME"), L"가 나");
  EXPECT_EQ(rst.m_pBaseInfo->GetCell(0, L"CORP_ADDRESS"), L"1층 2층");
  EXPECT_EQ(rst.m_pBaseInfo->GetCell(0, L"REGULATOR"), L"점 검");
}

TEST(CorpInfo, ChecksInThePanelsOrder) {
  CorpInfo info;
  info.area = 1;
  info.busiType = 1;
  info.busiDivision = 1;
  info.peopleCount = L"3";
  info.corpName = L"c";
  info.identifierName = L"n";
  info.identifierPosition = L"p";
  info.identifierRank = L"r";
  info.corpTel = L"1";
  info.corpAddress = L"a";
  // With these ten fields filled the check passes, so the failures below come from the field just
  // cleared. The rest, such as memo and e-mail, may stay at their defaults.
  EXPECT_TRUE(CheckCorpInfo(info).ok);
  using namespace res;
  const struct {
    void (*clear)(CorpInfo&);
    const wchar_t* text;
    int focus;
  } steps[] = {{[](CorpInfo& i) { i.area = 0; }, L"지역을 선택해 주세요", IDC_CORP_COMBO_AREA},
               {[](CorpInfo& i) { i.busiType = 0; }, L"업종을 선택해 주세요", IDC_CORP_COMBO_BUSI_TYPE},
               {[](CorpInfo& i) { i.busiDivision = 0; }, L"기업분류를 선택해 주세요", IDC_CORP_COMBO_DIVISION},
               {[](CorpInfo& i) { i.peopleCount.clear(); }, L"직원수를 입력해 주세요", IDC_CORP_EDIT_PEOPLE},
               {[](CorpInfo& i) { i.corpName.clear(); }, L"회사명을 입력해 주세요", IDC_CORP_EDIT_CORP_NAME},
               {[](CorpInfo& i) { i.identifierName.clear(); }, L"확인자명을 입력해 주세요", IDC_CORP_EDIT_ID_NAME},
               {[](CorpInfo& i) { i.identifierPosition.clear(); }, L"확인자소속을 입력해 주세요", IDC_CORP_EDIT_ID_POSITION},
               {[](CorpInfo& i) { i.identifierRank.clear(); }, L"확인자직위를 입력해 주세요", IDC_CORP_EDIT_ID_RANK},
               {[](CorpInfo& i) { i.corpTel.clear(); }, L"회사전화번호를 입력해 주세요", IDC_CORP_EDIT_TEL},
               {[](CorpInfo& i) { i.corpAddress.clear(); }, L"회사주소를 입력해 주세요", IDC_CORP_EDIT_ADDRESS}};
  // Clearing the fields from last to first: each time the earliest empty one is named.
  for (int i = 9; i >= 0; --i) {
    // Cleared fields stay cleared: at i = 5 the entries 5 to 9 are all empty and the text of 5 is
    // expected, which is what proves the order. The start value 9 is the last index of steps and
    // has to follow its length.
    steps[i].clear(info);
    const EntryCheck check = CheckCorpInfo(info);
    EXPECT_FALSE(check.ok);
    EXPECT_EQ(check.message, steps[i].text);
    EXPECT_EQ(check.focusId, steps[i].focus);
  }
}

TEST(CorpInfo, LengthLimits) {
  CorpInfo info;
  info.corpName = std::wstring(50, L'가');
  info.memo = std::wstring(2000, L'x');
  // Exactly 50 and 2000 characters still pass. The other fields are empty here, so the length
  // check does not demand input the way CheckCorpInfo does.
  EXPECT_TRUE(CheckCorpLengths(info).ok);
  info.corpName += L"가";
  EXPECT_EQ(CheckCorpLengths(info).focusId, res::IDC_CORP_EDIT_CORP_NAME);
  // The name goes back to 50 characters, otherwise it could be reported in place of the memo, now
  // at 2001.
  info.corpName.pop_back();
  info.memo += L"x";
  EXPECT_EQ(CheckCorpLengths(info).focusId, res::IDC_CORP_EDIT_MEMO);
}

}  // namespace
