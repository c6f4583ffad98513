/*
 * Takes the dialog's raw texts to a checked run record and the name of its result file.
 * CheckDocChoice trims and checks the texts, and StoreDocChoice copies the accepted ones into the
 * RunConfig. ResultFileExists builds the name from that record, not from the dialog's input, so it
 * has to come after the store. OverwriteQuestionText then words the question for a name that is
 * already taken.
 */
#include "agent/docfonts/DocFontChoice.h"

#include "agent/inventory/AgentPaths.h"
#include "agent/inventory/ResultNameEntry.h"
#include "agent/inventory/RunConfig.h"
#include "platform/file.h"
#include "platform/text.h"

DocChoiceCheck CheckDocChoice(const DocChoiceInput& input) {
  DocChoiceCheck check;
  DocChoiceInput& in = check.accepted;
  in.pathKind = input.pathKind;
  in.path = plat::TrimW(input.path);
  // Without a path the check ends here: company, user and part stay empty in accepted, and focus
  // stays None.
  if (in.path.empty()) {
    check.message = in.pathKind == 0 ? L"파일을 선택하세요." : L"폴더를 선택하세요";
    return check;
  }
  const ResultNameEntryCheck entry = CheckResultNameEntry(input.company, input.user, input.part);
  // The texts are handed back even when the entry is rejected, so a caller must look at ok before
  // storing them.
  in.company = entry.company;
  in.user = entry.user;
  in.part = entry.part;
  check.ok = entry.ok;
  check.message = entry.message;
  // The dialog moves the focus to a text whose characters it refuses, not to an empty one.
  if (!entry.missing) {
    switch (entry.text) {
      case ResultNameText::kNone: break;
      case ResultNameText::kCompany: check.focus = DocChoiceField::Company; break;
      case ResultNameText::kUser: check.focus = DocChoiceField::User; break;
      case ResultNameText::kPart: check.focus = DocChoiceField::Part; break;
    }
  }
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
  return MakeResultFileName(company, user, part);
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
