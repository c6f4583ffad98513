// Command and window numbers in wx. The programs keep their resource numbers (commands
// 32771 and up, as the class library numbers them; controls up to 46733), but wx takes
// menu and window ids only up to 0x7FFF and asserts on larger ones: such a number is used
// 0x7000 lower, and a menu event is turned back into the command number. This is the one
// place that knows the limit and the lowering. Nothing of wx is included, so a feature's
// engine may name its ids through it too.
#pragma once

#include <initializer_list>

namespace plat {

inline constexpr int kWxMenuIdLimit = 0x7FFF;
inline constexpr int kWxCommandIdShift = 0x7000;
// The toolkit's own ids (wxID_LOWEST..wxID_HIGHEST): its document manager and MDI frames act
// on some of them, so no lowered number may land there.
inline constexpr int kWxStockIdFirst = 4999;
inline constexpr int kWxStockIdLast = 5999;

namespace detail {
// Not constexpr: reached while a constant is being worked out, it stops the build.
inline void LoweredIdOutOfRange() {}
}  // namespace detail

// The id a command has in a wx menu, accelerator table or toolbar. A number whose lowered
// id would be too large or one of the toolkit's own fails to compile where the id is a
// constant.
constexpr int WxCommandId(int command) {
  if (command <= kWxMenuIdLimit) return command;
  const int id = command - kWxCommandIdShift;
  if (id > kWxMenuIdLimit || (id >= kWxStockIdFirst && id <= kWxStockIdLast)) detail::LoweredIdOutOfRange();
  return id;
}

// The id a window or control numbered `id` is created with: lowered as commands are.
constexpr int WxWindowId(int id) { return WxCommandId(id); }

// The command number of a menu event whose item was added with WxCommandId. Only for
// menus that hold such commands alone (stock ids above 0x0FFF would be taken as shifted).
constexpr int CommandOfWxId(int wxId) {
  return wxId + kWxCommandIdShift > kWxMenuIdLimit ? wxId + kWxCommandIdShift : wxId;
}

// The command number of wxId where the commands that were lowered are named by their wx ids
// in `lowered`; any other id is its own number. For menus that also hold commands below the
// limit and stock ids.
constexpr int CommandOfWxId(int wxId, std::initializer_list<int> lowered) {
  for (int id : lowered)
    if (id == wxId) return id + kWxCommandIdShift;
  return wxId;
}

// True when no two of the ids are equal: for a static_assert over the ids that meet in one
// menu, accelerator table, toolbar or window once the large numbers are lowered.
constexpr bool WxIdsDistinct(std::initializer_list<int> ids) {
  for (const int* a = ids.begin(); a != ids.end(); ++a)
    for (const int* b = a + 1; b != ids.end(); ++b)
      if (*a == *b) return false;
  return true;
}

}  // namespace plat
