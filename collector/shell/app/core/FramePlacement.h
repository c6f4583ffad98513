// Where the main frame stands, kept in the workspace: its normal rectangle (the one it
// returns to from maximised) and whether it was maximised when it closed.
#pragma once

#include <string>

struct FramePlacement {
  int x = 0, y = 0, width = 0, height = 0;
  bool maximized = false;
  bool operator==(const FramePlacement&) const = default;
};

// The frame's size at the first start, before it is cut to the screen.
inline constexpr int kDefaultFrameWidth = 1100;
inline constexpr int kDefaultFrameHeight = 760;
// The smallest stored size taken.
inline constexpr int kMinFrameWidth = 400;
inline constexpr int kMinFrameHeight = 300;

// "x,y,width,height,maximised" (0 or 1); a text of the first four alone is also read.
std::wstring FormatFramePlacement(const FramePlacement& placement);
// False for a text that is no placement or a size below the smallest.
bool ParseFramePlacement(const std::wstring& text, FramePlacement& placement);

// The placement the frame takes on a screen whose work area is given: the stored one
// (null: none) cut to the area and moved inside it, or at the first start the default
// size cut to the area and centred in it.
FramePlacement FitFramePlacement(const FramePlacement* stored, int areaX, int areaY, int areaWidth, int areaHeight);
