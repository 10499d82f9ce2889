// The open pattern: which addresses may be handed to the desktop's handler.
#include <gtest/gtest.h>

#include <string>

#include "runtime/open_pattern.hpp"

namespace {

TEST(OpenPattern, SchemesAndTheFirstCharacter) {
  struct Case {
    std::string url;
    bool opens;
  };
  const Case cases[] = {
      {"https://example.org/a?b=c#d", true},
      {"http://ab", true},
      {"mailto:team@example.org", true},
      {"tel:12", true},
      {"https://\xc3\xa9t\xc3\xa9.fr", true},
      {"https://_x", true},
      {"https://a", false},
      {"https://", false},
      {"tel:+123", false},
      {"HTTPS://example.org", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"asset://localhost/%2Fhome", false},
      {"", false},
      {"https://\xff\xfe", false},
  };
  for (const auto& c : cases) EXPECT_EQ(rt::matches_open_pattern(c.url), c.opens) << c.url;
}

TEST(OpenPattern, RefusesControlCharactersAndBlanksAnywhere) {
  const std::string refused[] = {
      "https://ab\nc",                     // a line feed later in the address
      "https://example.org/\r\nX: y",      // header-like tail
      "https://example.org/\t",            // tab
      "https://example.org\x7f",           // DEL
      "https://example.org/\x01",          // C0 control
      "https:// example.org",              // a blank after the scheme
      "https://example.org/a b",           // a blank in the path
      "mailto:a@b.org?subject=Hi there",   // a blank in a mail address's query
      "https://example.org/\xc2\x85",      // NEL, a C1 control
      "https://example.org/\xc2\xa0",      // no-break space
      "https://example.org/\xe3\x80\x80",  // ideographic space
      "https://example.org/\xe2\x80\xa8",  // line separator
      std::string("https://example.org/\0x", 22),
  };
  for (const auto& url : refused) EXPECT_FALSE(rt::matches_open_pattern(url)) << url;
  // Percent-encoded, the same characters are ordinary text of the address.
  EXPECT_TRUE(rt::matches_open_pattern("https://example.org/a%20b%0Ac"));
}

}  // namespace
