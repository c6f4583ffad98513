// The rows the check-list window's add command writes into a per-PC document: one
// "#SWLIST" row per chosen line, a package edition or a program of the check list,
// with ETC telling how it was added ("패키지"; "OS" while the window shows Windows
// entries, "단품" otherwise).
#pragma once

#include <string>
#include <vector>

class CFileCheckList;
class CFileKVD;
class CFilePackage;

// The row of one line (key-file row `row`, product-type word `word`) while the window
// shows product type productType (0 전체, 1 단품, 2 패키지, 3 Windows): a package edition
// under 패키지, or under 전체 when the word is "패키지"; a program otherwise. Empty when
// its key file is missing, the row lies outside the table now loaded, or the package
// is unknown.
std::wstring ChecklistAddRow(unsigned row, const std::wstring& word, int productType, CFileCheckList* checkList,
                             CFilePackage* packages);
// Adds the rows of the lines (rows and words pairwise) to "#SWLIST", skipping lines
// without a row and rows the table refuses; the new row indexes.
std::vector<int> AddChecklistRowsToKvd(CFileKVD& kvd, const std::vector<unsigned>& rows,
                                       const std::vector<std::wstring>& words, int productType,
                                       CFileCheckList* checkList, CFilePackage* packages);
