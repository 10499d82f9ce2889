// The manifest's version and address parsing.
#include <gtest/gtest.h>

#include "runtime/config.hpp"

namespace {

// The third and fourth fields of the expected value hold the text after "-" (pre-release) and
// after "+" (build metadata). They stay empty when that part is absent.
TEST(Semver, AcceptsStrictVersions) {
  struct Case {
    const char* text;
    rt::Semver want;
  };
  // A pre-release identifier may start with zero when it also holds a letter ("0a"), though "01"
  // is refused below. Build metadata may keep leading zeros ("001").
  const Case cases[] = {
      {"0.2.1", {0, 2, 1, "", ""}},
      {"10.20.30", {10, 20, 30, "", ""}},
      {"1.0.0-alpha.1", {1, 0, 0, "alpha.1", ""}},
      {"1.0.0+build.5", {1, 0, 0, "", "build.5"}},
      {"1.0.0-rc.1+exp.sha.5114f85", {1, 0, 0, "rc.1", "exp.sha.5114f85"}},
      {"1.0.0-0a", {1, 0, 0, "0a", ""}},
      {"1.0.0+001", {1, 0, 0, "", "001"}},
  };
  for (const auto& c : cases) {
    auto v = rt::parse_semver(c.text);
    // ASSERT ends the case at once, so value() is never read from a failed result.
    ASSERT_TRUE(v) << c.text << ": " << v.error();
    EXPECT_EQ(v.value(), c.want) << c.text;
  }
}

TEST(Semver, RejectsMalformedVersions) {
  // The list covers too few or too many parts, leading zeros, a prefix, an empty pre-release or
  // build part, an empty identifier, surrounding spaces, an underscore and a component of twenty
  // digits.
  for (const char* text :
       {"", "1", "1.2", "1.2.3.4", "01.2.3", "1.02.3", "v1.2.3", "1.2.3-", "1.2.3+", "1.2.3-01", "1.2.3-a..b", " 1.2.3",
        "1.2.3 ", "1.-2.3", "a.b.c", "1.2.3-a_b", "99999999999999999999.0.0"}) {
    auto v = rt::parse_semver(text);
    EXPECT_FALSE(v) << '"' << text << '"';
    if (!v) {
      // The error must quote the refused text. For "" the check always passes, since find("")
      // returns 0.
      EXPECT_NE(v.error().find(text), std::string::npos) << "error names the text: " << v.error();
    }
  }
}

// The parser lowercases scheme and host, leaves the port empty when none is written, gives an
// empty path "/", strips "?" and "#" from query and fragment, and keeps the brackets of an IPv6
// host.
TEST(Url, ParsesAbsoluteAddresses) {
  auto dev = rt::parse_url("http://localhost:1420/");
  ASSERT_TRUE(dev) << dev.error();
  EXPECT_EQ(dev->scheme, "http");
  EXPECT_EQ(dev->host, "localhost");
  EXPECT_EQ(dev->port, 1420);
  EXPECT_EQ(dev->path, "/");
  EXPECT_EQ(dev->text, "http://localhost:1420/");

  auto full = rt::parse_url("HTTPS://Example.COM/a/b?x=1&y=2#top");
  ASSERT_TRUE(full);
  EXPECT_EQ(full->scheme, "https");
  EXPECT_EQ(full->host, "example.com");
  EXPECT_FALSE(full->port);
  EXPECT_EQ(full->path, "/a/b");
  EXPECT_EQ(full->query, "x=1&y=2");
  EXPECT_EQ(full->fragment, "top");

  auto bare = rt::parse_url("varnu://localhost");
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->path, "/");

  auto v6 = rt::parse_url("http://[::1]:8080/health");
  ASSERT_TRUE(v6) << v6.error();
  EXPECT_EQ(v6->host, "[::1]");
  EXPECT_EQ(v6->port, 8080);
}

TEST(Url, RejectsWhatIsNotAnAbsoluteAddress) {
  // Refused are a missing scheme, an empty host, an empty, out-of-range or non-numeric port, user
  // info, a scheme starting with a digit, blanks and an unclosed IPv6 bracket.
  for (const char* text :
       {"", "localhost:1420", "//host/", "http://", "http://:80/", "http://host:/", "http://host:99999/",
        "http://host:12a/", "http://user@host/", "1http://host/", "http://ho st/", "http://host/a b", "http://[::1/"}) {
    EXPECT_FALSE(rt::parse_url(text)) << '"' << text << '"';
  }
}

}  // namespace
