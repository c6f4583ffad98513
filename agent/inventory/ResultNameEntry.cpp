/*
 * Checks the three texts a result file is named after and builds the name from them.
 * CheckResultNameEntry trims them, looks for empty texts and refused characters, then joins them
 * and tests the name as a whole and its length; the first failure ends the check. A refusal
 * carries its message and the text it concerns.
 */
#include "agent/inventory/ResultNameEntry.h"

#include "agent/inventory/AgentUtils.h"
#include "collector/data/codec/ResultFileName.h"
#include "platform/text.h"

namespace {

// Indexed by the value of ResultNameText, as is kWrongText, so both have to follow the order of
// the enum. The empty first entry stands for kNone.
const wchar_t* const kCharsFormat[] = {
    L"",
    L"회사(부서)명이 잘못되었습니다.\n사용할 수 없는 문자가 포함되어 있습니다.\n%s",
    L"사용자명이 잘못되었습니다.\n사용할 수 없는 문자가 포함되어 있습니다.\n%s",
    L"결과 파일명이 잘못되었습니다.\n사용할 수 없는 문자가 포함되어 있습니다.\n%s",
};
const wchar_t* const kWrongText[] = {L"", L"회사(부서)명이 잘못되었습니다.\n", L"사용자명이 잘못되었습니다.\n",
                                     L"결과 파일명이 잘못되었습니다.\n"};

}  // namespace

std::wstring MakeResultFileName(const std::wstring& company, const std::wstring& user, const std::wstring& part) {
  return plat::Format(L"%s_%s_%s.kvd", company, user, part);
}

std::wstring RefusedNameChars(const std::wstring& text) {
  std::wstring found;
  CheckFileNameChars(text, found);
  std::wstring listed;
  for (const wchar_t c : text) {
    // The reserved characters are listed above already.
    if (!IsRefusedNameChar(c) || ClassifyNameChar(c) == NameCharKind::kReserved) continue;
    // Searches listed and not found, because found also holds descriptive text in which the
    // character could occur by chance.
    if (listed.find(c) != std::wstring::npos) continue;
    listed += c;
    found += L"\n" + NameCharText(c);
  }
  return found;
}

ResultNameEntryCheck CheckResultNameEntry(const std::wstring& company, const std::wstring& user,
                                          const std::wstring& part) {
  ResultNameEntryCheck r;
  r.company = TrimNameBlanks(company);
  r.user = TrimNameBlanks(user);
  r.part = TrimNameBlanks(part);
  // Returns a copy of r as filled so far, so a refusal still carries the trimmed texts and, in the
  // later checks, the file name. ok stays false.
  auto refuse = [&r](ResultNameText text, std::wstring message) {
    r.text = text;
    r.message = std::move(message);
    return r;
  };
  if (r.company.empty()) {
    r.missing = true;
    return refuse(ResultNameText::kCompany, L"회사(부서)명을 입력하세요.");
  }
  if (r.user.empty()) {
    r.missing = true;
    return refuse(ResultNameText::kUser, L"사용자명을 입력하세요.");
  }
  const struct {
    const std::wstring* text;
    ResultNameText which;
  } kTexts[] = {{&r.company, ResultNameText::kCompany}, {&r.user, ResultNameText::kUser}, {&r.part, ResultNameText::kPart}};
  // An empty part passes this loop and gives a name such as "A_B_.kvd".
  for (const auto& t : kTexts) {
    const std::wstring found = RefusedNameChars(*t.text);
    if (!found.empty()) return refuse(t.which, plat::Format(kCharsFormat[static_cast<int>(t.which)], found));
  }

  r.fileName = MakeResultFileName(r.company, r.user, r.part);
  // What the characters alone do not show: the name as a whole. With the characters
  // above refused and the texts trimmed, only the company's start can make it fail.
  const ResultNameCheck whole = CheckResultFileName(r.fileName);
  switch (whole.problem) {
    case ResultNameProblem::kNone: break;
    case ResultNameProblem::kLeadingDot:
      return refuse(ResultNameText::kCompany, plat::Format(kCharsFormat[1], L"\n.(맨 앞의 마침표)"));
    case ResultNameProblem::kDeviceName:
      return refuse(ResultNameText::kCompany,
                    plat::Format(L"%s'%s'은(는) 장치 이름이라 파일 이름의 앞에 쓸 수 없습니다.", kWrongText[1],
                                 r.fileName.substr(whole.at, whole.length)));
    // For "AB_CD_X.kvd" positions 0 and 1 belong to the company, 2 to 4 to the user and the rest
    // to the part; the <= counts the first underscore with the user.
    default: {
      // Not reached with the checks above; kept so that no refused name passes.
      const ResultNameText which = whole.at < r.company.size() ? ResultNameText::kCompany
                                   : whole.at <= r.company.size() + r.user.size() ? ResultNameText::kUser
                                                                                  : ResultNameText::kPart;
      return refuse(which, kWrongText[static_cast<int>(which)] + ResultNameProblemText(r.fileName, whole));
    }
  }
  // The two underscores and ".kvd" take 6 of the 49 units, which leaves 43 for the three texts
  // together. No single text is at fault, hence kNone.
  const int length = static_cast<int>(plat::Utf16Length(r.fileName));
  if (length > kMaxResultNameUnits) {
    return refuse(ResultNameText::kNone,
                  plat::Format(L"파일명 길이(%d)가 KVD 파일의 길이 제한(%d)을 넘었습니다.\n\n%s\n\n'회사(부서)명'이나 "
                               L"'사용자명' 또는\n'결과 파일명'에서 글자 수를 줄이시기 바랍니다.",
                               length, kMaxResultNameUnits, r.fileName));
  }
  r.ok = true;
  return r;
}
