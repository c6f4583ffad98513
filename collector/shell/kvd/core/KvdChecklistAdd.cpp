/*
 * Turns chosen check-list lines into "#SWLIST" rows and appends them to a document. Each row is
 * built by ChecklistItemRow, then its ETC cell is overwritten; an empty string means no row and
 * makes the caller skip the line.
 */
#include "collector/shell/kvd/core/KvdChecklistAdd.h"

#include "collector/data/FileKVD.h"
#include "collector/shell/kvd/core/KvdPayload.h"
#include "collector/shell/kvd/core/KvdRules.h"

namespace {
constexpr int kEtcCell = 17;  // ETC among the 22 cells of a "#SWLIST" row
}

std::wstring ChecklistAddRow(unsigned row, const std::wstring& word, int productType, CFileCheckList* checkList,
                             CFilePackage* packages) {
  // The word counts only under type 0: type 3 with "패키지" still gives a program row, marked "OS".
  const bool package = productType == 2 || (productType == 0 && word == L"패키지");
  ChecklistEntry item;
  item.word = package ? L"패키지" : L"단품";
  item.index = static_cast<std::int32_t>(row);
  std::wstring text = ChecklistItemRow(item, checkList, packages);
  if (text.empty()) return text;
  // The same row as a dropped item, but ETC says how the line was added.
  const std::wstring etc = package ? L"패키지" : (productType == 3 ? L"OS" : L"단품");
  std::size_t begin = 0;
  // Cells count from 0, so passing 17 tabs leaves begin on the first character of ETC; a row with
  // fewer tabs is given up.
  for (int cell = 0; cell < kEtcCell; ++cell) {
    begin = text.find(L'\t', begin);
    if (begin == std::wstring::npos) return std::wstring();
    ++begin;
  }
  const std::size_t end = text.find(L'\t', begin);
  text.replace(begin, (end == std::wstring::npos ? text.size() : end) - begin, etc);
  return text;
}

std::vector<int> AddChecklistRowsToKvd(CFileKVD& kvd, const std::vector<unsigned>& rows,
                                       const std::vector<std::wstring>& words, int productType,
                                       CFileCheckList* checkList, CFilePackage* packages) {
  std::vector<int> added;
  for (std::size_t i = 0; i < rows.size() && i < words.size(); ++i) {
    const std::wstring text = ChecklistAddRow(rows[i], words[i], productType, checkList, packages);
    // Skipped lines leave no placeholder, so the result can be shorter than rows and its positions
    // need not match them.
    if (text.empty()) continue;
    const int index = kvd.m_pSwList->AddRowText(text, L"\t");
    if (index >= 0) added.push_back(index);
  }
  return added;
}
