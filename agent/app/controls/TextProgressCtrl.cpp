/*
 * Paints a progress bar as up to three coloured stretches with one label over them, and moves it
 * as a marquee from a timer. The model holds range, position and marquee style; the setters here
 * change the model or a member and then call ShowChange, which leads through OnPaint to Render.
 * Timer ticks take the same path through MarqueeStep. Create has to come before SetMarquee, since
 * it gives the timer its owner and binds both handlers.
 */
#include "agent/app/controls/TextProgressCtrl.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>

#include <algorithm>

bool CTextProgressCtrl::Create(wxWindow* parent, wxWindowID id, const wxString& text, const wxPoint& pos,
                               const wxSize& size, long style) {
  if (!CreateBar(parent, id, pos, size, style, wxS("textprogress"))) return false;
  // The base version stores the text without the ShowChange that this class's own SetLabel adds;
  // the paint handler is bound only below.
  wxControl::SetLabel(text);
  m_marqueeTimer.SetOwner(this, IDT_MARQUEE);
  Bind(wxEVT_PAINT, &CTextProgressCtrl::OnPaint, this);
  Bind(wxEVT_TIMER, &CTextProgressCtrl::OnTimer, this, IDT_MARQUEE);
  return true;
}

CTextProgressCtrl::~CTextProgressCtrl() { m_marqueeTimer.Stop(); }

// Hands out a reference to one static value, so a write through it changes the direction of the
// next step of every bar in the process.
int& CTextProgressCtrl::MarqueeDirection() {
  static int direction = +1;
  return direction;
}

bool CTextProgressCtrl::SetMarquee(bool on, int periodMs) {
  m_showPercent = false;
  if (on) {
    m_model.SetMarqueeStyle(true);
    // The system timer never fires faster than every 10 ms either.
    m_marqueeTimer.Start(std::max(periodMs, 10));
  } else {
    m_marqueeTimer.Stop();
    m_model.SetMarqueeStyle(false);
  }
  ShowChange();
  return on;
}

void CTextProgressCtrl::MarqueeStep() {
  const int old = m_model.GetPos();
  m_model.MarqueeTick(MarqueeDirection());
  if (m_model.GetPos() != old) ShowChange();
}

void CTextProgressCtrl::OnTimer(wxTimerEvent&) { MarqueeStep(); }

wxColour CTextProgressCtrl::SetBarColour(const wxColour& colour) {
  const wxColour old = m_barColour;
  m_barColour = colour;
  ShowChange();
  return old;
}

wxColour CTextProgressCtrl::SetBkColour(const wxColour& colour) {
  const wxColour old = m_bkColour;
  m_bkColour = colour;
  ShowChange();
  return old;
}

wxColour CTextProgressCtrl::GetBarColour() const {
  // The member stays invalid while the default is in use, so the system colour is looked up again
  // at each call instead of being frozen.
  return m_barColour.IsOk() ? m_barColour : wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
}

wxColour CTextProgressCtrl::GetBkColour() const {
  return m_bkColour.IsOk() ? m_bkColour : wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
}

std::wstring CTextProgressCtrl::DisplayText() const {
  const double fraction = TextProgressFraction(m_model.Low(), m_model.High(), m_model.GetPos());
  return TextProgressText(GetLabel().ToStdWstring(), m_showPercent, fraction);
}

void CTextProgressCtrl::SetLabel(const wxString& label) {
  wxControl::SetLabel(label);
  ShowChange();
}

void CTextProgressCtrl::ShowChange() {
  // No erase is requested, because Render covers the face itself and a separate erase could
  // flicker.
  Refresh(false);
  if (IsShownOnScreen()) Update();
}

void CTextProgressCtrl::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  Render(dc);
}

void CTextProgressCtrl::Render(wxDC& dc) const {
  const wxRect client = GetClientRect();
  const int low = m_model.Low();
  const int high = m_model.High();
  if (low >= high) {
    // Nothing to show: the bar leaves its place as the parent's background.
    const wxWindow* parent = GetParent();
    dc.SetBackground(wxBrush(parent ? parent->GetBackgroundColour() : GetBackgroundColour()));
    dc.Clear();
    return;
  }

  const wxColour bar = GetBarColour();
  const wxColour back = GetBkColour();
  const wxColour text = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
  const wxColour textOverBar = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);

  // Sunken flat edge; the bar lives inside it.
  dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  dc.DrawRectangle(client);
  wxRect area = client;
  area.Deflate(1);

  const bool vertical = IsVertical();
  const int extent = vertical ? area.height : area.width;
  const double fraction = TextProgressFraction(low, high, m_model.GetPos());
  const BarSpan span = m_model.IsMarquee()
                           ? MarqueeBlockSpan(fraction, extent, ProgressModel::kMarqueeBlockPercent)
                           : PlainBarSpan(fraction, extent);

  struct Part {
    wxRect rect;
    wxColour fill;
    wxColour ink;
  };
  // The three ranges join end to end along the extent. The max keeps the last one from running
  // backwards when the span ends past the edge: with extent 100 and end 110 it is 110 to 110.
  const Part parts[] = {
      {SpanRect(area, vertical, 0, span.start), back, text},
      {SpanRect(area, vertical, span.start, span.end), bar, textOverBar},
      {SpanRect(area, vertical, span.end, std::max(extent, span.end)), back, text},
  };
  dc.SetPen(*wxTRANSPARENT_PEN);
  for (const Part& p : parts) {
    if (p.rect.IsEmpty()) continue;
    dc.SetBrush(wxBrush(p.fill));
    dc.DrawRectangle(p.rect);
  }

  const wxString label(TextProgressText(GetLabel().ToStdWstring(), m_showPercent, fraction));
  if (label.empty()) return;
  dc.SetFont(GetFont());
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  const wxSize size = dc.GetTextExtent(label);
  const wxPoint centre(client.x + client.width / 2, client.y + client.height / 2);
  // The text is drawn once per part, each time clipped to that part, so it changes
  // colour exactly where it crosses the bar.
  for (const Part& p : parts) {
    if (p.rect.IsEmpty()) continue;
    wxDCClipper clip(dc, p.rect);
    dc.SetTextForeground(p.ink);
    // Text turned by 90 degrees runs upwards from its origin, so it starts below the centre. With
    // a 60 by 12 label and centre (10, 50) the origin is (4, 80), and the text reaches up to y 20.
    if (vertical)
      dc.DrawRotatedText(label, centre.x - size.y / 2, centre.y + size.x / 2, 90.0);
    else
      dc.DrawText(label, centre.x - size.x / 2, centre.y - size.y / 2);
  }
}
