#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "asset_protocol_answer.hpp"
#include "asset_protocol_scope.hpp"

namespace fs = std::filesystem;

namespace {

class AssetScopeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/asset-scope-XXXXXX";
    ASSERT_NE(g_mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    home_ = root_ + "/home";
    fs::create_directories(home_ + "/Downloads/sub");
    fs::create_directories(home_ + "/Downloads-evil");
    fs::create_directories(home_ + "/real-pictures");
    fs::create_directories(home_ + "/.local/share/app.test");
    write(home_ + "/Downloads/file.txt");
    write(home_ + "/Downloads/with blank %.txt");
    write(home_ + "/Downloads/sub/deep.png");
    write(home_ + "/Downloads-evil/x.txt");
    write(home_ + "/secret.txt");
    write(home_ + "/real-pictures/p.png");
    write(home_ + "/.local/share/app.test/store.json");
    fs::create_symlink("../secret.txt", home_ + "/Downloads/link-out");
    fs::create_symlink(home_ + "/Downloads/file.txt", home_ + "/link-in");
    fs::create_symlink(home_ + "/real-pictures", home_ + "/Pictures");  // a symlinked base folder still works
    folders_ = {{"APPDATA", home_ + "/.local/share/app.test"},
                {"DOWNLOAD", home_ + "/Downloads/"},
                {"PICTURE", home_ + "/Pictures"}};
  }
  void TearDown() override { fs::remove_all(root_); }

  static void write(const std::string& path) { std::ofstream(path) << "x"; }

  rt::AssetScope scope(std::vector<std::string> patterns) const {
    auto folders = folders_;
    return rt::AssetScope(patterns, [folders](std::string_view name) -> std::optional<std::string> {
      auto it = folders.find(std::string(name));
      if (it == folders.end()) return std::nullopt;
      return it->second;
    });
  }

  static std::string encode(const std::string& path) {
    std::unique_ptr<char, decltype(&g_free)> e(g_uri_escape_string(path.c_str(), nullptr, FALSE), &g_free);
    return "/" + std::string(e.get());
  }

  std::string root_, home_;
  std::map<std::string, std::string> folders_;
};

TEST_F(AssetScopeTest, DecidesRequestsByCanonicalPath) {
  auto s = scope({"$APPDATA/**", "$DOWNLOAD/**", "$DOCUMENT/**", "$DESKTOP/**", "$PICTURE/**"});
  using K = rt::AssetDecision::Kind;
  struct Case {
    std::string path;
    K kind;
  } cases[] = {
      {home_ + "/Downloads/file.txt", K::Serve},
      {home_ + "/Downloads/with blank %.txt", K::Serve},
      {home_ + "/Downloads/sub/deep.png", K::Serve},
      {home_ + "/.local/share/app.test/store.json", K::Serve},
      {home_ + "/Pictures/p.png", K::Serve},
      {home_ + "/real-pictures/p.png", K::Serve},
      {home_ + "/link-in", K::Serve},                      // a link from outside to a file inside
      {home_ + "/secret.txt", K::Forbidden},               // below home, outside the scopes
      {home_ + "/Downloads/../secret.txt", K::Forbidden},  // ".." out of the folder
      {home_ + "/Downloads/sub/../../secret.txt", K::Forbidden},
      {home_ + "/Downloads/link-out", K::Forbidden},    // symlink pointing out
      {home_ + "/Downloads-evil/x.txt", K::Forbidden},  // prefix trick
      {home_ + "/Downloads", K::Forbidden},             // the folder itself is not below it
      {home_ + "/Downloads/sub", K::NotFound},          // inside, but not a file
      {home_ + "/Downloads/missing.txt", K::NotFound},
      {home_ + "/missing.txt", K::Forbidden},  // outside: no hint whether it exists
      {"/etc/passwd", K::Forbidden},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto decision = rt::decide_asset_request(s, encode(c.path));
    EXPECT_EQ(decision.kind, c.kind);
    if (c.kind == K::Serve) {
      EXPECT_EQ(decision.path, fs::canonical(c.path).string());
    }
  }
}

TEST_F(AssetScopeTest, RejectsMalformedRequestPaths) {
  auto s = scope({"$DOWNLOAD/**"});
  using K = rt::AssetDecision::Kind;
  for (std::string bad : {"relative%2Fpath", "/%zz", "/%2Fhome%00x", ""}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(rt::decide_asset_request(s, bad).kind, K::BadRequest);
  }
  EXPECT_EQ(rt::decide_asset_request(s, "/..%2F..%2Fetc%2Fpasswd").kind, K::Forbidden);
  // An unencoded absolute path is accepted as well.
  EXPECT_EQ(rt::decide_asset_request(s, home_ + "/Downloads/file.txt").kind, K::Serve);
}

TEST_F(AssetScopeTest, UnresolvableOrUnsafePatternsGrantNothing) {
  auto s = scope({"$VIDEO/**", "/abs/**", "$DOWNLOAD/../**", "$NOPE", "$DOWNLOAD/*.png"});
  EXPECT_EQ(s.rejected(), (std::vector<std::string>{"$VIDEO/**", "/abs/**", "$DOWNLOAD/../**", "$NOPE"}));
  EXPECT_FALSE(s.allows(home_ + "/secret.txt"));
  EXPECT_FALSE(s.allows(home_ + "/Downloads/file.txt"));      // only *.png directly below
  EXPECT_FALSE(s.allows(home_ + "/Downloads/sub/deep.png"));  // "*" does not cross "/"
  auto pngs = scope({"$DOWNLOAD/**/*.png"});
  EXPECT_TRUE(pngs.allows(home_ + "/Downloads/sub/deep.png"));
}

TEST(PathGlob, MatchesRelativePaths) {
  struct Case {
    const char* pattern;
    const char* text;
    bool match;
  } cases[] = {
      {"**", "a", true},
      {"**", "a/b/c", true},
      {"*", "a", true},
      {"*", "a/b", false},
      {"*.png", "x.png", true},
      {"*.png", "d/x.png", false},
      {"**/*.png", "d/e/x.png", true},
      {"**/*.png", "d/e/x.jpg", false},
      {"a?c", "abc", true},
      {"a?c", "a/c", false},
      {"sub/*", "sub/x", true},
      {"sub/*", "subx/y", false},
      {"**/b/**", "a/b/c", true},
      {"**/b/**", "a/c", false},
      {"a**", "a/x/y", true},
      {"", "", true},
      {"", "x", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.text);
    EXPECT_EQ(rt::path_glob_match(c.pattern, c.text), c.match);
  }
}

TEST(NormalizeAbsolute, CollapsesDotsAndSlashes) {
  EXPECT_EQ(rt::normalize_absolute("/a//b/./c/../d"), "/a/b/d");
  EXPECT_EQ(rt::normalize_absolute("/../../x"), "/x");
  EXPECT_EQ(rt::normalize_absolute("/"), "/");
  EXPECT_EQ(rt::normalize_absolute("a/b"), std::nullopt);
  EXPECT_EQ(rt::normalize_absolute(""), std::nullopt);
}

TEST(XdgBaseFolders, AppDataIsNamedByTheIdentifier) {
  auto resolve = rt::xdg_base_folders("app.varnu.desktop");
  EXPECT_EQ(resolve("APPDATA"), std::string(g_get_user_data_dir()) + "/app.varnu.desktop");
  EXPECT_EQ(resolve("UNKNOWN"), std::nullopt);
  EXPECT_EQ(rt::xdg_base_folders("")("APPDATA"), std::nullopt);
}

}  // namespace

namespace {

TEST_F(AssetScopeTest, SpecialFoldersThatAreHomeOrAboveItAreDisabled) {
  fs::create_symlink(home_, root_ + "/home-link");
  struct Case {
    std::string dir;
    bool disabled;
  } cases[] = {
      {home_, true},
      {home_ + "/", true},
      {home_ + "/./", true},
      {root_ + "/home-link", true},  // the same folder through a link
      {root_, true},                 // contains home
      {"/", true},
      {"relative/dir", true},
      {home_ + "/Downloads", false},
      {home_ + "/Downloads-evil", false},
      {home_ + "x", false},  // a sibling whose name starts like home
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dir);
    EXPECT_EQ(rt::special_dir_disabled(c.dir, home_), c.disabled);
  }
}

}  // namespace

namespace {

TEST_F(AssetScopeTest, TheWebEnginesOwnDataIsNeverServed) {
  const std::string data = home_ + "/.local/share/app.test";
  fs::create_directories(data + "/localstorage");
  fs::create_directories(data + "/storage/x");
  fs::create_directories(data + "/exports");
  write(data + "/cookies.sqlite");
  write(data + "/cookies.sqlite-wal");
  write(data + "/localstorage/varnu_localhost_0.localstorage");
  write(data + "/storage/x/y");
  write(data + "/exports/report.pdf");
  write(data + "/cookies.sqlite.txt.bak");
  auto allow = scope({"$APPDATA/**"});
  auto deny = scope(rt::web_engine_data_patterns());
  EXPECT_TRUE(deny.rejected().empty());
  using K = rt::AssetDecision::Kind;
  struct Case {
    std::string path;
    K kind;
  } cases[] = {
      {data + "/cookies.sqlite", K::Forbidden},
      {data + "/cookies.sqlite-wal", K::Forbidden},
      {data + "/cookies.sqlite.txt.bak", K::Forbidden},  // the glob takes in every name that starts so
      {data + "/localstorage/varnu_localhost_0.localstorage", K::Forbidden},
      {data + "/storage/x/y", K::Forbidden},
      {data + "/localstorage/../cookies.sqlite", K::Forbidden},
      {data + "/localstorage/missing", K::Forbidden},  // no hint either
      {data + "/exports/report.pdf", K::Serve},
      {data + "/store.json", K::Serve},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(rt::decide_asset_request(allow, encode(c.path), &deny).kind, c.kind);
  }
  // Without the denial the same cookie file would be inside the scope.
  EXPECT_EQ(rt::decide_asset_request(allow, encode(data + "/cookies.sqlite")).kind, K::Serve);
}

}  // namespace

namespace {

using Kind = rt::AssetDecision::Kind;

TEST_F(AssetScopeTest, OpensOnlyWhatItChecked) {
  auto s = scope({"$DOWNLOAD/**"});
  auto deny = scope({"$DOWNLOAD/sub/**"});
  const std::string dl = home_ + "/Downloads";
  std::ofstream(dl + "/five.txt") << "12345";
  ASSERT_EQ(mkfifo((dl + "/pipe").c_str(), 0600), 0);
  fs::create_hard_link(home_ + "/secret.txt", dl + "/hard-link");
  fs::create_symlink(dl + "/five.txt", dl + "/link-in");
  fs::create_directories(dl + "/folder");

  rt::OpenedAsset good = rt::open_checked_asset(s, dl + "/five.txt", &deny);
  ASSERT_EQ(good.kind, Kind::Serve);
  ASSERT_GE(good.fd, 0);
  EXPECT_EQ(good.size, 5u);
  EXPECT_EQ(fcntl(good.fd, F_GETFL) & O_NONBLOCK, 0) << "handed back blocking";
  char bytes[8] = {};
  EXPECT_EQ(read(good.fd, bytes, sizeof bytes), 5);
  EXPECT_STREQ(bytes, "12345");
  close(good.fd);

  struct Case {
    std::string path;
    Kind kind;
  } refused[] = {
      {dl + "/pipe", Kind::NotFound},            // a FIFO: opened without waiting for a writer, never served
      {dl + "/hard-link", Kind::Forbidden},      // a second name of a file elsewhere
      {home_ + "/secret.txt", Kind::Forbidden},  // outside the scope (and now with a second link)
      {dl + "/link-in", Kind::NotFound},         // a symlink swapped in for a checked file is not followed
      {dl + "/folder", Kind::NotFound},          // not a regular file
      {dl + "/sub/deep.png", Kind::Forbidden},   // inside the scope, but denied
      {dl + "/missing.txt", Kind::NotFound},    {home_ + "/Downloads-evil/x.txt", Kind::Forbidden},
  };
  for (const auto& c : refused) {
    rt::OpenedAsset r = rt::open_checked_asset(s, c.path, &deny);
    EXPECT_EQ(r.kind, c.kind) << c.path;
    EXPECT_EQ(r.fd, -1) << c.path;
  }
}

TEST_F(AssetScopeTest, AFolderSwappedForALinkOutIsCaughtOnTheOpenFile) {
  auto s = scope({"$DOWNLOAD/**"});
  const std::string dl = home_ + "/Downloads";
  // The request was checked as Downloads/sub/deep.png; then "sub" became a link to a folder outside the scope.
  fs::create_directories(home_ + "/private");
  std::ofstream(home_ + "/private/deep.png") << "private";
  fs::remove_all(dl + "/sub");
  fs::create_directory_symlink(home_ + "/private", dl + "/sub");
  EXPECT_EQ(rt::open_checked_asset(s, dl + "/sub/deep.png").kind, Kind::Forbidden);
}

TEST_F(AssetScopeTest, AHeadIsAnsweredAsTheGetWouldBeWithoutItsBody) {
  auto s = scope({"$DOWNLOAD/**"});
  auto deny = scope({"$DOWNLOAD/sub/**"});
  const std::string dl = home_ + "/Downloads";
  std::ofstream(dl + "/big.bin") << std::string(3 << 20, 'b');
  struct Case {
    std::string what;
    std::string path;
    std::optional<std::string> range;
    int status;
  };
  const Case cases[] = {
      {"a whole file", encode(dl + "/big.bin"), std::nullopt, 200},
      {"a range", encode(dl + "/big.bin"), "bytes=10-19", 206},
      {"a range past the end", encode(dl + "/big.bin"), "bytes=99999999-", 416},
      {"a denied file", encode(dl + "/sub/deep.png"), std::nullopt, 403},
      {"a missing file", encode(dl + "/missing.txt"), std::nullopt, 404},
      {"a relative path", "relative", std::nullopt, 400},
  };
  // The length the headers announce, or "" when they announce none.
  auto announced = [](const rt::HeaderList& headers) {
    for (const auto& [name, value] : headers)
      if (name == "Content-Length") return value;
    return std::string();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rt::SchemeAnswer get = rt::answer_asset_protocol_request(s, deny, c.path, c.range, false);
    rt::SchemeAnswer head = rt::answer_asset_protocol_request(s, deny, c.path, c.range, true);
    EXPECT_EQ(get.status, c.status);
    EXPECT_EQ(head.status, get.status);
    EXPECT_EQ(head.reason, get.reason);
    EXPECT_EQ(head.content_type, get.content_type);
    const rt::HeaderList get_headers = rt::asset_protocol_headers(get, "varnu://localhost");
    EXPECT_EQ(rt::asset_protocol_headers(head, "varnu://localhost"), get_headers);
    EXPECT_FALSE(get.head);
    EXPECT_TRUE(head.head);
    // The GET streams the file or says why not, and announces what it sends; the HEAD announces the same length
    // (its headers are the GET's) but has nothing to send and holds no file.
    EXPECT_EQ(get.fd >= 0, c.status == 200 || c.status == 206);
    const std::uint64_t sent = get.fd >= 0 ? get.length : get.text.size();
    EXPECT_NE(sent, 0u);
    EXPECT_EQ(announced(get_headers), std::to_string(sent));
    EXPECT_EQ(head.fd, -1);
    EXPECT_EQ(head.text, "");
  }
  rt::SchemeAnswer whole = rt::answer_asset_protocol_request(s, deny, encode(dl + "/big.bin"), std::nullopt, true);
  EXPECT_EQ(announced(rt::asset_protocol_headers(whole, "varnu://localhost")), std::to_string(3u << 20));
  EXPECT_EQ(whole.content_type, "application/octet-stream");
  // A request refused before any file is looked at (the backend's own refusals) is answered to a HEAD alike.
  rt::SchemeAnswer refused = rt::scheme_text_answer(405, "Method Not Allowed", "read-only");
  const rt::HeaderList refused_headers = rt::asset_protocol_headers(refused, "varnu://localhost");
  rt::SchemeAnswer refused_head = rt::scheme_head_answer(std::move(refused));
  EXPECT_EQ(refused_head.status, 405);
  EXPECT_TRUE(refused_head.head);
  EXPECT_EQ(refused_head.text, "");
  EXPECT_EQ(rt::asset_protocol_headers(refused_head, "varnu://localhost"), refused_headers);
  EXPECT_EQ(announced(refused_headers), "9");
}

}  // namespace
