#include "agent/docfonts/DocFontChoice.h"

#include "agent/inventory/AgentPaths.h"
#include "agent/inventory/AgentUtils.h"
#include "agent/inventory/RunConfig.h"
#include "platform/file.h"
#include "platform/text.h"

std::wstring ForbiddenNameChars(const std::wstring& text) {
  std::wstring found;
  CheckFileNameChars(text, found);
  CheckControlChars(text, found);
  return found;
}

DocChoiceCheck CheckDocChoice(const DocChoiceInput& input) {
  DocChoiceCheck check;
  DocChoiceInput& in = check.accepted;
  in.pathKind = input.pathKind;
  in.path = plat::TrimW(input.path);
  in.company = plat::TrimW(input.company);
  in.user = plat::TrimW(input.user);
  in.part = plat::TrimW(input.part);

  auto reject = [&check](std::wstring message, DocChoiceField focus = DocChoiceField::None) {
    check.message = std::move(message);
    check.focus = focus;
    return check;
  };
  if (in.path.empty()) return reject(in.pathKind == 0 ? L"파일을 선택하세요." : L"폴더를 선택하세요");
  if (in.company.empty()) return reject(L"회사(부서)명을 입력하세요.");
  if (in.user.empty()) return reject(L"사용자명을 입력하세요.");

  const struct {
    const std::wstring* text;
    const wchar_t* format;
    DocChoiceField field;
  } parts[] = {
      {&in.company, L"회사(부서)명이 잘못되었습니다.\n사용할 수 없는 문자가 포함되어 있습니다.\n%s", DocChoiceField::Company},
      {&in.user, L"사용자명이 잘못되었습니다.\n사용할 수 없는 문자가 포함되어 있습니다.\n%s", DocChoiceField::User},
      {&in.part, L"결과 파일명이 잘못되었습니다.\n사용할 수 없는 문자가 포함되어 있습니다.\n%s", DocChoiceField::Part},
  };
  for (const auto& p : parts) {
    const std::wstring found = ForbiddenNameChars(*p.text);
    if (!found.empty()) return reject(plat::Format(p.format, found), p.field);
  }

  const std::wstring name = ResultFileNameOf(in.company, in.user, in.part);
  const int length = static_cast<int>(plat::Utf16Length(name));
  if (length > kMaxResultNameLength)
    return reject(plat::Format(L"파일명 길이(%d)가 KVD 파일의 길이 제한(%d)을 넘었습니다.\n\n%s\n\n'회사(부서)명'이나 "
                               L"'사용자명' 또는\n'결과 파일명'에서 글자 수를 줄이시기 바랍니다.",
                               length, kMaxResultNameLength, name));
  check.ok = true;
  return check;
}

void StoreDocChoice(const DocChoiceInput& accepted, RunConfig& runConfig) {
  runConfig.SetCompany(accepted.company);
  runConfig.SetUser(accepted.user);
  runConfig.m_nPcKind = 0;
  runConfig.SetFileName(accepted.part);
  runConfig.m_nDocumentPathKind = accepted.pathKind;
  runConfig.m_strDocumentPath = accepted.path;
}

std::wstring ResultFileNameOf(const std::wstring& company, const std::wstring& user, const std::wstring& part) {
  return plat::Format(L"%s_%s_%s.kvd", company, user, part);
}

bool ResultFileExists(const RunConfig& runConfig, std::wstring& name, bool& exists) {
  exists = false;
  name = ResultFileNameOf(runConfig.m_strCompany, runConfig.m_strUserName, runConfig.m_strFileNamePart);
  const std::wstring path = g_strProgramFolder + L"\\CheckOut\\KVD\\" + name;
  // A file or a folder of that name, as a directory search finds either.
  exists = plat::GetFileAttributesW(path) != plat::INVALID_FILE_ATTRIBUTES;
  return true;
}

std::wstring OverwriteQuestionText(const std::wstring& name) {
  return plat::Format(L"KVD 파일이 이미 존재합니다. 덮어쓰시겠습니까?\n\n파일명: %s", name);
}
