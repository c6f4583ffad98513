// How the report windows print: the real browser engine by default; tests put a
// stand-in in its place (no printer exists under a test display). The real one tells
// the user of every print that fails, with the reason, in a message box.
#pragma once

#include <string>

#include "collector/shell/reports/core/PrintJobs.h"

class CWebBrowser2;
class wxWindow;

class ReportPrinter {
 public:
  virtual ~ReportPrinter() = default;
  // "인 쇄": the print dialog of the browser engine.
  virtual void PrintWithDialog(CWebBrowser2& browser);
  // A batch print window: the default printer, no dialog.
  virtual void PrintSilently(CWebBrowser2& browser);
  // "미리보기": the page printed into a PDF file in the temporary folder, opened with
  // the desktop's viewer.
  virtual void Preview(CWebBrowser2& browser);
  // "페이지설정": the page-set-up dialog over the six registry values.
  virtual void PageSetup(wxWindow* parent);
};

// The message texts of a failed print (exposed for tests).
std::wstring PrintFailedText(const std::wstring& reason);
std::wstring PreviewFailedText(const std::wstring& reason);
std::wstring NoPdfViewerText(const std::string& nativePdfPath);

// The printer in force; nullptr puts the real one back. Not owned.
ReportPrinter& CurrentReportPrinter();
void SetReportPrinter(ReportPrinter* printer);

// The batch timing in force (tests shorten it).
BatchPrintTimes CurrentBatchPrintTimes();
void SetBatchPrintTimes(const BatchPrintTimes& times);

// The temporary PDF file a preview is printed into.
std::string PreviewPdfPath();
