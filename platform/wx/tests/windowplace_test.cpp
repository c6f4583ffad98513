#include "platform/wx/wxpch.h"

#include <gtest/gtest.h>

#include "platform/wx/windowplace.h"

TEST(WindowPlace, PlaceInsideMovesTheLeastIntoTheArea) {
  const wxRect area(0, 0, 800, 570);  // an 800 x 600 screen less a panel at the bottom
  const struct {
    wxRect window;
    wxPoint at;
  } cases[] = {
      {{-25, 150, 618, 130}, {0, 150}},   // off the left edge
      {{300, 500, 400, 130}, {300, 440}}, // below the panel
      {{600, 10, 400, 100}, {400, 10}},   // off the right edge
      {{100, 100, 200, 100}, {100, 100}}, // inside already
      {{-50, -20, 900, 700}, {0, 0}},     // larger than the area: its top-left shows
  };
  for (const auto& c : cases) EXPECT_EQ(plat::PlaceInside(c.window, area), c.at) << c.window.x << "," << c.window.y;
}

TEST(WindowPlace, FitInsideShrinksOnlyWhatIsLargerThanTheArea) {
  const wxRect area(0, 0, 800, 600);
  const struct {
    wxRect window, fitted;
  } cases[] = {
      {{10, 20, 300, 200}, {10, 20, 300, 200}},  // fits: unchanged
      {{50, 40, 852, 560}, {0, 40, 800, 560}},   // too wide: as wide as the screen
      {{100, 30, 946, 735}, {0, 0, 800, 600}},   // too large both ways
      {{600, 500, 400, 300}, {400, 300, 400, 300}},  // fits but off the edge: moved
  };
  for (const auto& c : cases) EXPECT_EQ(plat::FitInside(c.window, area), c.fitted) << c.window.x << "," << c.window.y;
}
