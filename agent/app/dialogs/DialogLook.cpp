/*
 * Builds the white background bitmap of a dialog and lets the user drag a window by a band: a
 * press in the band takes the mouse, moves shift the window, and release or loss of the capture
 * ends the drag.
 */
#include "agent/app/dialogs/DialogLook.h"

#include <wx/dcmemory.h>

#include "agent/app/controls/GdiPlusBitmap.h"

wxBitmap LoadImageBitmap(int resourceId) {
  CGdiPlusBitmapResource image;
  if (!image.Load(resourceId)) return wxBitmap();
  return wxBitmap(image.Image());
}

wxBitmap ComposeBackground(const wxBitmap& picture, const wxSize& size) {
  // A bitmap needs at least one pixel each way, so a size of 0 x 0 becomes 1 x 1.
  wxBitmap bitmap(std::max(size.x, 1), std::max(size.y, 1), 24);
  wxMemoryDC dc(bitmap);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  if (picture.IsOk()) dc.DrawBitmap(picture, 0, 0, true);
  dc.SelectObject(wxNullBitmap);
  return bitmap;
}

TitleBandDrag::TitleBandDrag(wxWindow* window, const wxRect& band) : window_(window), band_(band) {
  window_->Bind(wxEVT_LEFT_DOWN, &TitleBandDrag::OnLeftDown, this);
  window_->Bind(wxEVT_MOTION, &TitleBandDrag::OnMotion, this);
  window_->Bind(wxEVT_LEFT_UP, &TitleBandDrag::OnLeftUp, this);
  window_->Bind(wxEVT_MOUSE_CAPTURE_LOST, &TitleBandDrag::OnCaptureLost, this);
}

void TitleBandDrag::OnLeftDown(wxMouseEvent& event) {
  event.Skip();
  if (!band_.Contains(event.GetPosition()) || dragging_) return;
  dragging_ = true;
  // Pressing at screen (510, 320) in a window at (500, 300) keeps (10, 20); a pointer at (600,
  // 400) then moves the window to (590, 380).
  grab_ = window_->ClientToScreen(event.GetPosition()) - window_->GetScreenPosition();
  window_->CaptureMouse();
}

void TitleBandDrag::OnMotion(wxMouseEvent& event) {
  event.Skip();
  if (!dragging_) return;
  window_->Move(window_->ClientToScreen(event.GetPosition()) - grab_);
}

void TitleBandDrag::OnLeftUp(wxMouseEvent& event) {
  event.Skip();
  if (!dragging_) return;
  dragging_ = false;
  if (window_->HasCapture()) window_->ReleaseMouse();
}

void TitleBandDrag::OnCaptureLost(wxMouseCaptureLostEvent&) { dragging_ = false; }
