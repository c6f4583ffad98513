// The result view's editing commands without windows: which command is enabled, the
// deletions by the installation rows the lower list carries, copy and paste of
// installations between PCs, a new PC, changing installations, the sorts and row moves
// that write the list order back into the tables, the text search of the upper list,
// and the whole-document steps of adding per-PC files, merging and clearing personal
// information.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "collector/shell/DataServices.h"
#include "collector/shell/lists/KexListRows.h"

namespace rst {

// ---- enabling ----

// What the enabling rules look at: the mode (0 per-program, 1 per-PC), the number of
// selected rows of the program-shaped list ("List1") and of the PC-shaped list ("List2"),
// and whether copied installations wait to be pasted.
struct CommandState {
  int mode = 0;
  int swSelected = 0;
  int pcSelected = 0;
  bool hasCopyBuffer = false;
};
// Whether the popup item or button `id` (26809, 26826, 26827, 26806, 26807, 26642, 26811,
// 32812's menu id, 26810, 26692, 26693, 26640) is enabled; true for any other id.
bool IsCommandEnabled(int id, const CommandState& s);

// ---- deletions ----

// Per-PC view: deletes the given "#PCHISTORY" rows (the lower list's row data) that belong
// to the PC of "#USERINFO" row userRow, then recounts. Returns the number deleted; rows of
// another PC or out of range are left alone.
int DeleteInstallationsOfPc(CFileRST& file, int userRow, const std::vector<int>& historyRows);
// Per-program view: deletes the given "#PCHISTORY" rows of the program in "#SWLIST" row
// swRow with the counts kept in step as CFileRST::DeleteInstallRows does (the program goes
// when none remain). False when none of them was the program's.
bool DeleteInstallationsOfProgram(CFileRST& file, int swRow, const std::vector<int>& historyRows);

// ---- copy and paste ----

// 구분, 유형, 저작권사, 프로그램명, 실행파일명, 파일경로, 설치일, 제품시리얼.
using CopyRecord = std::array<std::wstring, 8>;
// The record of a lower-list row of the per-PC view (its cells 1 to 8).
CopyRecord CopyRecordOf(const CKexListItem& item);
struct PasteOutcome {
  int added = 0;
  bool refused = false;  // a row was refused: the paste stopped there
};
inline constexpr const wchar_t* kPasteRefusedText = L"SW를 추가하지 못하였습니다. 다시 시도해 주십시요.";
// Adds one installation per record whose company and program name (ignoring case) name a
// "#SWLIST" row to the PC of "#USERINFO" row userRow, raising that program's INSTALL_CNT.
PasteOutcome PasteInstallations(CFileRST& file, int userRow, const std::vector<CopyRecord>& records);

// ---- PCs and programs ----

// Appends a PC (next free ID; empty names "-"; kind 0 brand, 1 assembled) and writes the
// number of PCs into PC_COUNT. The new row, or -1 when refused.
int AddPc(CFileRST& file, int pcKind, const std::wstring& group, const std::wstring& pcName,
          const std::wstring& userName);
inline constexpr const wchar_t* kPcRefusedText = L"PC를 추가하지 못하였습니다. 다시 시도해 주십시요.";
// "#BASEINFO" PC_COUNT := the number of PCs; returns that text.
std::wstring WritePcCount(CFileRST& file);
// After PCs were added to "#SWLIST" row swRow: 설치수량, 정품수량, 복제수량 and an integer
// 복제율(%) of the program's list row.
void UpdateProgramCountCells(CFileRST& file, int swRow, CKexListItem& item);

// What the program information dialog asks to change on the chosen installations.
struct InstallChange {
  bool installDate = false, exeFile = false, path = false;
  std::wstring installDateText, exeFileText, pathText;
};
// What the dialog's answer changes: with one installation a changed field; with several,
// a field both changed and ticked.
InstallChange ChooseInstallChange(int rowCount, const std::array<int, 3>& changed, const std::array<int, 3>& apply,
                                  const std::array<std::wstring, 3>& texts);
// Writes the changed fields (TAB, CR and LF made blanks) into every "#PCHISTORY" row given.
void ApplyInstallChange(CFileRST& file, const std::vector<int>& historyRows, const InstallChange& change);

// ---- sorting and row order ----

// Sorts the first m_nRowCount rows of a result list by column. The program list
// (firstClickDescending): a first click sorts descending, numeric columns as numbers; the
// PC list: a first click ascending, every column as text. The direction flags live in
// m_sortAscending (program list: 1 descending; PC list: 1 ascending). False for column 0.
bool SortResultList(KexListRows& rows, int column, bool firstClickDescending, bool numeric);
// Rewrites table `tag` ("#SWLIST" or "#USERINFO") in the order of the list rows, whose row
// data name the old rows; the row data become 0, 1, 2...
void RewriteInListOrder(CFileRST& file, const std::wstring& tag, KexListRows& rows);
// Rewrites "#PCHISTORY" with the rows the list shows first, in its order, then every other
// row in its old order; the list's row data become 0, 1, 2...
void RewriteHistoryShownFirst(CFileRST& file, KexListRows& rows);
// ▲ / ▼ on the selected "#SWLIST" rows (any order): exchanges each movable row with its
// neighbour; a block pressed against the edge stays. Returns the new positions.
std::vector<int> MoveSwRows(CFileRST& file, std::vector<int> selected, bool up);
// Orders "#SWLIST" as the list shows it: the list's (저작권사, 프로그램명) pairs from the top;
// rows the list does not name keep their order after them.
void ApplyListOrder(CFileRST& file, const std::vector<std::pair<std::wstring, std::wstring>>& listPairs);

// ---- search ----

// The columns searched: 3 and 4 in the per-program view, 1, 2 and 3 in the per-PC view.
std::vector<int> SearchColumns(int mode);
// The row text searched: each cell followed by ";".
std::wstring SearchText(const CKexListItem& item, const std::vector<int>& columns);
// Searches rows below (down) or above the first selected row (-1: none, start at the top
// or the bottom) for text, without wrapping; lower case on both sides unless
// caseSensitive. The row found, or -1.
int FindRow(const KexListRows& rows, const std::vector<int>& columns, int firstSelected, bool down,
            const std::wstring& text, bool caseSensitive);
// Lower case without the locale: A-Z and the other letters with a lower-case form.
std::wstring LowerText(const std::wstring& text);
inline constexpr const wchar_t* kNoSearchTextText = L"검색어를 입력해 주십시오.";
inline constexpr const wchar_t* kNotFoundText = L"다음의 지정된 텍스트를 찾을 수 없습니다.\n";

// ---- whole-document commands ----

// Moves the chosen per-PC files (Windows-form paths) into kvdFolder (Windows form, with a
// trailing backslash): a name that is there already (in any form, a link included) is
// skipped, a failed copy keeps its source; a source that is a link or not a regular file
// is neither followed nor moved. Returns the names moved or tried, in order.
std::vector<std::wstring> MoveKvdFilesIn(const std::vector<std::wstring>& paths, const std::wstring& kvdFolder);
// The end of adding and merging: "#SWLIST" sorted by COMPANY, then PRODUCT (ascending,
// ignoring case) and PC_COUNT rewritten; returns the PC_COUNT text.
std::wstring FinishWholeDocumentChange(CFileRST& file);
// The personal columns to clear, as the boxes of the dialog.
struct PrivacyChoice {
  bool groupName = false, ip = false, pcName = false, userName = false;
};
// Clears the ticked columns in the order 그룹(회사)명, IP, 컴퓨터명, 사용자명; true when a
// column was cleared.
bool ClearPrivacy(CFileRST& file, const PrivacyChoice& choice);

}  // namespace rst
