/*
 * Formats numbers and the save question, finds and starts the agent program, and stores the latest
 * update date. RunAgentProgram starts only what FindAgentProgram accepted, and an empty path from
 * it leads to the warning box.
 */
#include "collector/shell/app/core/AppCommands.h"

#include <cerrno>
#include <climits>
#include <cwchar>

#include "collector/data/CollectorUtil.h"
#include "platform/file.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/prompt.h"
#include "platform/text.h"

std::wstring FormatThousandsInt64(const std::wstring& text) {
  if (text.find(L',') != std::wstring::npos) return text;
  errno = 0;
  // Parsing stops at the first character that is no digit, so "12ab" gives 12, and text without
  // leading digits gives 0.
  long long v = std::wcstoll(text.c_str(), nullptr, 10);
  if (v == 0 || v == LLONG_MAX || v == LLONG_MIN || v < 0) return std::wstring();
  std::wstring digits = std::to_wstring(v);
  std::wstring out;
  // The first group takes the digits left over from groups of three: "1234567" has a head of 1 and
  // becomes "1,234,567", while "123456" has a head of 3.
  std::size_t head = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
  out = digits.substr(0, head);
  for (std::size_t i = head; i < digits.size(); i += 3) out += L"," + digits.substr(i, 3);
  return out;
}

std::wstring FindAgentProgram(const std::wstring& programFolder) {
  for (const wchar_t* name : kAgentFileNames) {
    std::wstring path = programFolder + name;
    // A candidate that fails a check is passed over and the next name is tried.
    if (!plat::FileExists(path) || plat::FolderExists(path)) continue;
    CFileVersion version;
    if (!version.Open(path)) continue;
    std::wstring original = version.QueryValue(L"OriginalFilename");
    for (auto& c : original)
      if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    if (original == kAgentOriginalFilename) return path;
  }
  return std::wstring();
}

bool RunAgentProgram(const std::wstring& programFolder) {
  std::wstring agent = FindAgentProgram(programFolder);
  if (agent.empty()) {
    plat::Prompts().MessageBox(kNoAgentText, L"Kestralux", plat::MB_OK | plat::MB_ICONWARNING);
    return false;
  }
  // A failed start shows nothing, as before.
  return plat::StartProgram(agent, {});
}

// Every title passed is listed, so the caller limits them to five. The remainder comes from count
// alone: 7 documents add a line for 2 more.
std::wstring BuildSaveModifiedKvdText(const std::vector<std::wstring>& firstTitles, int count, bool all) {
  std::wstring names;
  for (const auto& t : firstTitles) names += L"\n[" + t + L"]";
  std::wstring text = count == 1 ? L"KVD 파일이 변경되었습니다.\n" + names
                                 : plat::Format(L"%d 개의 KVD 파일이 변경되었습니다.\n", count) + names;
  if (count > 5) text += plat::Format(L"\n\n외 %d개", count - 5);
  text += count == 1 ? L"\n\n\n변경된 KVD 파일을 먼저 저장하시겠습니까?" : L"\n\n\n변경된 KVD 파일들을 먼저 저장하시겠습니까?";
  if (all)
    text += L"\n\n예(Yes) : 저장한 후 전체 취합\n아니오(No) : 저장하지 않고 전체 취합\n취소(Cancel) : 전체 취합 취소";
  else
    text += L"\n\n예(Yes) : 저장한 후 취합\n아니오(No) : 저장하지 않고 취합\n취소(Cancel) : 취합 취소";
  return text;
}

bool StoreLatestUpdateDate(const std::wstring& iniPath, const std::wstring& date) {
  // A missing key reads as empty, so an empty date is then not written.
  if (plat::GetProfileText(L"Setting", L"LatestUpdateDate", L"", iniPath, 11) == date) return false;
  plat::WriteProfileText(L"Setting", L"LatestUpdateDate", date, iniPath);
  return true;
}
