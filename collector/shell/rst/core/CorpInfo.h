// The company and enforcement details of a result file without windows: the values
// the panel shows, their defaults from the settings, how the one row of "#BASEINFO"
// reads into them and is built from them, and the checks before a save.
#pragma once

#include <string>
#include <vector>

#include "collector/shell/kvd/core/EntryRules.h"
#include "platform/timeutil.h"
#include "platform/wx/commandid.h"

class CTable;

// Control numbers of the panel (form 28908); those numbered 46713..46733 are lowered.
namespace res {
enum : int {
  IDD_CORP_DLG = 28908,
  IDC_CORP_GROUP_COMPANY = 26641,  // "업체 정보"
  IDC_CORP_GROUP_BASIC = 26642,    // "기본 정보"
  IDC_CORP_GROUP_FORM = 26709,     // "단속형태 :" radio group
  IDC_CORP_STATIC_DATE = 26731,    // "점검일자 :"
  IDC_CORP_RADIO_FORM1 = 26822,    // 상시, 신고, 고소/고발, 기타: 26822..26825
  IDC_CORP_COMBO_AREA = 27817,
  IDC_CORP_COMBO_ORGAN = 27818,
  IDC_CORP_COMBO_BUSI_TYPE = 27819,
  IDC_CORP_COMBO_DIVISION = 27820,
  IDC_CORP_DATE = 27821,
  IDC_CORP_COMBO_OFFICE = 27822,
  IDC_CORP_EDIT_REGULATOR = plat::WxWindowId(46713),
  IDC_CORP_STATIC_REGULATOR = plat::WxWindowId(46715),  // "점검자 :"
  IDC_CORP_STATIC_OFFICE = plat::WxWindowId(46716),     // "사무소 :"
  IDC_CORP_EDIT_CORP_NAME = plat::WxWindowId(46720),
  IDC_CORP_EDIT_BUSI_NO = plat::WxWindowId(46721),
  IDC_CORP_EDIT_CEO_NAME = plat::WxWindowId(46722),
  IDC_CORP_EDIT_CEO_NO = plat::WxWindowId(46723),
  IDC_CORP_EDIT_PC_COUNT = plat::WxWindowId(46724),
  IDC_CORP_EDIT_TEL = plat::WxWindowId(46725),
  IDC_CORP_EDIT_ADDRESS = plat::WxWindowId(46726),
  IDC_CORP_EDIT_ID_NAME = plat::WxWindowId(46727),
  IDC_CORP_EDIT_ID_POSITION = plat::WxWindowId(46728),
  IDC_CORP_EDIT_ID_RANK = plat::WxWindowId(46729),
  IDC_CORP_EDIT_PEOPLE = plat::WxWindowId(46730),
  IDC_CORP_EDIT_CORP_NO = plat::WxWindowId(46731),
  IDC_CORP_EDIT_EMAIL = plat::WxWindowId(46732),
  IDC_CORP_EDIT_MEMO = plat::WxWindowId(46733),
};
static_assert(plat::WxIdsDistinct(
    {IDC_CORP_GROUP_COMPANY, IDC_CORP_GROUP_BASIC, IDC_CORP_GROUP_FORM, IDC_CORP_STATIC_DATE, IDC_CORP_RADIO_FORM1,
     IDC_CORP_RADIO_FORM1 + 1, IDC_CORP_RADIO_FORM1 + 2, IDC_CORP_RADIO_FORM1 + 3, IDC_CORP_COMBO_AREA,
     IDC_CORP_COMBO_ORGAN, IDC_CORP_COMBO_BUSI_TYPE, IDC_CORP_COMBO_DIVISION, IDC_CORP_DATE, IDC_CORP_COMBO_OFFICE,
     IDC_CORP_EDIT_REGULATOR, IDC_CORP_STATIC_REGULATOR, IDC_CORP_STATIC_OFFICE, IDC_CORP_EDIT_CORP_NAME,
     IDC_CORP_EDIT_BUSI_NO, IDC_CORP_EDIT_CEO_NAME, IDC_CORP_EDIT_CEO_NO, IDC_CORP_EDIT_PC_COUNT, IDC_CORP_EDIT_TEL,
     IDC_CORP_EDIT_ADDRESS, IDC_CORP_EDIT_ID_NAME, IDC_CORP_EDIT_ID_POSITION, IDC_CORP_EDIT_ID_RANK,
     IDC_CORP_EDIT_PEOPLE, IDC_CORP_EDIT_CORP_NO, IDC_CORP_EDIT_EMAIL, IDC_CORP_EDIT_MEMO}));
}  // namespace res

// The lists of the panel's drop-down boxes; index 0 "(선택)" means nothing chosen.
const std::vector<std::wstring>& CorpRegions();
const std::vector<std::wstring>& CorpAgencies();
const std::vector<std::wstring>& CorpBusinessTypes();
const std::vector<std::wstring>& CorpCompanyClasses();
const std::vector<std::wstring>& CorpOffices();  // no "(선택)"
const std::vector<std::wstring>& CorpForms();    // radio order: 상시, 신고, 고소/고발, 기타

struct CorpDate {
  int year = 1971, month = 1, day = 1;
};

// What the panel holds. Indexes are into the lists above; reguForm -1 is no radio.
struct CorpInfo {
  int area = 0;
  int reguForm = -1;
  std::wstring regulator;
  int reguOrgan = 2;
  int busiType = 0;
  int busiDivision = 0;
  CorpDate date;
  std::wstring corpNo, corpName, busiNo, ceoName;
  std::wstring identifierName, identifierPosition, identifierRank;
  std::wstring pcCount = L"0";
  std::wstring corpTel, corpAddress;
  std::wstring memo;   // lines separated by CR LF
  std::wstring email;
  std::wstring peopleCount;
};

// The local date of a time.
CorpDate CorpDateOf(plat::TimeT t);

// The panel's starting values: section RST of the settings file (Area, ReguForm - 1,
// Regulator read into 256 characters, ReguOrgan defaulting to 2), today's date, the
// rest empty and the PC count "0". An index outside its list counts as nothing chosen.
CorpInfo CorpDefaults(const std::wstring& iniPath, plat::TimeT now);

// The row a new result file's "#BASEINFO" gets: nothing chosen, today's date as
// yyyy-mm-dd, PC count and staff count 0, the rest "-".
std::wstring CorpDefaultRow(plat::TimeT now);

// REGU_DATE as "yyyy-mm-dd": that date when its year is 1971..3000, month 1..12 and
// day 1..31; otherwise (another length, a part that is not a number) today.
CorpDate ParseReguDate(const std::wstring& cell, plat::TimeT now);

// MEMO as stored ("<BR>" line breaks, "<TAB>" tabs) into the memo and the e-mail: a
// first line "<address>" is the e-mail and the rest the memo; "-" is neither.
void SplitMemoCell(const std::wstring& cell, std::wstring& memo, std::wstring& email);
// The other way: "<" e-mail "><BR>" when there is one, then the memo with every line
// break "<BR>" and TAB "<TAB>".
std::wstring JoinMemoCell(const std::wstring& memo, const std::wstring& email);

// A text as one cell: TAB, CR and LF become a blank (CR LF one blank).
std::wstring CorpCellText(const std::wstring& text);

// Reads row 0 of "#BASEINFO" into info (fields without a row keep their values).
// False, with info untouched, when the section has no row.
bool CorpInfoFromRow(const CTable& baseInfo, CorpInfo& info, plat::TimeT now);

// Trims the texts the panel trims before a save (the auditor, CORP_NO to
// IDENTIFIER_RANK, the telephone, the address, the staff count).
void TrimCorpInfo(CorpInfo& info);
// The first text longer than its field takes, or ok.
EntryCheck CheckCorpLengths(const CorpInfo& info);
// The first missing input in the panel's order: region, business type, company
// class, staff count, company name, confirmer's name, affiliation, rank, telephone,
// address.
EntryCheck CheckCorpInfo(const CorpInfo& info);
// The "#BASEINFO" row of the values, TAB-joined, in column order. CEO_NO, which the
// panel no longer shows, is always "-".
std::wstring CorpRow(const CorpInfo& info);
