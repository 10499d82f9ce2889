// The default menu, without a display: its submenus and their predefined items in order, each node a fresh id.
#include "default_menu.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace rt::plugins {
namespace {

TEST(DefaultMenu, HoldsTheUsualSubmenusOfPredefinedItemsUnderFreshIds) {
  using P = Predefined;
  struct Expected {
    const char* text;
    std::vector<P> items;
  };
  const Expected expected[] = {
      {"File", {P::CloseWindow, P::Quit}},
      {"Edit", {P::Undo, P::Redo, P::Separator, P::Cut, P::Copy, P::Paste, P::SelectAll}},
      {"View", {P::Fullscreen}},
      {"Window", {P::Minimize, P::Maximize, P::Separator, P::CloseWindow}},
      {"Help", {P::About}},
  };
  auto menu = default_menu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->menu_kind(), MenuKind::Menu);
  ASSERT_EQ(menu->items.size(), std::size(expected));
  std::set<std::string> ids = {menu->id};
  for (std::size_t i = 0; i < menu->items.size(); ++i) {
    const auto& sub = menu->items[i];
    SCOPED_TRACE(expected[i].text);
    EXPECT_EQ(sub->menu_kind(), MenuKind::Submenu);
    EXPECT_EQ(sub->text, expected[i].text);
    ids.insert(sub->id);
    ASSERT_EQ(sub->items.size(), expected[i].items.size());
    for (std::size_t j = 0; j < sub->items.size(); ++j) {
      const auto& item = sub->items[j];
      EXPECT_EQ(item->menu_kind(), MenuKind::Predefined);
      EXPECT_EQ(item->predefined, expected[i].items[j]);
      EXPECT_EQ(item->text, default_predefined_text(expected[i].items[j]));
      ids.insert(item->id);
    }
  }
  std::size_t nodes = 1;
  for (const auto& sub : menu->items) nodes += 1 + sub->items.size();
  EXPECT_EQ(ids.size(), nodes) << "every node has an id of its own";
  // A second call builds a tree of its own: the page may hold and change both.
  auto again = default_menu();
  EXPECT_NE(again, menu);
  EXPECT_EQ(ids.count(again->id), 0u);
}

}  // namespace
}  // namespace rt::plugins
