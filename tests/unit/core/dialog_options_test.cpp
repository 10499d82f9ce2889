/*
 * Checks how JSON command arguments become dialog option structs, with the command name passed in
 * only to build error texts. decode_message_options yields a message, title, kind and an ordered
 * button list, and dismiss_button picks the button a dismissal answers with. decode_file_options
 * reads either a nested "options" object or the same keys at the top level. extension_pattern
 * turns one filter extension into a glob that ignores case.
 */
#include "dialog_options.hpp"

#include <gtest/gtest.h>

namespace rt::plugins {
namespace {

using json = nlohmann::json;

// Flattens the buttons into their labels, in order, so each case compares one vector.
std::vector<std::string> labels(const MessageOptions& o) {
  std::vector<std::string> out;
  for (const auto& b : o.buttons) out.push_back(b.label);
  return out;
}

TEST(MessageOptions, ButtonsAndTheAnswerOfADismissal) {
  struct Case {
    const char* args;
    std::vector<std::string> shown;  // in order
    std::string dismissed;
  };
  // In every case the cancelling or negative button comes before the affirmative one, and the
  // dismissal answers with that first label. An object of labels renames the buttons.
  // okButtonLabel and cancelButtonLabel override a preset's labels, and okButtonLabel alone
  // relabels the single default button.
  const Case cases[] = {
      {R"({"message": "m"})", {"Ok"}, "Ok"},
      {R"({"message": "m", "buttons": "OkCancel"})", {"Cancel", "Ok"}, "Cancel"},
      {R"({"message": "m", "buttons": "YesNo"})", {"No", "Yes"}, "No"},
      {R"({"message": "m", "buttons": "YesNoCancel"})", {"Cancel", "No", "Yes"}, "Cancel"},
      {R"({"message": "m", "buttons": {"ok": "Go", "cancel": "Stop"}})", {"Stop", "Go"}, "Stop"},
      {R"({"message": "m", "buttons": {"yes": "Ship", "no": "Wait"}})", {"Wait", "Ship"}, "Wait"},
      {R"({"message": "m", "buttons": "OkCancel", "okButtonLabel": "Save", "cancelButtonLabel": "Keep"})",
       {"Keep", "Save"},
       "Keep"},
      {R"({"message": "m", "okButtonLabel": "Got it"})", {"Got it"}, "Got it"},
  };
  for (const auto& c : cases) {
    auto o = decode_message_options(json::parse(c.args), "message");
    ASSERT_TRUE(o) << c.args << ": " << o.error();
    EXPECT_EQ(labels(o.value()), c.shown) << c.args;
    EXPECT_EQ(dismiss_button(o.value()).label, c.dismissed) << c.args;
  }
}

TEST(MessageOptions, KindTitleAndRefusals) {
  auto o =
      decode_message_options(json::parse(R"({"message": "Disk full", "title": "Oops", "kind": "error"})"), "message");
  ASSERT_TRUE(o);
  EXPECT_EQ(o->message, "Disk full");
  EXPECT_EQ(o->title, "Oops");
  EXPECT_EQ(o->kind, MessageKind::Error);

  // Each refusal reads "invalid args `<key>` for command `<command>`: <reason>", and the key named
  // is the one that failed, such as `kind` or `buttons`, not always `message`. An empty buttons
  // object is refused as well as a wrong type.
  const std::pair<const char*, const char*> refused[] = {
      {R"({})", "invalid args `message` for command `message`: command message missing required key message"},
      {R"({"message": 3})", "invalid args `message` for command `message`: invalid type: number, expected a string"},
      {R"({"message": "m", "kind": "loud"})",
       "invalid args `kind` for command `message`: unknown variant `loud`, expected one of `info`, `warning`, `error`"},
      {R"({"message": "m", "buttons": "Maybe"})",
       "invalid args `buttons` for command `message`: unknown variant `Maybe`, expected one of `Ok`, `OkCancel`, "
       "`YesNo`, `YesNoCancel`"},
      {R"({"message": "m", "buttons": {}})", "invalid args `buttons` for command `message`: no button given"},
      {R"({"message": "m", "buttons": {"ok": 1}})",
       "invalid args `buttons` for command `message`: the label of `ok` is not a string"},
      {R"({"message": "m", "buttons": 2})",
       "invalid args `buttons` for command `message`: invalid type: number, expected a string or an object"},
  };
  for (const auto& [args, error] : refused) {
    auto r = decode_message_options(json::parse(args), "message");
    ASSERT_FALSE(r) << args;
    EXPECT_EQ(r.error(), error);
  }
}

// ".JPG" comes back as "JPG": a leading dot is dropped and the letters keep their case, leaving
// case-blindness to the glob.
TEST(FileDialogOptions, ReadsNestedOrFlatOptions) {
  auto nested = decode_file_options(json::parse(R"({"options": {"title": "Pick", "multiple": true,
      "filters": [{"name": "Images", "extensions": ["png", ".JPG"]}], "defaultPath": "/tmp/x.png"}})"),
                                    "open");
  ASSERT_TRUE(nested) << nested.error();
  EXPECT_EQ(nested->title, "Pick");
  EXPECT_TRUE(nested->multiple);
  EXPECT_FALSE(nested->directory);
  ASSERT_EQ(nested->filters.size(), 1u);
  EXPECT_EQ(nested->filters[0].extensions, (std::vector<std::string>{"png", "JPG"}));
  EXPECT_EQ(nested->default_path, "/tmp/x.png");

  auto flat = decode_file_options(json::parse(R"({"directory": true, "canCreateDirectories": false})"), "open");
  ASSERT_TRUE(flat);
  EXPECT_TRUE(flat->directory);
  EXPECT_FALSE(flat->can_create_directories);

  // Refused are options that are not an object, wrong value types, filters that are not an array,
  // a filter without extensions, an empty extension and one holding a slash.
  const char* refused[] = {
      R"({"options": 5})",
      R"({"options": {"multiple": "yes"}})",
      R"({"options": {"filters": {"name": "x"}}})",
      R"({"options": {"filters": [{"name": "x"}]}})",
      R"({"options": {"filters": [{"name": "x", "extensions": [""]}]}})",
      R"({"options": {"filters": [{"name": "x", "extensions": ["a/b"]}]}})",
      R"({"options": {"title": 1}})",
  };
  for (const char* args : refused) EXPECT_FALSE(decode_file_options(json::parse(args), "open")) << args;
}

// Each letter becomes a bracket of its lower and upper form, while digits and dots stay as they
// are, so "mp4" gives "*.[mM][pP]4". A lone "*" stays a wildcard, but a star inside a name is
// bracketed so that it matches only a literal star.
TEST(FileDialogOptions, ExtensionPatternsIgnoreCase) {
  EXPECT_EQ(extension_pattern("png"), "*.[pP][nN][gG]");
  EXPECT_EQ(extension_pattern("tar.gz"), "*.[tT][aA][rR].[gG][zZ]");
  EXPECT_EQ(extension_pattern("mp4"), "*.[mM][pP]4");
  EXPECT_EQ(extension_pattern("*"), "*");
  EXPECT_EQ(extension_pattern("a*"), "*.[aA][*]");
}

}  // namespace
}  // namespace rt::plugins
