/*
 * Backs two entry dialogs with rules that need no window. Text is meant to be trimmed first, since
 * the checks test only for emptiness and a lone space would pass. Each check returns at its first
 * failure with the message and the control to focus, so the order of the tests is the order in
 * which the user is asked. A program entry can also be filled from an executable, and an absent
 * value then stays empty for the same check to catch.
 */
#include "collector/shell/kvd/core/EntryRules.h"

#include "collector/data/CollectorUtil.h"
#include "collector/shell/kvd/core/EntryDialogIds.h"
#include "platform/text.h"

EntryCheck CheckFieldLength(int id, const std::wstring& text, std::size_t maxUnits) {
  // The limit is inclusive: with maxUnits 50, a text of 50 units passes and one of 51 is refused.
  if (plat::Utf16Length(text) <= maxUnits) return {};
  return {false, plat::Format(L"%d자 이하로 입력해 주세요.", static_cast<int>(maxUnits)), id};
}

// ---- user dialog ----

const std::vector<FieldLimit>& UserEntryLimits() {
  static const std::vector<FieldLimit> limits = {
      {res::IDC_USER_EDIT_COMPUTER, 50}, {res::IDC_USER_EDIT_COMPANY, 100}, {res::IDC_USER_EDIT_USER, 50}};
  return limits;
}

void TrimUserEntry(UserEntry& entry) {
  entry.computerName = plat::TrimW(entry.computerName);
  entry.userName = plat::TrimW(entry.userName);
  entry.company = plat::TrimW(entry.company);
}

EntryCheck CheckUserEntry(const UserEntry& e) {
  if (e.computerName.empty()) return {false, L"컴퓨터명을 입력해 주세요.", res::IDC_USER_EDIT_COMPUTER};
  // pcKind starts at -1, so an entry whose kind was never set is refused here.
  if (e.pcKind != 0 && e.pcKind != 1) return {false, L"PC 종류를 선택해 주세요.", res::IDC_USER_RADIO_BRAND};
  if (e.company.empty()) return {false, L"회사(부서)명을 입력해 주세요.", res::IDC_USER_EDIT_COMPANY};
  if (e.userName.empty()) return {false, L"사용자명을 입력해 주세요.", res::IDC_USER_EDIT_USER};
  return {};
}

// ---- program dialog ----

const std::vector<FieldLimit>& SwEntryLimits() {
  static const std::vector<FieldLimit> limits = {{res::IDC_SW_EDIT_REPRESENT, 255},
                                                 {res::IDC_SW_EDIT_PRODUCT, 100},
                                                 {res::IDC_SW_EDIT_COMPANY, 50},
                                                 {res::IDC_SW_EDIT_EXEFILE, 50},
                                                 {res::IDC_SW_EDIT_ORIGFILE, 30}};
  return limits;
}

void TrimSwEntry(SwEntry& e) {
  for (std::wstring* s : {&e.company, &e.product, &e.origFile, &e.exeFile, &e.represent, &e.version})
    *s = plat::TrimW(*s);
}

EntryCheck CheckSwEntry(const SwEntry& e) {
  if (e.company.empty()) return {false, L"저작권사명을 입력해 주세요", res::IDC_SW_EDIT_COMPANY};
  if (e.product.empty()) return {false, L"프로그램명을 입력해 주세요", res::IDC_SW_EDIT_PRODUCT};
  if (e.exeFile.empty()) return {false, L"실행파일명을 입력해 주세요", res::IDC_SW_EDIT_EXEFILE};
  if (e.version.empty()) return {false, L"프로그램 버전을 입력해 주세요", res::IDC_SW_EDIT_VERSION};
  if (e.represent.empty()) return {false, L"대표프로그램명을 입력해 주세요", res::IDC_SW_EDIT_REPRESENT};
  if (e.origFile.empty()) return {false, L"원본파일명을 입력해 주세요", res::IDC_SW_EDIT_ORIGFILE};
  return {};
}

bool SwEntryFromExecutable(const std::wstring& path, SwEntry& out) {
  CFileVersion version;
  // Returning before any assignment keeps out as it was; past this point all six fields are
  // overwritten, even with empty text.
  if (!version.Open(path)) return false;
  // The version reader gives "-" for a missing or empty value; here a missing value
  // leaves the field empty, so that OK asks for it instead of taking "-".
  auto value = [&version](const wchar_t* name) {
    std::wstring v = version.QueryValue(name);
    return v == L"-" ? std::wstring() : v;
  };
  // One ProductName fills two fields with different limits: 150 units fit represent (255) but
  // exceed product (100). Nothing is trimmed or measured here.
  out.represent = value(L"ProductName");
  out.company = value(L"CompanyName");
  out.exeFile = value(L"OriginalFilename");
  out.product = value(L"ProductName");
  out.version = value(L"ProductVersion");
  out.origFile = value(L"OriginalFilename");
  return true;
}
