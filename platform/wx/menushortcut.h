// Menu items that show a shortcut without binding it. A menu text may name a shortcut
// after a tab ("열기(&O)...\tCtrl+O"); the toolkit would bind that key (and bind the
// stock accelerators of stock ids such as Ctrl+Q for exit) on its own. With these items
// the menu only shows the shortcut text; which keys do what is up to the window's
// accelerator table alone.
#pragma once

#include "platform/wx/wxpch.h"

namespace plat {

// Appends an item with the text before the tab as its label and the shortcut after
// the tab (if any) shown beside it, and the image (a plain item's) before it; no key is
// bound by the menu for this item.
wxMenuItem* AppendMenuItemShowingShortcut(wxMenu* menu, int id, const wxString& text,
                                          const wxString& help = wxString(), wxItemKind kind = wxITEM_NORMAL,
                                          const wxBitmapBundle& bitmap = wxBitmapBundle());

// Changes the shortcut an item shows (toolkit text form, "Ctrl+Shift+K"); empty shows
// none. No key is bound.
void SetShownMenuShortcut(wxMenuItem* item, const wxString& shortcut);

// The shortcut an item shows beside its label, in the toolkit's text form ("Ctrl+U");
// empty when none.
wxString ShownMenuShortcut(const wxMenuItem* item);

// Whether the menus of a top-level window bind the key themselves (key: a wx key code
// such as 'U' or WXK_F6; modifiers: wxACCEL_CTRL, wxACCEL_SHIFT, wxACCEL_ALT).
bool MenusBindKey(wxWindow* topLevel, int key, int modifiers);

}  // namespace plat
