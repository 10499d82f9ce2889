// The one menu model: menus the page builds and the shell's tray menu alike are a tree of nodes (menus, submenus,
// items, check items, icon items, predefined items) kept as resources, decoded from the page's options without the
// toolkit so the rules can be tested alone.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "image_data.hpp"
#include "resource_table.hpp"
#include "runtime/result.hpp"
#include "runtime/tray_model.hpp"

namespace rt::plugins {

enum class MenuKind { Menu, Submenu, MenuItem, Check, Icon, Predefined };

std::optional<MenuKind> parse_menu_kind(std::string_view text);
std::string_view menu_kind_name(MenuKind kind);

// Predefined items this platform offers; macOS-only ones (Services, BringAllToFront, HideOthers, ShowAll) are
// accepted and not shown, as on any desktop without them.
enum class Predefined {
  Separator,
  Copy,
  Cut,
  Paste,
  SelectAll,
  Undo,
  Redo,
  Minimize,
  Maximize,
  Fullscreen,
  Hide,
  CloseWindow,
  Quit,
  About,
  Services,
  BringAllToFront,
  HideOthers,
  ShowAll
};
std::optional<Predefined> parse_predefined(std::string_view text);
std::string default_predefined_text(Predefined item);
bool predefined_shown(Predefined item);

class MenuNode final : public Resource {
 public:
  explicit MenuNode(MenuKind kind) : kind_(kind) {}
  std::string_view kind() const override { return menu_kind_name(kind_); }
  MenuKind menu_kind() const { return kind_; }
  bool is_container() const { return kind_ == MenuKind::Menu || kind_ == MenuKind::Submenu; }
  // True when `other` is this node or lies below it (appending it would make a cycle).
  bool contains(const MenuNode* other) const;

  std::string id;
  std::string text;
  bool enabled = true;
  std::optional<std::string> accelerator;
  bool checked = false;
  std::optional<Image> icon;
  Predefined predefined = Predefined::Separator;
  std::vector<std::shared_ptr<MenuNode>> items;  // Menu and Submenu only

 private:
  MenuKind kind_;
};

// The shell's menu (runtime/tray_model.hpp) as a tree of this model: a Menu node of plain items, in order.
std::shared_ptr<MenuNode> menu_tree(const rt::Menu& menu);

// A fresh id for a node the page did not name: "menu-item-<n>", unique in the process.
std::string next_menu_id();

// The options of `new` for `kind`: {id?, text?, enabled?, accelerator?, checked?, icon?, item?, items?}. Items are
// references [rid, kind] to nodes of `table` or inline option objects (added to `table` too).
Result<std::shared_ptr<MenuNode>> decode_menu_node(MenuKind kind, const nlohmann::json& options, ResourceTable& table,
                                                   std::string_view command);

// A list of items for append/prepend/insert: one item or an array of them, as in decode_menu_node.
Result<std::vector<std::shared_ptr<MenuNode>>> decode_menu_items(const nlohmann::json& value, ResourceTable& table,
                                                                 std::string_view command, const char* key);

// A reference [rid, kind] to a node of `table`.
Result<std::shared_ptr<MenuNode>> menu_ref(const nlohmann::json& value, const ResourceTable& table,
                                           std::string_view command, const char* key);

// Adds `items` to `parent` at `position` (clamped to the end is an error: positions past the end fail).
Status insert_items(MenuNode& parent, std::vector<std::shared_ptr<MenuNode>> items, std::size_t position);

// [rid, id, kind] of a node, adding it to `table` when it is not held there yet.
nlohmann::ordered_json describe_node(const std::shared_ptr<MenuNode>& node, ResourceTable& table);

}  // namespace rt::plugins
