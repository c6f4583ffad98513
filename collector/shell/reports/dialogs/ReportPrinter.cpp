#include "collector/shell/reports/dialogs/ReportPrinter.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>

#include "collector/shell/reports/dialogs/PageSetupDlg.h"
#include "collector/shell/reports/dialogs/WebBrowser2.h"
#include "platform/shell.h"

namespace {
ReportPrinter g_realPrinter;
ReportPrinter* g_printer = nullptr;
BatchPrintTimes g_times;
}  // namespace

void ReportPrinter::PrintWithDialog(CWebBrowser2& browser) { browser.PrintWithDialog(); }

void ReportPrinter::PrintSilently(CWebBrowser2& browser) { browser.PrintSilently(); }

void ReportPrinter::Preview(CWebBrowser2& browser) {
  if (!browser.HasDocument()) return;
  const std::string pdf = PreviewPdfPath();
  browser.PrintToPdf(pdf, [pdf](bool ok) {
    if (ok) plat::OpenWithDesktop(pdf);
  });
}

void ReportPrinter::PageSetup(wxWindow* parent) {
  CPageSetupDlg dlg(parent);
  dlg.ShowModal();
}

ReportPrinter& CurrentReportPrinter() { return g_printer ? *g_printer : g_realPrinter; }
void SetReportPrinter(ReportPrinter* printer) { g_printer = printer; }

BatchPrintTimes CurrentBatchPrintTimes() { return g_times; }
void SetBatchPrintTimes(const BatchPrintTimes& times) { g_times = times; }

std::string PreviewPdfPath() {
  static std::atomic<int> n{0};
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
  if (ec) dir = "/tmp";
  return (dir / ("kex-preview-" + std::to_string(::getpid()) + "-" + std::to_string(++n) + ".pdf")).string();
}
