// Command numbers in wx menus. The programs keep their command numbers (32771 and up,
// as the class library numbers them), but wx takes menu ids only up to 0x7FFF and
// asserts on larger ones: such a command goes into a menu 0x7000 lower, and the menu
// event is turned back into the command number.
#pragma once

namespace plat {

inline constexpr int kWxMenuIdLimit = 0x7FFF;
inline constexpr int kWxCommandIdShift = 0x7000;

// The id a command has in a wx menu.
constexpr int WxCommandId(int command) { return command > kWxMenuIdLimit ? command - kWxCommandIdShift : command; }

// The command number of a menu event whose item was added with WxCommandId. Only for
// menus that hold such commands alone (stock ids above 0x0FFF would be taken as shifted).
constexpr int CommandOfWxId(int wxId) {
  return wxId + kWxCommandIdShift > kWxMenuIdLimit ? wxId + kWxCommandIdShift : wxId;
}

}  // namespace plat
