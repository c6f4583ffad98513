/*
 * Joins the progress model to a window: each call changes m_model, then calls ShowChange, which a
 * derived bar may override to paint at once. Calls return the model's previous value.
 */
#include "agent/app/controls/ProgressCtrl.h"

bool CProgressCtrl::CreateBar(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                              long style, const wxString& name) {
  // A border style given by the caller is kept.
  if ((style & wxBORDER_MASK) == 0) style |= wxBORDER_NONE;
  // Every pixel is painted by the control, through a buffer.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  if (!wxControl::Create(parent, id, pos, size, style, wxDefaultValidator, name)) return false;
  SetInitialSize(size);
  return true;
}

wxSize CProgressCtrl::DoGetBestSize() const {
  return IsVertical() ? FromDIP(wxSize(18, 150)) : FromDIP(wxSize(150, 18));
}

// Vertical spans grow upwards: with y 1 and height 100, the span 0 to 30 gives y 71 and height 30.
wxRect CProgressCtrl::SpanRect(const wxRect& area, bool vertical, int start, int end) {
  if (end < start) end = start;
  if (vertical) return wxRect(area.x, area.y + area.height - end, area.width, end - start);
  return wxRect(area.x + start, area.y, end - start, area.height);
}

std::uint32_t CProgressCtrl::SetRange(std::uint16_t low, std::uint16_t high) {
  const std::uint32_t old = m_model.SetRange(low, high);
  // Shown even if the position is unchanged, since the filled fraction depends on the range.
  ShowChange();
  return old;
}

std::uint32_t CProgressCtrl::SetRange32(int low, int high) {
  const std::uint32_t old = m_model.SetRange32(low, high);
  ShowChange();
  return old;
}

int CProgressCtrl::SetPos(int pos) {
  const int old = m_model.SetPos(pos);
  // Compares the limited position, not the argument: at 100 in a range of 0 to 100, SetPos(150)
  // repaints nothing.
  if (m_model.GetPos() != old) ShowChange();
  return old;
}

int CProgressCtrl::DeltaPos(int delta) {
  const int old = m_model.DeltaPos(delta);
  if (m_model.GetPos() != old) ShowChange();
  return old;
}

int CProgressCtrl::StepIt() {
  const int old = m_model.StepIt();
  if (m_model.GetPos() != old) ShowChange();
  return old;
}
