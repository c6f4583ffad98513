/*
 * Splits a menu text at its tab, gives the toolkit only the part before it, and writes the rest on
 * the item's GTK accelerator label, which merely displays it. Keys the toolkit still binds while
 * appending are then taken out of their accelerator groups. ToGtkKey and FromGtkKey translate
 * between wx and GTK keys for writing a label, reading it back and querying a window's groups.
 * Without GTK, items are still appended, but their shortcut is neither shown nor reported.
 */
#include "platform/wx/menushortcut.h"

#include <wx/accel.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

namespace plat {

#ifdef __WXGTK__
namespace {

// Keys with names rather than characters, beyond those handled on their own below.
const std::pair<int, guint> kNamedKeys[] = {
    {WXK_HOME, GDK_KEY_Home},     {WXK_END, GDK_KEY_End},     {WXK_PAGEUP, GDK_KEY_Page_Up},
    {WXK_PAGEDOWN, GDK_KEY_Page_Down}, {WXK_LEFT, GDK_KEY_Left}, {WXK_UP, GDK_KEY_Up},
    {WXK_RIGHT, GDK_KEY_Right},   {WXK_DOWN, GDK_KEY_Down},   {WXK_SPACE, GDK_KEY_space},
    {WXK_TAB, GDK_KEY_Tab},       {WXK_RETURN, GDK_KEY_Return}, {WXK_ESCAPE, GDK_KEY_Escape}};

struct GtkKey {
  guint key = 0;
  GdkModifierType mods = GdkModifierType(0);
};

// Letters become lower-case keyvals, with Shift left to the modifier mask: 'K' with wxACCEL_CTRL
// and wxACCEL_SHIFT gives GDK_KEY_k with the control and shift masks. Space lies just outside the
// printable range tested here and comes from the table. A key that no branch knows leaves key at
// 0.
GtkKey ToGtkKey(int key, int flags) {
  GtkKey k;
  if (key >= 'A' && key <= 'Z') k.key = static_cast<guint>(key - 'A' + 'a');
  else if (key >= WXK_F1 && key <= WXK_F24) k.key = static_cast<guint>(GDK_KEY_F1 + (key - WXK_F1));
  else if (key == WXK_DELETE) k.key = GDK_KEY_Delete;
  else if (key == WXK_INSERT) k.key = GDK_KEY_Insert;
  else if (key == WXK_BACK) k.key = GDK_KEY_BackSpace;
  else if (key > 0x20 && key < 0x7F) k.key = gdk_unicode_to_keyval(static_cast<guint32>(key));
  else
    for (const auto& [wx, gdk] : kNamedKeys)
      if (key == wx) k.key = gdk;
  int mods = 0;
  if (flags & wxACCEL_CTRL) mods |= GDK_CONTROL_MASK;
  if (flags & wxACCEL_SHIFT) mods |= GDK_SHIFT_MASK;
  if (flags & wxACCEL_ALT) mods |= GDK_MOD1_MASK;
  k.mods = GdkModifierType(mods);
  return k;
}

wxAcceleratorEntry FromGtkKey(guint key, GdkModifierType mods) {
  int code = 0;
  if (key >= GDK_KEY_a && key <= GDK_KEY_z) code = static_cast<int>('A' + (key - GDK_KEY_a));
  else if (key >= GDK_KEY_F1 && key <= GDK_KEY_F24) code = WXK_F1 + static_cast<int>(key - GDK_KEY_F1);
  else if (key == GDK_KEY_Delete) code = WXK_DELETE;
  else if (key == GDK_KEY_Insert) code = WXK_INSERT;
  else if (key == GDK_KEY_BackSpace) code = WXK_BACK;
  else {
    code = static_cast<int>(gdk_keyval_to_unicode(key));
    // Runs after the character lookup so that a named key wins over any character GTK gives for
    // it.
    for (const auto& [wx, gdk] : kNamedKeys)
      if (key == gdk) code = wx;
  }
  int flags = 0;
  if (mods & GDK_CONTROL_MASK) flags |= wxACCEL_CTRL;
  if (mods & GDK_SHIFT_MASK) flags |= wxACCEL_SHIFT;
  if (mods & GDK_MOD1_MASK) flags |= wxACCEL_ALT;
  return wxAcceleratorEntry(flags, code);
}

gboolean IsClosure(GtkAccelKey*, GClosure* closure, gpointer data) { return closure == data; }

// Removes every key the toolkit bound to the item (from its text or its stock id).
void RemoveBoundKeys(GtkWidget* widget) {
  // The list is a fresh one, so removing accelerators does not disturb the walk; the list is freed
  // at the end, but not the closures, which it does not own.
  GList* closures = gtk_widget_list_accel_closures(widget);
  for (GList* node = closures; node; node = node->next) {
    auto* closure = static_cast<GClosure*>(node->data);
    GtkAccelGroup* group = gtk_accel_group_from_accel_closure(closure);
    if (!group) continue;
    // Removal needs the key and modifiers, so they are looked up by the closure's address.
    GtkAccelKey* key = gtk_accel_group_find(group, IsClosure, closure);
    if (key) gtk_widget_remove_accelerator(widget, group, key->accel_key, key->accel_mods);
  }
  g_list_free(closures);
}

// Gives null when the item, its widget or an accelerator label inside it is absent, so callers
// need only one test.
GtkAccelLabel* ItemLabel(const wxMenuItem* item) {
  GtkWidget* widget = item ? item->GetMenuItem() : nullptr;
  if (!widget || !GTK_IS_BIN(widget)) return nullptr;
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(widget));
  return child && GTK_IS_ACCEL_LABEL(child) ? GTK_ACCEL_LABEL(child) : nullptr;
}

}  // namespace
#endif

wxMenuItem* AppendMenuItemShowingShortcut(wxMenu* menu, int id, const wxString& text, const wxString& help,
                                          wxItemKind kind, const wxBitmapBundle& bitmap) {
  // For "Open\tCtrl+O" the tab is at 4: the label is "Open" and the shortcut, from position 5, is
  // "Ctrl+O".
  const int tab = text.Find('\t');
  const wxString label = tab == wxNOT_FOUND ? text : text.Left(static_cast<size_t>(tab));
  const wxString shortcut = tab == wxNOT_FOUND ? wxString() : text.Mid(static_cast<size_t>(tab) + 1);
  auto* item = new wxMenuItem(menu, id, label, help, kind);
  // Set before the item is added: the toolkit makes an item with an image then.
  if (bitmap.IsOk() && kind == wxITEM_NORMAL) item->SetBitmap(bitmap);
  // The menu owns the item from here on; the pointer returned below is for use, not for deleting.
  menu->Append(item);
#ifdef __WXGTK__
  if (GtkWidget* widget = item->GetMenuItem()) {
    RemoveBoundKeys(widget);
    // GTK 3 shows a menu item's image only when told to for that item.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    if (bitmap.IsOk() && GTK_IS_IMAGE_MENU_ITEM(widget))
      gtk_image_menu_item_set_always_show_image(GTK_IMAGE_MENU_ITEM(widget), TRUE);
    G_GNUC_END_IGNORE_DEPRECATIONS
  }
#endif
  // Has to follow Append, which creates the GTK widget holding the label.
  SetShownMenuShortcut(item, shortcut);
  return item;
}

void SetShownMenuShortcut(wxMenuItem* item, const wxString& shortcut) {
#ifdef __WXGTK__
  GtkAccelLabel* shown = ItemLabel(item);
  if (!shown) return;
  wxAcceleratorEntry entry;
  GtkKey k;
  // Empty text, or text the toolkit cannot parse, leaves the key at 0, which clears the shown
  // shortcut.
  if (!shortcut.empty() && entry.FromString(shortcut)) k = ToGtkKey(entry.GetKeyCode(), entry.GetFlags());
  gtk_accel_label_set_accel(shown, k.key, k.mods);
#else
  (void)item;
  (void)shortcut;
#endif
}

wxString ShownMenuShortcut(const wxMenuItem* item) {
#ifdef __WXGTK__
  // Reads the label itself, not the accelerator groups, so it reports what is shown even though no
  // key is bound.
  if (GtkAccelLabel* shown = ItemLabel(item)) {
    guint key = 0;
    GdkModifierType mods = GdkModifierType(0);
    gtk_accel_label_get_accel(shown, &key, &mods);
    if (key) return FromGtkKey(key, mods).ToString();
  }
#else
  (void)item;
#endif
  return wxString();
}

bool MenusBindKey(wxWindow* topLevel, int key, int modifiers) {
#ifdef __WXGTK__
  GtkWidget* widget = topLevel ? static_cast<GtkWidget*>(topLevel->GetHandle()) : nullptr;
  if (!widget) return false;
  GtkKey k = ToGtkKey(key, modifiers);
  // The list belongs to the window and is not freed here. One group with an entry for this exact
  // key and modifiers is enough.
  for (GSList* node = gtk_accel_groups_from_object(G_OBJECT(widget)); node; node = node->next) {
    guint count = 0;
    gtk_accel_group_query(static_cast<GtkAccelGroup*>(node->data), k.key, k.mods, &count);
    if (count > 0) return true;
  }
#else
  (void)topLevel;
  (void)key;
  (void)modifiers;
#endif
  return false;
}

}  // namespace plat
