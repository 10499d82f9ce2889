// plugin:menu: menus and items the page builds as resources, shown in tray icons, as a window's menu bar or as a
// pop-up. Activations reach the page as "rt://menu-event" {id}. A menu bar's top-level plain items (not submenus)
// follow GTK: a quick click first selects the bar, the next one activates. The macOS application-menu roles
// (set_as_help_menu_for_nsapp, set_as_windows_menu_for_nsapp) succeed without effect, as on a platform without them.
#include <algorithm>
#include <map>
#include <set>

#include "runtime/args.hpp"
#include "core.hpp"
#include "menu_gtk.hpp"
#include "menu_model.hpp"
#include "resources.hpp"
#include "rest.hpp"
#include "runtime/global_shortcut.hpp"

namespace rt::plugins {

namespace {

// A menu bar above a window's web view. The web view is moved into a box with the bar the first time.
class MenuBarHost final : public MenuHost {
 public:
  // The menu node is shared with the resource table, so later edits to it appear on the next
  // rebuild.
  MenuBarHost(AppHandle app, std::string label, std::shared_ptr<MenuNode> menu)
      : app_(std::move(app)), label_(std::move(label)), menu_(std::move(menu)) {}

  // Fails with "window not found" unless the window and its web view both exist. Only while the
  // web view is still the window's direct child is it rewrapped; once a box is in place, later
  // attaches just rebuild the bar's items.
  Status attach() {
    detail::WindowEntry* entry = app_.core()->find_window(label_);
    if (entry == nullptr || entry->window == nullptr || entry->view == nullptr)
      return Status::failure("window not found: " + label_);
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(entry->window));
    if (child == GTK_WIDGET(entry->view)) {
      // Removing the view from the window drops the window's reference to it; the extra reference
      // keeps it alive until the box holds it, and is released at the unref below.
      g_object_ref(child);
      gtk_container_remove(GTK_CONTAINER(entry->window), child);
      GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
      GtkWidget* bar = gtk_menu_bar_new();
      // The bar is found again through this key on the box, not by walking the widget tree.
      g_object_set_data(G_OBJECT(box), "rt-menu-bar", bar);
      gtk_box_pack_start(GTK_BOX(box), bar, FALSE, FALSE, 0);
      // The bar is packed without expanding and the view with expanding, so the view takes all the
      // height the bar leaves.
      gtk_box_pack_start(GTK_BOX(box), child, TRUE, TRUE, 0);
      gtk_container_add(GTK_CONTAINER(entry->window), box);
      g_object_unref(child);
      gtk_widget_show_all(box);
    }
    rebuild_menu();
    return Status::success();
  }

  // Returns quietly if the window is gone or its child carries no bar key. Otherwise every old
  // item is destroyed and the bar is refilled from menu_, so it always mirrors the current node
  // tree.
  void rebuild_menu() override {
    detail::WindowEntry* entry = app_.core()->find_window(label_);
    if (entry == nullptr || entry->window == nullptr) return;
    GtkWidget* box = gtk_bin_get_child(GTK_BIN(entry->window));
    auto* bar = box != nullptr ? static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(box), "rt-menu-bar")) : nullptr;
    if (bar == nullptr) return;
    // The list is a fresh copy, which lets items be destroyed during the walk; the copy itself
    // must be freed with g_list_free.
    GList* old = gtk_container_get_children(GTK_CONTAINER(bar));
    for (GList* it = old; it != nullptr; it = it->next) gtk_widget_destroy(GTK_WIDGET(it->data));
    g_list_free(old);
    fill_menu_shell(GTK_MENU_SHELL(bar), *menu_, app_, label_);
    gtk_widget_show_all(bar);
  }

  // Used by set_as_* commands to describe the menu a bar showed before it was replaced.
  const std::shared_ptr<MenuNode>& menu() const { return menu_; }

 private:
  AppHandle app_;
  std::string label_;
  std::shared_ptr<MenuNode> menu_;
};

// Each node, each separator and both CloseWindow entries included, gets its own id from
// next_menu_id. The tree is not put in any resource table here; the caller adds it.
std::shared_ptr<MenuNode> default_menu() {
  auto predefined = [](Predefined p) {
    auto n = std::make_shared<MenuNode>(MenuKind::Predefined);
    n->id = next_menu_id();
    n->predefined = p;
    n->text = default_predefined_text(p);
    return n;
  };
  auto submenu = [](const char* text, std::vector<std::shared_ptr<MenuNode>> items) {
    auto n = std::make_shared<MenuNode>(MenuKind::Submenu);
    n->id = next_menu_id();
    n->text = text;
    n->items = std::move(items);
    return n;
  };
  auto root = std::make_shared<MenuNode>(MenuKind::Menu);
  root->id = next_menu_id();
  using P = Predefined;
  root->items = {
      submenu("File", {predefined(P::CloseWindow), predefined(P::Quit)}),
      submenu("Edit", {predefined(P::Undo), predefined(P::Redo), predefined(P::Separator), predefined(P::Cut),
                       predefined(P::Copy), predefined(P::Paste), predefined(P::SelectAll)}),
      submenu("View", {predefined(P::Fullscreen)}),
      submenu("Window",
              {predefined(P::Minimize), predefined(P::Maximize), predefined(P::Separator), predefined(P::CloseWindow)}),
      submenu("Help", {predefined(P::About)}),
  };
  return root;
}

// "new" and "create_default" make nodes; every other command in `known` first resolves an existing
// node from {rid, kind}. bars_ remembers each window's current bar host.
class MenuPlugin final : public Plugin {
 public:
  std::string_view name() const override { return "menu"; }

  bool handle(AppHandle& app, std::string_view command, Invocation& invocation, const AclScope*) override {
    const std::string cmd(command);
    const auto& args = invocation.args;
    ResourceTable& table = caller_table(app, invocation);
    Args a(args, cmd);

    if (cmd == "new") {
      auto kind_text = a.string("kind");
      if (!kind_text) return reject(invocation, kind_text.error());
      auto kind = parse_menu_kind(kind_text.value());
      if (!kind) return reject(invocation, invalid_args("kind", cmd, "unknown menu kind `" + kind_text.value() + "`"));
      // Without "options", JSON null is passed to decode_menu_node.
      auto node = decode_menu_node(*kind, args.contains("options") ? args.at("options") : nlohmann::json(), table, cmd);
      if (!node) return reject(invocation, node.error());
      const Rid rid = table.add(node.value());
      // Both creating commands answer [rid, node id].
      invocation.responder.resolve(ordered_json::array({rid, node.value()->id}));
      return true;
    }
    if (cmd == "create_default") {
      auto node = default_menu();
      const Rid rid = table.add(node);
      invocation.responder.resolve(ordered_json::array({rid, node->id}));
      return true;
    }

    // Commands outside this set return false before any argument is read, so they stay unhandled.
    static const std::set<std::string, std::less<>> known = {"append",
                                                             "prepend",
                                                             "insert",
                                                             "remove",
                                                             "remove_at",
                                                             "items",
                                                             "get",
                                                             "popup",
                                                             "set_as_app_menu",
                                                             "set_as_window_menu",
                                                             "set_as_help_menu_for_nsapp",
                                                             "set_as_windows_menu_for_nsapp",
                                                             "text",
                                                             "set_text",
                                                             "is_enabled",
                                                             "set_enabled",
                                                             "set_accelerator",
                                                             "is_checked",
                                                             "set_checked",
                                                             "set_icon"};
    if (known.count(cmd) == 0) return false;

    // Every other command names its node as {rid, kind}.
    auto rid = rid_arg(args, "rid", cmd);
    if (!rid) return reject(invocation, rid.error());
    auto kind = a.string("kind");
    if (!kind) return reject(invocation, kind.error());
    // The rid and kind are packed into the same [rid, kind] array shape used for item references,
    // so a single lookup path checks both.
    auto found = menu_ref(ordered_json::array({rid.value(), kind.value()}), table, cmd, "rid");
    if (!found) return reject(invocation, found.error());
    const std::shared_ptr<MenuNode>& node = found.value();

    if (cmd == "append" || cmd == "prepend" || cmd == "insert") {
      if (!node->is_container()) return reject(invocation, "a " + kind.value() + " has no items");
      // Default position is 0 for "prepend" and the current end for "append"; only "insert" reads
      // "position", and its range is checked by insert_items.
      std::size_t position = cmd == "prepend" ? 0 : node->items.size();
      if (cmd == "insert") {
        auto pos = a.uint("position");
        if (!pos) return reject(invocation, pos.error());
        position = static_cast<std::size_t>(pos.value());
      }
      if (!args.contains("items") || args.at("items").is_null()) return reject(invocation, missing_key("items", cmd));
      auto items = decode_menu_items(args.at("items"), table, cmd, "items");
      if (!items) return reject(invocation, items.error());
      auto inserted = insert_items(*node, std::move(items.value()), position);
      if (!inserted) return reject(invocation, inserted.error());
      return changed(invocation, nullptr);
    }
    if (cmd == "remove" || cmd == "remove_at") {
      if (!node->is_container()) return reject(invocation, "a " + kind.value() + " has no items");
      if (cmd == "remove") {
        if (!args.contains("item")) return reject(invocation, missing_key("item", cmd));
        auto item = menu_ref(args.at("item"), table, cmd, "item");
        if (!item) return reject(invocation, item.error());
        auto& list = node->items;
        // Matches by pointer identity, so only that very node counts, and only its first
        // occurrence is erased.
        auto it = std::find(list.begin(), list.end(), item.value());
        if (it == list.end()) return reject(invocation, "the item is not in this menu");
        list.erase(it);
        return changed(invocation, nullptr);
      }
      auto pos = a.uint("position");
      if (!pos) return reject(invocation, pos.error());
      // An out-of-range index is not an error: with 3 items, position 3 resolves null and removes
      // nothing.
      if (pos.value() >= node->items.size()) return changed(invocation, nullptr);
      auto removed = node->items[static_cast<std::size_t>(pos.value())];
      node->items.erase(node->items.begin() + static_cast<std::ptrdiff_t>(pos.value()));
      // The removed node is described after erasure, from the copy of its pointer kept above.
      return changed(invocation, describe_node(removed, table));
    }
    if (cmd == "items") {
      if (!node->is_container()) return reject(invocation, "a " + kind.value() + " has no items");
      ordered_json out = ordered_json::array();
      for (const auto& item : node->items) out.push_back(describe_node(item, table));
      invocation.responder.resolve(out);
      return true;
    }
    if (cmd == "get") {
      if (!node->is_container()) return reject(invocation, "a " + kind.value() + " has no items");
      // Searches only the direct items, not nested submenus; no match resolves null.
      auto id = a.string("id");
      if (!id) return reject(invocation, id.error());
      for (const auto& item : node->items)
        if (item->id == id.value()) {
          invocation.responder.resolve(describe_node(item, table));
          return true;
        }
      invocation.responder.resolve(nullptr);
      return true;
    }
    if (cmd == "popup") return popup(app, invocation, node);
    if (cmd == "set_as_app_menu" || cmd == "set_as_window_menu") {
      if (node->menu_kind() != MenuKind::Menu) return reject(invocation, "only a Menu can be a window's menu bar");
      auto window = a.optional_string("window");
      if (!window) return reject(invocation, window.error());
      // This platform has no application-wide menu: the application menu is the menu bar of every window.
      std::vector<std::string> labels;
      if (cmd == "set_as_window_menu") {
        labels.push_back(window.value().value_or(invocation.window_label));
      } else {
        for (const auto& w : app.windows()) labels.push_back(w.label());
      }
      // With a single window the bar being replaced is that window's; with several it is the
      // calling window's. The previous menu is described before the loop overwrites bars_, and
      // stays null when no bar existed.
      const std::string& caller = labels.size() == 1 ? labels.front() : invocation.window_label;
      ordered_json previous = nullptr;
      if (auto it = bars_.find(caller); it != bars_.end()) previous = describe_node(it->second->menu(), table);
      for (const auto& label : labels) {
        // A new host is made for every window even if one already had a bar; attach then only
        // rebuilds it.
        auto host = std::make_shared<MenuBarHost>(app, label, node);
        auto attached = host->attach();
        // A failure stops the loop; windows handled before it keep the new bar and their bars_
        // entry.
        if (!attached) return reject(invocation, attached.error());
        add_menu_host(host);
        // bars_ holds the latest host per label, so the next set_as_* on that window can report
        // this menu as previous.
        bars_[label] = host;
      }
      invocation.responder.resolve(previous);
      return true;
    }
    if (cmd == "set_as_help_menu_for_nsapp" || cmd == "set_as_windows_menu_for_nsapp") {
      invocation.responder.resolve(nullptr);
      return true;
    }
    return item_command(cmd, invocation, *node, kind.value(), table);
  }

 private:
  // Every mutating command ends here, so menu hosts are refreshed before the page receives its
  // reply.
  bool changed(Invocation& invocation, const ordered_json& value) {
    refresh_menu_hosts();
    invocation.responder.resolve(value);
    return true;
  }

  bool item_command(const std::string& cmd, Invocation& invocation, MenuNode& node, const std::string& kind,
                    const ResourceTable& table) {
    Args a(invocation.args, cmd);
    const MenuKind k = node.menu_kind();
    // Text belongs to everything but a Menu and a separator; state to everything but a Menu and
    // any Predefined item. A Predefined Copy thus has text but no enabled flag, and a Separator
    // has neither.
    const bool has_text =
        k != MenuKind::Menu && !(k == MenuKind::Predefined && node.predefined == Predefined::Separator);
    const bool has_state = k != MenuKind::Menu && k != MenuKind::Predefined;
    auto unsupported = [&] { return reject(invocation, "`" + cmd + "` does not apply to a " + kind); };
    if (cmd == "text") {
      if (!has_text) return unsupported();
      invocation.responder.resolve(node.text);
      return true;
    }
    if (cmd == "set_text") {
      if (!has_text) return unsupported();
      auto text = a.string("text");
      if (!text) return reject(invocation, text.error());
      node.text = text.value();
      return changed(invocation, nullptr);
    }
    if (cmd == "is_enabled") {
      if (!has_state) return unsupported();
      invocation.responder.resolve(node.enabled);
      return true;
    }
    if (cmd == "set_enabled") {
      if (!has_state) return unsupported();
      if (!invocation.args.contains("enabled") || !invocation.args.at("enabled").is_boolean())
        return reject(invocation, invalid_args("enabled", cmd, "expected a boolean"));
      node.enabled = invocation.args.at("enabled").get<bool>();
      return changed(invocation, nullptr);
    }
    if (cmd == "set_accelerator") {
      // Submenus have no accelerator. Null clears it; a string is only checked by Shortcut::parse,
      // and the text itself is what gets stored.
      if (!has_state || k == MenuKind::Submenu) return unsupported();
      auto accel = a.optional_string("accelerator");
      if (!accel) return reject(invocation, accel.error());
      if (accel.value()) {
        auto parsed = Shortcut::parse(*accel.value());
        if (!parsed) return reject(invocation, invalid_args("accelerator", cmd, parsed.error()));
      }
      node.accelerator = accel.value();
      return changed(invocation, nullptr);
    }
    if (cmd == "is_checked" || cmd == "set_checked") {
      if (k != MenuKind::Check) return unsupported();
      if (cmd == "is_checked") {
        invocation.responder.resolve(node.checked);
        return true;
      }
      if (!invocation.args.contains("checked") || !invocation.args.at("checked").is_boolean())
        return reject(invocation, invalid_args("checked", cmd, "expected a boolean"));
      node.checked = invocation.args.at("checked").get<bool>();
      return changed(invocation, nullptr);
    }
    if (cmd == "set_icon") {
      if (k != MenuKind::Icon) return unsupported();
      // A missing or null icon clears the node's icon.
      if (!invocation.args.contains("icon") || invocation.args.at("icon").is_null()) {
        node.icon.reset();
      } else {
        auto icon = image_arg(invocation.args.at("icon"), table, "icon", cmd);
        if (!icon) return reject(invocation, icon.error());
        node.icon = std::move(icon.value());
      }
      return changed(invocation, nullptr);
    }
    return false;
  }

  // Only a Menu or Submenu pops up, in the named window or by default the caller's. Its position
  // comes from "at" or from the pointer. The reply is null and is sent at once, without waiting
  // for a choice.
  bool popup(AppHandle& app, Invocation& invocation, const std::shared_ptr<MenuNode>& node) {
    if (!node->is_container()) return reject(invocation, "only a Menu or a Submenu can pop up");
    Args a(invocation.args, "popup");
    auto window = a.optional_string("window");
    if (!window) return reject(invocation, window.error());
    const std::string label = window.value().value_or(invocation.window_label);
    detail::WindowEntry* entry = app.core()->find_window(label);
    if (entry == nullptr || entry->window == nullptr) return reject(invocation, "window not found: " + label);
    // The web view's GdkWindow is preferred when there is one, so pointer and given positions are
    // relative to the view.
    GdkWindow* gdk =
        gtk_widget_get_window(GTK_WIDGET(entry->view != nullptr ? GTK_WIDGET(entry->view) : GTK_WIDGET(entry->window)));
    if (gdk == nullptr) return reject(invocation, "the window is not shown");
    // A 1x1 rectangle anchors the menu at a point; it stays at (0, 0) if neither "at" nor a
    // pointer gives one.
    GdkRectangle at{0, 0, 1, 1};
    if (invocation.args.contains("at") && invocation.args.at("at").is_object()) {
      const auto& p = invocation.args.at("at");
      // {x, y} in logical pixels, or {Logical|Physical: {x, y}}.
      const nlohmann::json& xy = p.contains("Logical")    ? p.at("Logical")
                                 : p.contains("Physical") ? p.at("Physical")
                                                          : p;
      if (!xy.contains("x") || !xy.contains("y") || !xy.at("x").is_number() || !xy.at("y").is_number())
        return reject(invocation, invalid_args("at", "popup", "expected a position {x, y}"));
      // Only Physical coordinates are divided by the scale factor, then truncated: Physical {x:
      // 301, y: 150} at scale 2 gives (150, 75). Logical or bare {x, y} are used as given.
      double scale = p.contains("Physical") ? gdk_window_get_scale_factor(gdk) : 1.0;
      at.x = static_cast<int>(xy.at("x").get<double>() / scale);
      at.y = static_cast<int>(xy.at("y").get<double>() / scale);
    } else {
      GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(gdk));
      // The pointer position is read relative to the same GdkWindow the menu is placed on.
      if (seat != nullptr && gdk_seat_get_pointer(seat) != nullptr)
        gdk_window_get_device_position(gdk, gdk_seat_get_pointer(seat), &at.x, &at.y, nullptr);
    }
    GtkWidget* menu = gtk_menu_new();
    fill_menu_shell(GTK_MENU_SHELL(menu), *node, app, label);
    // Attaching to the toplevel ties the menu to that window for placement and input.
    gtk_menu_attach_to_widget(GTK_MENU(menu), GTK_WIDGET(entry->window), nullptr);
    // The menu goes when it closes; its items' activations run before "deactivate" ends it.
    g_signal_connect(menu, "deactivate", G_CALLBACK(+[](GtkWidget* m, gpointer) {
                       // Destruction is deferred to an idle callback that returns G_SOURCE_REMOVE,
                       // so it runs once, after the current signal handling has finished.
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
    // With both gravities north-west, the menu's top-left corner sits on the anchor point.
    gtk_menu_popup_at_rect(GTK_MENU(menu), gdk, &at, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST, nullptr);
    invocation.responder.resolve(nullptr);
    return true;
  }

  // Keyed by window label; a set_as_* command replaces the entry for each window it covers.
  std::map<std::string, std::shared_ptr<MenuBarHost>, std::less<>> bars_;
};

}  // namespace

std::unique_ptr<Plugin> menu() { return std::make_unique<MenuPlugin>(); }

}  // namespace rt::plugins
