// Progress bar that paints its window text and a centred percentage over the bar, and
// runs as a bouncing marquee.
#pragma once

#include <wx/timer.h>

#include "agent/app/controls/ProgressCtrl.h"

// Timer of the marquee.
constexpr int IDT_MARQUEE = 1;

class CTextProgressCtrl : public CProgressCtrl {
 public:
  CTextProgressCtrl() = default;
  CTextProgressCtrl(wxWindow* parent, wxWindowID id, const wxString& text = wxString(),
                    const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0) {
    Create(parent, id, text, pos, size, style);
  }
  bool Create(wxWindow* parent, wxWindowID id, const wxString& text = wxString(),
              const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0);
  ~CTextProgressCtrl() override;

  // Marquee on: adds the marquee style and runs timer IDT_MARQUEE every periodMs; off:
  // stops the timer and removes the style. Either way the percentage is no longer
  // shown. Returns on.
  bool SetMarquee(bool on, int periodMs);
  bool IsMarquee() const { return m_model.IsMarquee(); }
  bool IsMarqueeTimerRunning() const { return m_marqueeTimer.IsRunning(); }
  int MarqueeTimerInterval() const { return m_marqueeTimer.GetInterval(); }
  // One marquee step (what each timer tick does).
  void MarqueeStep();
  // Direction of the marquee, +1 or -1, shared by every bar of the process.
  static int& MarqueeDirection();

  // Colours; an invalid colour stands for the default. The setters return the old
  // value; the getters give the colour in use.
  wxColour SetBarColour(const wxColour& colour);
  wxColour SetBkColour(const wxColour& colour);
  wxColour GetBarColour() const;
  wxColour GetBkColour() const;

  bool ShowsPercent() const { return m_showPercent; }
  // The text the bar shows now: window text and, unless turned off, the percentage.
  std::wstring DisplayText() const;

  void SetLabel(const wxString& label) override;

  // Paints the whole face into dc (client coordinates); the paint handler hands it a
  // buffered DC.
  void Render(wxDC& dc) const;

 protected:
  // Changed values are painted at once.
  void ShowChange() override;

 private:
  void OnPaint(wxPaintEvent& event);
  void OnTimer(wxTimerEvent& event);

  wxTimer m_marqueeTimer;
  bool m_showPercent = true;
  wxColour m_barColour;  // invalid: system highlight
  wxColour m_bkColour;   // invalid: button face
};
