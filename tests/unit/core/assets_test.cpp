// The asset table, Brotli decoding, and the custom scheme's fallbacks.
#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app_scheme_answer.hpp"
#include "runtime/assets.hpp"

rt::EmbeddedAssets fixture_site_assets();
rt::EmbeddedAssets fixture_bare_assets();
rt::EmbeddedAssets varnu_embedded_assets();

namespace {

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string as_text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

std::vector<std::uint8_t> compress(const std::string& text) {
  std::size_t size = BrotliEncoderMaxCompressedSize(text.size()) + 64;
  std::vector<std::uint8_t> out(size);
  EXPECT_TRUE(BrotliEncoderCompress(9, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                                    reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data()));
  out.resize(size);
  return out;
}

TEST(AssetTable, EveryFixtureFileRoundTripsExactly) {
  auto assets = fixture_site_assets();
  const std::filesystem::path root = FIXTURE_SITE_DIR;
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    ++files;
    std::string key = "/" + std::filesystem::relative(entry.path(), root).generic_string();
    auto body = assets.table->get(key);
    ASSERT_TRUE(body.has_value()) << key;
    EXPECT_EQ(as_text(*body), read_text(entry.path())) << key;
  }
  EXPECT_EQ(assets.table->keys().size(), files);
}

TEST(AssetTable, LookupIsExactAndCaseSensitive) {
  auto assets = fixture_site_assets();
  EXPECT_TRUE(assets.table->contains("/index.html"));
  for (const char* key : {"index.html", "/Index.html", "/index.html ", "/index.htm", "//index.html", "", "/"})
    EXPECT_FALSE(assets.table->get(key).has_value()) << '"' << key << '"';
}

TEST(AssetTable, InlineScriptsOfHtmlGetCspHashes) {
  auto assets = fixture_site_assets();
  // index.html has one inline script ("window.x = 1;") and one with src, which has no hash.
  ASSERT_EQ(assets.script_hashes.size(), 1u);
  EXPECT_EQ(assets.script_hashes[0], "'sha256-U1BU0BfAhaBREBgsEDDctSYokOF3U7hQUIj6mrtukfw='");
}

TEST(Brotli, RejectsCorruptAndTruncatedStreams) {
  auto good = compress(std::string(5000, 'a') + "tail");
  auto decoded = rt::brotli_decompress(good);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(as_text(*decoded), std::string(5000, 'a') + "tail");

  std::vector<std::uint8_t> truncated(good.begin(), good.end() - 2);
  EXPECT_FALSE(rt::brotli_decompress(truncated));
  std::vector<std::uint8_t> garbage = {0xff, 0xff, 0xff, 0xff, 0x00, 0x13};
  EXPECT_FALSE(rt::brotli_decompress(garbage));
  std::vector<std::uint8_t> trailing = good;
  trailing.push_back(0x42);
  EXPECT_FALSE(rt::brotli_decompress(trailing));
}

TEST(Brotli, DecompressesAtEveryCallIntoAFreshBuffer) {
  static const auto data = compress("hello");
  const rt::AssetEntry entries[] = {{"/a", data.data(), data.size()}};
  rt::StaticAssetTable table(entries);
  auto first = table.get("/a");
  auto second = table.get("/a");
  ASSERT_TRUE(first && second);
  EXPECT_NE(first->data(), second->data());
  EXPECT_EQ(as_text(*first), "hello");
}

struct FallbackCase {
  const char* path;
  const char* key;
  const char* type;
};

TEST(ResolveAsset, FallsBackThroughHtmlIndexAndRoot) {
  auto assets = fixture_site_assets();
  const FallbackCase cases[] = {
      {"", "/index.html", "text/html"},
      {"/", "/index.html", "text/html"},
      {"/index.html", "/index.html", "text/html"},
      {"index.html", "/index.html", "text/html"},
      {"/about", "/about.html", "text/html"},
      {"/docs", "/docs/index.html", "text/html"},
      {"/docs/", "/docs/index.html", "text/html"},
      {"/assets/app.js", "/assets/app.js", "text/javascript"},
      {"/assets/Style.CSS", "/assets/Style.CSS", "text/css"},
      {"/assets/big.txt", "/assets/big.txt", "text/plain"},
      {"/Index.html", "/index.html", "text/html"},
      {"/chats/42/thread", "/index.html", "text/html"},
      {"/assets/missing.js", "/index.html", "text/html"},
  };
  for (const auto& c : cases) {
    auto answer = rt::resolve_asset(*assets.table, c.path);
    EXPECT_EQ(answer.status, 200) << c.path;
    EXPECT_EQ(answer.key, c.key) << c.path;
    EXPECT_EQ(answer.content_type, c.type) << c.path;
    EXPECT_EQ(answer.body, assets.table->get(c.key).value()) << c.path;
  }
}

TEST(ResolveAsset, WithoutIndexAnUnknownPathIs500WithItsPath) {
  auto assets = fixture_bare_assets();
  auto found = rt::resolve_asset(*assets.table, "/readme.txt");
  EXPECT_EQ(found.status, 200);
  EXPECT_EQ(as_text(found.body), "only\n");

  auto answer = rt::resolve_asset(*assets.table, "/nowhere");
  EXPECT_EQ(answer.status, 500);
  EXPECT_EQ(as_text(answer.body), "asset not found: /nowhere");
  EXPECT_TRUE(answer.key.empty());
}

// The length the headers announce, or "" when they announce none.
std::string announced(const rt::HeaderList& headers) {
  for (const auto& [name, value] : headers)
    if (name == "Content-Length") return value;
  return {};
}

// Every answer of the app's scheme announces the length of what its GET sends; a HEAD has the GET's status, type and
// headers and sends nothing.
TEST(AppSchemeAnswer, AnnouncesItsLengthAndAHeadSendsNoBody) {
  auto site = fixture_site_assets();
  auto bare = fixture_bare_assets();
  struct Case {
    const char* what;
    const rt::Assets* table;
    const char* path;
    int status;
    std::string body;
  };
  const Case cases[] = {
      {"the root", site.table.get(), "/", 200, as_text(*site.table->get("/index.html"))},
      {"a script", site.table.get(), "/assets/app.js", 200, as_text(*site.table->get("/assets/app.js"))},
      {"a route of the page", site.table.get(), "/chats/42", 200, as_text(*site.table->get("/index.html"))},
      {"no index to fall back on", bare.table.get(), "/nowhere", 500, "asset not found: /nowhere"},
      {"no table", nullptr, "/x", 500, "asset not found: /x"},
  };
  const rt::HeaderList security = {{"X-Frame-Options", "DENY"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rt::SchemeAnswer get = rt::app_scheme_answer(c.table, c.path, false);
    rt::SchemeAnswer head = rt::app_scheme_answer(c.table, c.path, true);
    EXPECT_EQ(get.status, c.status);
    EXPECT_EQ(get.text, c.body);
    EXPECT_FALSE(get.head);
    const rt::HeaderList get_headers = rt::with_content_length(security, get);
    EXPECT_EQ(announced(get_headers), std::to_string(c.body.size()));
    EXPECT_EQ(get_headers.front(), security.front());
    EXPECT_EQ(head.status, get.status);
    EXPECT_EQ(head.reason, get.reason);
    EXPECT_EQ(head.content_type, get.content_type);
    EXPECT_TRUE(head.head);
    EXPECT_EQ(head.text, "");
    EXPECT_EQ(rt::with_content_length(security, head), get_headers);
  }
}

TEST(EmbeddedWebApp, HoldsExactlyTheBuiltFolder) {
  auto assets = varnu_embedded_assets();
  const std::filesystem::path dist = VARNU_DIST_DIR;
  ASSERT_TRUE(std::filesystem::is_regular_file(dist / "index.html")) << "web build missing at " << dist;
  auto index = assets.table->get("/index.html");
  ASSERT_TRUE(index.has_value());
  EXPECT_EQ(as_text(*index), read_text(dist / "index.html"));
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dist)) {
    if (!entry.is_regular_file()) continue;
    ++files;
    std::string key = "/" + std::filesystem::relative(entry.path(), dist).generic_string();
    EXPECT_TRUE(assets.table->contains(key)) << key;
  }
  EXPECT_EQ(assets.table->keys().size(), files);
  // Scripts are served as JavaScript, so module scripts load.
  for (auto key : assets.table->keys()) {
    if (key.ends_with(".js")) {
      EXPECT_EQ(rt::resolve_asset(*assets.table, key).content_type, "text/javascript") << key;
    }
  }
}

}  // namespace
