// Factories of the plugins. Plugins with bodies of their own live in their own files; the rest are pending.
#include "runtime/plugins.hpp"

#include "internal.hpp"
#include "pending.hpp"
#include "rest.hpp"

namespace rt::plugins {

// The notification plugin is only a PendingPlugin holding the names of its commands. None of these
// commands has a body here.
std::unique_ptr<Plugin> notification() {
  return std::make_unique<PendingPlugin>(
      "notification",
      std::initializer_list<std::string_view>{"batch", "cancel", "check_permissions", "create_channel", "delete_channel",
                                              "get_active", "get_pending", "is_permission_granted", "list_channels",
                                              "notify", "permission_state", "register_action_types",
                                              "register_listener", "remove_active", "request_permission", "show"});
}

// Global shortcuts are pending in the same way, with two command names.
std::unique_ptr<Plugin> global_shortcut() {
  return std::make_unique<PendingPlugin>("global-shortcut",
                                         std::initializer_list<std::string_view>{"register", "unregister"});
}

// Builds a new vector of core plugins on each call, in the order they are pushed. Most come from
// their factories; menu and tray are put in as PendingPlugin entries that list their command
// names.
std::vector<std::unique_ptr<Plugin>> core_plugins() {
  std::vector<std::unique_ptr<Plugin>> list;
  list.push_back(app());
  list.push_back(event());
  list.push_back(window());
  list.push_back(webview());
  list.push_back(path());
  list.push_back(image());
  // The menu entry lists the command names only. Its commands get no handling beyond what
  // PendingPlugin gives.
  list.push_back(std::make_unique<PendingPlugin>(
      "menu", std::initializer_list<std::string_view>{
                  "append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new", "popup",
                  "prepend", "remove", "remove_at", "set_accelerator", "set_as_app_menu", "set_as_help_menu_for_nsapp",
                  "set_as_window_menu", "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon",
                  "set_text", "text"}));
  // The tray entry is pending in the same way. Its list matches the commands that the tray
  // plugin's own handler understands.
  list.push_back(std::make_unique<PendingPlugin>(
      "tray", std::initializer_list<std::string_view>{
                  "get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_icon_with_as_template",
                  "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip",
                  "set_visible"}));
  list.push_back(resources());
  return list;
}

}  // namespace rt::plugins
