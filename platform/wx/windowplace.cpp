#include "platform/wx/windowplace.h"

#include <algorithm>

#include <wx/display.h>

#include "platform/wx/wxpch.h"

namespace plat {

wxPoint PlaceInside(const wxRect& window, const wxRect& area) {
  int x = std::min(window.x, area.GetRight() + 1 - window.width);
  int y = std::min(window.y, area.GetBottom() + 1 - window.height);
  x = std::max(x, area.x);
  y = std::max(y, area.y);
  return wxPoint(x, y);
}

void KeepInsideWorkArea(wxWindow* window) {
  if (!window) return;
  const wxRect rect = window->GetScreenRect();
  int index = wxDisplay::GetFromPoint(rect.GetTopLeft() + wxPoint(rect.width / 2, rect.height / 2));
  if (index == wxNOT_FOUND) index = wxDisplay::GetFromWindow(window);
  if (index == wxNOT_FOUND) index = 0;
  const wxRect area = wxDisplay(static_cast<unsigned>(index)).GetClientArea();
  const wxPoint at = PlaceInside(rect, area);
  if (at != rect.GetTopLeft()) window->Move(at);
}

}  // namespace plat
