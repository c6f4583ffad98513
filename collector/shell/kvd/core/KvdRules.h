// The per-PC document's and view's rules without windows: the rows a new document
// starts with, the user information, the rows the list shows and how they address the
// table, typed-in and dropped rows, deletion order, the web-address check and the
// table export.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "collector/shell/kvd/core/EntryRules.h"
#include "collector/shell/kvd/core/KvdPayload.h"

class CFileKVD;
class CFileCheckList;
class CFilePackage;
class CTable;
class CTableMulti;

// ---- cell texts ----

// TAB, CR and LF become a blank, so an entered text never splits a row.
std::wstring CleanCellText(const std::wstring& text);
// The SW_TYPE text of the per-PC list: "0" 상용, "1" 쉐어, "2" 프리, "3" 폰트,
// "4" Conditional, anything else "-".
std::wstring KvdSwTypeText(const std::wstring& swType);

// ---- new document ----

// "#HEADER" of a per-PC file the collector makes: "2", TAB, the time stamp, TAB, "-".
std::wstring NewKvdHeaderRow(const std::wstring& timeStamp);
// "#USERINFO" of a new document: company, computer, user (each "-" when empty), "-"
// for CPU_KINDS and OS_KINDS, the PC kind as a number, "-" for PC_IP, " " for PC_CPU.
std::wstring NewKvdUserInfoRow(const UserEntry& entry);
// Makes the tables of a new manual per-PC file in kvd (which must be empty).
void FillNewKvd(CFileKVD& kvd, const UserEntry& entry, const std::wstring& timeStamp);
// The proposed save name "GROUP_NAME_USER_NAME_date" from the file's "#USERINFO", with
// path separators, characters file names cannot hold and control characters as "_".
std::wstring DefaultKvdSaveName(const CFileKVD& kvd, const std::wstring& date);

// ---- user information ----

// The dialog's preset from "#USERINFO": GROUP_NAME, PC_NAME, USER_NAME and PC_KINDS
// (digits only: its number, an empty text 0; anything else -1).
UserEntry ReadKvdUserInfo(const CFileKVD& kvd);
// Writes the four values into GROUP_NAME, PC_NAME, USER_NAME and PC_KINDS and keeps the
// other cells. A missing or short row is made whole first ("-" cells, " " for PC_CPU).
// False (nothing changed) when all four equal what was there.
bool ApplyKvdUserInfo(CFileKVD& kvd, const UserEntry& entry);

// ---- the list's rows ----

// Number of list columns and the columns that sort as numbers.
inline constexpr int kKvdListColumns = 12;
// One shown row: its twelve cells, the "#SWLIST" row it shows and its web address.
struct KvdShownRow {
  std::vector<std::wstring> cells;
  int tableIndex = -1;
  std::wstring web;
};
// The shown rows of "#SWLIST" in table order: rows whose GUBUN is "99" are left out;
// the others are numbered 1.. zero-padded to 3 digits (to the digits of the table's
// row count from 1000 rows on).
std::vector<KvdShownRow> BuildKvdShownRows(const CFileKVD& kvd);

// The same without the cells: the table row of each shown row. The list makes the
// number of shown row i (KvdRowNumber) and asks for the other cells (KvdListCellText)
// only when it shows or sorts them.
std::vector<int> BuildKvdShownTableRows(const CFileKVD& kvd);
// The digits of the shown rows' numbers for a "#SWLIST" of tableRows rows, and the
// number (column 0) of shown row i.
int KvdRowNumberWidth(int tableRows);
std::wstring KvdRowNumber(int shownIndex, int width);
// The "#SWLIST" columns behind the list's columns, found once.
struct KvdListColumns {
  explicit KvdListColumns(const CTableMulti& swList);
  int gubun, type, company, product, serial, date, exe, path, etc, lic, reg, web;
};
// The text of list column 1..11 of a table row (SW_TYPE as text, ETC "-" empty).
std::wstring KvdListCellText(const CTableMulti& swList, const KvdListColumns& columns, int tableIndex, int column);
// Whether a table row is painted blue: its REG is not "-".
bool KvdRowHasRegistry(const CTableMulti& swList, const KvdListColumns& columns, int tableIndex);

// ---- adding and deleting ----

// The "#SWLIST" row of a typed-in program (empty texts read "-"; TAB, CR, LF blanked).
std::wstring DirectInputRow(const SwEntry& entry);
// The first "#SWLIST" row whose DISP_COMPANY and DISP_PRODUCT equal company and
// product, ignoring the case of A-Z; -1 when none.
int FindKvdDuplicate(const CFileKVD& kvd, const std::wstring& company, const std::wstring& product);
// The "#SWLIST" row of a check-list item: a package edition ("패키지": index into
// "#SUB") or a program (index into "#CHECKLIST"); ETC "-" in both. Empty when the item
// cannot be made: no such key file, an index outside its table, a package without its
// "#PACKAGE" row.
std::wstring ChecklistItemRow(const ChecklistEntry& item, CFileCheckList* checkList, CFilePackage* packages);
// Adds the rows of a decoded payload to "#SWLIST" (rows the table refuses are
// skipped); the new row indexes. Nothing for a payload of another kind.
std::vector<int> AddDroppedRows(CFileKVD& kvd, const DropPayload& payload, CFileCheckList* checkList,
                                CFilePackage* packages);
// Deletes "#SWLIST" rows, the largest index first; the indexes deleted.
std::vector<int> DeleteKvdRows(CFileKVD& kvd, const std::vector<int>& tableIndexes);
// The TAB-joined texts of the given "#SWLIST" rows, rows with no text left out.
std::vector<std::wstring> KvdRowTexts(const CFileKVD& kvd, const std::vector<int>& tableIndexes);

// ---- web address ----

// Only http:// and https:// addresses (scheme in any case) with something after the
// scheme and no blanks, control characters or quotes are opened.
bool IsLaunchableWebAddress(const std::wstring& address);

// ---- export ----

// The calendar fields the export's file name is made of.
struct ExportClock {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
// "<folder>\<fileName>_<yyyy>년<mm>월<dd>일<hh>시<mm>분<ss>초.xls".
std::wstring KvdExportPath(const std::wstring& folder, const std::wstring& fileName, const ExportClock& clock);
// The HTML text of the export: meta, title table, header row and one row per list row
// (rows given in list order, each with the list's twelve cells). Every cell text is
// HTML-escaped.
std::wstring BuildKvdExportHtml(const std::wstring& fileName, const std::vector<std::vector<std::wstring>>& rows);
// Converts to code page 949: 0 and the bytes, or a system error code.
using ExportConverter = std::function<std::uint32_t(const std::wstring& text, std::string& bytes)>;
std::uint32_t ConvertExportText(const std::wstring& text, std::string& bytes);
// Outcome of writing an export: empty message on success, else the message to show
// (a file that cannot be written: the file and the reason below the headline).
// Converts first and creates the file only when that worked, so a failed conversion
// leaves no file behind.
std::wstring WriteKvdExport(const std::wstring& path, const std::wstring& html,
                            const ExportConverter& convert = ConvertExportText);
// The failure text of a conversion error: "엑셀 저장실패", with the reason of the four
// known codes.
std::wstring ExportConversionMessage(std::uint32_t error);
