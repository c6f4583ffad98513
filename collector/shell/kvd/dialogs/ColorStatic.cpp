#include "collector/shell/kvd/dialogs/ColorStatic.h"

CColorStatic::CColorStatic(wxWindow* parent, int id, const wxString& text, const wxPoint& pos, const wxSize& size,
                           long style)
    : wxStaticText(parent, id, text, pos, size, style | wxST_NO_AUTORESIZE) {}

void CColorStatic::SetTextColour(const wxColour& colour) {
  m_crText = colour;
  SetForegroundColour(colour);
  Refresh();
}

void CColorStatic::SetBrush(const wxBrush& brush) {
  // The text itself is drawn without a background of its own; the brush fills the
  // control's area behind it.
  m_brush = brush;
  SetBackgroundColour(brush.GetColour());
  Refresh();
}

void CColorStatic::UseEntryLook() {
  // The button-face colour of a dialog here is the dialog's own background, which the
  // toolkit's theme sets (the system colour of that name can differ from it).
  SetBrush(wxBrush(GetParent()->GetBackgroundColour()));
  SetTextColour(wxColour(255, 0, 0));
}
