// The one menu builder on GTK: widgets made from a tree of the menu model, for the shell's tray menu and the page's
// menus alike; page menus send their activations to the page as "rt://menu-event" {id}, and the places that show a
// page menu (tray icons, window menu bars) are rebuilt whenever the page changes a menu.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>

#include "menu_model.hpp"
#include "runtime/app.hpp"

namespace rt::plugins {

inline constexpr const char* kMenuEvent = "rt://menu-event";

// What choosing an item does. A check item's node already holds its new state.
using MenuActivation = std::function<void(MenuNode& node)>;

// Fills `shell` (a GtkMenu or GtkMenuBar) with `root`'s items; the widgets hold weak references to the nodes, so the
// caller keeps the tree. Main thread.
void fill_menu_shell(GtkMenuShell* shell, const MenuNode& root, MenuActivation on_activate);

// A page menu's activation: predefined items (close, minimise, copy, ...) act on window `window_label`, the others
// go to the page as kMenuEvent {id}.
MenuActivation page_menu_activation(const AppHandle& app, const std::string& window_label);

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
