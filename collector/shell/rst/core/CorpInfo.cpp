/*
 * Moves the company details between their three forms: the indexes and texts of a CorpInfo, the
 * TAB-separated "#BASEINFO" row, and the defaults in the settings file. CorpInfoFromRow looks the
 * drop-down texts up as indexes and CorpRow turns the indexes back into texts, so the row stores
 * words while the settings store positions. Before a save, TrimCorpInfo has to run ahead of the
 * two checks, because they judge the texts as they stand. No panel state is kept between calls;
 * the lists are built on first use and shared as constants.
 */
#include "collector/shell/rst/core/CorpInfo.h"

#include <ctime>

#include "collector/data/CollectorUtil.h"
#include "collector/data/codec/Table.h"
#include "platform/ini.h"
#include "platform/text.h"

namespace {

// CorpDefaultRow spells out the same text, so the choices of a fresh row read back as index 0.
const std::wstring kNone = L"(선택)";

// The index of the first entry (from index `from` on) equal to text, A-Z case
// ignored; 0 when none.
int IndexOf(const std::vector<std::wstring>& list, const std::wstring& text, std::size_t from = 0) {
  for (std::size_t i = from; i < list.size(); ++i)
    if (IsSameText(list[i], text, true)) return static_cast<int>(i);
  // 0 is both "not found" and the first entry, so this suits only lists that start with kNone.
  // CorpForms does not, and has its own search in CorpInfoFromRow.
  return 0;
}

// An index the list holds, else 0 (nothing chosen).
int HeldIndex(const std::vector<std::wstring>& list, int index) {
  // The sign is tested before the cast, since -1 as a size_t would be a huge number.
  return index >= 0 && static_cast<std::size_t>(index) < list.size() ? index : 0;
}

// Unlike HeldIndex, an index outside the list gives an empty text: reguForm -1 becomes an empty
// cell, which matches no form and reads back as -1.
std::wstring EntryText(const std::vector<std::wstring>& list, int index) {
  return index >= 0 && static_cast<std::size_t>(index) < list.size() ? list[static_cast<std::size_t>(index)] : L"";
}

// A cell that holds "-" for nothing.
std::wstring TextOrEmpty(const std::wstring& cell) { return cell == L"-" ? std::wstring() : cell; }

// The number in text[pos, pos + n): -1 when a character is not a digit.
int PartOf(const std::wstring& text, std::size_t pos, std::size_t n) {
  int v = 0;
  // The text must hold pos + n characters; ParseReguDate ensures that with its length test.
  for (std::size_t i = pos; i < pos + n; ++i) {
    // -1 lies below every range ParseReguDate tests, so one bad character rejects the whole date.
    if (text[i] < L'0' || text[i] > L'9') return -1;
    v = v * 10 + (text[i] - L'0');
  }
  return v;
}

// The month must be 1..12 because it indexes the array; ParseReguDate tests it earlier in the same
// condition.
int DaysIn(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // 2024 divides by 4 and not by 100, so its February has 29 days; 2100 divides by 100 but not by
  // 400 and keeps 28.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[month - 1];
}

}  // namespace

// The settings keep a position in this list (Area) and the row keeps the text. Reordering entries
// therefore changes what a saved setting means, and rewording one makes stored rows read as
// nothing chosen.
const std::vector<std::wstring>& CorpRegions() {
  static const std::vector<std::wstring> list = {kNone,  L"강원", L"경기", L"경남", L"경북", L"광주",
                                                 L"대구", L"대전", L"부산", L"서울", L"세종", L"울산",
                                                 L"인천", L"전남", L"전북", L"제주", L"충남", L"충북"};
  return list;
}

// ReguOrgan in the settings is a position here too. CorpInfoFromRow maps two other stored names
// onto entries 1 and 2, so the spelling in both places must agree.
const std::vector<std::wstring>& CorpAgencies() {
  static const std::vector<std::wstring> list = {kNone, L"문체부(특사경)", L"경찰", L"검찰", L"경찰(차루담 단독지원)",
                                                 L"검찰(차루담 단독지원)", L"차루담 단독지원"};
  return list;
}

// CorpDefaults reads no setting for this list, so the panel starts at 0 and CheckCorpInfo refuses
// it until a type is chosen.
const std::vector<std::wstring>& CorpBusinessTypes() {
  static const std::vector<std::wstring> list = {kNone,          L"제조업",       L"건설업",       L"도.소매.운송업",
                                                 L"금융.보험업", L"정보서비스업", L"전문서비스업", L"공공행정",
                                                 L"교육서비스업", L"문화관련업등", L"기타"};
  return list;
}

const std::vector<std::wstring>& CorpCompanyClasses() {
  static const std::vector<std::wstring> list = {kNone,      L"대기업",   L"중소기업", L"소기업",
                                                 L"공공기관", L"교육기관", L"기타"};
  return list;
}

const std::vector<std::wstring>& CorpOffices() {
  static const std::vector<std::wstring> list = {L"서울", L"부산", L"세종", L"광주", L"대구",
                                                 L"대전", L"검찰", L"경찰", L"기타"};
  return list;
}

// Index 0 is a real choice here, 상시, which is why "no radio" has to be -1.
const std::vector<std::wstring>& CorpForms() {
  static const std::vector<std::wstring> list = {L"상시", L"신고", L"고소/고발", L"기타"};
  return list;
}

CorpDate CorpDateOf(plat::TimeT t) {
  const std::time_t tt = static_cast<std::time_t>(t);
  std::tm tm{};
  localtime_r(&tt, &tm);
  // tm counts years from 1900 and months from 0: tm_year 124 with tm_mon 2 is March 2024.
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

CorpInfo CorpDefaults(const std::wstring& iniPath, plat::TimeT now) {
  CorpInfo info;
  info.area = HeldIndex(CorpRegions(), plat::GetPrivateProfileIntW(L"RST", L"Area", 0, iniPath));
  // The setting counts from 1: a missing value reads as 0 and becomes -1, no radio, while 2
  // becomes index 1, 신고. A number past the last form also ends as -1, as 0 would select 상시.
  const int form = plat::GetPrivateProfileIntW(L"RST", L"ReguForm", 0, iniPath) - 1;
  info.reguForm = form >= 0 && static_cast<std::size_t>(form) < CorpForms().size() ? form : -1;
  plat::GetPrivateProfileStringW(L"RST", L"Regulator", L"", info.regulator, 256, iniPath);
  // A missing setting gives 2, but one outside the list gives 0.
  info.reguOrgan = HeldIndex(CorpAgencies(), plat::GetPrivateProfileIntW(L"RST", L"ReguOrgan", 2, iniPath));
  info.date = CorpDateOf(now);
  return info;
}

// The 21 cells stand in the column order of CorpRow, so a column added to one has to be added to
// the other. The "-" for the form matches no entry and reads as no radio.
std::wstring CorpDefaultRow(plat::TimeT now) {
  return plat::Format(L"(선택)\t-\t-\t-\t%s\t(선택)\t(선택)\t(선택)\t-\t-\t-\t-\t-\t-\t-\t-\t0\t-\t-\t-\t0",
                      plat::FormatLocalTime(L"%Y-%m-%d", now));
}

CorpDate ParseReguDate(const std::wstring& cell, plat::TimeT now) {
  // PartOf reads up to character 9 without a bounds test, so only a text of exactly ten goes on.
  // "2024-02-30" passes the year and month tests but exceeds the 29 days of that month and gives
  // today.
  if (cell.size() == 10) {
    const int year = PartOf(cell, 0, 4), month = PartOf(cell, 5, 2), day = PartOf(cell, 8, 2);
    // Years the date control can hold; a day the month does not have is no date either.
    if (year >= 1971 && year <= 3000 && month >= 1 && month <= 12 && day >= 1 && day <= DaysIn(year, month))
      return {year, month, day};
  }
  return CorpDateOf(now);
}

void SplitMemoCell(const std::wstring& cell, std::wstring& memo, std::wstring& email) {
  std::wstring text = cell;
  // The markers are turned back first, since the end of the first line is found by its CR LF
  // below.
  plat::ReplaceAll(text, L"<BR>", L"\r\n");
  plat::ReplaceAll(text, L"<TAB>", L"\t");
  memo.clear();
  email.clear();
  if (text == L"-") return;
  const std::size_t brk = text.find(L"\r\n");
  const std::wstring first = text.substr(0, brk);
  // The first '>' must also be the last character: "<a>" is an address, "<a> text" and "<a><b>"
  // are memo text. The test for empty guards size() - 1, which would wrap around.
  if (!first.empty() && first[0] == L'<' && first.find(L'>') == first.size() - 1) {
    email = first.substr(1, first.size() - 2);
    // The break after the address is skipped with it, two characters: "<a><BR>b" gives the e-mail
    // "a" and the memo "b".
    memo = brk == std::wstring::npos ? std::wstring() : text.substr(brk + 2);
    return;
  }
  memo = text;
}

std::wstring JoinMemoCell(const std::wstring& memo, const std::wstring& email) {
  std::wstring out;
  // A line break inside the address would end the first line before its '>', and SplitMemoCell
  // would take it all for memo text.
  const std::wstring address = CorpCellText(email);
  if (!address.empty()) out = L"<" + address + L"><BR>";
  // Every line break, whichever form it has, is stored as <BR>: a bare CR or LF in the
  // cell would split the file's line.
  for (std::size_t i = 0; i < memo.size(); ++i) {
    const wchar_t c = memo[i];
    if (c == L'\r') {
      // Stepping over the LF makes CR LF one <BR> instead of two.
      if (i + 1 < memo.size() && memo[i + 1] == L'\n') ++i;
      out += L"<BR>";
    } else if (c == L'\n') {
      out += L"<BR>";
    } else if (c == L'\t') {
      out += L"<TAB>";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::wstring CorpCellText(const std::wstring& text) {
  std::wstring out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = text[i];
    // c still holds the CR, so the pair yields one blank.
    if (c == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
    out.push_back(c == L'\t' || c == L'\r' || c == L'\n' ? L' ' : c);
  }
  return out;
}

bool CorpInfoFromRow(const CTable& baseInfo, CorpInfo& info, plat::TimeT now) {
  // Returning before the first assignment is what leaves info untouched.
  if (baseInfo.GetRowCount() == 0) return false;
  auto cell = [&](const wchar_t* column) { return baseInfo.GetCell(0, column); };

  const std::wstring form = cell(L"REGU_FORM");
  // Reset first, so that an earlier choice does not survive a cell that matches no form. The
  // comparison below is exact, while IndexOf ignores case.
  info.reguForm = -1;
  for (std::size_t i = 0; i < CorpForms().size(); ++i)
    if (form == CorpForms()[i]) info.reguForm = static_cast<int>(i);
  info.area = IndexOf(CorpRegions(), cell(L"AREA"), 1);
  // Two stored names are mapped onto entries of the list: 체신청 ends as index 1 and 기타 as index 2.
  // Unmapped, both would read as nothing chosen.
  std::wstring organ = cell(L"REGU_ORGAN");
  if (IsSameText(organ, L"체신청", true)) organ = L"문체부(특사경)";
  else if (IsSameText(organ, L"기타", true)) organ = L"경찰";
  info.reguOrgan = IndexOf(CorpAgencies(), organ);
  info.busiType = IndexOf(CorpBusinessTypes(), cell(L"BUSI_TYPE"));
  info.busiDivision = IndexOf(CorpCompanyClasses(), cell(L"BUSI_DIVISION"));
  info.date = ParseReguDate(cell(L"REGU_DATE"), now);

  // CorpDefaultRow writes "-" for nothing and CorpRow an empty cell; both end as an empty text.
  info.regulator = TextOrEmpty(cell(L"REGULATOR"));
  info.corpNo = TextOrEmpty(cell(L"CORP_NO"));
  info.corpName = TextOrEmpty(cell(L"CORP_NAME"));
  info.busiNo = TextOrEmpty(cell(L"BUSI_NO"));
  info.ceoName = TextOrEmpty(cell(L"CEO_NAME"));
  info.identifierName = TextOrEmpty(cell(L"IDENTIFIER_NAME"));
  info.identifierPosition = TextOrEmpty(cell(L"IDENTIFIER_POSITION"));
  info.identifierRank = TextOrEmpty(cell(L"IDENTIFIER_RANK"));
  info.corpTel = TextOrEmpty(cell(L"CORP_TEL"));
  info.corpAddress = TextOrEmpty(cell(L"CORP_ADDRESS"));
  info.peopleCount = TextOrEmpty(cell(L"PEOPLE_COUNT"));
  const std::wstring pcs = cell(L"PC_COUNT");
  info.pcCount = pcs == L"-" ? L"0" : pcs;
  SplitMemoCell(cell(L"MEMO"), info.memo, info.email);
  return true;
}

// The memo, the e-mail and the PC count stay as they are. CheckCorpInfo tests with empty(), so
// without this step a field of blanks would pass as filled in.
void TrimCorpInfo(CorpInfo& info) {
  for (std::wstring* text : {&info.regulator, &info.corpNo, &info.corpName, &info.busiNo, &info.ceoName,
                             &info.identifierName, &info.identifierPosition, &info.identifierRank, &info.corpTel,
                             &info.corpAddress, &info.peopleCount})
    *text = plat::TrimW(*text);
}

EntryCheck CheckCorpLengths(const CorpInfo& info) {
  using namespace res;
  // The table points into info and lives only for this call. Its order decides which field is
  // reported when several are too long.
  const struct {
    int id;
    const std::wstring* text;
    std::size_t max;
  } fields[] = {{IDC_CORP_EDIT_REGULATOR, &info.regulator, 20},     {IDC_CORP_EDIT_CORP_NO, &info.corpNo, 13},
                {IDC_CORP_EDIT_CORP_NAME, &info.corpName, 50},      {IDC_CORP_EDIT_BUSI_NO, &info.busiNo, 10},
                {IDC_CORP_EDIT_CEO_NAME, &info.ceoName, 20},        {IDC_CORP_EDIT_ID_NAME, &info.identifierName, 20},
                {IDC_CORP_EDIT_ID_POSITION, &info.identifierPosition, 50},
                {IDC_CORP_EDIT_ID_RANK, &info.identifierRank, 20},  {IDC_CORP_EDIT_TEL, &info.corpTel, 11},
                {IDC_CORP_EDIT_ADDRESS, &info.corpAddress, 400},    {IDC_CORP_EDIT_MEMO, &info.memo, 2000},
                {IDC_CORP_EDIT_PEOPLE, &info.peopleCount, 8}};
  for (const auto& f : fields) {
    EntryCheck check = CheckFieldLength(f.id, *f.text, f.max);
    if (!check.ok) return check;
  }
  return {};
}

// Only what is tested here is required; the form, the agency, the auditor, the CEO name and the
// corporate and business numbers may stay blank.
EntryCheck CheckCorpInfo(const CorpInfo& info) {
  using namespace res;
  if (info.area == 0) return {false, L"지역을 선택해 주세요", IDC_CORP_COMBO_AREA};
  if (info.busiType == 0) return {false, L"업종을 선택해 주세요", IDC_CORP_COMBO_BUSI_TYPE};
  if (info.busiDivision == 0) return {false, L"기업분류를 선택해 주세요", IDC_CORP_COMBO_DIVISION};
  if (info.peopleCount.empty()) return {false, L"직원수를 입력해 주세요", IDC_CORP_EDIT_PEOPLE};
  if (info.corpName.empty()) return {false, L"회사명을 입력해 주세요", IDC_CORP_EDIT_CORP_NAME};
  if (info.identifierName.empty()) return {false, L"확인자명을 입력해 주세요", IDC_CORP_EDIT_ID_NAME};
  if (info.identifierPosition.empty()) return {false, L"확인자소속을 입력해 주세요", IDC_CORP_EDIT_ID_POSITION};
  if (info.identifierRank.empty()) return {false, L"확인자직위를 입력해 주세요", IDC_CORP_EDIT_ID_RANK};
  if (info.corpTel.empty()) return {false, L"회사전화번호를 입력해 주세요", IDC_CORP_EDIT_TEL};
  if (info.corpAddress.empty()) return {false, L"회사주소를 입력해 주세요", IDC_CORP_EDIT_ADDRESS};
  return {};
}

// A TAB in a typed text would shift the later columns and a line break would split the row, so the
// texts pass through CorpCellText; the memo uses JoinMemoCell, which keeps both as markers. The
// date is padded, as in 2024-03-05, to the ten characters ParseReguDate asks for.
std::wstring CorpRow(const CorpInfo& info) {
  const std::vector<std::wstring> cells = {
      EntryText(CorpRegions(), info.area),
      L"",  // REGU_HOST
      EntryText(CorpForms(), info.reguForm),
      CorpCellText(info.regulator),
      plat::Format(L"%04d-%02d-%02d", info.date.year, info.date.month, info.date.day),
      EntryText(CorpAgencies(), info.reguOrgan),
      EntryText(CorpBusinessTypes(), info.busiType),
      EntryText(CorpCompanyClasses(), info.busiDivision),
      CorpCellText(info.corpNo),
      CorpCellText(info.corpName),
      CorpCellText(info.busiNo),
      CorpCellText(info.ceoName),
      L"-",  // CEO_NO: a resident registration number the panel no longer keeps
      CorpCellText(info.identifierName),
      CorpCellText(info.identifierPosition),
      CorpCellText(info.identifierRank),
      CorpCellText(info.pcCount),
      CorpCellText(info.corpTel),
      CorpCellText(info.corpAddress),
      JoinMemoCell(info.memo, info.email),
      CorpCellText(info.peopleCount)};
  return plat::JoinW(cells, L"\t");
}
