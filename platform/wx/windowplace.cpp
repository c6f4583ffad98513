/*
 * Computes where a window must go to lie inside a display's client area, and applies that to live
 * windows. Plain rectangle arithmetic does the deciding: the size is capped first, then the capped
 * rectangle is placed. The window functions feed it the current screen rectangle and touch the
 * window only when the result differs. The event hooks run the same fit again later, through the
 * window's own event queue.
 */
#include "platform/wx/windowplace.h"

#include <algorithm>
#include <memory>

#include <wx/display.h>

#include "platform/wx/wxpch.h"

namespace plat {

wxPoint PlaceInside(const wxRect& window, const wxRect& area) {
  // GetRight() is the last pixel inside, hence the + 1: with an area 800 wide from 0, a window 400
  // wide at 600 gets min(600, 800 - 400) = 400.
  int x = std::min(window.x, area.GetRight() + 1 - window.width);
  int y = std::min(window.y, area.GetBottom() + 1 - window.height);
  // Must come after the min: a 900 wide window gets -100 there, and this brings it back to 0.
  x = std::max(x, area.x);
  y = std::max(y, area.y);
  return wxPoint(x, y);
}

wxRect FitInside(const wxRect& window, const wxRect& area) {
  wxRect fitted(window.GetTopLeft(), wxSize(std::min(window.width, area.width), std::min(window.height, area.height)));
  fitted.SetTopLeft(PlaceInside(fitted, area));
  return fitted;
}

wxRect WorkAreaOf(wxWindow* window) {
  const wxRect rect = window->GetScreenRect();
  // The window's centre picks the display, so one straddling two belongs to where its middle lies.
  int index = wxDisplay::GetFromPoint(rect.GetTopLeft() + wxPoint(rect.width / 2, rect.height / 2));
  if (index == wxNOT_FOUND) index = wxDisplay::GetFromWindow(window);
  if (index == wxNOT_FOUND) index = 0;
  return wxDisplay(static_cast<unsigned>(index)).GetClientArea();
}

void KeepInsideWorkArea(wxWindow* window) {
  if (!window) return;
  const wxRect rect = window->GetScreenRect();
  const wxPoint at = PlaceInside(rect, WorkAreaOf(window));
  if (at != rect.GetTopLeft()) window->Move(at);
}

bool FitInsideWorkArea(wxWindow* window) {
  if (!window) return false;
  const wxRect rect = window->GetScreenRect();
  const wxRect fitted = FitInside(rect, WorkAreaOf(window));
  const bool shrinks = fitted.GetSize() != rect.GetSize();
  if (shrinks) {
    // A minimum of the larger size would keep the window from shrinking.
    const wxSize min = window->GetMinSize();
    // A negative component means no minimum in that direction and stays so.
    window->SetMinSize(wxSize(min.x < 0 ? -1 : std::min(min.x, fitted.width), min.y < 0 ? -1 : std::min(min.y, fitted.height)));
    window->SetSize(fitted);
  } else if (fitted.GetTopLeft() != rect.GetTopLeft()) {
    window->Move(fitted.GetTopLeft());
  }
  return shrinks;
}

void KeepInsideWorkAreaWhenShown(wxWindow* window) {
  if (!window) return;
  FitInsideWorkArea(window);
  const auto fit = [window] { window->CallAfter([window] { FitInsideWorkArea(window); }); };
  window->Bind(wxEVT_SIZE, [window, fit](wxSizeEvent& event) {
    event.Skip();
    if (!window->IsShown()) return;
    const wxSize size = window->GetSize();
    const wxRect area = WorkAreaOf(window);
    // Once the fit has taken effect this is false, so the resize it causes queues no further one.
    if (size.x > area.width || size.y > area.height) fit();
  });
  // By its first activation the window manager has framed and placed the window (it may
  // have placed it for the size it had before the fit): once, it is put inside again.
  auto placed = std::make_shared<bool>(false);
  window->Bind(wxEVT_ACTIVATE, [placed, fit](wxActivateEvent& event) {
    event.Skip();
    if (*placed || !event.GetActive()) return;
    *placed = true;
    fit();
  });
}

}  // namespace plat
