/*
 * Turns JSON options from the page into a tree of shared MenuNode objects, with a ResourceTable
 * holding the ids the page refers to. decode_menu_node reads one node with defaults and names the
 * offending key when it refuses. decode_menu_items accepts either [rid, kind] references to nodes
 * already in the table or inline options; it infers the kind of inline nodes and registers them in
 * the table. insert_items places nodes at a position and refuses cycles and wrong kinds. menu_tree
 * converts a shell Menu into such a tree, and describe_node registers a node once and names it as
 * [rid, id, kind].
 */
#include "menu_model.hpp"

#include <gtest/gtest.h>

namespace rt::plugins {
namespace {

using json = nlohmann::json;

std::shared_ptr<MenuNode> make(MenuKind kind, const char* options, ResourceTable& table) {
  auto node = decode_menu_node(kind, json::parse(options), table, "new");
  EXPECT_TRUE(node) << options << ": " << node.error();
  return node ? node.value() : nullptr;
}

// Names round-trip and are case-sensitive, so "menuitem" does not name the MenuItem kind.
TEST(MenuModel, KindsRoundTripAndUnknownOnesAreRefused) {
  for (auto kind :
       {MenuKind::Menu, MenuKind::Submenu, MenuKind::MenuItem, MenuKind::Check, MenuKind::Icon, MenuKind::Predefined})
    EXPECT_EQ(parse_menu_kind(menu_kind_name(kind)), kind);
  EXPECT_FALSE(parse_menu_kind("menuitem"));
  EXPECT_FALSE(parse_menu_kind(""));
}

TEST(MenuModel, ItemOptionsAreReadWithDefaults) {
  ResourceTable table;
  auto item = make(MenuKind::MenuItem,
                   R"({"id": "open", "text": "Open", "enabled": false, "accelerator": "CmdOrCtrl+O"})", table);
  EXPECT_EQ(item->id, "open");
  EXPECT_EQ(item->text, "Open");
  EXPECT_FALSE(item->enabled);
  EXPECT_EQ(item->accelerator, "CmdOrCtrl+O");

  // Without "id", a node gets a generated one beginning "menu-item-", and a second node gets a
  // different one. enabled defaults to true and checked to false.
  auto plain = make(MenuKind::Check, R"({"text": "Mute"})", table);
  EXPECT_EQ(plain->id.rfind("menu-item-", 0), 0u);
  EXPECT_TRUE(plain->enabled);
  EXPECT_FALSE(plain->checked);
  auto other = make(MenuKind::Check, R"({"checked": true})", table);
  EXPECT_NE(other->id, plain->id);
  EXPECT_TRUE(other->checked);

  // A predefined item is given either as a bare name or as an object keyed by the name. A Quit
  // item with no "text" is labelled "Quit", and an explicit text wins.
  auto sep = make(MenuKind::Predefined, R"({"item": "Separator"})", table);
  EXPECT_EQ(sep->predefined, Predefined::Separator);
  auto quit = make(MenuKind::Predefined, R"({"item": "Quit"})", table);
  EXPECT_EQ(quit->text, "Quit");
  auto about = make(MenuKind::Predefined, R"({"item": {"About": {"name": "x"}}, "text": "About us"})", table);
  EXPECT_EQ(about->predefined, Predefined::About);
  EXPECT_EQ(about->text, "About us");
  // predefined_shown tells which predefined items are displayed at all: Services is not, Copy is.
  EXPECT_FALSE(predefined_shown(Predefined::Services));
  EXPECT_TRUE(predefined_shown(Predefined::Copy));

  // The icon arrives as raw rgba bytes with its size: four bytes for one 1×1 pixel.
  auto icon =
      make(MenuKind::Icon, R"({"text": "Pic", "icon": {"rgba": [1, 2, 3, 4], "width": 1, "height": 1}})", table);
  ASSERT_TRUE(icon->icon);
  EXPECT_EQ(icon->icon->width, 1);
}

TEST(MenuModel, BadOptionsAreRefusedWithTheKeyNamed) {
  ResourceTable table;
  // Each refusal names the key in backticks together with the command. A top-level value that is
  // not an object is reported under `options`.
  const std::tuple<MenuKind, const char*, const char*> cases[] = {
      {MenuKind::MenuItem, R"({"id": ""})", "invalid args `id` for command `new`: a menu id cannot be empty"},
      {MenuKind::MenuItem, R"({"text": 5})",
       "invalid args `text` for command `new`: invalid type: number, expected a string"},
      {MenuKind::MenuItem, R"({"enabled": "no"})",
       "invalid args `enabled` for command `new`: invalid type: string, expected a boolean"},
      {MenuKind::Predefined, R"({})", "invalid args `item` for command `new`: command new missing required key item"},
      {MenuKind::Predefined, R"({"item": "Teleport"})",
       "invalid args `item` for command `new`: unknown predefined menu item \"Teleport\""},
      {MenuKind::Menu, R"([1])", "invalid args `options` for command `new`: invalid type: array, expected an object"},
  };
  for (const auto& [kind, options, error] : cases) {
    auto r = decode_menu_node(kind, json::parse(options), table, "new");
    ASSERT_FALSE(r) << options;
    EXPECT_EQ(r.error(), error);
  }
  auto accel = decode_menu_node(MenuKind::MenuItem, json::parse(R"({"accelerator": "Ctrl+Nope+P"})"), table, "new");
  ASSERT_FALSE(accel);
  // Only the prefix is pinned; the rest of the message comes from the accelerator reader.
  EXPECT_EQ(accel.error().rfind("invalid args `accelerator` for command `new`: ", 0), 0u);
}

TEST(MenuModel, ItemsAreReferencesOrInlineOptions) {
  ResourceTable table;
  auto first = make(MenuKind::MenuItem, R"({"id": "a", "text": "A"})", table);
  const Rid rid = table.add(first);
  // The items mix a [rid, kind] reference with inline options. Inline kinds follow from the keys:
  // "items" makes a Submenu, "item" a Predefined entry and "checked" a Check.
  auto menu = decode_menu_node(
      MenuKind::Menu,
      json::parse(R"({"items": [[)" + std::to_string(rid) +
                  R"(, "MenuItem"], {"id": "s", "text": "More", "items": [{"id": "b", "text": "B"}]}, )"
                  R"({"item": "Separator"}, {"id": "c", "checked": true}]})"),
      table, "new");
  ASSERT_TRUE(menu) << menu.error();
  const auto& items = menu.value()->items;
  ASSERT_EQ(items.size(), 4u);
  // Comparing the shared pointers shows the reference resolves to the very node in the table, not
  // a copy.
  EXPECT_EQ(items[0], first);
  EXPECT_EQ(items[1]->menu_kind(), MenuKind::Submenu);
  EXPECT_EQ(items[1]->items.at(0)->id, "b");
  EXPECT_EQ(items[2]->menu_kind(), MenuKind::Predefined);
  EXPECT_EQ(items[3]->menu_kind(), MenuKind::Check);
  // Inline items become resources of the table, so the page can reach them later.
  EXPECT_NE(table.find(items[1].get()), 0u);
  EXPECT_NE(table.find(items[1]->items.at(0).get()), 0u);

  // A lone reference, not wrapped in an array, also decodes as a one-item list. The "items"
  // argument is the key named in errors.
  auto single =
      decode_menu_items(json::parse("[" + std::to_string(rid) + R"(, "MenuItem"])"), table, "append", "items");
  ASSERT_TRUE(single) << single.error();
  ASSERT_EQ(single->size(), 1u);
  EXPECT_EQ(single->front(), first);
}

TEST(MenuModel, ReferencesMustNameALiveNodeOfThatKind) {
  ResourceTable table;
  auto item = make(MenuKind::MenuItem, R"({"id": "a"})", table);
  const Rid rid = table.add(item);
  // The first rid this table hands out is 1, so the kind-mismatch text names resource 1. An
  // unknown rid gives a message without the `invalid args` prefix. A rid given as a string is not
  // a reference, and its error repeats the value in compact JSON.
  const std::pair<std::string, std::string> cases[] = {
      {"[" + std::to_string(rid) + R"(, "Check"])",
       "invalid args `items` for command `append`: resource 1 is a MenuItem, not a Check"},
      {R"([77, "MenuItem"])", "resource id 77 is invalid"},
      {R"(["1", "MenuItem"])",
       R"(invalid args `items` for command `append`: expected a menu reference [rid, kind], got ["1","MenuItem"])"},
      {R"(true)",
       "invalid args `items` for command `append`: invalid type: boolean, expected [rid, kind] or item options"},
  };
  for (const auto& [value, error] : cases) {
    auto r = decode_menu_items(json::parse(value), table, "append", "items");
    ASSERT_FALSE(r) << value;
    EXPECT_EQ(r.error(), error) << value;
  }
}

TEST(MenuModel, InsertKeepsTheTreeSound) {
  ResourceTable table;
  auto menu = make(MenuKind::Menu, "{}", table);
  auto sub = make(MenuKind::Submenu, R"({"text": "Sub"})", table);
  auto inner = make(MenuKind::Submenu, R"({"text": "Inner"})", table);
  auto a = make(MenuKind::MenuItem, R"({"id": "a"})", table);
  auto b = make(MenuKind::MenuItem, R"({"id": "b"})", table);

  // Inserting b at position 0 puts it before a. Position 3 into a two-item menu is past the end
  // and refused.
  EXPECT_TRUE(insert_items(*menu, {a}, 0));
  EXPECT_TRUE(insert_items(*menu, {b}, 0));
  ASSERT_EQ(menu->items.size(), 2u);
  EXPECT_EQ(menu->items[0]->id, "b");
  auto past = insert_items(*menu, {a}, 3);
  ASSERT_FALSE(past);
  EXPECT_EQ(past.error(), "position 3 is past the end of the menu (2 items)");

  EXPECT_TRUE(insert_items(*sub, {inner}, 0));
  // inner is already inside sub, so putting sub into inner would close a loop. It is refused with
  // the same text as putting sub directly into itself.
  EXPECT_EQ(insert_items(*inner, {sub}, 0).error(), "a submenu cannot contain itself");
  EXPECT_EQ(insert_items(*sub, {sub}, 0).error(), "a submenu cannot contain itself");
  // A Menu can only be a root, and a MenuItem holds no children.
  EXPECT_EQ(insert_items(*sub, {menu}, 0).error(), "a Menu cannot be an item; use a Submenu");
  EXPECT_EQ(insert_items(*a, {b}, 0).error(), "a MenuItem has no items");
  // a entered menu through the first insert, and the refused insert at position 3 left the menu as
  // it was.
  EXPECT_TRUE(menu->contains(a.get()));
  EXPECT_FALSE(sub->contains(a.get()));
}

TEST(MenuModel, TheShellMenuBecomesAMenuOfPlainItemsInOrder) {
  auto show = rt::MenuItem::with_id("show", "Show Varnu", true, std::nullopt);
  auto quit = rt::MenuItem::with_id("quit", "Quit", false, std::string("CmdOrCtrl+Q"));
  ASSERT_TRUE(show && quit);
  auto menu = rt::Menu::with_items({show.value(), quit.value()});
  ASSERT_TRUE(menu);
  // Each shell item becomes a plain MenuItem node in the same order, keeping its id, text, enabled
  // flag and accelerator, with no children.
  auto tree = menu_tree(menu.value());
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->menu_kind(), MenuKind::Menu);
  ASSERT_EQ(tree->items.size(), 2u);
  const struct {
    std::string id, text;
    bool enabled;
    std::optional<std::string> accelerator;
  } want[] = {{"show", "Show Varnu", true, std::nullopt}, {"quit", "Quit", false, "CmdOrCtrl+Q"}};
  for (std::size_t i = 0; i < 2; ++i) {
    const MenuNode& node = *tree->items[i];
    EXPECT_EQ(node.menu_kind(), MenuKind::MenuItem) << i;
    EXPECT_EQ(node.id, want[i].id);
    EXPECT_EQ(node.text, want[i].text);
    EXPECT_EQ(node.enabled, want[i].enabled) << i;
    EXPECT_EQ(node.accelerator, want[i].accelerator) << i;
    EXPECT_TRUE(node.items.empty());
  }
  // An empty shell menu still gives a root node, with no items.
  EXPECT_TRUE(menu_tree(rt::Menu{})->items.empty());
}

// The first call registers the node, and the second reuses that entry. Both give
// [1,"mute","Check"], and the table ends with one entry.
TEST(MenuModel, DescribeAddsANodeOnceAndNamesIt) {
  ResourceTable table;
  auto a = make(MenuKind::Check, R"({"id": "mute"})", table);
  auto d1 = describe_node(a, table);
  auto d2 = describe_node(a, table);
  EXPECT_EQ(d1, d2);
  EXPECT_EQ(d1.dump(), R"([1,"mute","Check"])");
  EXPECT_EQ(table.size(), 1u);
}

}  // namespace
}  // namespace rt::plugins
