/*
 * Turns a MenuNode tree into GTK menu items, recursing for submenus, and wires each non-submenu
 * item's "activate" to one shared MenuActivation through heap ItemData holding a weak reference to
 * its node. That data is freed together with the signal connection. page_menu_activation builds
 * the activation for page menus: predefined items act on the window or its web view, and all
 * others become an event for the page. Hosts that show page menus are kept as weak references,
 * which refresh_menu_hosts prunes before rebuilding the live ones.
 */
#include "menu_gtk.hpp"

#include <vector>

#include "core.hpp"
#include "gtk_helpers.hpp"
#include "runtime/global_shortcut.hpp"

namespace rt::plugins {

namespace {

// One per connected item; the activation is shared by all items of a single fill_menu_shell call,
// and the weak node makes clicks do nothing once the tree is gone.
struct ItemData {
  std::shared_ptr<const MenuActivation> on_activate;
  std::weak_ptr<MenuNode> node;
};

// GLib calls this when the handler is disconnected or the widget finalised; taking ownership
// deletes the data exactly once.
void free_item_data(gpointer data, GClosure*) { std::unique_ptr<ItemData> owned(static_cast<ItemData*>(data)); }

// Editing commands go to the window's web view and Quit exits the app; these return before the
// window check, so they run, or quietly do nothing, even when no window has this label.
void run_predefined(const AppHandle& app, const std::string& window_label, Predefined item) {
  auto window = app.get_window(window_label);
  detail::WindowEntry* entry = detail::find_window(app, window_label);
  auto edit = [&](const char* command) {
    if (entry != nullptr && entry->view != nullptr) webkit_web_view_execute_editing_command(entry->view, command);
  };
  switch (item) {
    case Predefined::Copy: return edit(WEBKIT_EDITING_COMMAND_COPY);
    case Predefined::Cut: return edit(WEBKIT_EDITING_COMMAND_CUT);
    case Predefined::Paste: return edit(WEBKIT_EDITING_COMMAND_PASTE);
    case Predefined::SelectAll: return edit(WEBKIT_EDITING_COMMAND_SELECT_ALL);
    case Predefined::Undo: return edit(WEBKIT_EDITING_COMMAND_UNDO);
    case Predefined::Redo: return edit(WEBKIT_EDITING_COMMAND_REDO);
    case Predefined::Quit: return app.exit(0);
    default: break;
  }
  if (!window) return;
  // Results are ignored: a window manager that refuses a state change is not the menu's affair.
  switch (item) {
    case Predefined::Minimize: (void)window->minimize(); break;
    case Predefined::Maximize: {
      // If the maximized state cannot be read, the item maximizes.
      auto maximized = window->is_maximized();
      (void)(maximized && maximized.value() ? window->unmaximize() : window->maximize());
      break;
    }
    // Toggles on the GdkWindow's state flag; an unrealised window, with no GdkWindow, counts as
    // not fullscreen.
    case Predefined::Fullscreen:
      if (entry != nullptr && entry->window != nullptr) {
        GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(entry->window));
        const bool full = gdk != nullptr && (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_FULLSCREEN) != 0;
        if (full)
          gtk_window_unfullscreen(entry->window);
        else
          gtk_window_fullscreen(entry->window);
      }
      break;
    case Predefined::Hide: (void)window->hide(); break;
    case Predefined::CloseWindow: (void)window->close(); break;
    case Predefined::About: {
      GtkWidget* about = gtk_about_dialog_new();
      gtk_about_dialog_set_program_name(GTK_ABOUT_DIALOG(about), app.config().product_name.c_str());
      gtk_about_dialog_set_version(GTK_ABOUT_DIALOG(about), app.config().version_text.c_str());
      if (entry != nullptr && entry->window != nullptr) gtk_window_set_transient_for(GTK_WINDOW(about), entry->window);
      // The dialog destroys itself on any response, such as closing it; nothing else holds it.
      g_signal_connect(about, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
      gtk_widget_show(about);
      break;
    }
    default: break;
  }
}

void on_item_activate(GtkMenuItem* item, gpointer user) {
  const auto& data = *static_cast<ItemData*>(user);
  auto node = data.node.lock();
  if (!node) return;
  // The checked flag is copied from the widget, so the activation sees the state the user just
  // chose.
  if (node->menu_kind() == MenuKind::Check) node->checked = gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(item));
  (*data.on_activate)(*node);
}

// make_item and fill call each other to build submenus.
void fill(GtkMenuShell* shell, const MenuNode& root, const std::shared_ptr<const MenuActivation>& on_activate);

GtkWidget* make_item(const std::shared_ptr<MenuNode>& node, const std::shared_ptr<const MenuActivation>& on_activate) {
  GtkWidget* widget = nullptr;
  switch (node->menu_kind()) {
    case MenuKind::Predefined:
      // Hidden predefined items return null and are skipped by fill; separators return at once,
      // with no sensitivity, accelerator or handler.
      if (!predefined_shown(node->predefined)) return nullptr;
      if (node->predefined == Predefined::Separator) return gtk_separator_menu_item_new();
      widget = gtk_menu_item_new_with_label(node->text.c_str());
      break;
    case MenuKind::Check:
      widget = gtk_check_menu_item_new_with_label(node->text.c_str());
      gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget), node->checked ? TRUE : FALSE);
      break;
    case MenuKind::Icon: {
      widget = gtk_menu_item_new();
      GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
      if (node->icon) {
        const Image& img = *node->icon;
        // The icon's bytes are copied and scaled to 16x16 whatever their source size; the
        // full-size pixbuf and the bytes are released at scope end, and the image widget keeps its
        // own reference to the small pixbuf.
        g_autoptr(GBytes) bytes = g_bytes_new(img.rgba.data(), img.rgba.size());
        g_autoptr(GdkPixbuf) full =
            gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, img.width, img.height, img.width * 4);
        g_autoptr(GdkPixbuf) small = gdk_pixbuf_scale_simple(full, 16, 16, GDK_INTERP_BILINEAR);
        gtk_box_pack_start(GTK_BOX(box), gtk_image_new_from_pixbuf(small), FALSE, FALSE, 0);
      }
      GtkWidget* label = gtk_accel_label_new(node->text.c_str());
      gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
      gtk_accel_label_set_accel_widget(GTK_ACCEL_LABEL(label), widget);
      gtk_box_pack_start(GTK_BOX(box), label, TRUE, TRUE, 0);
      gtk_container_add(GTK_CONTAINER(widget), box);
      break;
    }
    case MenuKind::Submenu: {
      widget = gtk_menu_item_new_with_label(node->text.c_str());
      GtkWidget* sub = gtk_menu_new();
      fill(GTK_MENU_SHELL(sub), *node, on_activate);
      gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget), sub);
      break;
    }
    case MenuKind::Menu:
    case MenuKind::MenuItem: widget = gtk_menu_item_new_with_label(node->text.c_str()); break;
  }
  gtk_widget_set_sensitive(widget, node->enabled ? TRUE : FALSE);
  // The accelerator is only drawn beside the label, not bound to a key; an unparsable string, or a
  // child that is not an accel label, draws nothing.
  if (node->accelerator) {
    auto parsed = Shortcut::parse(*node->accelerator);
    GtkWidget* label = gtk_bin_get_child(GTK_BIN(widget));
    if (parsed && GTK_IS_ACCEL_LABEL(label))
      gtk_accel_label_set_accel(GTK_ACCEL_LABEL(label), gdk_keyval_from_name(parsed.value().keysym.c_str()),
                                gdk_modifiers(parsed.value().modifiers));
  }
  // Submenu items only open their submenu, so they get no handler.
  if (node->menu_kind() != MenuKind::Submenu) {
    auto data = std::make_unique<ItemData>(ItemData{on_activate, node});
    g_signal_connect_data(widget, "activate", G_CALLBACK(on_item_activate), data.release(), free_item_data,
                          static_cast<GConnectFlags>(0));
  }
  return widget;
}

std::vector<std::weak_ptr<MenuHost>>& hosts() {
  // Weak references, so a host that has gone is dropped at the next refresh instead of being kept
  // alive.
  static std::vector<std::weak_ptr<MenuHost>> list;
  return list;
}

void fill(GtkMenuShell* shell, const MenuNode& root, const std::shared_ptr<const MenuActivation>& on_activate) {
  for (const auto& child : root.items) {
    GtkWidget* item = make_item(child, on_activate);
    if (item == nullptr) continue;
    gtk_menu_shell_append(shell, item);
    // show_all also shows the item's children, such as an icon item's box and image.
    gtk_widget_show_all(item);
  }
}

}  // namespace

void fill_menu_shell(GtkMenuShell* shell, const MenuNode& root, MenuActivation on_activate) {
  // One shared copy of the activation serves every item of the tree, including the items inside
  // submenus.
  fill(shell, root, std::make_shared<const MenuActivation>(std::move(on_activate)));
}

MenuActivation page_menu_activation(const AppHandle& app, const std::string& window_label) {
  // App and label are captured by value, so the closure remains usable after the caller's strings
  // are gone.
  return [app, window_label](MenuNode& node) {
    if (node.menu_kind() == MenuKind::Predefined) return run_predefined(app, window_label, node.predefined);
    app.emit(kMenuEvent, nlohmann::json{{"id", node.id}});
  };
}

void add_menu_host(const std::shared_ptr<MenuHost>& host) { hosts().push_back(host); }

void refresh_menu_hosts() {
  auto& list = hosts();
  // Live hosts are locked into a separate list first, so pruning finishes before any rebuild runs
  // and each host stays alive through its own rebuild.
  std::vector<std::shared_ptr<MenuHost>> live;
  for (auto it = list.begin(); it != list.end();) {
    if (auto h = it->lock()) {
      live.push_back(std::move(h));
      ++it;
    } else {
      it = list.erase(it);
    }
  }
  for (const auto& h : live) h->rebuild_menu();
}

}  // namespace rt::plugins
