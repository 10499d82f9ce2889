// plugin:tray: tray icons made by the page, each an app indicator of its own with an optional page menu. The
// runtime's own icons (the configured one and those the program builds itself) are not in this plugin's registry,
// so the page can neither find nor remove them, nor take their ids. Indicators report no clicks on Linux, so no
// "rt://tray-event" ever fires; the menu's items reach the page as "rt://menu-event".
#include <glib/gstdio.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <set>

#include "args.hpp"
#include "gtk_helpers.hpp"
#include "indicator_loader.hpp"
#include "menu_gtk.hpp"
#include "resources.hpp"
#include "rest.hpp"
#include "runtime/tray.hpp"

namespace rt::plugins {

namespace {

// This status hides the indicator. set_visible(false) passes it in place of the active status.
constexpr int kStatusPassive = 0;  // the indicator library's "hidden"


// The registry maps page ids to weak pointers, so it never keeps an icon alive. Entries whose icon
// has gone are skipped as expired when checking for duplicates, and are erased by remove().
class PageTray;
using TrayRegistry = std::map<std::string, std::weak_ptr<PageTray>, std::less<>>;

// One tray icon made by the page, shared by a resource table, the menu hosts and, weakly, the
// registry. The setters do nothing until create() has made the indicator, because each of them
// checks indicator_ first. remove() runs at most once, whether it is called from close, from the
// destructor or from remove_by_id.
class PageTray final : public Resource, public MenuHost {
 public:
  PageTray(AppHandle app, std::string id, std::string window_label, std::shared_ptr<TrayRegistry> registry)
      : app_(std::move(app)),
        id_(std::move(id)),
        window_label_(std::move(window_label)),
        registry_(std::move(registry)) {}
  // Dropping the last owner also removes the icon. The indicator, the menu and the image folder go
  // with it, even if on_close never ran.
  ~PageTray() override { remove(); }

  std::string_view kind() const override { return "TrayIcon"; }
  void on_close() override { remove(); }
  const std::string& id() const { return id_; }

  // The temp folder and the menu are stored first, so that write_icon picks its folder from them
  // and rebuild_menu sees the menu. The icon file must exist before make(), because the indicator
  // is created from its path. If the write or the make fails, indicator_ stays null and the later
  // setters do nothing.
  Status create(const std::optional<Image>& icon, std::shared_ptr<MenuNode> menu, std::optional<std::string> temp_dir) {
    temp_dir_ = std::move(temp_dir);
    menu_ = std::move(menu);
    const detail::IndicatorApi& api = detail::indicator_api();
    auto written = write_icon(icon);
    if (!written) return written;
    indicator_ = static_cast<GObject*>(
        api.make(indicator_id_for(id_).c_str(), icon_path_.c_str(), detail::IndicatorApi::kCategoryApplicationStatus));
    if (indicator_ == nullptr) return Status::failure("failed to create the indicator for tray icon \"" + id_ + "\"");
    api.set_status(indicator_, detail::IndicatorApi::kStatusActive);
    rebuild_menu();
    return Status::success();
  }

  // Writes the image under a fresh name (the desktop caches icons by path) and hands it to the indicator.
  Status write_icon(const std::optional<Image>& icon) {
    // A folder is made on first use, or when the temp folder setting differs from the parent of
    // the current folder. When no temp folder is set, GLib's tmp folder is used. The old folder is
    // removed only after the new one exists, so a failed mkdtemp keeps the previous folder and
    // icon in place.
    if (folder_.empty() || folder_parent_ != temp_dir_.value_or(g_get_tmp_dir())) {
      const std::string parent = temp_dir_.value_or(g_get_tmp_dir());
      g_autofree char* tmpl = g_build_filename(parent.c_str(), "tray-icon-XXXXXX", nullptr);
      if (g_mkdtemp(tmpl) == nullptr)
        return Status::failure("failed to create a folder for the tray icon in " + parent + ": " +
                               std::strerror(errno));
      remove_image_folder(folder_);
      folder_ = tmpl;
      folder_parent_ = parent;
    }
    // serial_ is raised before use, so the first write for id "x" ends in "-1.png" and the third
    // ends in "-3.png".
    const std::string name = indicator_id_for(id_) + "-" + std::to_string(++serial_) + ".png";
    g_autofree char* path = g_build_filename(folder_.c_str(), name.c_str(), nullptr);
    // Without an image, no file is written at the new path. The indicator is still pointed at that
    // path, and the previous file is still removed.
    if (icon) {
      g_autoptr(GBytes) bytes = g_bytes_new(icon->rgba.data(), icon->rgba.size());
      g_autoptr(GdkPixbuf) pixbuf =
          gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, icon->width, icon->height, icon->width * 4);
      g_autoptr(GError) error = nullptr;
      if (pixbuf == nullptr || !gdk_pixbuf_save(pixbuf, path, "png", &error, nullptr))
        return Status::failure(std::string("failed to write the tray icon image ") + path + ": " +
                               (error ? error->message : "no image"));
    }
    // The previous file is deleted only once the new path is chosen. It is never deleted when the
    // two paths are the same.
    if (!icon_path_.empty() && icon_path_ != path) g_unlink(icon_path_.c_str());
    icon_path_ = path;
    // While create() is running, indicator_ is still null at this point. The indicator receives
    // this path through make() instead.
    if (indicator_ != nullptr) detail::indicator_api().set_icon_full(indicator_, icon_path_.c_str(), "");
    return Status::success();
  }

  void set_menu(std::shared_ptr<MenuNode> menu) {
    menu_ = std::move(menu);
    rebuild_menu();
  }

  // Builds a whole new GtkMenu, hands it to the indicator, and only then destroys the old one. The
  // indicator therefore never points at a destroyed menu. ref_sink takes the floating reference,
  // which drop_menu later releases.
  void rebuild_menu() override {
    if (indicator_ == nullptr) return;
    // The indicator is on the bus only while it has a menu: an icon without a page menu gets an empty one.
    GtkWidget* fresh = gtk_menu_new();
    g_object_ref_sink(fresh);
    if (menu_) fill_menu_shell(GTK_MENU_SHELL(fresh), *menu_, app_, window_label_);
    gtk_widget_show_all(fresh);
    detail::indicator_api().set_menu(indicator_, GTK_MENU(fresh));
    drop_menu();
    gtk_menu_ = fresh;
  }

  void set_title(const std::optional<std::string>& title) {
    // An absent title clears the label with an empty string.
    if (indicator_ != nullptr) detail::indicator_api().set_label(indicator_, title ? title->c_str() : "", "");
  }
  // Indicators have no tooltip of their own; their title is what desktops show on hover.
  void set_tooltip(const std::optional<std::string>& tooltip) {
    const auto& api = detail::indicator_api();
    // The indicator API may lack set_title. In that case tooltips are dropped without an error.
    if (indicator_ != nullptr && api.set_title != nullptr) api.set_title(indicator_, tooltip ? tooltip->c_str() : "");
  }
  void set_visible(bool visible) {
    if (indicator_ != nullptr)
      detail::indicator_api().set_status(indicator_, visible ? detail::IndicatorApi::kStatusActive : kStatusPassive);
  }
  void set_temp_dir(std::optional<std::string> dir) { temp_dir_ = std::move(dir); }

  // The registry entry is erased only if it has expired or still points at this icon. A newer icon
  // that has taken the same id therefore keeps its entry.
  void remove() {
    if (removed_) return;
    removed_ = true;
    if (indicator_ != nullptr) g_object_unref(indicator_);
    indicator_ = nullptr;
    drop_menu();
    remove_image_folder(folder_);
    if (auto reg = registry_.lock()) {
      auto it = reg->find(id_);
      if (it != reg->end() && (it->second.expired() || it->second.lock().get() == this)) reg->erase(it);
    }
  }

 private:
  // Destroys the widget and then releases the reference that rebuild_menu took with ref_sink. Both
  // steps are needed to free the menu.
  void drop_menu() {
    if (gtk_menu_ == nullptr) return;
    gtk_widget_destroy(gtk_menu_);
    g_object_unref(gtk_menu_);
    gtk_menu_ = nullptr;
  }

  AppHandle app_;
  std::string id_;
  std::string window_label_;
  std::weak_ptr<TrayRegistry> registry_;
  GObject* indicator_ = nullptr;   // owned
  GtkWidget* gtk_menu_ = nullptr;  // owned (ref-sunk)
  std::shared_ptr<MenuNode> menu_;
  std::optional<std::string> temp_dir_;
  // folder_ is the temp folder that holds the icon files, and folder_parent_ is the folder it was
  // made in. icon_path_ is the file the indicator shows.
  std::string folder_, folder_parent_, icon_path_;
  unsigned serial_ = 0;
  bool removed_ = false;
};

// True for ids the runtime hands out itself ("<pid>-<n>") and the configured icon's id: the page may not take them.
bool reserved_id(const AppHandle& app, const std::string& id) {
  // The configured icon's id is "main" when there is no tray config and when the config gives no
  // id. Ids are compared after indicator_id_for, so any id that maps to the same indicator id is
  // also reserved.
  const std::string configured = app.config().tray ? app.config().tray->id.value_or("main") : "main";
  if (indicator_id_for(id) == indicator_id_for(configured)) return true;
  // For example, with pid 1234 the ids "1234-7" and "1234-12" are reserved. The ids "1234-" and
  // "1234-7a" are not.
  const std::string prefix = std::to_string(static_cast<long>(::getpid())) + "-";
  if (id.rfind(prefix, 0) == 0 && id.size() > prefix.size() &&
      id.find_first_not_of("0123456789", prefix.size()) == std::string::npos)
    return true;
  return false;
}

// An absent or null "menu" gives an empty pointer, which means no page menu. Any other value must
// resolve through the caller's resource table to a Menu or a Submenu, or the command is rejected.
Result<std::shared_ptr<MenuNode>> menu_arg(const nlohmann::json& o, const ResourceTable& table, std::string_view cmd) {
  if (!o.contains("menu") || o.at("menu").is_null()) return std::shared_ptr<MenuNode>();
  auto node = menu_ref(o.at("menu"), table, cmd, "menu");
  if (!node) return node;
  if (node.value()->menu_kind() != MenuKind::Menu && node.value()->menu_kind() != MenuKind::Submenu)
    return Error{invalid_args("menu", cmd, "expected a Menu or a Submenu")};
  return node;
}

class TrayPlugin final : public Plugin {
 public:
  std::string_view name() const override { return "tray"; }

  // Works against the caller's resource table. "new" and the by-id commands go through the shared
  // registry, while the setters find their icon by its rid. Commands it does not know return
  // false.
  bool handle(AppHandle& app, std::string_view command, Invocation& invocation, const AclScope*) override {
    const std::string cmd(command);
    const auto& args = invocation.args;
    ResourceTable& table = caller_table(app, invocation);
    Args a(args, cmd);

    if (cmd == "new") {
      static const nlohmann::json empty = nlohmann::json::object();
      // Missing or non-object "options" are read as an empty object, so every option takes its
      // default.
      const nlohmann::json& o = args.contains("options") && args.at("options").is_object() ? args.at("options") : empty;
      Args oa(o, cmd);
      auto id = oa.optional_string("id");
      if (!id) return reject(invocation, id.error());
      // Without an id, the runtime picks one itself. Only ids given by the page are checked
      // against the reserved ones, but every id is checked for duplicates.
      std::string tray_id = id.value() ? *id.value() : next_tray_icon_id();
      if (tray_id.empty()) return reject(invocation, invalid_args("id", cmd, "a tray icon id cannot be empty"));
      if (id.value() && reserved_id(app, tray_id))
        return reject(invocation, "tray icon id \"" + tray_id + "\" is reserved by the application");
      // Duplicates are found by indicator id, not by raw id. Only icons that are still alive
      // count.
      for (const auto& [other, tray] : *registry_)
        if (!tray.expired() && indicator_id_for(other) == indicator_id_for(tray_id))
          return reject(invocation, "a tray icon with the id \"" + tray_id + "\" already exists");

      std::optional<Image> icon;
      if (o.contains("icon") && !o.at("icon").is_null()) {
        auto img = image_arg(o.at("icon"), table, "icon", cmd);
        if (!img) return reject(invocation, img.error());
        icon = std::move(img.value());
      }
      auto menu = menu_arg(o, table, cmd);
      if (!menu) return reject(invocation, menu.error());
      auto temp = oa.optional_string("tempDirPath");
      auto title = oa.optional_string("title");
      auto tooltip = oa.optional_string("tooltip");
      // All three strings are read before any of them is checked. The first bad one, in the order
      // temp, title, tooltip, decides the rejection.
      for (const auto* r : {&temp, &title, &tooltip})
        if (!*r) return reject(invocation, r->error());
      // These flags are only type-checked. A wrong type still rejects the whole call.
      for (const char* key : {"iconAsTemplate", "menuOnLeftClick", "showMenuOnLeftClick"}) {
        auto flag = oa.optional_bool(key);  // kept for other desktops; indicators report no clicks
        if (!flag) return reject(invocation, flag.error());
      }

      // The icon goes into the registry and the table only after create succeeds. On failure the
      // only shared pointer is dropped, and the destructor's remove() deletes any folder that was
      // already made.
      auto tray = std::make_shared<PageTray>(app, tray_id, invocation.window_label, registry_);
      auto created = tray->create(icon, menu.value(), temp.value());
      if (!created) return reject(invocation, created.error());
      if (title.value()) tray->set_title(title.value());
      if (tooltip.value()) tray->set_tooltip(tooltip.value());
      (*registry_)[tray_id] = tray;
      add_menu_host(tray);
      // The reply is [rid, id], which gives the page the generated id when it passed none.
      const Rid rid = table.add(tray);
      invocation.responder.resolve(ordered_json::array({rid, tray_id}));
      return true;
    }
    if (cmd == "get_by_id" || cmd == "remove_by_id") {
      auto id = a.string("id");
      if (!id) return reject(invocation, id.error());
      auto it = registry_->find(id.value());
      // A missing entry and an expired entry are treated alike, as no icon.
      std::shared_ptr<PageTray> tray = it != registry_->end() ? it->second.lock() : nullptr;
      if (cmd == "get_by_id") {
        if (!tray) {
          invocation.responder.resolve(nullptr);
        } else {
          // find returns 0 when this caller's table does not hold the icon yet. The icon is then
          // added, so the caller gets a rid of its own.
          Rid rid = table.find(tray.get());
          if (rid == 0) rid = table.add(tray);
          invocation.responder.resolve(rid);
        }
        return true;
      }
      // Removing an id that no page icon has changes nothing, as removing a missing entry does.
      if (tray) {
        // Forgets the icon in every window's table before removing it, so no table keeps a rid for
        // a removed icon.
        window_resources(app).forget_everywhere(tray.get());
        tray->remove();
      }
      invocation.responder.resolve(nullptr);
      return true;
    }

    static const std::set<std::string, std::less<>> setters = {"set_icon",
                                                               "set_icon_as_template",
                                                               "set_icon_with_as_template",
                                                               "set_menu",
                                                               "set_show_menu_on_left_click",
                                                               "set_temp_dir_path",
                                                               "set_title",
                                                               "set_tooltip",
                                                               "set_visible"};
    // Only the listed setters go on from here. Each of them needs a rid that names a PageTray in
    // the caller's table.
    if (setters.count(cmd) == 0) return false;
    auto rid = rid_arg(args, "rid", cmd);
    if (!rid) return reject(invocation, rid.error());
    auto found = table.get_as<PageTray>(rid.value());
    if (!found) return reject(invocation, found.error());
    PageTray& tray = *found.value();

    if (cmd == "set_icon" || cmd == "set_icon_with_as_template") {
      std::optional<Image> icon;
      if (args.contains("icon") && !args.at("icon").is_null()) {
        auto img = image_arg(args.at("icon"), table, "icon", cmd);
        if (!img) return reject(invocation, img.error());
        icon = std::move(img.value());
      }
      auto written = tray.write_icon(icon);
      if (!written) return reject(invocation, written.error());
    } else if (cmd == "set_menu") {
      auto menu = menu_arg(args, table, cmd);
      if (!menu) return reject(invocation, menu.error());
      tray.set_menu(menu.value());
    } else if (cmd == "set_title" || cmd == "set_tooltip") {
      auto text = a.optional_string(cmd == "set_title" ? "title" : "tooltip");
      if (!text) return reject(invocation, text.error());
      if (cmd == "set_title")
        tray.set_title(text.value());
      else
        tray.set_tooltip(text.value());
    } else if (cmd == "set_visible") {
      auto visible = a.optional_bool("visible");
      if (!visible) return reject(invocation, visible.error());
      // "visible" is read as optional but is required here. If it is absent, the call rejects as a
      // missing key.
      if (!visible.value()) return reject(invocation, missing_key("visible", cmd));
      tray.set_visible(*visible.value());
    } else if (cmd == "set_temp_dir_path") {
      auto path = a.optional_string("path");
      if (!path) return reject(invocation, path.error());
      // This only stores the setting. The next write_icon makes the new folder and moves the icon
      // there.
      tray.set_temp_dir(path.value());
    } else {  // set_icon_as_template, set_show_menu_on_left_click: macOS and Windows settings
      // The flag must be present and boolean, but it changes nothing on this desktop.
      const char* key = cmd == "set_icon_as_template" ? "asTemplate" : "onLeft";
      auto flag = a.optional_bool(key);
      if (!flag) return reject(invocation, flag.error());
      if (!flag.value()) return reject(invocation, missing_key(key, cmd));
    }
    invocation.responder.resolve(nullptr);
    return true;
  }

 private:
  std::shared_ptr<TrayRegistry> registry_ = std::make_shared<TrayRegistry>();
};

}  // namespace

std::unique_ptr<Plugin> tray() { return std::make_unique<TrayPlugin>(); }

}  // namespace rt::plugins
