// Engine parts of the collector's application commands: thousands grouping, the
// agent program of the program folder, and the question text before an aggregation
// when per-PC documents are modified.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "collector/shell/DataServices.h"

// "12345" -> "12,345"; a text with "," comes back unchanged; zero, a non-number, a
// negative number and the two 64-bit extremes (overflow) give the empty text.
std::wstring FormatThousandsInt64(const std::wstring& text);

// The agent program file names looked for in the program folder, in this order.
inline constexpr const wchar_t* kAgentFileNames[] = {L"Kex2025A.exe", L"Kex2025A"};
// The lower-cased OriginalFilename the agent's version record must carry.
inline constexpr const wchar_t* kAgentOriginalFilename = L"kex2025a.exe";

// The agent program of the program folder (ending in a backslash): the first of
// kAgentFileNames that is a regular file whose version record's OriginalFilename is,
// lower-cased, kAgentOriginalFilename. Empty when there is none. A file of another name
// is never taken, whatever its version record says.
std::wstring FindAgentProgram(const std::wstring& programFolder);
// "KestraluxAgent 실행": starts the agent of the program folder with no arguments and no
// shell; without one, says so. False when nothing was started.
inline constexpr const wchar_t* kNoAgentText = L"프로그램 폴더에서 KestraluxAgent(Kex2025A)를 찾을 수 없습니다.";
bool RunAgentProgram(const std::wstring& programFolder);

// The text of the save question before an aggregation: titles of the first five
// modified documents, count of all of them, all = "전체 취합".
std::wstring BuildSaveModifiedKvdText(const std::vector<std::wstring>& firstTitles, int count, bool all);

// LatestUpdateDate of section Setting: written when it differs from date; true when
// written.
bool StoreLatestUpdateDate(const std::wstring& iniPath, const std::wstring& date);
