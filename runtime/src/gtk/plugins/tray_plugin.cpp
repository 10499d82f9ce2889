// plugin:tray: tray icons made by the page, each an app indicator of its own with an optional page menu. The
// runtime's own icons (the configured one and those the program builds itself) are not in this plugin's registry,
// so the page can neither find nor remove them, nor take their ids. Indicators report no clicks on Linux, so no
// "rt://tray-event" ever fires; the menu's items reach the page as "rt://menu-event".
#include <gtk/gtk.h>
#include <unistd.h>

#include <map>

#include "command_table.hpp"
#include "core_plugins.hpp"
#include "indicator.hpp"
#include "menu_gtk.hpp"
#include "resources.hpp"
#include "runtime/args.hpp"
#include "runtime/tray.hpp"

namespace rt::plugins {

namespace {

// The registry maps page icon ids to weak pointers, so it never keeps an icon alive. An entry
// whose icon has died stays until it is erased or overwritten, which is why readers check
// expired() or lock() the entry.
class PageTray;
using TrayRegistry = std::map<std::string, std::weak_ptr<PageTray>, std::less<>>;

// The result points into the icon's rgba buffer and copies nothing. It is valid only while `icon`
// lives, and write_icon uses it within that call.
std::optional<detail::ImagePixels> pixels_of(const std::optional<Image>& icon) {
  if (!icon) return std::nullopt;
  return detail::ImagePixels{icon->rgba.data(), icon->width, icon->height};
}

class PageTray final : public Resource, public MenuHost {
 public:
  // The indicator is built here from indicator_id_for(id). It becomes live only in create.
  PageTray(AppHandle app, std::string id, std::string window_label, std::shared_ptr<TrayRegistry> registry)
      : app_(std::move(app)),
        id_(std::move(id)),
        window_label_(std::move(window_label)),
        registry_(std::move(registry)),
        indicator_(std::make_unique<detail::Indicator>(indicator_id_for(id_))) {}
  // The destructor removes as well, so an icon that drops out of every table also leaves the
  // desktop.
  ~PageTray() override { remove(); }

  std::string_view kind() const override { return "TrayIcon"; }
  void on_close() override { remove(); }
  const std::string& id() const { return id_; }

  // The temp dir and the menu are stored first because write_icon and rebuild_menu read them. If
  // the icon write or the indicator creation fails, create returns early, and new_icon then
  // registers nothing.
  Status create(const std::optional<Image>& icon, std::shared_ptr<MenuNode> menu, std::optional<std::string> temp_dir) {
    temp_dir_ = std::move(temp_dir);
    menu_ = std::move(menu);
    detail::Indicator::require_library();
    auto written = write_icon(icon);
    if (!written) return written;
    if (!indicator_->create()) return Status::failure("failed to create the indicator for tray icon \"" + id_ + "\"");
    rebuild_menu();
    return Status::success();
  }

  // Writes the image under a fresh name (the desktop caches icons by path) and hands it to the indicator.
  Status write_icon(const std::optional<Image>& icon) {
    if (!indicator_) return Status::success();
    // serial_ is bumped before use, so successive writes are named "<indicator id>-1.png",
    // "<indicator id>-2.png" and so on. With no temp dir set, GLib's tmp dir is used.
    const std::string name = indicator_->indicator_id() + "-" + std::to_string(++serial_) + ".png";
    return indicator_->write_image(pixels_of(icon), temp_dir_.value_or(g_get_tmp_dir()), name);
  }

  void set_menu(std::shared_ptr<MenuNode> menu) {
    menu_ = std::move(menu);
    rebuild_menu();
  }

  void rebuild_menu() override {
    if (!indicator_) return;
    // The indicator is on the bus only while it has a menu: an icon without a page menu gets an empty one.
    GtkWidget* fresh = gtk_menu_new();
    // The new GtkMenu starts with a floating reference. ref_sink turns it into an ordinary
    // reference before the menu goes to the indicator.
    g_object_ref_sink(fresh);
    // Activations go through this icon's window label, so menu events reach the window that made
    // the icon.
    if (menu_) fill_menu_shell(GTK_MENU_SHELL(fresh), *menu_, page_menu_activation(app_, window_label_));
    gtk_widget_show_all(fresh);
    indicator_->set_menu(fresh);
  }

  void set_title(const std::optional<std::string>& title) {
    // The page's title becomes the indicator's label, while the page's tooltip becomes the
    // indicator's title (set_tooltip below).
    if (indicator_) indicator_->set_label(title);
  }
  // Indicators have no tooltip of their own; their title is what desktops show on hover.
  void set_tooltip(const std::optional<std::string>& tooltip) {
    if (indicator_) indicator_->set_title(tooltip);
  }
  void set_visible(bool visible) {
    if (indicator_) indicator_->set_visible(visible);
  }
  void set_temp_dir(std::optional<std::string> dir) { temp_dir_ = std::move(dir); }

  // A second call returns early because indicator_ is already null, which covers on_close followed
  // by the destructor. The registry entry is erased only when it is expired or points at this
  // object, so another icon registered under the same id stays in place.
  void remove() {
    if (!indicator_) return;
    indicator_.reset();
    if (auto reg = registry_.lock()) {
      auto it = reg->find(id_);
      if (it != reg->end() && (it->second.expired() || it->second.lock().get() == this)) reg->erase(it);
    }
  }

 private:
  AppHandle app_;
  std::string id_;
  std::string window_label_;
  // The pointer is weak so an icon does not keep the plugin's registry alive.
  std::weak_ptr<TrayRegistry> registry_;
  std::unique_ptr<detail::Indicator> indicator_;  // null once removed
  std::shared_ptr<MenuNode> menu_;
  std::optional<std::string> temp_dir_;
  // Numbers the icon files this object writes.
  unsigned serial_ = 0;
};

// True for ids the runtime hands out itself ("<pid>-<n>") and the configured icon's id: the page may not take them.
bool reserved_id(const AppHandle& app, const std::string& id) {
  // The configured id defaults to "main" both when the config has no tray and when the tray has no
  // id. The comparison runs through indicator_id_for, so any id that maps to the same indicator id
  // is reserved too.
  const std::string configured = app.config().tray ? app.config().tray->id.value_or("main") : "main";
  if (indicator_id_for(id) == indicator_id_for(configured)) return true;
  // Example: with pid 4242, "4242-7" is reserved, while "4242-", "4242-7a" and "42-7" are not.
  const std::string prefix = std::to_string(static_cast<long>(::getpid())) + "-";
  if (id.rfind(prefix, 0) == 0 && id.size() > prefix.size() &&
      id.find_first_not_of("0123456789", prefix.size()) == std::string::npos)
    return true;
  return false;
}

// An absent or null menu gives a null pointer, meaning no page menu. Otherwise the reference must
// resolve in the caller's table to a Menu or a Submenu, and a menu item is refused.
Result<std::shared_ptr<MenuNode>> menu_arg(const nlohmann::json& o, const ResourceTable& table, std::string_view cmd) {
  if (!o.contains("menu") || o.at("menu").is_null()) return std::shared_ptr<MenuNode>();
  auto node = menu_ref(o.at("menu"), table, cmd, "menu");
  if (!node) return node;
  if (node.value()->menu_kind() != MenuKind::Menu && node.value()->menu_kind() != MenuKind::Submenu)
    return Error{invalid_args("menu", cmd, "expected a Menu or a Submenu")};
  return node;
}

// One call of a tray command: what every entry of the command table reads.
struct TrayCall {
  // Every member is a reference or pointer valid for one handle call only. `registry` is for
  // lookups, and `registry_ptr` is the same registry, handed to new icons for their weak link.
  AppHandle& app;
  Invocation& invocation;
  ResourceTable& table;
  TrayRegistry& registry;
  std::shared_ptr<TrayRegistry> registry_ptr;
  const std::string& cmd;
  const nlohmann::json& args;
};

using TrayReply = Result<ordered_json>;

// An absent or null icon gives an empty optional, and write_icon then passes no pixels to the
// indicator.
Result<std::optional<Image>> icon_arg(const nlohmann::json& o, const ResourceTable& table, std::string_view cmd) {
  if (!o.contains("icon") || o.at("icon").is_null()) return std::optional<Image>();
  auto img = image_arg(o.at("icon"), table, "icon", cmd);
  if (!img) return Error{img.error()};
  return std::optional<Image>(std::move(img.value()));
}

// Missing options count as an empty object. An explicit id must be non-empty and unreserved, while
// a generated id skips the reserved check. The duplicate loop compares indicator ids of live
// entries only: two ids that map to one indicator id clash, but an expired entry does not block.
TrayReply new_icon(TrayCall& c) {
  static const nlohmann::json empty = nlohmann::json::object();
  auto options = Args(c.args, c.cmd).optional_object("options");
  if (!options) return Error{options.error()};
  const nlohmann::json& o = options.value() ? *options.value() : empty;
  Args oa(o, c.cmd);
  auto id = oa.optional_string("id");
  if (!id) return Error{id.error()};
  std::string tray_id = id.value() ? *id.value() : next_tray_icon_id();
  if (tray_id.empty()) return Error{invalid_args("id", c.cmd, "a tray icon id cannot be empty")};
  if (id.value() && reserved_id(c.app, tray_id))
    return Error{"tray icon id \"" + tray_id + "\" is reserved by the application"};
  for (const auto& [other, tray] : c.registry)
    if (!tray.expired() && indicator_id_for(other) == indicator_id_for(tray_id))
      return Error{"a tray icon with the id \"" + tray_id + "\" already exists"};

  auto icon = icon_arg(o, c.table, c.cmd);
  if (!icon) return Error{icon.error()};
  auto menu = menu_arg(o, c.table, c.cmd);
  if (!menu) return Error{menu.error()};
  auto temp = oa.optional_string("tempDirPath");
  auto title = oa.optional_string("title");
  auto tooltip = oa.optional_string("tooltip");
  // Errors are reported in the order temp dir, title, tooltip, all after the icon and menu checks.
  for (const auto* r : {&temp, &title, &tooltip})
    if (!*r) return Error{r->error()};
  // These flags must be booleans when present, but are otherwise ignored.
  for (const char* key : {"iconAsTemplate", "menuOnLeftClick", "showMenuOnLeftClick"}) {
    auto flag = oa.optional_bool(key);  // kept for other desktops; indicators report no clicks
    if (!flag) return Error{flag.error()};
  }

  // The icon is registered, given menu hosting and put into the table only after create succeeds.
  // On failure the new object is simply dropped.
  auto tray = std::make_shared<PageTray>(c.app, tray_id, c.invocation.window_label, c.registry_ptr);
  auto created = tray->create(icon.value(), menu.value(), temp.value());
  if (!created) return Error{created.error()};
  if (title.value()) tray->set_title(title.value());
  if (tooltip.value()) tray->set_tooltip(tooltip.value());
  // Assignment replaces any expired entry left under the same id.
  c.registry[tray_id] = tray;
  add_menu_host(tray);
  const Rid rid = c.table.add(tray);
  // Answers [rid, id], so a generated id reaches the page.
  return ordered_json::array({rid, tray_id});
}

// An unknown id, or one whose icon has died, gives a null pointer rather than an error. Only a
// missing or non-string `id` is an error.
Result<std::shared_ptr<PageTray>> registered(TrayCall& c) {
  auto id = Args(c.args, c.cmd).string("id");
  if (!id) return Error{id.error()};
  auto it = c.registry.find(id.value());
  return it != c.registry.end() ? it->second.lock() : nullptr;
}

// find returns 0 when the caller's table lacks the icon, for instance one made from another
// window. The icon is then added, so each window gets a rid of its own for it.
TrayReply get_by_id(TrayCall& c) {
  auto tray = registered(c);
  if (!tray) return Error{tray.error()};
  if (!tray.value()) return ordered_json(nullptr);
  Rid rid = c.table.find(tray.value().get());
  if (rid == 0) rid = c.table.add(tray.value());
  return ordered_json(rid);
}

TrayReply remove_by_id(TrayCall& c) {
  auto tray = registered(c);
  if (!tray) return Error{tray.error()};
  // Removing an id that no page icon has changes nothing, as removing a missing entry does.
  if (tray.value()) {
    // The icon is dropped from every window's table before remove. No table keeps it alive or
    // answers for its old rids, and remove then clears the indicator and the registry entry.
    window_resources(c.app).forget_everywhere(tray.value().get());
    tray.value()->remove();
  }
  return ordered_json(nullptr);
}

// The commands on one icon: `rid` names it in the caller's table.
Result<PageTray*> target(TrayCall& c) {
  auto rid = rid_arg(c.args, "rid", c.cmd);
  if (!rid) return Error{rid.error()};
  auto found = c.table.get_as<PageTray>(rid.value());
  if (!found) return Error{found.error()};
  return found.value().get();
}

// A command that changes one icon and answers null.
template <Status (*change)(TrayCall&, PageTray&)>
TrayReply on_icon(TrayCall& c) {
  auto tray = target(c);
  if (!tray) return Error{tray.error()};
  auto changed = change(c, *tray.value());
  if (!changed) return Error{changed.error()};
  return ordered_json(nullptr);
}

// Both set_icon and set_icon_with_as_template land here, and the template flag is never read. An
// absent icon writes with no pixels.
Status set_icon(TrayCall& c, PageTray& tray) {
  auto icon = icon_arg(c.args, c.table, c.cmd);
  if (!icon) return Error{icon.error()};
  return tray.write_icon(icon.value());
}

Status set_menu(TrayCall& c, PageTray& tray) {
  auto menu = menu_arg(c.args, c.table, c.cmd);
  if (!menu) return Error{menu.error()};
  tray.set_menu(menu.value());
  return Status::success();
}

// One function serves the title and the tooltip, chosen by key and setter. An absent or null value
// hands the setter an empty optional.
template <const char* key, void (PageTray::*apply)(const std::optional<std::string>&)>
Status set_text(TrayCall& c, PageTray& tray) {
  auto text = Args(c.args, c.cmd).optional_string(key);
  if (!text) return Error{text.error()};
  (tray.*apply)(text.value());
  return Status::success();
}

Status set_visible(TrayCall& c, PageTray& tray) {
  auto visible = Args(c.args, c.cmd).optional_bool("visible");
  if (!visible) return Error{visible.error()};
  // `visible` is required, so absent or null is refused as a missing key.
  if (!visible.value()) return Error{missing_key("visible", c.cmd)};
  tray.set_visible(*visible.value());
  return Status::success();
}

// An absent path clears the setting, so the next icon write falls back to GLib's tmp dir.
Status set_temp_dir_path(TrayCall& c, PageTray& tray) {
  auto path = Args(c.args, c.cmd).optional_string("path");
  if (!path) return Error{path.error()};
  tray.set_temp_dir(path.value());
  return Status::success();
}

// macOS and Windows settings: checked, then without effect here.
template <const char* key>
Status check_flag(TrayCall& c, PageTray&) {
  auto flag = Args(c.args, c.cmd).optional_bool(key);
  if (!flag) return Error{flag.error()};
  if (!flag.value()) return Error{missing_key(key, c.cmd)};
  return Status::success();
}

// String literals cannot be template arguments, so the keys live in named arrays.
constexpr char kTitle[] = "title";
constexpr char kTooltip[] = "tooltip";
constexpr char kAsTemplate[] = "asTemplate";
constexpr char kOnLeft[] = "onLeft";

struct TrayCommand {
  std::string_view name;
  TrayReply (*run)(TrayCall&);
};

const CommandTable<TrayCommand> kTrayCommands{
    {"new", &new_icon},
    {"get_by_id", &get_by_id},
    {"remove_by_id", &remove_by_id},
    {"set_icon", &on_icon<&set_icon>},
    {"set_icon_with_as_template", &on_icon<&set_icon>},
    {"set_menu", &on_icon<&set_menu>},
    {"set_title", &on_icon<&set_text<kTitle, &PageTray::set_title>>},
    {"set_tooltip", &on_icon<&set_text<kTooltip, &PageTray::set_tooltip>>},
    {"set_visible", &on_icon<&set_visible>},
    {"set_temp_dir_path", &on_icon<&set_temp_dir_path>},
    {"set_icon_as_template", &on_icon<&check_flag<kAsTemplate>>},
    {"set_show_menu_on_left_click", &on_icon<&check_flag<kOnLeft>>},
};

class TrayPlugin final : public Plugin {
 public:
  std::string_view name() const override { return "tray"; }

  // One registry serves every window of the app, while tables are per calling window. The ACL
  // scope is not read.
  bool handle(AppHandle& app, std::string_view command, Invocation& invocation, const AclScope*) override {
    const TrayCommand* entry = kTrayCommands.find(command);
    if (entry == nullptr) return false;
    const std::string cmd(command);
    // The same registry is passed twice: once as a reference for lookups and once as a shared
    // pointer for new icons.
    TrayCall call{app, invocation, caller_table(app, invocation), *registry_, registry_, cmd, invocation.args};
    auto reply = entry->run(call);
    if (!reply) return refuse(invocation, reply.error());
    invocation.responder.resolve(std::move(reply).value());
    return true;
  }

 private:
  std::shared_ptr<TrayRegistry> registry_ = std::make_shared<TrayRegistry>();
};

}  // namespace

std::unique_ptr<Plugin> tray() { return std::make_unique<TrayPlugin>(); }

}  // namespace rt::plugins
