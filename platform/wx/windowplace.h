// Keeping windows inside the screen's work area.
#pragma once

#include <wx/gdicmn.h>

class wxWindow;

namespace plat {

// The top-left corner that moves `window` the least so that it lies inside `area`
// (its left and top edges win when it is larger than the area).
wxPoint PlaceInside(const wxRect& window, const wxRect& area);

// The rectangle a window of that size and place takes inside `area`: its size capped
// by the area's, its place then as PlaceInside gives it.
wxRect FitInside(const wxRect& window, const wxRect& area);

// The work area of the display a window is on (the first display when it is on none).
wxRect WorkAreaOf(wxWindow* window);

// Moves a top-level window into the work area of the display it is on (the first
// display when it is on none).
void KeepInsideWorkArea(wxWindow* window);

// The same for a window that may be larger than the work area (a small screen): it is
// first made as small as the area, its minimum size lowered to match, so that its
// frame and every button of it can be reached. True when it had to shrink.
bool FitInsideWorkArea(wxWindow* window);

// FitInsideWorkArea now, again whenever the shown window has grown beyond the work
// area (the window manager's frame around it is known only once it is up, and makes
// the window that much larger), and once when it is first activated (the window manager
// may have placed it for the size it had before).
void KeepInsideWorkAreaWhenShown(wxWindow* window);

}  // namespace plat
