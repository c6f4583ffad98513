// The result list as the agent's list views show it: ten columns per line, the order
// of a header-click sort, and what a double click on a line opens.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "agent/inventory/ResultList.h"

inline constexpr int kResultColumnCount = 10;

// One shown line: the texts of the ten columns and the line's DB_ID.
struct ListRow {
  std::array<std::wstring, kResultColumnCount> cells;
  int dbId = 0;
};

// Column headers, alignments (0 left, 1 centre) and widths of the main dialog's list.
struct ResultColumn {
  const wchar_t* header;
  int centred;
  int width;
};
extern const ResultColumn kResultColumns[kResultColumnCount];
// The enlarged list's widths (wider company, product, file and path columns).
extern const int kExpandedColumnWidths[kResultColumnCount];

// Column widths that fit the texts (natural: each column's widest text, header
// included) into `available` pixels where they can: the short columns (number, kind,
// type, the two dates, remark) keep their natural width, and when the sum is wider
// than the space, the four long text columns (company, product, file, path) give up
// the excess in proportion to their width, none below `minimum` or its natural width.
void FitColumnWidths(const int (&natural)[kResultColumnCount], int available, int minimum,
                     int (&widths)[kResultColumnCount]);

// Turns result lines into shown lines, in order. Stops at the first line whose DB_ID
// is out of the 32-bit range: the lines before it are kept and message gets
// "잘못된 ID 값입니다(%s).\n번호: %s\n제품명: %s".
bool BuildListRows(const ResultRowArray& lines, std::vector<ListRow>& rows, std::wstring& message);

// Sorts lines by the clicked column's key (0 number, 1 GUBUN as numbers; the others
// as text ignoring case).
void SortResultLines(ResultRowArray& lines, int column, bool ascending);

// What a double click on column 5 or 6 of a shown line opens: the path, or for
// column 5 the path and the file name, each taken up to its first ';'. Empty for any
// other column.
std::wstring DoubleClickTarget(const ListRow& row, int column);

// The HTML table of the agent's exports (saved as ".xls"): head, the title table,
// and one table of the header row and rowCount rows whose cells cell(row, column)
// gives; every cell text escaped.
std::wstring BuildHtmlTable(const std::wstring& title, const std::vector<std::wstring>& headers,
                            std::size_t rowCount, const std::function<std::wstring(std::size_t, std::size_t)>& cell);
// The export: the HTML table of the shown lines (head, title, header row, one row per
// line), every cell text escaped.
std::wstring BuildExportHtml(const std::vector<ListRow>& rows);
// & < > " as entities.
std::wstring EscapeHtml(const std::wstring& text);

// Result of writing the export file.
enum class ExportStatus { kSaved, kOpenFailed, kConvertFailed };
// Converts the document to code page 949; false with a Windows error code when it
// cannot (the default conversion replaces what the code page lacks and never fails).
using Cp949Converter = bool (*)(const std::wstring& text, std::string& bytes, unsigned long& error);
bool DefaultCp949Converter(const std::wstring& text, std::string& bytes, unsigned long& error);
// Creates (truncates) the file and writes the converted document. error: the
// converter's error code for kConvertFailed, the file's Windows error code for
// kOpenFailed (the file cannot be created, or the write did not go through).
ExportStatus WriteExportFile(const std::wstring& path, const std::wstring& document, Cp949Converter convert,
                             unsigned long& error);
// The reason texts of a conversion failure ("" for other codes).
std::wstring ConversionErrorText(unsigned long error);
