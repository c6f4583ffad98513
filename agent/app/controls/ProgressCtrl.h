// Base of the owner-painted progress bars: the range, position and step calls of the
// standard progress control (method for message: SetRange32 for PBM_SETRANGE32 and so
// on, each returning what the message returns). Painting is the derived class's.
#pragma once

#include <wx/control.h>
#include <wx/dc.h>

#include <cstdint>

#include "agent/app/controls/ProgressModel.h"

// Style bits of the progress bars (the values of the standard control's styles).
enum : long {
  PBS_SMOOTH = 0x01,
  PBS_VERTICAL = 0x04,
};

class CProgressCtrl : public wxControl {
 public:
  std::uint32_t SetRange(std::uint16_t low, std::uint16_t high);
  std::uint32_t SetRange32(int low, int high);
  int GetRange(bool wantLow, ProgressRange* range = nullptr) const { return m_model.GetRange(wantLow, range); }
  void GetRange(int& low, int& high) const {
    low = m_model.Low();
    high = m_model.High();
  }
  int SetPos(int pos);
  int DeltaPos(int delta);
  int SetStep(int step) { return m_model.SetStep(step); }
  int StepIt();
  int GetPos() const { return m_model.GetPos(); }

  bool IsVertical() const { return (GetWindowStyleFlag() & PBS_VERTICAL) != 0; }
  bool IsSmooth() const { return (GetWindowStyleFlag() & PBS_SMOOTH) != 0; }

  bool AcceptsFocus() const override { return false; }

 protected:
  CProgressCtrl() = default;
  // Creates the window; style holds PBS_* bits and wx border bits.
  bool CreateBar(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                 const wxString& name);
  // Shows a changed value. The standard control invalidates; a derived bar may paint
  // at once.
  virtual void ShowChange() { Refresh(false); }
  wxSize DoGetBestSize() const override;
  // The rectangle of a span along the bar (from the left, or from the bottom of a
  // vertical bar) inside area.
  static wxRect SpanRect(const wxRect& area, bool vertical, int start, int end);

  ProgressModel m_model;
};
