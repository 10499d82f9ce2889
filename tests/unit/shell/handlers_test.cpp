// What the tray menu, the tray icon and the shortcut decide to do.
#include <gtest/gtest.h>

#include "lib/shell.hpp"

namespace {

using shell::MenuAction;

TEST(Handlers, MenuItemsByExactId) {
  // Ids match only exactly. A different case, a trailing space, an empty id or an unknown id all
  // give None.
  const std::pair<const char*, MenuAction> cases[] = {
      {"show", MenuAction::Show},  {"hide", MenuAction::Hide}, {"quit", MenuAction::Quit}, {"Show", MenuAction::None},
      {"quit ", MenuAction::None}, {"", MenuAction::None},     {"exit", MenuAction::None},
  };
  for (const auto& [id, action] : cases) EXPECT_EQ(shell::menu_action_for(id), action) << '"' << id << '"';
}

TEST(Handlers, ShortcutTogglesOnPressOnly) {
  // Both events carry the same chord; only the state differs, and only Pressed toggles.
  EXPECT_TRUE(shell::shortcut_event_toggles({"shift+super+KeyV", rt::ShortcutState::Pressed}));
  EXPECT_FALSE(shell::shortcut_event_toggles({"shift+super+KeyV", rt::ShortcutState::Released}));
}

// Only a single Click with the left button released toggles. A press, other buttons, a double
// click and hover events do not, even with the left-up fields set.
TEST(Handlers, TrayTogglesOnLeftButtonReleaseOnly) {
  using K = rt::TrayEvent::Kind;
  struct Case {
    K kind;
    rt::MouseButton button;
    rt::MouseButtonState state;
    bool toggles;
  };
  const Case cases[] = {
      {K::Click, rt::MouseButton::Left, rt::MouseButtonState::Up, true},
      {K::Click, rt::MouseButton::Left, rt::MouseButtonState::Down, false},
      {K::Click, rt::MouseButton::Right, rt::MouseButtonState::Up, false},
      {K::Click, rt::MouseButton::Middle, rt::MouseButtonState::Up, false},
      {K::DoubleClick, rt::MouseButton::Left, rt::MouseButtonState::Up, false},
      {K::Enter, rt::MouseButton::Left, rt::MouseButtonState::Up, false},
      {K::Move, rt::MouseButton::Left, rt::MouseButtonState::Up, false},
      {K::Leave, rt::MouseButton::Left, rt::MouseButtonState::Up, false},
  };
  for (const auto& c : cases) {
    // A default event with just the three fields that matter set.
    rt::TrayEvent e;
    e.kind = c.kind;
    e.button = c.button;
    e.button_state = c.state;
    EXPECT_EQ(shell::tray_event_toggles(e), c.toggles) << int(c.kind) << "/" << int(c.button) << "/" << int(c.state);
  }
}

TEST(Handlers, ToggleShortcutParsesAsSuperShiftV) {
  // The constant must parse to exactly the Super and Shift modifiers with code KeyV.
  auto parsed = rt::Shortcut::parse(shell::kToggleShortcut);
  ASSERT_TRUE(parsed) << parsed.error();
  EXPECT_EQ(parsed.value().modifiers, rt::kModSuper | rt::kModShift);
  EXPECT_EQ(parsed.value().code, "KeyV");
}

}  // namespace
