/*
 * Lets the user pick a file or folder through whichever chooser is installed, with the wx dialogs
 * as fallback. Callers go through DocPathChoosers and deal in Windows-form paths only; the wx
 * chooser converts to native form before opening a dialog and back after it.
 */
#include "agent/docfonts/wx/DocPathChooser.h"

#include <wx/dirdlg.h>
#include <wx/filedlg.h>

#include <atomic>

#include "platform/paths.h"

namespace {

// Null means that the wx chooser is used. The pointer is not owned, so an installed chooser must
// outlive its use or be taken out with nullptr first.
std::atomic<DocPathChooser*> g_chooser{nullptr};

// The native folder and name to start a picker in, from a Windows-form path.
wxString NativeOf(const std::wstring& path) {
  if (path.empty()) return wxString();
  return wxString::FromUTF8(plat::ToNativePath(path));
}

std::wstring WindowsOf(const wxString& native) { return plat::ToWindowsPath(native.utf8_string()); }

}  // namespace

DocPathChooser& DocPathChoosers() {
  static WxDocPathChooser wxChooser;
  DocPathChooser* chooser = g_chooser.load();
  return chooser ? *chooser : wxChooser;
}

void SetDocPathChooser(DocPathChooser* chooser) { g_chooser.store(chooser); }

bool WxDocPathChooser::ChooseFile(wxWindow* parent, const std::wstring& wildcard, const std::wstring& current,
                                  std::wstring& path) {
  wxString folder, name;
  if (!current.empty()) {
    const wxString native = NativeOf(current);
    // The native path "/docs/a.pdf" gives folder "/docs" and name "a.pdf".
    folder = native.BeforeLast('/');
    name = native.AfterLast('/');
  }
  // Titled as the system's dialogs are when their caller gives no title.
  wxFileDialog dialog(parent, wxString(L"열기"), folder, name, wxString(wildcard), wxFD_OPEN | wxFD_FILE_MUST_EXIST);
  // A cancelled dialog leaves path untouched.
  if (dialog.ShowModal() != wxID_OK) return false;
  path = WindowsOf(dialog.GetPath());
  return !path.empty();
}

bool WxDocPathChooser::ChooseFolder(wxWindow* parent, const std::wstring& current, std::wstring& path) {
  wxDirDialog dialog(parent, wxString(L"폴더 찾아보기"), NativeOf(current), wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
  if (dialog.ShowModal() != wxID_OK) return false;
  path = WindowsOf(dialog.GetPath());
  return !path.empty();
}
