// What the agent's caption-less dialogs share: a background picture drawn at the
// top-left corner on white, and a band across the top by which the window is dragged.
#pragma once

#include <wx/bitmap.h>
#include <wx/window.h>

// The built-in image of that id as a bitmap (null bitmap when missing).
wxBitmap LoadImageBitmap(int resourceId);

// The dialog's background as one bitmap of the given size: white, with the picture
// at the top-left corner (what the image buttons lie on).
wxBitmap ComposeBackground(const wxBitmap& picture, const wxSize& size);

// Moves a top-level window while the left button, pressed inside a band of its client
// area, is held. Binds itself to the window's mouse events.
class TitleBandDrag {
 public:
  TitleBandDrag(wxWindow* window, const wxRect& band);
  void SetBand(const wxRect& band) { band_ = band; }
  const wxRect& Band() const { return band_; }
  bool Dragging() const { return dragging_; }

 private:
  void OnLeftDown(wxMouseEvent& event);
  void OnMotion(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnCaptureLost(wxMouseCaptureLostEvent& event);

  wxWindow* window_;
  wxRect band_;
  bool dragging_ = false;
  wxPoint grab_;  // pointer position inside the window when the drag began
};
