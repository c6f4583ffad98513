// Keeping windows inside the screen's work area.
#pragma once

#include <wx/gdicmn.h>

class wxWindow;

namespace plat {

// The top-left corner that moves `window` the least so that it lies inside `area`
// (its left and top edges win when it is larger than the area).
wxPoint PlaceInside(const wxRect& window, const wxRect& area);

// Moves a top-level window into the work area of the display it is on (the first
// display when it is on none).
void KeepInsideWorkArea(wxWindow* window);

}  // namespace plat
