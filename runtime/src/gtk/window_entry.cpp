#include "window_entry.hpp"

namespace rt::detail {

WindowEntry::~WindowEntry() {
  if (reload_source != 0) g_source_remove(reload_source);
}

GtkMenuShell* WindowEntry::menu_bar() {
  if (menu_bar_ != nullptr) return GTK_MENU_SHELL(menu_bar_);
  if (window == nullptr || view == nullptr) return nullptr;
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(window));
  if (child != GTK_WIDGET(view)) return nullptr;
  // The web view moves into a box under the bar; a reference keeps it alive while it has no parent.
  g_object_ref(child);
  gtk_container_remove(GTK_CONTAINER(window), child);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  menu_bar_ = gtk_menu_bar_new();
  gtk_box_pack_start(GTK_BOX(box), menu_bar_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), child, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window), box);
  g_object_unref(child);
  gtk_widget_show_all(box);
  return GTK_MENU_SHELL(menu_bar_);
}

}  // namespace rt::detail
