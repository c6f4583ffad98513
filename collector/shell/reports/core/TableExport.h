// The table exports of the result view: for chosen programs, the PCs each is installed
// on ("SW별 설치내역"), or for chosen PCs, the programs installed on each ("PC별
// 설치내역"), as an HTML table file with the extension .xls in code page 949.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/timeutil.h"

class CFileRST;

inline constexpr const wchar_t* kSwExportTitle = L"SW별 설치내역";
inline constexpr const wchar_t* kPcExportTitle = L"PC별 설치내역";
inline constexpr const wchar_t* kSwExportColumns =
    L"순번|회사(부서)명|사용자명|컴퓨터명|IP|실행파일명|파일경로|설치일|제품시리얼|PC종류";
inline constexpr const wchar_t* kPcExportColumns =
    L"순번|구분|유형|저작권사|프로그램명|실팽파일명|파일경로|설치일|제품시리얼|비고";

// Commands of the result view's context menus that export the selected rows.
inline constexpr int ID_EXPORT_SELECTED_SW = 26820;  // "선택SW 내역 엑셀저장"
inline constexpr int ID_EXPORT_SELECTED_PC = 26821;  // "선택PC 내역 엑셀저장"

// The per-PC kind is the exact per-PC column list; anything else is per program.
bool IsPcExport(const std::wstring& columnList);

// Whether a selected-rows export command is offered in a view mode (0 per program,
// 1 per PC): each only over the upper list of its own mode, whose first column holds
// the document row numbers.
bool IsExportCommandEnabled(int commandId, int viewMode);

// One chosen row of the view's upper list, as the list shows it.
struct ExportListRow {
  std::wstring number;  // column 0, the 1-based document row (순번)
  std::wstring first;   // per program: column 3 (저작권사); per PC: column 2 (user name)
  std::wstring second;  // column 4 (per program: 프로그램명; per PC: the address text)
};

// One block of the export: the document row and its label. A per-PC label ends in the
// PC's address text, kept apart because its "<BR>" separators are line breaks.
struct ExportBlock {
  ExportBlock() = default;
  ExportBlock(int row, std::wstring text, std::wstring addressText = {})
      : documentRow(row), label(std::move(text)), address(std::move(addressText)) {}
  int documentRow = -1;
  std::wstring label;
  std::wstring address;
};
ExportBlock MakeExportBlock(const ExportListRow& row, bool pcKind);

// The file's bytes: meta line, title table, one block per entry in order.
std::vector<std::uint8_t> BuildExcelExport(CFileRST& rst, const std::wstring& title, const std::wstring& columnList,
                                           const std::vector<ExportBlock>& blocks);
// "<folder>\<title>_<yyyy>년<mm>월<dd>일<hh>시<mm>분<ss>초.xls" in local time.
std::wstring ExcelExportPath(const std::wstring& folder, const std::wstring& title, plat::TimeT now);

// The whole export command: asks for the folder (an empty answer ends it silently),
// then takes the rows: none shows "대상을 선택하세요."; writes the file and tells
// "엑셀 저장완료" or "엑셀 저장실패". Returns the path written, or empty.
std::wstring ExportExcel(CFileRST& rst, const std::wstring& title, const std::wstring& columnList,
                         const std::function<std::wstring()>& chooseFolder,
                         const std::function<std::vector<ExportListRow>()>& chosenRows);
