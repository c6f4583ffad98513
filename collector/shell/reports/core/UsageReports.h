// The two usage reports of a result file, written as whole HTML pages in code page 949
// (no line breaks): per program ("SW별 사용현황") and per PC ("PC별 사용현황"). Which
// columns a report has comes from the column layout of its kind, the check boxes of
// the print dialog.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CFileRST;

// One check box of a column layout: its caption, whether the column is printed, and
// where the box sits in the print dialog (client pixels).
struct ReportColumn {
  std::wstring caption;
  int checked = 0;
  int x = 0, y = 0, width = 0, height = 0;
  int visible = 0;
};

struct ReportColumnLayout {
  int count = 0;  // positions in use, at most 16
  std::array<ReportColumn, 16> columns{};
};

// Positions of the per-program layout.
enum SwReportColumn { kSwNumber, kSwType, kSwName, kSwCompany, kSwInstalled, kSwLicensed, kSwCopies, kSwPrice,
                      kSwRemark, kSwSubmission };
// Positions of the per-PC layout; kPcOnePage is no column but the page layout (one
// title and no page breaks).
enum PcReportColumn { kPcGroup, kPcUser, kPcType, kPcName, kPcCompany, kPcSerial, kPcPrice, kPcOnePage };

// The layouts a new print dialog starts from.
ReportColumnLayout DefaultSwLayout();
ReportColumnLayout DefaultPcLayout();

// The pages' bytes.
std::vector<std::uint8_t> BuildSwUsageReport(CFileRST& rst, const ReportColumnLayout& layout);
std::vector<std::uint8_t> BuildPcUsageReport(CFileRST& rst, const ReportColumnLayout& layout);

// Writes the page into CheckOut\RST of the program folder (ending in a backslash) as
// "SW별 사용현황.html" / "PC별 사용현황.html" and returns its path. Empty when the folder
// cannot be made (no message) or the file cannot be written (a message box naming the
// error).
std::wstring WriteSwUsageReport(CFileRST& rst, const ReportColumnLayout& layout, const std::wstring& programFolder);
std::wstring WritePcUsageReport(CFileRST& rst, const ReportColumnLayout& layout, const std::wstring& programFolder);

// Value rules of the reports (exposed for tests).
double ReportPriceValue(const std::wstring& cell);
std::wstring ReportTypeText(const std::wstring& cell);
