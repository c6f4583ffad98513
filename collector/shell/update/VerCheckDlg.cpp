/*
 * Shows a fixed-size splash that paints its own picture, and blocks the caller until it closes.
 * The one-shot timer and a mouse release both lead to Finish, which ends the modal run with OK.
 * The code here contacts no server; it only displays the waiting text.
 */
#include "collector/shell/update/VerCheckDlg.h"

#include <wx/dcbuffer.h>

namespace {
constexpr int kSplashWidth = 506;
constexpr int kSplashHeight = 398;
}  // namespace

CVerCheckDlg::CVerCheckDlg(wxWindow* parent)
    : wxDialog(parent, IDD_VERCHECK, wxString(), wxPoint(0, 0), wxSize(kSplashWidth, kSplashHeight),
               wxBORDER_NONE | wxSTAY_ON_TOP),
      m_timer(this, kVerCheckTimerId) {
  m_picture = new wxWindow(this, IDC_VERCHECK_PICTURE, wxPoint(0, 0), wxSize(kSplashWidth, kSplashHeight));
  // wxAutoBufferedPaintDC requires this style: the paint handler then draws the whole area and no
  // separate erase flickers before it.
  m_picture->SetBackgroundStyle(wxBG_STYLE_PAINT);
  m_picture->Bind(wxEVT_PAINT, &CVerCheckDlg::OnPaintPicture, this);
  // Mouse events do not travel from a child window to its parent, and the picture covers the
  // client area, so both windows need the handler.
  m_picture->Bind(wxEVT_LEFT_UP, &CVerCheckDlg::OnLeftUp, this);
  Bind(wxEVT_LEFT_UP, &CVerCheckDlg::OnLeftUp, this);
  Bind(wxEVT_INIT_DIALOG, &CVerCheckDlg::OnInitDialog, this);
  Bind(wxEVT_TIMER, &CVerCheckDlg::OnTimer, this, kVerCheckTimerId);
  Bind(wxEVT_CHAR_HOOK, &CVerCheckDlg::OnCharHook, this);
}

CVerCheckDlg::~CVerCheckDlg() { m_timer.Stop(); }

void CVerCheckDlg::OnInitDialog(wxInitDialogEvent& event) {
  event.Skip();
  // The screen's top-left corner, the picture over the whole window.
  SetSize(0, 0, kSplashWidth, kSplashHeight);
  m_picture->SetSize(GetClientSize());
  // Once shown as well: a window manager may have placed it on its own (a move to
  // where the toolkit believes it already is would be skipped).
  CallAfter([this] {
    Move(1, 1);
    Move(0, 0);
  });
  // The delay is read here, so a changed m_nCloseAfterMs counts only if it is set before the
  // dialog is shown.
  m_timer.StartOnce(m_nCloseAfterMs);
}

void CVerCheckDlg::OnTimer(wxTimerEvent&) { Finish(); }

void CVerCheckDlg::OnLeftUp(wxMouseEvent&) { Finish(); }

void CVerCheckDlg::OnCharHook(wxKeyEvent& event) {
  switch (event.GetKeyCode()) {
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
    case WXK_ESCAPE: return;  // the splash cannot be closed from the keyboard
    default: event.Skip();
  }
}

void CVerCheckDlg::Finish() {
  // After a click the timer may still be pending; stopping it prevents a second call. EndModal is
  // valid only during a modal run, hence the test.
  m_timer.Stop();
  if (IsModal()) EndModal(wxID_OK);
}

void CVerCheckDlg::OnPaintPicture(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(m_picture);
  const wxSize size = m_picture->GetClientSize();
  dc.GradientFillLinear(wxRect(size), wxColour(32, 56, 100), wxColour(12, 22, 44), wxDOWN);
  wxFont title = m_picture->GetFont().Scaled(2.6f).Bold();
  dc.SetFont(title);
  dc.SetTextForeground(*wxWHITE);
  const wxString name(L"Kestralux 2025");
  wxSize extent = dc.GetTextExtent(name);
  // Centred across the width and on the line one third down: a name 200 pixels wide in a 506-pixel
  // picture starts at x = 153.
  dc.DrawText(name, (size.x - extent.x) / 2, size.y / 3 - extent.y / 2);
  dc.SetFont(m_picture->GetFont().Scaled(1.3f));
  dc.SetTextForeground(wxColour(200, 214, 235));
  const wxString edition(L"취합용(Lite)");
  extent = dc.GetTextExtent(edition);
  dc.DrawText(edition, (size.x - extent.x) / 2, size.y / 3 + extent.y * 2);
  dc.SetFont(m_picture->GetFont());
  dc.SetTextForeground(*wxWHITE);
  const wxString text(kVerCheckText);
  extent = dc.GetTextExtent(text);
  dc.DrawText(text, (size.x - extent.x) / 2, size.y - extent.y * 3);
}

void CCollectorUpdateCheck::ShowVersionCheckSplash() {
  CVerCheckDlg splash(nullptr);
  splash.ShowModal();
}
