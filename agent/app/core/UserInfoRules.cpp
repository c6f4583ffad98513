#include "agent/app/core/UserInfoRules.h"

#include "agent/app/core/MainLogic.h"
#include "agent/inventory/AgentUtils.h"
#include "agent/inventory/RunConfig.h"
#include "platform/text.h"

bool CheckResultNameChars(const std::wstring& text, std::wstring& found) {
  const bool ok = CheckFileNameChars(text, found);
  return CheckControlChars(text, found) && ok;
}

UserInfoCheck CheckUserInfo(const std::wstring& company, const std::wstring& user, const std::wstring& filePart) {
  UserInfoCheck r;
  r.company = plat::TrimW(company);
  r.user = plat::TrimW(user);
  r.filePart = plat::TrimW(filePart);
  if (r.company.empty()) {
    r.message = L"회사(부서)명을 입력하세요.";
    r.focus = UserInfoField::kCompany;
    return r;
  }
  if (r.user.empty()) {
    r.message = L"사용자명을 입력하세요.";
    r.focus = UserInfoField::kUser;
    return r;
  }
  const struct {
    const std::wstring* text;
    const wchar_t* format;
    UserInfoField field;
  } kChecks[] = {
      {&r.company, L"회사(부서)명이 잘못되었습니다.\n사용할 수 없는 문자가 포함되어 있습니다.\n%s", UserInfoField::kCompany},
      {&r.user, L"사용자명이 잘못되었습니다.\n사용할 수 없는 문자가 포함되어 있습니다.\n%s", UserInfoField::kUser},
      {&r.filePart, L"결과 파일명이 잘못되었습니다.\n사용할 수 없는 문자가 포함되어 있습니다.\n%s",
       UserInfoField::kFilePart},
  };
  for (const auto& check : kChecks) {
    std::wstring found;
    if (!CheckResultNameChars(*check.text, found)) {
      r.message = plat::Format(check.format, found);
      r.focus = check.field;
      return r;
    }
  }
  r.fileName = ResultFileName(r.company, r.user, r.filePart);
  const int length = static_cast<int>(plat::Utf16Length(r.fileName));
  if (length > kMaxResultFileNameLength) {
    r.message = plat::Format(
        L"파일명 길이(%d)가 KVD 파일의 길이 제한(%d)을 넘었습니다.\n\n%s\n\n'회사(부서)명'이나 '사용자명' 또는\n'결과 "
        L"파일명'에서 글자 수를 줄이시기 바랍니다.",
        length, kMaxResultFileNameLength, r.fileName);
    return r;
  }
  r.ok = true;
  return r;
}

std::wstring DriveItemText(const DriveInfo& drive) {
  const std::wstring label = drive.volumeLabel.empty() ? std::wstring(L"로컬 디스크") : drive.volumeLabel;
  return plat::Format(L"%c - %s[%s]", static_cast<wchar_t>(drive.letter), label, drive.sizeText);
}
