/*
 * Checks Shortcut::parse. Texts in any case, spacing or modifier order, and with modifier aliases,
 * map to one canonical text and a keysym for the key. Refused texts give an error that names the
 * bad part and quotes the whole input. The canonical text puts modifiers in a fixed order, shift
 * before super and control before alt, and ends with the key's code name.
 */
#include <gtest/gtest.h>

#include "runtime/global_shortcut.hpp"

namespace {

// One accepted input, with its expected canonical to_string and the keysym parse derives for the
// key.
struct Good {
  const char* text;
  const char* canonical;
  const char* keysym;
};

TEST(ShortcutParse, AcceptsSpellingsAndCanonicalises) {
  // CmdOrCtrl becomes control and meta becomes super, bare letters and digits become KeyX and
  // DigitN, and aliases such as Esc take the code's own name.
  const Good cases[] = {
      {"super+shift+KeyV", "shift+super+KeyV", "v"},
      {"Super+Shift+V", "shift+super+KeyV", "v"},
      {"shift+super+v", "shift+super+KeyV", "v"},
      {" Super + Shift + V ", "shift+super+KeyV", "v"},
      {"CmdOrCtrl+Q", "control+KeyQ", "q"},
      {"ctrl+alt+Delete", "control+alt+Delete", "Delete"},
      {"Control+Digit1", "control+Digit1", "1"},
      {"alt+7", "alt+Digit7", "7"},
      {"F12", "F12", "F12"},
      {"meta+f1", "super+F1", "F1"},
      {"shift+PageDown", "shift+PageDown", "Next"},
      {"Ctrl+Space", "control+Space", "space"},
      {"option+Esc", "alt+Escape", "Escape"},
      {"super+Numpad3", "super+Numpad3", "KP_3"},
      {"ctrl+ArrowUp", "control+ArrowUp", "Up"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto parsed = rt::Shortcut::parse(c.text);
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    EXPECT_EQ(parsed.value().to_string(), c.canonical);
    EXPECT_EQ(parsed.value().keysym, c.keysym);
  }
}

TEST(ShortcutParse, ModifierBits) {
  // modifiers is a bit set, so the order the modifiers are spelled in changes neither it nor
  // equality, while a missing shift makes two shortcuts differ.
  auto s = rt::Shortcut::parse("Super+Shift+V");
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(s.value().modifiers, rt::kModSuper | rt::kModShift);
  EXPECT_EQ(s.value(), rt::Shortcut::parse("shift+super+KeyV").value());
  EXPECT_FALSE(s.value() == rt::Shortcut::parse("super+KeyV").value());
}

struct Bad {
  const char* text;
  const char* names;  // the part the error must name
};

TEST(ShortcutParse, ErrorsNameTheBadPart) {
  // A trailing plus or an empty text gives missing key, a text that ends on a modifier names that
  // modifier, and F0 and F25 are unknown keys.
  const Bad cases[] = {
      {"super+hyper+V", "unknown modifier \"hyper\""},
      {"super+shift+Foo", "unknown key \"Foo\""},
      {"super+shift", "missing key after modifier \"shift\""},
      {"super+shift+", "missing key"},
      {"", "missing key"},
      {"shift+shift+V", "modifier \"shift\" given twice"},
      {"super++V", "empty part"},
      {"F0", "unknown key \"F0\""},
      {"F25", "unknown key \"F25\""},
      {"KeyVV", "unknown key \"KeyVV\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto parsed = rt::Shortcut::parse(c.text);
    ASSERT_FALSE(parsed.ok());
    EXPECT_NE(parsed.error().find(c.names), std::string::npos) << parsed.error();
    // Each error must also quote the full input text, so the message shows what was parsed.
    EXPECT_NE(parsed.error().find(std::string("\"") + c.text + "\""), std::string::npos) << parsed.error();
  }
}

}  // namespace
