// The images of the main frame's commands: beside their menu items and on the toolbars
// (the standard toolbar's buttons and any menu command a user puts on a toolbar). A
// command without an image of its own shows its text on a toolbar.
#pragma once

#include "platform/wx/wxpch.h"

// The image of a command at the given size; an invalid bitmap when it has none.
wxBitmap CommandImage(int command, const wxSize& size);
