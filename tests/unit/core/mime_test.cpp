// Content types by the extension after the last ".", case-insensitive.
#include <gtest/gtest.h>

#include "runtime/assets.hpp"

namespace {

// Only the final path component is looked at. A directory with dots does not lend an extension,
// and a name that is just a dot plus letters, like ".png", has none. Matching ignores case, and an
// unknown, empty or trailing extension falls back to application/octet-stream.
TEST(MimeTable, ByLastExtensionCaseInsensitive) {
  const std::pair<const char*, const char*> cases[] = {
      {"/index.html", "text/html"},
      {"/assets/index-DIBDB3RF.js", "text/javascript"},
      {"/assets/index-DdSWv1Xc.css", "text/css"},
      {"/a/b.MJS", "text/javascript"},
      {"photo.JPG", "image/jpeg"},
      {"photo.jpeg", "image/jpeg"},
      {"icon.svg", "image/svg+xml"},
      {"data.json", "application/json"},
      {"font.woff2", "font/woff2"},
      {"module.wasm", "application/wasm"},
      {"x.tar.gz", "application/gzip"},
      {"report.final.PDF", "application/pdf"},
      {"notes.txt", "text/plain"},
      {"Makefile", "application/octet-stream"},
      {"/dir.with.dots/README", "application/octet-stream"},
      {"trailing.", "application/octet-stream"},
      {"archive.unknownext", "application/octet-stream"},
      {"", "application/octet-stream"},
      {".png", "application/octet-stream"},
      {"/a/.hidden.png", "image/png"},
      {"feed.XML", "text/xml"},
  };
  // The path is printed on failure to name the failing case.
  for (const auto& [path, type] : cases) EXPECT_EQ(rt::mime_for_path(path), type) << path;
}

}  // namespace
