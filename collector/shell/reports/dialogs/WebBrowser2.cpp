#include "collector/shell/reports/dialogs/WebBrowser2.h"

#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>
#include <webkit2/webkit2.h>

#include <wx/filename.h>

#include <cstdlib>
#include <cstring>

#include "collector/shell/app/core/PageSetup.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace {

WebKitWebView* Native(wxWebView* v) { return v ? WEBKIT_WEB_VIEW(v->GetNativeBackend()) : nullptr; }

// The page-set-up margins (inches as text in the registry) on a GTK page set-up; a
// margin that is missing or no number keeps GTK's default.
GtkPageSetup* PageSetupFromRegistry() {
  GtkPageSetup* setup = gtk_page_setup_new();
  const PageSetupValues v = ReadPageSetup();
  using Setter = void (*)(GtkPageSetup*, gdouble, GtkUnit);
  const Setter setters[] = {gtk_page_setup_set_top_margin, gtk_page_setup_set_bottom_margin,
                            gtk_page_setup_set_left_margin, gtk_page_setup_set_right_margin};
  for (std::size_t i = 0; i < 4; ++i) {
    const std::wstring& text = v.texts[i];
    wchar_t* end = nullptr;
    double inches = std::wcstod(text.c_str(), &end);
    if (!text.empty() && end != text.c_str() && inches >= 0 && inches < 10) setters[i](setup, inches, GTK_UNIT_INCH);
  }
  return setup;
}

// What a print operation reports back to; freed with the operation.
struct PrintOutcome {
  CWebBrowser2::PrintDone done;
  bool failed = false;
  std::wstring reason;
};
void FreePrintOutcome(gpointer data) { delete static_cast<PrintOutcome*>(data); }

void OnPrintFailed(WebKitPrintOperation*, GError* error, gpointer data) {
  auto* d = static_cast<PrintOutcome*>(data);
  d->failed = true;
  d->reason = error && error->message ? plat::FromUtf8(error->message) : std::wstring();
}

void OnPrintFinished(WebKitPrintOperation* op, gpointer data) {
  auto* d = static_cast<PrintOutcome*>(data);
  if (d->done) d->done(!d->failed, d->reason);
  // The reference taken at creation: the operation (and d with it) goes now.
  g_object_unref(op);
}

WebKitPrintOperation* NewOperation(wxWebView* view, CWebBrowser2::PrintDone done) {
  WebKitPrintOperation* op = webkit_print_operation_new(Native(view));
  GtkPageSetup* setup = PageSetupFromRegistry();
  webkit_print_operation_set_page_setup(op, setup);
  g_object_unref(setup);
  auto* d = new PrintOutcome{std::move(done)};
  g_object_set_data_full(G_OBJECT(op), "kex-print-done", d, FreePrintOutcome);
  g_signal_connect(op, "failed", G_CALLBACK(OnPrintFailed), d);
  g_signal_connect(op, "finished", G_CALLBACK(OnPrintFinished), d);
  return op;
}

// GTK's file printer, once found. The back ends list their printers while the search
// runs or, for the network ones, later from the main loop: this is where either lands.
std::string g_filePrinter;

gboolean TakeFilePrinter(GtkPrinter* printer, gpointer) {
  GtkPrintBackend* backend = gtk_printer_get_backend(printer);
  const bool fileBackend = backend != nullptr && std::strcmp(G_OBJECT_TYPE_NAME(backend), "GtkPrintBackendFile") == 0;
  // A back end of another name that writes PDF files without a device will do when
  // the file back end is missing.
  if (fileBackend || (g_filePrinter.empty() && gtk_printer_is_virtual(printer) && gtk_printer_accepts_pdf(printer)))
    g_filePrinter = gtk_printer_get_name(printer);
  return fileBackend;  // found: stop the search
}

const wchar_t kNoFilePrinter[] = L"PDF 파일로 인쇄할 프린터가 없습니다.";

}  // namespace

CWebBrowser2::CWebBrowser2(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size) {
  view_ = wxWebView::New(parent, id, wxString(), pos, size, wxString::FromAscii(wxWebViewBackendDefault));
  view_->EnableContextMenu(false);
  // Report pages are data, never programs: no scripts run in them.
  if (WebKitWebView* native = Native(view_)) {
    WebKitSettings* settings = webkit_web_view_get_settings(native);
    webkit_settings_set_enable_javascript(settings, FALSE);
    webkit_settings_set_enable_javascript_markup(settings, FALSE);
  }
  view_->Bind(wxEVT_WEBVIEW_LOADED, &CWebBrowser2::OnLoaded, this);
}

wxString CWebBrowser2::UrlOfPath(const std::wstring& path) {
  std::string native = plat::ToNativePath(path);
  return wxFileName::FileNameToURL(wxFileName(wxString::FromUTF8(native)));
}

void CWebBrowser2::Navigate(const std::wstring& path) {
  if (path.empty()) return;
  loaded_ = false;
  view_->LoadURL(UrlOfPath(path));
}

void CWebBrowser2::OnLoaded(wxWebViewEvent& e) {
  e.Skip();
  if (e.GetURL().StartsWith(L"about:")) return;
  loaded_ = true;
  if (onPageLoaded) onPageLoaded();
}

bool CWebBrowser2::HasDocument() const { return loaded_; }

std::string CWebBrowser2::FilePrinterName() {
  if (g_filePrinter.empty()) gtk_enumerate_printers(TakeFilePrinter, nullptr, nullptr, FALSE);
  return g_filePrinter;
}

void CWebBrowser2::PrintWithDialog(PrintDone done) {
  if (!Native(view_)) return;
  WebKitPrintOperation* op = NewOperation(view_, std::move(done));
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(Native(view_)));
  // Cancelled, the operation ends here; printed, it ends with its "finished" signal.
  if (webkit_print_operation_run_dialog(op, GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr) ==
      WEBKIT_PRINT_OPERATION_RESPONSE_CANCEL)
    g_object_unref(op);
}

void CWebBrowser2::PrintSilently(PrintDone done) {
  if (!Native(view_)) return;
  webkit_print_operation_print(NewOperation(view_, std::move(done)));
}

void CWebBrowser2::PrintToPdf(const std::string& nativePdfPath, PrintDone done) {
  if (!Native(view_)) {
    if (done) done(false, std::wstring());
    return;
  }
  const std::string printer = FilePrinterName();
  if (printer.empty()) {
    if (done) done(false, kNoFilePrinter);
    return;
  }
  WebKitPrintOperation* op = NewOperation(view_, std::move(done));
  GtkPrintSettings* settings = gtk_print_settings_new();
  gtk_print_settings_set_printer(settings, printer.c_str());
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  gchar* uri = g_filename_to_uri(nativePdfPath.c_str(), nullptr, nullptr);
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
  g_free(uri);
  webkit_print_operation_set_print_settings(op, settings);
  g_object_unref(settings);
  webkit_print_operation_print(op);
}
