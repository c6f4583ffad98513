#include "collector/shell/reports/dialogs/WebBrowser2.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <wx/filename.h>

#include <cstdio>
#include <cstdlib>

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
struct PrintDone {
  std::function<void(bool)> done;
  bool failed = false;
};
void FreePrintDone(gpointer data) { delete static_cast<PrintDone*>(data); }

void OnPrintFailed(WebKitPrintOperation*, GError* error, gpointer data) {
  auto* d = static_cast<PrintDone*>(data);
  d->failed = true;
  std::fprintf(stderr, "report printing failed: %s\n", error ? error->message : "?");
}

void OnPrintFinished(WebKitPrintOperation* op, gpointer data) {
  auto* d = static_cast<PrintDone*>(data);
  if (d->done) d->done(!d->failed);
  // The reference taken at creation: the operation (and d with it) goes now.
  g_object_unref(op);
}

WebKitPrintOperation* NewOperation(wxWebView* view, std::function<void(bool)> done) {
  WebKitPrintOperation* op = webkit_print_operation_new(Native(view));
  GtkPageSetup* setup = PageSetupFromRegistry();
  webkit_print_operation_set_page_setup(op, setup);
  g_object_unref(setup);
  auto* d = new PrintDone{std::move(done)};
  g_object_set_data_full(G_OBJECT(op), "kex-print-done", d, FreePrintDone);
  g_signal_connect(op, "failed", G_CALLBACK(OnPrintFailed), d);
  g_signal_connect(op, "finished", G_CALLBACK(OnPrintFinished), d);
  return op;
}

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

void CWebBrowser2::PrintWithDialog() {
  if (!Native(view_)) return;
  WebKitPrintOperation* op = NewOperation(view_, {});
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(Native(view_)));
  // Cancelled, the operation ends here; printed, it ends with its "finished" signal.
  if (webkit_print_operation_run_dialog(op, GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr) ==
      WEBKIT_PRINT_OPERATION_RESPONSE_CANCEL)
    g_object_unref(op);
}

void CWebBrowser2::PrintSilently() {
  if (!Native(view_)) return;
  webkit_print_operation_print(NewOperation(view_, {}));
}

void CWebBrowser2::PrintToPdf(const std::string& nativePdfPath, std::function<void(bool)> done) {
  if (!Native(view_)) {
    if (done) done(false);
    return;
  }
  WebKitPrintOperation* op = NewOperation(view_, std::move(done));
  GtkPrintSettings* settings = gtk_print_settings_new();
  gtk_print_settings_set_printer(settings, "Print to File");
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  gchar* uri = g_filename_to_uri(nativePdfPath.c_str(), nullptr, nullptr);
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
  g_free(uri);
  webkit_print_operation_set_print_settings(op, settings);
  g_object_unref(settings);
  webkit_print_operation_print(op);
}
