// plugin:menu: menus and items the page builds as resources, shown in tray icons, as a window's menu bar or as a
// pop-up. Activations reach the page as "rt://menu-event" {id}. A menu bar's top-level plain items (not submenus)
// follow GTK: a quick click first selects the bar, the next one activates. The macOS application-menu roles
// (set_as_help_menu_for_nsapp, set_as_windows_menu_for_nsapp) succeed without effect, as on a platform without them.
#include <algorithm>
#include <map>

#include "command_table.hpp"
#include "core.hpp"
#include "core_plugins.hpp"
#include "default_menu.hpp"
#include "menu_gtk.hpp"
#include "menu_model.hpp"
#include "resources.hpp"
#include "runtime/args.hpp"
#include "runtime/global_shortcut.hpp"

namespace rt::plugins {

namespace {

// A menu bar above a window's web view (the window entry makes the bar the first time).
class MenuBarHost final : public MenuHost {
 public:
  MenuBarHost(AppHandle app, std::string label, std::shared_ptr<MenuNode> menu)
      : app_(std::move(app)), label_(std::move(label)), menu_(std::move(menu)) {}

  // Fails unless the window has both a GTK window and a web view. The menu_bar() result is
  // discarded because the call is made only so the bar exists; rebuild_menu only looks up an
  // existing bar and would otherwise fill nothing.
  Status attach() {
    detail::WindowEntry* entry = detail::find_window(app_, label_);
    if (entry == nullptr || entry->window == nullptr || entry->view == nullptr)
      return Status::failure("window not found: " + label_);
    (void)entry->menu_bar();
    rebuild_menu();
    return Status::success();
  }

  // Looks the window up again on every rebuild instead of keeping a pointer, and does nothing once
  // the window or its bar is gone. Every current child is destroyed before refilling from menu_,
  // so the bar never mixes widgets of the old and new tree.
  void rebuild_menu() override {
    detail::WindowEntry* entry = detail::find_window(app_, label_);
    GtkMenuShell* bar = entry != nullptr ? entry->existing_menu_bar() : nullptr;
    if (bar == nullptr) return;
    GList* old = gtk_container_get_children(GTK_CONTAINER(bar));
    for (GList* it = old; it != nullptr; it = it->next) gtk_widget_destroy(GTK_WIDGET(it->data));
    g_list_free(old);
    // Activations from the bar's items are reported to the page under this window's label.
    fill_menu_shell(bar, *menu_, page_menu_activation(app_, label_));
    // Needed because newly built GTK 3 widgets start hidden.
    gtk_widget_show_all(GTK_WIDGET(bar));
  }

  // Read by set_as_menu_bar to describe the bar a window had before.
  const std::shared_ptr<MenuNode>& menu() const { return menu_; }

 private:
  AppHandle app_;
  std::string label_;
  // The node the page's commands edit, so a change made through any command on it shows up at the
  // next rebuild.
  std::shared_ptr<MenuNode> menu_;
};

// One call of a menu command. Every command but `new` and `create_default` names its node as {rid, kind}; the
// dispatcher finds it before the command runs.
struct MenuCall {
  // The references live only for one call of handle and must not be kept beyond it.
  AppHandle& app;
  Invocation& invocation;
  ResourceTable& table;
  const std::string& cmd;
  // Reads the page's arguments and names the command in its error messages.
  Args a;
  // Null for `new` and `create_default`; set by handle for every other command.
  std::shared_ptr<MenuNode> node;
  // The kind as the page named it, used only in error texts.
  std::string kind;
};

class MenuPlugin final : public Plugin {
 public:
  std::string_view name() const override { return "menu"; }

  bool handle(AppHandle& app, std::string_view command, Invocation& invocation, const AclScope*) override;

  // The commands, run from the table below.
  bool changed(Invocation& invocation, const ordered_json& value) {
    refresh_menu_hosts();
    invocation.responder.resolve(value);
    return true;
  }

  bool new_node(MenuCall& c) {
    auto kind_text = c.a.string("kind");
    if (!kind_text) return refuse(c.invocation, kind_text.error());
    auto kind = parse_menu_kind(kind_text.value());
    // An unknown kind is refused before any node is built, and nothing is added to the table.
    if (!kind)
      return refuse(c.invocation, invalid_args("kind", c.cmd, "unknown menu kind `" + kind_text.value() + "`"));
    const auto& args = c.invocation.args;
    // Missing `options` are passed on as JSON null, leaving their defaults to decode_menu_node.
    auto node =
        decode_menu_node(*kind, args.contains("options") ? args.at("options") : nlohmann::json(), c.table, c.cmd);
    if (!node) return refuse(c.invocation, node.error());
    const Rid rid = c.table.add(node.value());
    // The page receives the pair [rid, item id].
    c.invocation.responder.resolve(ordered_json::array({rid, node.value()->id}));
    return true;
  }

  // Reads no arguments; each call adds a fresh default tree as a new resource.
  bool create_default(MenuCall& c) {
    auto node = default_menu();
    const Rid rid = c.table.add(node);
    c.invocation.responder.resolve(ordered_json::array({rid, node->id}));
    return true;
  }

  bool no_items(MenuCall& c) { return refuse(c.invocation, "a " + c.kind + " has no items"); }

  // append, prepend, insert.
  bool add_items(MenuCall& c) {
    if (!c.node->is_container()) return no_items(c);
    // Prepend inserts at 0 and append at the current size, e.g. 3 items puts appended ones at
    // index 3; insert replaces this with `position`, whose range is left to insert_items.
    std::size_t position = c.cmd == "prepend" ? 0 : c.node->items.size();
    if (c.cmd == "insert") {
      auto pos = c.a.uint("position");
      if (!pos) return refuse(c.invocation, pos.error());
      position = static_cast<std::size_t>(pos.value());
    }
    const auto& args = c.invocation.args;
    // A null `items` counts as missing, the same as an absent key.
    if (!args.contains("items") || args.at("items").is_null()) return refuse(c.invocation, missing_key("items", c.cmd));
    auto items = decode_menu_items(args.at("items"), c.table, c.cmd, "items");
    if (!items) return refuse(c.invocation, items.error());
    auto inserted = insert_items(*c.node, std::move(items.value()), position);
    if (!inserted) return refuse(c.invocation, inserted.error());
    return changed(c.invocation, nullptr);
  }

  bool remove_item(MenuCall& c) {
    if (!c.node->is_container()) return no_items(c);
    if (!c.invocation.args.contains("item")) return refuse(c.invocation, missing_key("item", c.cmd));
    auto item = menu_ref(c.invocation.args.at("item"), c.table, c.cmd, "item");
    if (!item) return refuse(c.invocation, item.error());
    auto& list = c.node->items;
    // std::find compares the shared pointers, so the match is by node identity, not by id or text,
    // and only the first occurrence is removed.
    auto it = std::find(list.begin(), list.end(), item.value());
    if (it == list.end()) return refuse(c.invocation, "the item is not in this menu");
    list.erase(it);
    return changed(c.invocation, nullptr);
  }

  bool remove_at(MenuCall& c) {
    if (!c.node->is_container()) return no_items(c);
    auto pos = c.a.uint("position");
    if (!pos) return refuse(c.invocation, pos.error());
    // A position past the end is not an error: the hosts are still refreshed and the page gets
    // null, e.g. position 5 in a 2-item menu.
    if (pos.value() >= c.node->items.size()) return changed(c.invocation, nullptr);
    // The pointer is copied before the erase so the removed node is still alive to be described in
    // the answer.
    auto removed = c.node->items[static_cast<std::size_t>(pos.value())];
    c.node->items.erase(c.node->items.begin() + static_cast<std::ptrdiff_t>(pos.value()));
    return changed(c.invocation, describe_node(removed, c.table));
  }

  bool list_items(MenuCall& c) {
    if (!c.node->is_container()) return no_items(c);
    ordered_json out = ordered_json::array();
    for (const auto& item : c.node->items) out.push_back(describe_node(item, c.table));
    c.invocation.responder.resolve(out);
    return true;
  }

  // Searches only the direct children and answers the first whose id matches; no match answers
  // null rather than refusing.
  bool get_item(MenuCall& c) {
    if (!c.node->is_container()) return no_items(c);
    auto id = c.a.string("id");
    if (!id) return refuse(c.invocation, id.error());
    for (const auto& item : c.node->items)
      if (item->id == id.value()) {
        c.invocation.responder.resolve(describe_node(item, c.table));
        return true;
      }
    c.invocation.responder.resolve(nullptr);
    return true;
  }

  bool popup_node(MenuCall& c) { return popup(c.app, c.invocation, c.node); }

  // set_as_app_menu, set_as_window_menu.
  bool set_as_menu_bar(MenuCall& c) {
    // A Submenu is refused too; only the Menu kind can become a bar.
    if (c.node->menu_kind() != MenuKind::Menu) return refuse(c.invocation, "only a Menu can be a window's menu bar");
    auto window = c.a.optional_string("window");
    if (!window) return refuse(c.invocation, window.error());
    // This platform has no application-wide menu: the application menu is the menu bar of every window.
    std::vector<std::string> labels;
    // A window menu goes to one window, the named one or else the caller's; the application menu
    // goes to every window open now.
    if (c.cmd == "set_as_window_menu") {
      labels.push_back(window.value().value_or(c.invocation.window_label));
    } else {
      for (const auto& w : c.app.windows()) labels.push_back(w.label());
    }
    // The bar reported as previous is the single target's, or the calling window's when there are
    // several; e.g. with three windows the page learns what its own window showed.
    const std::string& caller = labels.size() == 1 ? labels.front() : c.invocation.window_label;
    ordered_json previous = nullptr;
    // Null when no bar has been set for that window through this plugin.
    if (auto it = bars_.find(caller); it != bars_.end()) previous = describe_node(it->second->menu(), c.table);
    // A window that fails to attach ends the loop with a refusal; windows handled before it keep
    // their new bar.
    for (const auto& label : labels) {
      auto host = std::make_shared<MenuBarHost>(c.app, label, c.node);
      auto attached = host->attach();
      if (!attached) return refuse(c.invocation, attached.error());
      add_menu_host(host);
      // The new host takes the window's place in bars_; add_menu_host above registers it for
      // refresh_menu_hosts.
      bars_[label] = host;
    }
    c.invocation.responder.resolve(previous);
    return true;
  }

  bool without_effect(MenuCall& c) {
    c.invocation.responder.resolve(nullptr);
    return true;
  }

  // What an item's commands may touch: a Menu has neither text nor state, a separator no text.
  static bool has_text(const MenuNode& n) {
    return n.menu_kind() != MenuKind::Menu &&
           !(n.menu_kind() == MenuKind::Predefined && n.predefined == Predefined::Separator);
  }
  // Enabled state and accelerators belong only to kinds other than Menu and Predefined, so a
  // Submenu can be enabled and disabled.
  static bool has_state(const MenuNode& n) {
    return n.menu_kind() != MenuKind::Menu && n.menu_kind() != MenuKind::Predefined;
  }
  bool unsupported(MenuCall& c) { return refuse(c.invocation, "`" + c.cmd + "` does not apply to a " + c.kind); }

  bool text(MenuCall& c) {
    if (!has_text(*c.node)) return unsupported(c);
    c.invocation.responder.resolve(c.node->text);
    return true;
  }

  bool set_text(MenuCall& c) {
    if (!has_text(*c.node)) return unsupported(c);
    auto text = c.a.string("text");
    if (!text) return refuse(c.invocation, text.error());
    c.node->text = text.value();
    return changed(c.invocation, nullptr);
  }

  bool is_enabled(MenuCall& c) {
    if (!has_state(*c.node)) return unsupported(c);
    c.invocation.responder.resolve(c.node->enabled);
    return true;
  }

  bool set_enabled(MenuCall& c) {
    if (!has_state(*c.node)) return unsupported(c);
    const auto& args = c.invocation.args;
    if (!args.contains("enabled") || !args.at("enabled").is_boolean())
      return refuse(c.invocation, invalid_args("enabled", c.cmd, "expected a boolean"));
    c.node->enabled = args.at("enabled").get<bool>();
    return changed(c.invocation, nullptr);
  }

  bool set_accelerator(MenuCall& c) {
    // A Submenu has enabled state but no accelerator.
    if (!has_state(*c.node) || c.node->menu_kind() == MenuKind::Submenu) return unsupported(c);
    auto accel = c.a.optional_string("accelerator");
    if (!accel) return refuse(c.invocation, accel.error());
    // A null accelerator clears it. A string is checked with Shortcut::parse but stored as the
    // page's text, not in parsed form.
    if (accel.value()) {
      auto parsed = Shortcut::parse(*accel.value());
      if (!parsed) return refuse(c.invocation, invalid_args("accelerator", c.cmd, parsed.error()));
    }
    c.node->accelerator = accel.value();
    return changed(c.invocation, nullptr);
  }

  bool is_checked(MenuCall& c) {
    if (c.node->menu_kind() != MenuKind::Check) return unsupported(c);
    c.invocation.responder.resolve(c.node->checked);
    return true;
  }

  bool set_checked(MenuCall& c) {
    if (c.node->menu_kind() != MenuKind::Check) return unsupported(c);
    const auto& args = c.invocation.args;
    if (!args.contains("checked") || !args.at("checked").is_boolean())
      return refuse(c.invocation, invalid_args("checked", c.cmd, "expected a boolean"));
    c.node->checked = args.at("checked").get<bool>();
    return changed(c.invocation, nullptr);
  }

  bool set_icon(MenuCall& c) {
    if (c.node->menu_kind() != MenuKind::Icon) return unsupported(c);
    const auto& args = c.invocation.args;
    // An absent or null icon removes the current one instead of being refused.
    if (!args.contains("icon") || args.at("icon").is_null()) {
      c.node->icon.reset();
    } else {
      auto icon = image_arg(args.at("icon"), c.table, "icon", c.cmd);
      if (!icon) return refuse(c.invocation, icon.error());
      c.node->icon = std::move(icon.value());
    }
    return changed(c.invocation, nullptr);
  }

  bool popup(AppHandle& app, Invocation& invocation, const std::shared_ptr<MenuNode>& node) {
    // Only container nodes pop up, whichever command calls this.
    if (!node->is_container()) return refuse(invocation, "only a Menu or a Submenu can pop up");
    Args a(invocation.args, "popup");
    auto window = a.optional_string("window");
    if (!window) return refuse(invocation, window.error());
    auto position = a.optional_object("at");
    if (!position) return refuse(invocation, position.error());
    // Without `window` the menu opens over the window that made the call.
    const std::string label = window.value().value_or(invocation.window_label);
    detail::WindowEntry* entry = detail::find_window(app, label);
    if (entry == nullptr || entry->window == nullptr) return refuse(invocation, "window not found: " + label);
    // The web view's GdkWindow is used when there is a view, else the top-level's; it is null
    // until the widget is realised, which is refused as not shown.
    GdkWindow* gdk =
        gtk_widget_get_window(GTK_WIDGET(entry->view != nullptr ? GTK_WIDGET(entry->view) : GTK_WIDGET(entry->window)));
    if (gdk == nullptr) return refuse(invocation, "the window is not shown");
    // A 1x1 rectangle at the window origin, kept when no position is given and no pointer is
    // found.
    GdkRectangle at{0, 0, 1, 1};
    if (position.value()) {
      const auto& p = *position.value();
      // {x, y} in logical pixels, or {Logical|Physical: {x, y}}.
      const nlohmann::json& xy = p.contains("Logical")    ? p.at("Logical")
                                 : p.contains("Physical") ? p.at("Physical")
                                                          : p;
      if (!xy.contains("x") || !xy.contains("y") || !xy.at("x").is_number() || !xy.at("y").is_number())
        return refuse(invocation, invalid_args("at", "popup", "expected a position {x, y}"));
      // Only Physical coordinates are divided by the scale factor, e.g. Physical {200, 100} at
      // scale 2 opens at logical (100, 50); the cast then truncates fractions.
      double scale = p.contains("Physical") ? gdk_window_get_scale_factor(gdk) : 1.0;
      at.x = static_cast<int>(xy.at("x").get<double>() / scale);
      at.y = static_cast<int>(xy.at("y").get<double>() / scale);
    } else {
      // Without `at` the pointer's position relative to the GdkWindow is used, if the display has
      // a seat with a pointer.
      GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(gdk));
      if (seat != nullptr && gdk_seat_get_pointer(seat) != nullptr)
        gdk_window_get_device_position(gdk, gdk_seat_get_pointer(seat), &at.x, &at.y, nullptr);
    }
    // A new menu is built on each pop-up, from the tree as it is now.
    GtkWidget* menu = gtk_menu_new();
    fill_menu_shell(GTK_MENU_SHELL(menu), *node, page_menu_activation(app, label));
    gtk_menu_attach_to_widget(GTK_MENU(menu), GTK_WIDGET(entry->window), nullptr);
    // The menu goes when it closes; its items' activations run before "deactivate" ends it.
    g_signal_connect(menu, "deactivate", G_CALLBACK(+[](GtkWidget* m, gpointer) {
                       g_idle_add_full(
                           G_PRIORITY_DEFAULT_IDLE,
                           +[](gpointer w) -> gboolean {
                             gtk_widget_destroy(GTK_WIDGET(w));
                             return G_SOURCE_REMOVE;
                           },
                           m, nullptr);
                     }),
                     nullptr);
    gtk_widget_show_all(menu);
    // Both gravities are north-west, so the menu's top-left corner sits at the chosen point.
    gtk_menu_popup_at_rect(GTK_MENU(menu), gdk, &at, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST, nullptr);
    // Resolves as soon as the menu is shown; choosing an item arrives later as a menu event.
    invocation.responder.resolve(nullptr);
    return true;
  }

 private:
  // The host most recently set for each window label; the transparent comparator allows lookup
  // with other string types.
  std::map<std::string, std::shared_ptr<MenuBarHost>, std::less<>> bars_;
};

struct MenuCommand {
  std::string_view name;
  // True when handle must find the node from {rid, kind} before running the command.
  bool on_node;
  bool (MenuPlugin::*run)(MenuCall&);
};

const CommandTable<MenuCommand> kMenuCommands{
    {"new", false, &MenuPlugin::new_node},
    {"create_default", false, &MenuPlugin::create_default},
    {"append", true, &MenuPlugin::add_items},
    {"prepend", true, &MenuPlugin::add_items},
    {"insert", true, &MenuPlugin::add_items},
    {"remove", true, &MenuPlugin::remove_item},
    {"remove_at", true, &MenuPlugin::remove_at},
    {"items", true, &MenuPlugin::list_items},
    {"get", true, &MenuPlugin::get_item},
    {"popup", true, &MenuPlugin::popup_node},
    {"set_as_app_menu", true, &MenuPlugin::set_as_menu_bar},
    {"set_as_window_menu", true, &MenuPlugin::set_as_menu_bar},
    {"set_as_help_menu_for_nsapp", true, &MenuPlugin::without_effect},
    {"set_as_windows_menu_for_nsapp", true, &MenuPlugin::without_effect},
    {"text", true, &MenuPlugin::text},
    {"set_text", true, &MenuPlugin::set_text},
    {"is_enabled", true, &MenuPlugin::is_enabled},
    {"set_enabled", true, &MenuPlugin::set_enabled},
    {"set_accelerator", true, &MenuPlugin::set_accelerator},
    {"is_checked", true, &MenuPlugin::is_checked},
    {"set_checked", true, &MenuPlugin::set_checked},
    {"set_icon", true, &MenuPlugin::set_icon},
};

// A name not in the table returns false without answering the page.
bool MenuPlugin::handle(AppHandle& app, std::string_view command, Invocation& invocation, const AclScope*) {
  const MenuCommand* entry = kMenuCommands.find(command);
  if (entry == nullptr) return false;
  const std::string cmd(command);
  // The Args object names the command in its error messages.
  MenuCall call{app, invocation, caller_table(app, invocation), cmd, Args(invocation.args, cmd), nullptr, {}};
  if (entry->on_node) {
    auto rid = rid_arg(invocation.args, "rid", cmd);
    if (!rid) return refuse(invocation, rid.error());
    auto kind = call.a.string("kind");
    if (!kind) return refuse(invocation, kind.error());
    // The node is looked up by the same [rid, kind] reference form that items use, with errors
    // reported against `rid`.
    auto found = menu_ref(ordered_json::array({rid.value(), kind.value()}), call.table, cmd, "rid");
    if (!found) return refuse(invocation, found.error());
    call.node = found.value();
    call.kind = kind.value();
  }
  // Runs the table's member function on this plugin with the prepared call.
  return (this->*entry->run)(call);
}

}  // namespace

std::unique_ptr<Plugin> menu() { return std::make_unique<MenuPlugin>(); }

}  // namespace rt::plugins
