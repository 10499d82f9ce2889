/*
 * Decodes the page's menu descriptions into a tree of MenuNode objects registered in a
 * ResourceTable, and turns nodes back into references. decode_menu_node reads one node's options
 * and recurses through decode_menu_items. There each entry is either a [rid, kind] reference
 * resolved by menu_ref or an inline options object that becomes a new node added to the table.
 * Children are attached through insert_items, which refuses Menu children and cycles.
 */
#include "menu_model.hpp"

#include <atomic>
#include <limits>

#include "runtime/args.hpp"
#include "runtime/global_shortcut.hpp"

namespace rt::plugins {

namespace {

// parse_menu_kind and menu_kind_name both scan this table, so a kind missing here can be neither
// parsed nor named.
constexpr std::pair<std::string_view, MenuKind> kKinds[] = {
    {"Menu", MenuKind::Menu},   {"Submenu", MenuKind::Submenu}, {"MenuItem", MenuKind::MenuItem},
    {"Check", MenuKind::Check}, {"Icon", MenuKind::Icon},       {"Predefined", MenuKind::Predefined},
};

struct PredefinedInfo {
  std::string_view name;
  Predefined item;
  const char* text;
  bool shown;
};
// Predefined names, enum values and default texts. The last field is what predefined_shown
// reports, and it is false only for the last four entries.
constexpr PredefinedInfo kPredefined[] = {
    {"Separator", Predefined::Separator, "", true},
    {"Copy", Predefined::Copy, "Copy", true},
    {"Cut", Predefined::Cut, "Cut", true},
    {"Paste", Predefined::Paste, "Paste", true},
    {"SelectAll", Predefined::SelectAll, "Select All", true},
    {"Undo", Predefined::Undo, "Undo", true},
    {"Redo", Predefined::Redo, "Redo", true},
    {"Minimize", Predefined::Minimize, "Minimize", true},
    {"Maximize", Predefined::Maximize, "Maximize", true},
    {"Fullscreen", Predefined::Fullscreen, "Toggle Full Screen", true},
    {"Hide", Predefined::Hide, "Hide", true},
    {"CloseWindow", Predefined::CloseWindow, "Close Window", true},
    {"Quit", Predefined::Quit, "Quit", true},
    {"About", Predefined::About, "About", true},
    {"Services", Predefined::Services, "Services", false},
    {"BringAllToFront", Predefined::BringAllToFront, "Bring All to Front", false},
    {"HideOthers", Predefined::HideOthers, "Hide Others", false},
    {"ShowAll", Predefined::ShowAll, "Show All", false},
};

// The kind an inline option object stands for.
MenuKind inline_kind(const nlohmann::json& o) {
  // The checks run in this order, so the first matching key decides. {"items": [], "checked":
  // true} is a Submenu, and an object with none of these keys is a plain MenuItem.
  if (o.contains("item")) return MenuKind::Predefined;
  if (o.contains("items")) return MenuKind::Submenu;
  if (o.contains("checked")) return MenuKind::Check;
  if (o.contains("icon")) return MenuKind::Icon;
  return MenuKind::MenuItem;
}

Result<std::shared_ptr<MenuNode>> decode_item(const nlohmann::json& value, ResourceTable& table,
                                              std::string_view command, const char* key) {
  // An array is one existing node named by [rid, kind]. An object becomes a new node registered in
  // the table, giving it a rid that describe_node later reuses.
  if (value.is_array()) return menu_ref(value, table, command, key);
  if (value.is_object()) {
    auto node = decode_menu_node(inline_kind(value), value, table, command);
    if (!node) return node;
    table.add(node.value());
    return node;
  }
  return Error{invalid_args(
      key, command, std::string("invalid type: ") + value.type_name() + ", expected [rid, kind] or item options")};
}

}  // namespace

std::optional<MenuKind> parse_menu_kind(std::string_view text) {
  for (const auto& [name, kind] : kKinds)
    if (name == text) return kind;
  return std::nullopt;
}

std::string_view menu_kind_name(MenuKind kind) {
  for (const auto& [name, k] : kKinds)
    if (k == kind) return name;
  // Fallback for a kind missing from kKinds.
  return "MenuItem";
}

std::optional<Predefined> parse_predefined(std::string_view text) {
  for (const auto& info : kPredefined)
    if (info.name == text) return info.item;
  return std::nullopt;
}

std::string default_predefined_text(Predefined item) {
  for (const auto& info : kPredefined)
    if (info.item == item) return info.text;
  // An item missing from kPredefined gets empty text, and predefined_shown answers false for it.
  return "";
}

bool predefined_shown(Predefined item) {
  for (const auto& info : kPredefined)
    if (info.item == item) return info.shown;
  return false;
}

// Depth-first search by address over the node itself and all its descendants. insert_items uses it
// to detect cycles.
bool MenuNode::contains(const MenuNode* other) const {
  if (other == this) return true;
  for (const auto& child : items)
    if (child->contains(other)) return true;
  return false;
}

std::string next_menu_id() {
  // The atomic counter gives distinct ids even across threads. fetch_add returns the old value, so
  // the first id is "menu-item-1".
  static std::atomic<unsigned long> counter{0};
  return "menu-item-" + std::to_string(counter.fetch_add(1) + 1);
}

Result<std::shared_ptr<MenuNode>> decode_menu_node(MenuKind kind, const nlohmann::json& options, ResourceTable& table,
                                                   std::string_view command) {
  static const nlohmann::json empty = nlohmann::json::object();
  // Null options are read as an empty object, so a node can be made with no options at all. Any
  // other non-object is refused.
  if (!options.is_null() && !options.is_object())
    return Error{
        invalid_args("options", command, std::string("invalid type: ") + options.type_name() + ", expected an object")};
  const nlohmann::json& o = options.is_object() ? options : empty;
  Args a(o, command);
  auto node = std::make_shared<MenuNode>(kind);

  auto id = a.optional_string("id");
  if (!id) return Error{id.error()};
  // An id from the page is used as given, and only an empty one is refused. An absent id gets a
  // generated one.
  node->id = id.value() ? *id.value() : next_menu_id();
  if (node->id.empty()) return Error{invalid_args("id", command, "a menu id cannot be empty")};

  auto text = a.optional_string("text");
  if (!text) return Error{text.error()};
  if (text.value()) node->text = *text.value();

  auto enabled = a.optional_bool("enabled");
  if (!enabled) return Error{enabled.error()};
  if (enabled.value()) node->enabled = *enabled.value();

  auto accelerator = a.optional_string("accelerator");
  if (!accelerator) return Error{accelerator.error()};
  if (accelerator.value()) {
    // The accelerator is parsed only to check it, and the node keeps the page's original text.
    auto parsed = Shortcut::parse(*accelerator.value());
    if (!parsed) return Error{invalid_args("accelerator", command, parsed.error())};
    node->accelerator = *accelerator.value();
  }

  if (kind == MenuKind::Check) {
    auto checked = a.optional_bool("checked");
    if (!checked) return Error{checked.error()};
    // An absent or null checked means unchecked. For kinds other than Check the key is not read.
    node->checked = checked.value().value_or(false);
  }
  // An icon key on a node of any other kind is ignored.
  if (kind == MenuKind::Icon && o.contains("icon") && !o.at("icon").is_null()) {
    auto icon = image_arg(o.at("icon"), table, "icon", command);
    if (!icon) return Error{icon.error()};
    node->icon = std::move(icon.value());
  }
  if (kind == MenuKind::Predefined) {
    if (!o.contains("item") || o.at("item").is_null()) return Error{missing_key("item", command)};
    const auto& item = o.at("item");
    // A plain name ("Separator") or an object naming one with its settings ({"About": {...}}).
    std::string name;
    // Anything else, such as a number or an object with zero or several keys, leaves name empty.
    // That matches no entry and is refused with the item's JSON text.
    if (item.is_string())
      name = item.get<std::string>();
    else if (item.is_object() && item.size() == 1)
      name = item.begin().key();
    auto which = parse_predefined(name);
    if (!which) return Error{invalid_args("item", command, "unknown predefined menu item " + item.dump())};
    node->predefined = *which;
    // An explicit text, even "", overrides the table's default.
    if (!text.value()) node->text = default_predefined_text(*which);
  }
  // Children are decoded and registered first, then inserted at position 0 of the new, still empty
  // node.
  if (node->is_container() && o.contains("items") && !o.at("items").is_null()) {
    auto items = decode_menu_items(o.at("items"), table, command, "items");
    if (!items) return Error{items.error()};
    auto inserted = insert_items(*node, std::move(items.value()), 0);
    if (!inserted) return Error{inserted.error()};
  }
  return node;
}

Result<std::vector<std::shared_ptr<MenuNode>>> decode_menu_items(const nlohmann::json& value, ResourceTable& table,
                                                                 std::string_view command, const char* key) {
  std::vector<std::shared_ptr<MenuNode>> out;
  // One reference is itself an array [rid, "Kind"]: tell it from a list of items by its second element.
  const bool single_ref = value.is_array() && value.size() == 2 && !value[0].is_array() && !value[0].is_object() &&
                          value[1].is_string() && parse_menu_kind(value[1].get<std::string>()).has_value();
  // A non-array value, such as a single object, is decoded as one item. In a list, the first
  // failing element ends the call with its error.
  if (value.is_array() && !single_ref) {
    for (const auto& v : value) {
      auto node = decode_item(v, table, command, key);
      if (!node) return Error{node.error()};
      out.push_back(node.value());
    }
  } else {
    auto node = decode_item(value, table, command, key);
    if (!node) return Error{node.error()};
    out.push_back(node.value());
  }
  return out;
}

Result<std::shared_ptr<MenuNode>> menu_ref(const nlohmann::json& value, const ResourceTable& table,
                                           std::string_view command, const char* key) {
  // The id must be a non-negative integer, so a negative or fractional first element is refused
  // before any lookup.
  if (!value.is_array() || value.size() != 2 || !value[1].is_string() ||
      !(value[0].is_number_unsigned() || (value[0].is_number_integer() && value[0].get<std::int64_t>() >= 0)))
    return Error{invalid_args(key, command, "expected a menu reference [rid, kind], got " + value.dump())};
  const auto rid = value[0].get<std::uint64_t>();
  if (rid > std::numeric_limits<Rid>::max()) return Error{bad_rid_message(0)};
  auto node = table.get_as<MenuNode>(static_cast<Rid>(rid));
  if (!node) return Error{node.error()};
  const auto kind = value[1].get<std::string>();
  // The kind named by the page must equal the node's own kind exactly, so a Check cannot be
  // referred to as a MenuItem.
  if (node.value()->kind() != kind)
    return Error{invalid_args(
        key, command,
        "resource " + std::to_string(rid) + " is a " + std::string(node.value()->kind()) + ", not a " + kind)};
  return node.value();
}

Status insert_items(MenuNode& parent, std::vector<std::shared_ptr<MenuNode>> items, std::size_t position) {
  if (!parent.is_container()) return Status::failure("a " + std::string(parent.kind()) + " has no items");
  // position may equal the item count, in which case the items are appended.
  if (position > parent.items.size())
    return Status::failure("position " + std::to_string(position) + " is past the end of the menu (" +
                           std::to_string(parent.items.size()) + " items)");
  // Every item is checked before any is inserted, so a failing call leaves parent unchanged.
  for (const auto& item : items) {
    if (item->menu_kind() == MenuKind::Menu) return Status::failure("a Menu cannot be an item; use a Submenu");
    // Refused when parent is the item itself or lies anywhere below it. Inserting submenu A into
    // its own child B would make A its own ancestor.
    if (item->contains(&parent)) return Status::failure("a submenu cannot contain itself");
  }
  parent.items.insert(parent.items.begin() + static_cast<std::ptrdiff_t>(position), items.begin(), items.end());
  return Status::success();
}

nlohmann::ordered_json describe_node(const std::shared_ptr<MenuNode>& node, ResourceTable& table) {
  // Rid 0 is taken as not found. A node the table does not know yet is registered, and one already
  // registered keeps its rid. The answer is [rid, id, kind].
  Rid rid = table.find(node.get());
  if (rid == 0) rid = table.add(node);
  return nlohmann::ordered_json::array({rid, node->id, std::string(node->kind())});
}

// Copies the top-level items of an rt::Menu into a flat tree. Each item becomes a MenuItem child
// of the root with its id, text, enabled flag and accelerator. The root gets no id here.
std::shared_ptr<MenuNode> menu_tree(const rt::Menu& menu) {
  auto root = std::make_shared<MenuNode>(MenuKind::Menu);
  for (const auto& item : menu.items()) {
    auto node = std::make_shared<MenuNode>(MenuKind::MenuItem);
    node->id = item.id;
    node->text = item.text;
    node->enabled = item.enabled;
    node->accelerator = item.accelerator;
    root->items.push_back(std::move(node));
  }
  return root;
}

}  // namespace rt::plugins
