// A static text drawn in its own colour on its own background brush, both set by the
// dialog that owns it (the field labels of the entry dialogs).
#pragma once

#include "platform/wx/wxpch.h"

class CColorStatic : public wxStaticText {
 public:
  CColorStatic(wxWindow* parent, int id, const wxString& text, const wxPoint& pos, const wxSize& size,
               long style = 0);

  // The text colour and the background brush; each applies at once.
  void SetTextColour(const wxColour& colour);
  void SetBrush(const wxBrush& brush);
  const wxColour& TextColour() const { return m_crText; }
  const wxBrush& Brush() const { return m_brush; }

  // The entry dialogs' look: red text on the dialog's button-face background.
  void UseEntryLook();

 private:
  wxColour m_crText;
  wxBrush m_brush;
};
