// Texts of the about box and the open-source notice: the agent's version line, the
// date of the last key-file update, and the open-source libraries the program links.
#pragma once

#include <string>
#include <vector>

class AgentSettings;

// "점검용 케스트랄럭스 2025(공공기관용) 버전: <version>".
std::wstring AboutVersionText(const std::wstring& productVersion);
// "체크리스트 업데이트 날짜: <date>", nothing after the colon when there is no date.
std::wstring AboutUpdateText(const std::wstring& latestUpdateDate);

// One library of the open-source notice.
struct OpenSourceLibrary {
  std::wstring name;
  std::wstring url;      // the project's own page
  std::wstring notice;   // copyright line of its authors
  std::wstring licence;  // the licence's name
};
// Every open-source library the two programs link (the notice covers the program
// folder, which ships both), the log library first.
const std::vector<OpenSourceLibrary>& OpenSourceLibraries();
// The full text of a licence as OpenSourceLibrary::licence names it; empty for a name
// it does not know.
std::wstring LicenceText(const std::wstring& licence);
// The notice's full text: each licence once, headed by its name and the libraries
// under it, in the order the libraries come.
std::wstring LicenceTexts();
