// Progress bar in the agent's blue with the percentage, "%.2f%%", centred on it.
#pragma once

#include "agent/app/controls/ProgressCtrl.h"

class CProgressCtrlWithText : public CProgressCtrl {
 public:
  // The bar's colour, RGB(3, 144, 213).
  static const wxColour kBarColour;

  CProgressCtrlWithText() = default;
  CProgressCtrlWithText(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                        const wxSize& size = wxDefaultSize, long style = 0) {
    Create(parent, id, pos, size, style);
  }
  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0);

  // Fraction and text the bar shows now (position / (high - low); 0 for an empty range).
  double Fraction() const;
  std::wstring DisplayText() const { return PercentBarText(Fraction()); }

  // Paints the whole face into dc (client coordinates); the paint handler hands it a
  // buffered DC.
  void Render(wxDC& dc) const;

 private:
  void OnPaint(wxPaintEvent& event);
};
