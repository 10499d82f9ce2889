// Page menus on GTK: widgets built from a menu tree, activations sent to the page as "rt://menu-event" {id}, and
// the places that show a menu (tray icons, window menu bars) rebuilt whenever the page changes a menu.
#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <string>

#include "menu_model.hpp"
#include "runtime/app.hpp"

namespace rt::plugins {

inline constexpr const char* kMenuEvent = "rt://menu-event";

// Fills `shell` (a GtkMenu or GtkMenuBar) with `root`'s items. `window_label` is the window that predefined items
// (close, minimise, copy, ...) act on. Main thread.
void fill_menu_shell(GtkMenuShell* shell, const MenuNode& root, const AppHandle& app, const std::string& window_label);

// Something that shows a page menu and must rebuild it when a menu changes.
class MenuHost {
 public:
  virtual ~MenuHost() = default;
  virtual void rebuild_menu() = 0;
};

void add_menu_host(const std::shared_ptr<MenuHost>& host);
// Rebuilds every live host. Called after each command that changes a menu.
void refresh_menu_hosts();

}  // namespace rt::plugins
