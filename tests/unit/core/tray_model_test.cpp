// The tray's model: icon and indicator ids, and the shell's menu items and menus.
#include <gtest/gtest.h>
#include <unistd.h>

#include "runtime/tray_model.hpp"

namespace {

// The icon id is the pid and a counter joined by a hyphen.
TEST(TrayIds, PidAndCounterJoinedByAHyphen) {
  EXPECT_EQ(rt::make_tray_icon_id(4242, 1), "4242-1");
  EXPECT_EQ(rt::make_tray_icon_id(7, 12), "7-12");
}

TEST(TrayIds, NextIdCountsUpWithinTheProcess) {
  // next_tray_icon_id uses this process's pid and a counter that rises by one per call; only
  // consecutive ids are compared, so the counter's start does not matter.
  const std::string prefix = std::to_string(::getpid()) + "-";
  std::string a = rt::next_tray_icon_id();
  std::string b = rt::next_tray_icon_id();
  ASSERT_EQ(a.rfind(prefix, 0), 0u) << a;
  ASSERT_EQ(b.rfind(prefix, 0), 0u) << b;
  EXPECT_EQ(std::stoul(b.substr(prefix.size())), std::stoul(a.substr(prefix.size())) + 1);
}

TEST(TrayIds, IndicatorIdIsAValidObjectPathElement) {
  // Hyphens, dots, slashes and spaces become underscores after the tray_icon_ prefix, and an empty
  // id gives the bare prefix.
  const std::pair<const char*, const char*> cases[] = {
      {"main", "tray_icon_main"},
      {"4242-1", "tray_icon_4242_1"},
      {"a.b/c d", "tray_icon_a_b_c_d"},
      {"", "tray_icon_"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(rt::indicator_id_for(in), out) << in;
}

TEST(TrayMenu, TheShellMenuKeepsItsOrder) {
  std::vector<rt::MenuItem> items;
  for (auto [id, text] : {std::pair{"show", "Show Varnu"}, std::pair{"hide", "Hide"}, std::pair{"quit", "Quit"}}) {
    // with_id takes an id, the text, an enabled flag and an optional accelerator text, and it
    // returns a result that fails on bad input.
    auto item = rt::MenuItem::with_id(id, text, true, std::nullopt);
    ASSERT_TRUE(item.ok()) << item.error();
    items.push_back(item.value());
  }
  // with_items keeps the items in the order given.
  auto menu = rt::Menu::with_items(items);
  ASSERT_TRUE(menu.ok()) << menu.error();
  ASSERT_EQ(menu.value().items().size(), 3u);
  EXPECT_EQ(menu.value().items()[0].text, "Show Varnu");
  EXPECT_EQ(menu.value().items()[1].id, "hide");
  EXPECT_EQ(menu.value().items()[2].id, "quit");
  EXPECT_TRUE(menu.value().items()[2].enabled);
  EXPECT_FALSE(menu.value().items()[2].accelerator.has_value());
}

TEST(TrayMenu, BadItemsAreRefused) {
  auto empty_id = rt::MenuItem::with_id("", "Nameless", true, std::nullopt);
  ASSERT_FALSE(empty_id.ok());
  EXPECT_NE(empty_id.error().find("empty id"), std::string::npos);

  // The accelerator is parsed as a shortcut, so its error carries the parser's unknown key
  // message.
  auto bad_accel = rt::MenuItem::with_id("quit", "Quit", true, std::string("Ctrl+Nope"));
  ASSERT_FALSE(bad_accel.ok());
  EXPECT_NE(bad_accel.error().find("unknown key \"Nope\""), std::string::npos) << bad_accel.error();

  // CmdOrCtrl+Q is accepted, and a disabled item is still valid.
  auto good_accel = rt::MenuItem::with_id("quit", "Quit", false, std::string("CmdOrCtrl+Q"));
  ASSERT_TRUE(good_accel.ok());
  EXPECT_FALSE(good_accel.value().enabled);

  // Items built directly skip with_id's checks, but with_items still refuses a repeated id.
  auto dup = rt::Menu::with_items({rt::MenuItem{"a", "A", true, {}}, rt::MenuItem{"a", "B", true, {}}});
  ASSERT_FALSE(dup.ok());
  EXPECT_NE(dup.error().find("\"a\" is used twice"), std::string::npos);
}

}  // namespace
