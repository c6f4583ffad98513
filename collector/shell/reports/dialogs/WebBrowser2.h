// The report browser: a wxWebView (WebKitGTK) that shows local report pages with
// JavaScript and the context menu turned off, and prints them through WebKit's own
// print operation (with the print dialog, silently to the default printer, or into a
// PDF file), with the margins of the page set-up.
#pragma once

#include <wx/webview.h>

#include <functional>
#include <string>

class CWebBrowser2 {
 public:
  // Creates the browser window as a child of parent.
  CWebBrowser2(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size);
  CWebBrowser2(const CWebBrowser2&) = delete;
  CWebBrowser2& operator=(const CWebBrowser2&) = delete;

  wxWebView* window() const { return view_; }
  // Shows a page: a Windows-form or native path (any characters; the URL is encoded).
  // An empty path shows nothing.
  void Navigate(const std::wstring& path);
  // Whether a page has been shown and has finished loading.
  bool HasDocument() const;
  // Called each time a page given to Navigate has finished loading (the browser's
  // own blank start page does not count).
  std::function<void()> onPageLoaded;

  // How a print ends: ok, or the reason it failed (the print back end's own words,
  // or ours when no printer could be found). A print cancelled in its dialog does not
  // end this way: nothing was asked of a printer.
  using PrintDone = std::function<void(bool ok, const std::wstring& reason)>;

  // The GTK print dialog, then printing as chosen there.
  void PrintWithDialog(PrintDone done);
  // Prints to the default printer without a dialog.
  void PrintSilently(PrintDone done);
  // Prints into a PDF file through GTK's file printer; done(true) once the file is
  // written.
  void PrintToPdf(const std::string& nativePdfPath, PrintDone done);

  // The name of GTK's file printer (the one that writes PDF files), found by what it
  // is, not by its name: that name is translated with the toolkit's texts. Empty when
  // the toolkit offers none.
  static std::string FilePrinterName();

  // The file URL a path is shown under.
  static wxString UrlOfPath(const std::wstring& path);

 private:
  void OnLoaded(wxWebViewEvent& e);
  wxWebView* view_ = nullptr;
  bool loaded_ = false;
};
