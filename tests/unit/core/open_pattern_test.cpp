// The open pattern: which addresses may be handed to the desktop's handler. One table for every opener of the program
// (the shell plugin, open_url, navigations the window hands to the desktop), which all ask this one check.
#include <gtest/gtest.h>

#include <string>

#include "runtime/open_pattern.hpp"

namespace {

using namespace std::string_literals;

TEST(OpenPattern, Table) {
  struct Case {
    std::string url;
    bool opens;
  };
  const Case cases[] = {
      // The opener's schemes, in lower case, then a word character and at least one more character.
      {"https://example.org", true},
      {"https://example.org/a?b=c#d", true},
      {"https://example.com/a?b", true},
      {"http://ab", true},
      {"http://127.0.0.1:8080/", true},
      {"mailto:team@example.org", true},
      {"mailto:someone@x.org", true},
      {"tel:12", true},
      {"tel:0123", true},
      {"https://_x", true},
      {"https://\xc3\xa9t\xc3\xa9.fr", true},  // a letter of another script counts
      {"https://\xe4\xb8\xad\xe6\x96\x87", true},
      {"https://a", false},
      {"https://", false},
      {"tel:+123", false},  // "+" is not a word character
      {"https://-x", false},
      {"HTTPS://example.org", false},
      {"HTTPS://x.org", false},
      {"Http://example.org", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"asset://localhost/%2Fhome", false},
      {"ftp://example.org", false},
      {"ftp://x.org", false},
      {"example.org", false},
      {"/home/user/file.txt", false},
      {"/usr/bin/xterm", false},
      {"", false},
      {"https://\xff\xfe", false},  // no UTF-8: no word character
      // A control character or a blank anywhere: desktop handlers split or cut addresses there.
      {"https://a\n", false},
      {"https://a\nb", false},
      {"https://ab\nc", false},
      {"https://\n", false},
      {"https://x.org/\n", false},
      {"https://example.org/\r\nX: y", false},  // header-like tail
      {"https://example.org/\t", false},
      {"https://example.org\x7f", false},   // DEL
      {"https://example.org/\x01", false},  // C0 control
      {" https://example.org", false},      // a blank before the scheme
      {"https:// example.org", false},      // a blank after the scheme
      {"https://a b", false},               // a blank in the host
      {"https://example.org/a b", false},   // a blank in the path
      {"mailto:a@b.org?subject=Hi there", false},
      {"https://example.org/\xc2\x85", false},      // NEL, a C1 control
      {"https://example.org/\xc2\xa0", false},      // no-break space
      {"https://example.org/\xe3\x80\x80", false},  // ideographic space
      {"https://example.org/\xe2\x80\xa8", false},  // line separator
      // The text is taken with its length: a NUL is part of it and refuses it, wherever it stands.
      {"https://example.org/\0x"s, false},
      {"https://example.org\0"s, false},
      {"\0https://example.org"s, false},
      {"open_url\0https://example.org"s, false},
      // Percent-encoded, the same characters are ordinary text of the address.
      {"https://example.org/a%20b%0Ac", true},
      {"https://example.org/%00", true},
  };
  for (const auto& c : cases) EXPECT_EQ(rt::matches_open_pattern(c.url), c.opens) << c.url;
}

}  // namespace
