#include "agent/app/controls/ProgressCtrlWithText.h"

#include <wx/dcbuffer.h>
#include <wx/region.h>
#include <wx/settings.h>

#include <algorithm>
#include <vector>

const wxColour CProgressCtrlWithText::kBarColour(3, 144, 213);

bool CProgressCtrlWithText::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                   long style) {
  if (!CreateBar(parent, id, pos, size, style, wxS("progresswithtext"))) return false;
  // A small sans-serif face; Hangul and digits come from the system's fallback fonts.
  SetFont(wxFont(wxFontInfo(8).Family(wxFONTFAMILY_SWISS)));
  Bind(wxEVT_PAINT, &CProgressCtrlWithText::OnPaint, this);
  return true;
}

double CProgressCtrlWithText::Fraction() const {
  return PercentBarFraction(m_model.Low(), m_model.High(), m_model.GetPos());
}

void CProgressCtrlWithText::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  Render(dc);
}

void CProgressCtrlWithText::Render(wxDC& dc) const {
  const wxRect client = GetClientRect();
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWFRAME)));
  dc.DrawRectangle(client);
  wxRect area = client;
  area.Deflate(1);
  if (area.IsEmpty()) return;
  // The face takes the background the dialog gives its static controls.
  const wxWindow* parent = GetParent();
  dc.SetBrush(wxBrush(parent ? parent->GetBackgroundColour() : GetBackgroundColour()));
  dc.DrawRectangle(area);

  const bool vertical = IsVertical();
  const int extent = vertical ? area.height : area.width;
  const double fraction = Fraction();
  const BarSpan bar = PlainBarSpan(fraction, extent);
  const wxRect barRect = SpanRect(area, vertical, bar.start, bar.end);

  // Filled parts: the one bar, or the row of blocks.
  std::vector<wxRect> filled;
  if (IsSmooth()) {
    if (!barRect.IsEmpty()) filled.push_back(barRect);
  } else {
    const BlockLayout blocks = PercentBarBlocks(fraction, extent);
    for (int i = 0; i < blocks.blockCount && blocks.blockSize > 0; ++i) {
      const int start = i * (blocks.blockSize + 2);
      if (start >= extent) break;
      filled.push_back(SpanRect(area, vertical, start, std::min(start + blocks.blockSize, extent)));
    }
  }
  dc.SetBrush(wxBrush(kBarColour));
  for (const wxRect& r : filled) dc.DrawRectangle(r);

  const wxString text(PercentBarText(fraction));
  if (text.empty()) return;
  dc.SetFont(GetFont());
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  const wxSize size = dc.GetTextExtent(text);
  const wxPoint centre(client.x + client.width / 2, client.y + client.height / 2);
  const auto drawText = [&](const wxRegion& clipRegion, const wxColour& ink) {
    if (clipRegion.IsEmpty()) return;
    wxDCClipper clip(dc, clipRegion);
    dc.SetTextForeground(ink);
    if (vertical)
      dc.DrawRotatedText(text, centre.x - size.y / 2, centre.y + size.x / 2, 90.0);
    else
      dc.DrawText(text, centre.x - size.x / 2, centre.y - size.y / 2);
  };
  const wxColour dark = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
  if (!IsSmooth()) {
    // Blocks: the text goes whole over them in the dark colour, which reads on the
    // blue blocks and on the gaps alike; two colours would cut every glyph a gap
    // crosses.
    drawText(wxRegion(area), dark);
    return;
  }
  // Dark text beside the bar, light text on it.
  wxRegion rest(area);
  for (const wxRect& r : filled) rest.Subtract(r);
  drawText(rest, dark);
  for (const wxRect& r : filled) drawText(wxRegion(r), wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT));
}
