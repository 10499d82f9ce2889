/*
 * Checks the conversion of dropped URIs into the paths a page sees and back into file bytes.
 * paths_from_uris decodes the file URIs that name this machine, keeps their order and drops every
 * other URI. A decoded name that is not valid UTF-8 stays in its file-URI form, so the page always
 * gets UTF-8. native_path turns either form back into the exact bytes, display_path gives readable
 * text, and page_path does the native-to-page step.
 */
#include <gtest/gtest.h>

#include <glib.h>

#include "dragdrop_paths.hpp"
#include "runtime/dropped_paths.hpp"

namespace {

TEST(DropPaths, DecodesLocalFileUrisInOrderAndSkipsOthers) {
  // The machine's own host name counts as local, as do "localhost" and an empty host. Any other
  // host is skipped.
  const std::string host = g_get_host_name();
  const std::vector<std::string> uris = {
      "file:///tmp/b%20with%20blank.txt",
      "file:///tmp/a.txt",
      "https://example.invalid/x.png",  // not a local file
      "file://localhost/srv/%C3%A9t%C3%A9.pdf",
      "file://" + host + "/home/u/own-host.txt",
      "file://elsewhere.invalid/x",  // a file of another machine
      "file:relative",
      "not a uri",
      "file:///tmp/percent%25sign",
  };
  const std::vector<std::string> expected = {
      "/tmp/b with blank.txt", "/tmp/a.txt", "/srv/\xC3\xA9t\xC3\xA9.pdf", "/home/u/own-host.txt", "/tmp/percent%sign",
  };
  EXPECT_EQ(rt::detail::paths_from_uris(uris), expected);
  EXPECT_TRUE(rt::detail::paths_from_uris({}).empty());
}

TEST(DropPaths, ANameThatIsNoUtf8ReachesThePageAsItsFileUriAndComesBackAsTheSameBytes) {
  // A Latin-1 "é" (one byte 0xE9) and a name holding the replacement character itself: different files.
  const std::string latin1 = "/home/u/Downloads/\xE9t\xE9.txt";
  const std::string twin = "/home/u/Downloads/\xEF\xBF\xBDt\xEF\xBF\xBD.txt";
  // The first URI decodes to bytes that are not UTF-8, so it comes back unchanged as a URI. The
  // second decodes to valid UTF-8 and becomes a path. display_path shows both names alike, so only
  // native_path tells the two files apart.
  const auto paths = rt::detail::paths_from_uris(
      {"file:///home/u/Downloads/%E9t%E9.txt", "file:///home/u/Downloads/%EF%BF%BDt%EF%BF%BD.txt"});
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(paths[0], "file:///home/u/Downloads/%E9t%E9.txt");
  EXPECT_EQ(paths[1], twin) << "a UTF-8 name stays a plain path";
  EXPECT_EQ(rt::native_path(paths[0]), latin1);
  EXPECT_EQ(rt::native_path(paths[1]), twin);
  EXPECT_EQ(rt::display_path(paths[0]), twin) << "shown with the replacement character";
  EXPECT_EQ(rt::display_path(paths[1]), twin);
}

TEST(DropPaths, PagePathsRoundTripToTheirBytes) {
  const std::string cases[] = {
      "/tmp/plain.txt", "/tmp/with blank and %25.txt", "/srv/\xC3\xA9t\xC3\xA9.pdf",
      "/tmp/\xFF\xFE",  "/tmp/bad \xC3 half/\x80.bin", "/tmp/\xE9/quote\"and#hash?.txt",
  };
  // For every name, page_path must give valid UTF-8 that native_path reverses, and it may change a
  // name only when the name is not already UTF-8.
  for (const auto& native : cases) {
    const std::string page = rt::page_path(native);
    EXPECT_TRUE(g_utf8_validate(page.data(), static_cast<gssize>(page.size()), nullptr)) << page;
    EXPECT_EQ(rt::native_path(page), native) << page;
    const bool plain = g_utf8_validate(native.data(), static_cast<gssize>(native.size()), nullptr);
    EXPECT_EQ(page == native, plain) << page << ": only a name that is no UTF-8 changes form";
  }
}

TEST(DropPaths, FileAddressesThatNameNoLocalFileAreRefused) {
  // Refused are another host, an encoded NUL byte, a file URI without slashes and a malformed
  // percent escape. A plain relative path is passed through unchanged.
  for (const std::string bad : {"file://elsewhere.invalid/x", "file:///a%00b", "file:relative", "file://%zz/x"})
    EXPECT_EQ(rt::native_path(bad), std::nullopt) << bad;
  EXPECT_EQ(rt::native_path("file://localhost/tmp/%E9"), "/tmp/\xE9");
  EXPECT_EQ(rt::native_path("relative/path"), "relative/path");
}

}  // namespace
