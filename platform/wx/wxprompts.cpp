#include "platform/wx/wxprompts.h"

#include <memory>

#include <wx/generic/msgdlgg.h>

#include "platform/sync.h"
#include "platform/wx/wxpch.h"

namespace plat {
namespace {

constexpr unsigned kButtonMask = 0x0F;
constexpr unsigned kIconMask = 0xF0;

// The toolkit's own message dialog on GTK 3 shows no icon, so the boxes are the
// generic ones, which draw the icon of their style beside the text.
class MessageBoxDialog : public wxGenericMessageDialog {
 public:
  MessageBoxDialog(wxWindow* parent, const wxString& text, const wxString& caption, long style)
      // A plain box has no icon bit at all: the generic dialog takes "no icon" as a
      // request for an icon.
      : wxGenericMessageDialog(parent, text, caption, style & ~wxICON_NONE) {
    Bind(wxEVT_INIT_DIALOG, [this](wxInitDialogEvent& event) {
      event.Skip();
      WidenForCaption();
    });
    // A window manager may place a new window where it likes (the screen's corner)
    // whatever position it was given: centred again once it is up, which it honours.
    Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
      event.Skip();
      if (event.IsShown()) CallAfter([this] { Centre(wxBOTH); });
    });
  }

 private:
  // A box narrower than its caption would show the caption cut short.
  void WidenForCaption() {
    const int needed = MessageBoxWidthForCaption(GetTextExtent(GetTitle()).x);
    if (GetSize().x >= needed) return;
    SetSize(needed, GetSize().y);
    Centre();
  }
};

// The window that asks: the top-level window that holds the focus, else the active
// one, else the application's main window. The box is centred on it and stays above it.
wxWindow* AskingWindow() {
  auto usable = [](wxWindow* w) { return w && w->IsShown() && !w->IsBeingDeleted(); };
  wxWindow* w = wxWindow::FindFocus();
  if (w) w = wxGetTopLevelParent(w);
  if (!usable(w)) w = wxGetActiveWindow();
  if (w) w = wxGetTopLevelParent(w);
  if (!usable(w) && wxTheApp) w = wxTheApp->GetTopWindow();
  return usable(w) ? w : nullptr;
}

int ShowOnUiThread(const std::wstring& text, const std::wstring& caption, unsigned type) {
  MessageBoxDialog dlg(AskingWindow(), wxString(MessageBoxText(text)), wxString(PromptCaptionFor(caption)),
                       WxMessageStyle(type));
  // The buttons read as on a Korean system, whatever the locale of the process.
  switch (type & kButtonMask) {
    case MB_YESNO:
    case MB_YESNOCANCEL: dlg.SetYesNoCancelLabels(wxString(L"예"), wxString(L"아니요"), wxString(L"취소")); break;
    case MB_RETRYCANCEL: dlg.SetOKCancelLabels(wxString(L"다시 시도"), wxString(L"취소")); break;
    default: dlg.SetOKCancelLabels(wxString(L"확인"), wxString(L"취소")); break;
  }
  return MessageBoxResult(dlg.ShowModal(), type);
}

}  // namespace

long WxMessageStyle(unsigned type) {
  long style = 0;
  switch (type & kButtonMask) {
    case MB_OKCANCEL:
    case MB_RETRYCANCEL: style = wxOK | wxCANCEL; break;
    case MB_YESNOCANCEL: style = wxYES_NO | wxCANCEL; break;
    case MB_YESNO: style = wxYES_NO; break;
    default: style = wxOK; break;
  }
  switch (type & kIconMask) {
    case MB_ICONERROR: style |= wxICON_ERROR; break;
    case MB_ICONQUESTION: style |= wxICON_QUESTION; break;
    case MB_ICONWARNING: style |= wxICON_WARNING; break;
    case MB_ICONINFORMATION: style |= wxICON_INFORMATION; break;
    default: style |= wxICON_NONE; break;
  }
  return style | wxCENTRE;
}

std::wstring MessageBoxText(const std::wstring& text) {
  // CR LF is one line break (the toolkit's label would show CR and LF as two).
  std::wstring out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'\r') {
      out += L'\n';
      if (i + 1 < text.size() && text[i + 1] == L'\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

int MessageBoxWidthForCaption(int captionWidth) {
  // The title is drawn in a bolder, larger face than the dialog's text, and the
  // window manager's buttons share its bar.
  return captionWidth * 3 / 2 + 120;
}

int MessageBoxResult(int wxId, unsigned type) {
  const unsigned buttons = type & kButtonMask;
  switch (wxId) {
    case wxID_YES: return IDYES;
    case wxID_NO: return IDNO;
    case wxID_OK: return buttons == MB_RETRYCANCEL ? IDRETRY : IDOK;
    default:
      if (buttons == MB_OK) return IDOK;
      if (buttons == MB_YESNO) return IDNO;
      return IDCANCEL;
  }
}

int WxPromptService::MessageBox(const std::wstring& text, const std::wstring& caption, unsigned type) {
  // No application (start-up failed, or already shut down): nobody can be asked.
  if (!wxTheApp) return FirstButtonOf(type);
  if (wxThread::IsMain()) return ShowOnUiThread(text, caption, type);
  struct Pending {
    Event done{true, false};
    int result = IDCANCEL;
  };
  auto pending = std::make_shared<Pending>();
  wxTheApp->CallAfter([pending, text, caption, type] {
    pending->result = ShowOnUiThread(text, caption, type);
    pending->done.Set();
  });
  pending->done.Wait();
  return pending->result;
}

}  // namespace plat

