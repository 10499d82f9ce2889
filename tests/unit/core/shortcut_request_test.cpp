/*
 * Checks shortcuts_arg, which reads either a "shortcuts" list or one "shortcut" text from a
 * command's JSON args. It returns pairs of the text as given and its parsed Shortcut. It also
 * checks shortcut_event_payload, which builds the JSON for a key event. Every refusal begins with
 * the argument and command names.
 */
#include "shortcut_request.hpp"

#include <gtest/gtest.h>

namespace rt::plugins {
namespace {

using json = nlohmann::json;

TEST(ShortcutRequest, ListsOrOneShortcutKeepTheirText) {
  // Each pair keeps the caller's text in first and the parsed shortcut in second.
  auto list = shortcuts_arg(json::parse(R"({"shortcuts": ["Ctrl+Alt+K", "super+shift+KeyV"]})"), "register");
  ASSERT_TRUE(list) << list.error();
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ(list->at(0).first, "Ctrl+Alt+K");
  EXPECT_EQ(list->at(0).second.to_string(), "control+alt+KeyK");
  EXPECT_EQ(list->at(1).second.to_string(), "shift+super+KeyV");
  // A single "shortcut" key gives a list of one.
  auto one = shortcuts_arg(json::parse(R"({"shortcut": "F5"})"), "unregister");
  ASSERT_TRUE(one);
  EXPECT_EQ(one->at(0).second.to_string(), "F5");
}

TEST(ShortcutRequest, Refusals) {
  // A missing key, an empty list and a bare string are refused, and so are two spellings of one
  // shortcut, with both texts named.
  const std::pair<const char*, const char*> cases[] = {
      {R"({})", "invalid args `shortcuts` for command `register`: command register missing required key shortcuts"},
      {R"({"shortcuts": []})", "invalid args `shortcuts` for command `register`: no shortcut given"},
      {R"({"shortcuts": "Ctrl+K"})",
       "invalid args `shortcuts` for command `register`: invalid type: string, expected a sequence of strings"},
      {R"({"shortcuts": ["Ctrl+K", "control+KeyK"]})",
       "invalid args `shortcuts` for command `register`: \"control+KeyK\" is the same shortcut as \"Ctrl+K\""},
  };
  for (const auto& [args, error] : cases) {
    auto r = shortcuts_arg(json::parse(args), "register");
    ASSERT_FALSE(r) << args;
    EXPECT_EQ(r.error(), error);
  }
  auto bad = shortcuts_arg(json::parse(R"({"shortcuts": ["Ctrl+Nope+K"]})"), "register");
  ASSERT_FALSE(bad);
  // The parser's part of the message varies, so only the prefix is checked; rfind at position 0
  // tests for a prefix.
  EXPECT_EQ(bad.error().rfind("invalid args `shortcuts` for command `register`: ", 0), 0u);
}

TEST(ShortcutRequest, EventPayloadNamesTheShortcutAndState) {
  // The payload's id is the canonical text and shortcut is the caller's text, so a page can match
  // either one.
  EXPECT_EQ(shortcut_event_payload("Ctrl+Alt+K", ShortcutEvent{"control+alt+KeyK", ShortcutState::Pressed}).dump(),
            R"({"id":"control+alt+KeyK","shortcut":"Ctrl+Alt+K","state":"Pressed"})");
  EXPECT_EQ(shortcut_event_payload("F5", ShortcutEvent{"F5", ShortcutState::Released})["state"], "Released");
}

}  // namespace
}  // namespace rt::plugins
