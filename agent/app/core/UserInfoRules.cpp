/*
 * Adapts the shared result-name check to the user-information dialog and words the entries of its
 * drive list. The rules themselves sit in CheckResultNameEntry; here its answer is only copied and
 * its field translated into the one to focus.
 */
#include "agent/app/core/UserInfoRules.h"

#include "agent/inventory/ResultNameEntry.h"
#include "agent/inventory/RunConfig.h"
#include "platform/text.h"

UserInfoCheck CheckUserInfo(const std::wstring& company, const std::wstring& user, const std::wstring& filePart) {
  const ResultNameEntryCheck entry = CheckResultNameEntry(company, user, filePart);
  UserInfoCheck r;
  r.ok = entry.ok;
  r.message = entry.message;
  r.company = entry.company;
  r.user = entry.user;
  r.filePart = entry.part;
  r.fileName = entry.fileName;
  // There is no default branch: a value added to ResultNameText without a case here leaves the
  // focus at kNone.
  switch (entry.text) {
    case ResultNameText::kNone: r.focus = UserInfoField::kNone; break;
    case ResultNameText::kCompany: r.focus = UserInfoField::kCompany; break;
    case ResultNameText::kUser: r.focus = UserInfoField::kUser; break;
    case ResultNameText::kPart: r.focus = UserInfoField::kFilePart; break;
  }
  return r;
}

std::wstring DriveItemText(const DriveInfo& drive) {
  // A drive C without a label and with size text "100GB" reads "C - 로컬 디스크[100GB]".
  const std::wstring label = drive.volumeLabel.empty() ? std::wstring(L"로컬 디스크") : drive.volumeLabel;
  return plat::Format(L"%c - %s[%s]", static_cast<wchar_t>(drive.letter), label, drive.sizeText);
}
