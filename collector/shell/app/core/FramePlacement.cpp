/*
 * Turns the main frame's placement into a short text and back, and fits a placement to a screen's
 * work area. Parsing checks only the form and the smallest size; whether the frame lies on the
 * screen is settled by FitFramePlacement.
 */
#include "collector/shell/app/core/FramePlacement.h"

#include <algorithm>

#include "platform/text.h"

std::wstring FormatFramePlacement(const FramePlacement& p) {
  return plat::Format(L"%d,%d,%d,%d,%d", p.x, p.y, p.width, p.height, p.maximized ? 1 : 0);
}

bool ParseFramePlacement(const std::wstring& text, FramePlacement& placement) {
  std::vector<std::wstring> f = plat::SplitW(text, L",");
  if (f.size() != 4 && f.size() != 5) return false;
  // With four fields the last value stays 0, so the frame counts as not maximised.
  int v[5] = {0, 0, 0, 0, 0};
  for (std::size_t i = 0; i < f.size(); ++i) {
    plat::NumResult r = plat::ParseInt32(f[i]);
    std::wstring_view digits = f[i];
    if (!digits.empty() && digits.front() == L'-') digits.remove_prefix(1);
    if (!r.ok() || digits.empty() || !plat::IsAllDigits(digits)) return false;
    v[i] = static_cast<int>(r.value);
  }
  if (v[2] < kMinFrameWidth || v[3] < kMinFrameHeight || v[4] < 0 || v[4] > 1) return false;
  placement = FramePlacement{v[0], v[1], v[2], v[3], v[4] == 1};
  return true;
}

FramePlacement FitFramePlacement(const FramePlacement* stored, int areaX, int areaY, int areaWidth, int areaHeight) {
  FramePlacement p;
  if (stored) {
    p = *stored;
  } else {
    p.width = kDefaultFrameWidth;
    p.height = kDefaultFrameHeight;
  }
  p.width = std::max(1, std::min(p.width, areaWidth));
  p.height = std::max(1, std::min(p.height, areaHeight));
  if (!stored) {
    // An 1100 wide frame in an area 1920 wide from 0 starts at (1920 - 1100) / 2 = 410.
    p.x = areaX + (areaWidth - p.width) / 2;
    p.y = areaY + (areaHeight - p.height) / 2;
  }
  // Inside the area, its left and top edges first.
  p.x = std::max(areaX, std::min(p.x, areaX + areaWidth - p.width));
  // The outer max is applied last, so the top edge wins.
  p.y = std::max(areaY, std::min(p.y, areaY + areaHeight - p.height));
  return p;
}
