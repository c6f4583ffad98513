// The result view's rules without windows: how the per-program and per-PC lists are
// built from a result file (row numbers, type and PC-kind texts, installed, licensed
// and unlicensed copies, copy rate), the in-place edits of licence counts and user
// names, the layout of the two lists, the selection colours and the proposed file
// name of a first save.
#pragma once

#include <string>
#include <vector>

#include "collector/shell/DataServices.h"
#include "collector/shell/lists/KexListRows.h"

namespace rst {

// Column indexes the view and the lists share.
enum : int {
  kColRowNo = 0,
  kSwColInstalled = 5, kSwColRight = 6, kSwColCopies = 7, kSwColRate = 8, kSwColStep = 9,
  kSwCellDbId = 10, kSwCellPrice = 11,  // mode-0 cells no column shows
  kPcColUserName = 2,
  kSwEditColumn = 6, kPcEditColumn = 2,
};

// ---- texts of single cells ----

// A count cell (INSTALL_CNT, RIGHT_CNT, ID): digits only give the value, the empty text
// 0, anything else -1.
int ReadCount(const std::wstring& text);
// The table row a 순번 cell names: its count value minus one (-1 for an empty cell, -2
// for one that is not all digits).
int TableRowOf(const std::wstring& rowNumberCell);
// Digits of the row numbers: 3 below 1000 rows, else the digit count of rowCount.
int RowNumberWidth(int rowCount);
// 1-based number of table row i, zero-padded to width.
std::wstring FormatRowNumber(int i, int width);
// 유형 of a SW_TYPE code: "0"/"상용" 상용, "1" 쉐어, "2" 프리, "3" 폰트, "4" Conditional, else "-".
std::wstring SwTypeText(const std::wstring& swType);
// PC종류 in the PC list: 브랜드 for "0" (ignoring case), 조립 otherwise.
std::wstring PcKindListText(const std::wstring& pcKinds);
// PC종류 in the installation list: 브랜드 for "0", 조립 for "1", "-" otherwise.
std::wstring PcKindDetailText(const std::wstring& pcKinds);
// 점검단계: "1단계" for GUBUN "0", "1" or "9", else "-".
std::wstring CheckStepText(const std::wstring& gubun);
// 복제수량: installed - licensed as "%d".
std::wstring CopiesText(int installed, int licensed);
// 복제율(%): 0 when nothing is installed; otherwise (I - G) x 100 / I in double
// precision, shown as a whole number when it has no fraction and with one decimal
// otherwise (a negative number of copies gives a negative rate).
std::wstring CopyRateText(int installed, int licensed);
// TAB, CR and LF become a blank: a cell text can never split its row in the file.
std::wstring SanitizeCell(const std::wstring& text);

// ---- list rows ----

// Upper list, per-program view: one row per "#SWLIST" row (cells 0..9 shown, 10 DB_ID,
// 11 PRICE with thousands separators), row data the table row.
std::vector<CKexListItem> BuildProgramRows(CFileRST& file);
// Upper list, per-PC view: one row per "#USERINFO" row, row data the table row.
std::vector<CKexListItem> BuildPcRows(CFileRST& file);
// Lower list, per-program view: the installations of "#SWLIST" row swRow on known PCs,
// numbered 001...; row data (and cell 10) the "#PCHISTORY" row. Empty for a row that
// does not exist.
std::vector<CKexListItem> BuildInstallRowsOfProgram(CFileRST& file, int swRow);
// Lower list, per-PC view: the known programs installed on "#USERINFO" row userRow;
// row data the "#PCHISTORY" row, cell 9 ETC ("" for "-").
std::vector<CKexListItem> BuildProgramRowsOfPc(CFileRST& file, int userRow);

// ---- in-place edits ----

struct CommitResult {
  bool ok = true;           // false: the value was refused (error holds the message, may be empty)
  bool changed = false;     // the table and the row were written: the document is modified
  bool cut = false;         // the count was cut to the installed count: say so
  std::wstring error;
};
inline constexpr const wchar_t* kEnterCountText = L"수량을 입력해 주세요.";
inline constexpr const wchar_t* kCutToInstalledText = L"설치 수량만큼만 입력됩니다..";
inline constexpr const wchar_t* kEnterUserNameText = L"사용자명을 입력해 주세요.";
// 정품수량 typed into list row `row` (cells of that row in `item`): stored into RIGHT_CNT
// of the program's "#SWLIST" row (cut to INSTALL_CNT) and cells 6 to 8 of the item.
CommitResult CommitCellEdit(CFileRST& file, CKexListItem* item, int row, const std::wstring& text);
// 사용자명 typed into column `column` of list row `row`: stored into USER_NAME of the PC's
// "#USERINFO" row and cell 2 of the item.
CommitResult CommitUserNameEdit(CFileRST& file, CKexListItem* item, int row, int column, const std::wstring& text);

// ---- layout ----

struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const Box&) const = default;
};
struct ListLayout {
  Box upper, lower;  // lower is meaningful only while the lower list is shown
};
// Places the lists in a client area of width x height below the company panel
// (panel: its rectangle in the same coordinates).
ListLayout ComputeListLayout(int width, int height, const Box& panel, bool corpVisible, bool detailVisible);

// ---- painting ----

struct Rgb {
  unsigned char r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};
struct SelectionColours {
  Rgb background, text;
};
// A selected row: the system highlight colours while the list has the focus, light
// orange with black text otherwise.
SelectionColours ChooseSelectionColours(bool focused, Rgb highlight, Rgb highlightText);
// Background of a cell: grey for the edit column of an editable list, white otherwise.
Rgb CellBackground(int column, int editColumn, bool editable);
inline constexpr Rgb kSaveButtonFace{77, 100, 123};

// ---- saving ----

// The proposed name of a first save, "<corp>_<stamp>.rst", with "/" and NUL of the
// company name replaced so that it stays a plain file name.
std::wstring ProposedRstName(const std::wstring& corpName, const std::wstring& stamp);

}  // namespace rst
