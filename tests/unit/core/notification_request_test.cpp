/*
 * Checks that decode_notification reads the page's options into a request, and that
 * notify_parameters packs that request into the argument tuple of a notification call. The tuple
 * holds the app name, the number given, the icon, the title, a body, an empty action list, a hint
 * dictionary and -1. notification_ids reads the ids named by cancel and remove_active. Refusals
 * follow the runtime's "invalid args `key` for command" form.
 */
#include "notification_request.hpp"

#include <gtest/gtest.h>

namespace rt::plugins {
namespace {

using json = nlohmann::json;

TEST(NotificationRequest, OptionsMapToTheServiceCall) {
  auto r = decode_notification(json::parse(R"({"id": 7, "title": "Done", "body": "short", "largeBody": "long",
                                              "icon": "dialog-information", "sound": "bell", "group": "x"})"),
                               "notify");
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->id, 7);
  // g_variant_ref_sink takes over a possibly floating GVariant, so g_autoptr can release it.
  g_autoptr(GVariant) params = g_variant_ref_sink(notify_parameters(r.value(), "Varnu", 12));
  EXPECT_STREQ(g_variant_get_type_string(params), "(susssasa{sv}i)");
  g_autofree char* text = g_variant_print(params, FALSE);
  // largeBody is used as the body instead of body, and sound becomes a sound-name hint. id and
  // group do not appear in the tuple.
  EXPECT_STREQ(text, "('Varnu', 12, 'dialog-information', 'Done', 'long', [], {'sound-name': <'bell'>}, -1)");
}

TEST(NotificationRequest, SilentSuppressesTheSound) {
  auto r = decode_notification(json::parse(R"({"title": "Quiet", "sound": "bell", "silent": true})"), "notify");
  ASSERT_TRUE(r);
  g_autoptr(GVariant) params = g_variant_ref_sink(notify_parameters(r.value(), "App", 0));
  g_autofree char* text = g_variant_print(params, FALSE);
  // silent replaces the sound hint with suppress-sound. A missing icon and body become empty
  // strings.
  EXPECT_STREQ(text, "('App', 0, '', 'Quiet', '', [], {'suppress-sound': <true>}, -1)");
}

TEST(NotificationRequest, RefusalsNameTheKey) {
  // Mistyped id and silent are reported as "expected an integer" or "expected a boolean", without
  // the "invalid type" phrase used for strings and objects.
  const std::pair<const char*, const char*> cases[] = {
      {R"({})", "invalid args `title` for command `notify`: command notify missing required key title"},
      {R"({"title": 1})", "invalid args `title` for command `notify`: invalid type: number, expected a string"},
      {R"({"title": "t", "body": []})",
       "invalid args `body` for command `notify`: invalid type: array, expected a string"},
      {R"({"title": "t", "id": "7"})", "invalid args `id` for command `notify`: expected an integer"},
      {R"({"title": "t", "silent": 1})", "invalid args `silent` for command `notify`: expected a boolean"},
      {R"("text")", "invalid args `options` for command `notify`: invalid type: string, expected an object"},
  };
  for (const auto& [options, error] : cases) {
    auto r = decode_notification(json::parse(options), "notify");
    ASSERT_FALSE(r) << options;
    EXPECT_EQ(r.error(), error);
  }
}

TEST(NotificationRequest, IdsOfCancelAndRemoveActive) {
  // Ids may be bare numbers or objects with an "id", whose other fields are ignored. A string id
  // or a non-array value is refused.
  auto plain = notification_ids(json::parse(R"({"notifications": [1, 2]})"), "cancel");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain.value(), (std::vector<std::int64_t>{1, 2}));
  auto objects = notification_ids(json::parse(R"({"notifications": [{"id": 3, "tag": "x"}]})"), "remove_active");
  ASSERT_TRUE(objects);
  EXPECT_EQ(objects.value(), (std::vector<std::int64_t>{3}));
  EXPECT_EQ(notification_ids(json::parse("{}"), "cancel").error(),
            "invalid args `notifications` for command `cancel`: command cancel missing required key notifications");
  EXPECT_FALSE(notification_ids(json::parse(R"({"notifications": ["1"]})"), "cancel"));
  EXPECT_FALSE(notification_ids(json::parse(R"({"notifications": 1})"), "cancel"));
}

}  // namespace
}  // namespace rt::plugins
