/*
 * Starts prints of a browser's page and turns failures into message boxes. Each print passes the
 * browser a callback, which may run long after the call has returned and builds its text from the
 * reason it gets. The printer in force and the batch times are process-wide, so a change holds
 * until the next set call.
 */
#include "collector/shell/reports/dialogs/ReportPrinter.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>

#include "collector/shell/reports/dialogs/PageSetupDlg.h"
#include "collector/shell/reports/dialogs/WebBrowser2.h"
#include "platform/prompt.h"
#include "platform/shell.h"
#include "platform/text.h"

namespace {
ReportPrinter g_realPrinter;
ReportPrinter* g_printer = nullptr;
BatchPrintTimes g_times;

std::wstring WithReason(const wchar_t* what, const std::wstring& reason) {
  return reason.empty() ? std::wstring(what) : std::wstring(what) + L"\n" + reason;
}

void Tell(const std::wstring& text) { plat::Prompts().MessageBox(text, L"", plat::MB_OK | plat::MB_ICONWARNING); }

// The end of a print that only has to be told when it failed.
CWebBrowser2::PrintDone TellIfFailed() {
  return [](bool ok, const std::wstring& reason) {
    if (!ok) Tell(PrintFailedText(reason));
  };
}
}  // namespace

std::wstring PrintFailedText(const std::wstring& reason) {
  // With an empty reason the fallback sentence steps in, so this message has a second line either
  // way; a failed preview without a reason shows one line.
  return WithReason(L"인쇄하지 못하였습니다.", reason.empty() ? std::wstring(L"프린터가 없거나 인쇄를 받지 않습니다.") : reason);
}

std::wstring PreviewFailedText(const std::wstring& reason) {
  return WithReason(L"미리보기 파일을 만들지 못하였습니다.", reason);
}

std::wstring NoPdfViewerText(const std::string& nativePdfPath) {
  return L"미리보기 파일을 열 PDF 보기 프로그램이 없습니다.\n미리보기 파일: " + plat::FromUtf8(nativePdfPath);
}

void ReportPrinter::PrintWithDialog(CWebBrowser2& browser) { browser.PrintWithDialog(TellIfFailed()); }

void ReportPrinter::PrintSilently(CWebBrowser2& browser) { browser.PrintSilently(TellIfFailed()); }

void ReportPrinter::Preview(CWebBrowser2& browser) {
  // The browser clears this flag on navigation, so a preview asked for while a page is loading
  // does nothing.
  if (!browser.HasDocument()) return;
  const std::string pdf = PreviewPdfPath();
  // The path is captured by value because the callback can outlive this function's locals.
  browser.PrintToPdf(pdf, [pdf](bool ok, const std::wstring& reason) {
    if (!ok) Tell(PreviewFailedText(reason));
    else if (!plat::OpenWithDesktop(pdf)) Tell(NoPdfViewerText(pdf));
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
  // Process id and counter keep names apart between running programs and between previews: process
  // 4242 gets kex-preview-4242-1.pdf, then kex-preview-4242-2.pdf.
  return (dir / ("kex-preview-" + std::to_string(::getpid()) + "-" + std::to_string(++n) + ".pdf")).string();
}
