#include <gtest/gtest.h>

#include <glib.h>

#include "dragdrop_paths.hpp"

namespace {

TEST(DropPaths, DecodesLocalFileUrisInOrderAndSkipsOthers) {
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

}  // namespace
