// Every value of the built-in manifest.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "app_context.hpp"
#include "lib/shell.hpp"

namespace {

// One dummy script hash goes in, so the test for the carried asset set can check it comes back
// unchanged.
rt::Config manifest() {
  rt::EmbeddedAssets assets;
  assets.script_hashes = {"'sha256-x'"};
  return build_app_context(std::move(assets));
}

// The icon decoded by an independent decoder (gdk-pixbuf), as RGBA.
std::vector<std::uint8_t> decoded_icon(const char* name, int& width, int& height) {
  std::string path = std::string(VARNU_ICONS_DIR) + "/" + name;
  GError* error = nullptr;
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(path.c_str(), &error);
  // EXPECT rather than ASSERT, because this function returns a value. On failure it returns an
  // empty vector, so the pixel comparisons fail instead of crashing.
  EXPECT_NE(pixbuf, nullptr) << (error ? error->message : "");
  if (!pixbuf) return {};
  EXPECT_TRUE(gdk_pixbuf_get_has_alpha(pixbuf));
  width = gdk_pixbuf_get_width(pixbuf);
  height = gdk_pixbuf_get_height(pixbuf);
  // The rowstride can exceed width × 4 because of padding. Copying width × 4 bytes per row gives
  // tightly packed RGBA. For example, a 512-wide icon gives 2048 bytes a row and 1048576 bytes in
  // all. The alpha check above is what makes the 4 bytes per pixel hold.
  int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf);
  std::vector<std::uint8_t> out;
  for (int y = 0; y < height; ++y) out.insert(out.end(), pixels + y * stride, pixels + y * stride + width * 4);
  g_object_unref(pixbuf);
  return out;
}

TEST(Manifest, Identity) {
  auto c = manifest();
  EXPECT_EQ(c.product_name, "Varnu");
  EXPECT_EQ(c.version_text, "0.2.1");
  // Major, minor and patch, then two empty strings.
  EXPECT_EQ(c.version, (rt::Semver{0, 2, 1, "", ""}));
  EXPECT_EQ(c.identifier, "app.varnu.desktop");
  EXPECT_FALSE(c.main_binary_name.has_value());
  EXPECT_EQ(c.scheme, "varnu");
  // The origin is built from the scheme with host localhost.
  EXPECT_EQ(c.origin(), "varnu://localhost");
}

TEST(Manifest, PackageInfo) {
  auto p = manifest().package;
  EXPECT_EQ(p.name, "Varnu");
  EXPECT_EQ(p.version, "0.2.1");
  EXPECT_EQ(p.authors, "Varnu");
  EXPECT_EQ(p.description, "Varnu native shell");
  EXPECT_EQ(p.package_name, "varnu-desktop");
}

TEST(Manifest, ExactlyOneWindowWithItsValuesAndDefaults) {
  auto c = manifest();
  ASSERT_EQ(c.windows.size(), 1u);
  const auto& w = c.windows[0];
  EXPECT_EQ(w.label, "main");
  EXPECT_TRUE(w.create);
  EXPECT_EQ(w.url, "index.html");
  EXPECT_EQ(w.title, "Varnu \xC2\xB7 Drop anything");
  EXPECT_EQ(w.width, 1100);
  EXPECT_EQ(w.height, 720);
  EXPECT_EQ(w.min_width, 320);
  EXPECT_EQ(w.min_height, 560);
  // None of the optional size or position fields is set.
  EXPECT_FALSE(w.max_width || w.max_height || w.x || w.y);
  // A failure here does not say which flag was wrong; the list order is the only clue.
  for (bool on : {w.resizable, w.maximizable, w.minimizable, w.closable, w.focus, w.visible, w.decorations, w.shadow,
                  w.drag_drop_enabled, w.allow_link_preview, w.general_autofill_enabled})
    EXPECT_TRUE(on);
  for (bool off : {w.center, w.fullscreen, w.maximized, w.transparent, w.always_on_top, w.skip_taskbar})
    EXPECT_FALSE(off);
  EXPECT_FALSE(w.theme || w.background_color || w.user_agent || w.proxy_url || w.devtools);
}

// Compares the seven fields the fallback must keep in step with the manifest.
TEST(Manifest, FallbackWindowRepeatsTheManifestsValues) {
  auto c = manifest();
  auto f = shell::fallback_main_window_config();
  const auto& w = c.windows[0];
  EXPECT_EQ(f.label, w.label);
  EXPECT_EQ(f.url, w.url);
  EXPECT_EQ(f.title, w.title);
  EXPECT_EQ(f.width, w.width);
  EXPECT_EQ(f.height, w.height);
  EXPECT_EQ(f.min_width, w.min_width);
  EXPECT_EQ(f.min_height, w.min_height);
}

TEST(Manifest, TrayIconIsTheDecoded512Image) {
  auto c = manifest();
  ASSERT_TRUE(c.tray.has_value());
  const auto& t = *c.tray;
  EXPECT_FALSE(t.id.has_value());
  EXPECT_TRUE(t.icon_as_template);
  EXPECT_TRUE(t.show_menu_on_left_click);
  EXPECT_FALSE(t.title || t.tooltip || t.temp_dir_path);
  ASSERT_TRUE(t.icon.has_value());
  EXPECT_EQ(t.icon->width, 512u);
  EXPECT_EQ(t.icon->height, 512u);
  // 512 × 512 × 4 = 1048576 bytes.
  EXPECT_EQ(t.icon->rgba.size(), 1048576u);
  int width = 0, height = 0;
  auto expected = decoded_icon("icon.png", width, height);
  EXPECT_EQ(width, 512);
  EXPECT_EQ(height, 512);
  // Compared with == inside EXPECT_TRUE, so a mismatch prints the message instead of megabytes of
  // bytes.
  EXPECT_TRUE(t.icon->rgba == expected) << "tray icon pixels differ from icons/icon.png";
}

TEST(Manifest, DefaultWindowIconIsTheDecoded32Image) {
  auto c = manifest();
  ASSERT_TRUE(c.default_window_icon.has_value());
  EXPECT_EQ(c.default_window_icon->width, 32u);
  EXPECT_EQ(c.default_window_icon->height, 32u);
  // 32 × 32 × 4 = 4096 bytes.
  EXPECT_EQ(c.default_window_icon->rgba.size(), 4096u);
  int width = 0, height = 0;
  EXPECT_TRUE(c.default_window_icon->rgba == decoded_icon("32x32.png", width, height));
}

TEST(Manifest, Security) {
  auto s = manifest().security;
  EXPECT_FALSE(s.csp.has_value());
  EXPECT_FALSE(s.dev_csp.has_value());
  EXPECT_TRUE(s.headers.empty());
  EXPECT_EQ(s.pattern, "plain");
  EXPECT_FALSE(s.freeze_prototype);
  EXPECT_TRUE(s.asset_protocol.enabled);
  EXPECT_EQ(s.asset_protocol.scope,
            (std::vector<std::string>{"$APPDATA/**", "$DOWNLOAD/**", "$DOCUMENT/**", "$DESKTOP/**", "$PICTURE/**"}));
  EXPECT_EQ(s.command_windows, (std::vector<std::string>{"main"}));
}

TEST(Manifest, SwitchesBuildPackagingAndPlugins) {
  auto c = manifest();
  EXPECT_FALSE(c.with_global_object);
  EXPECT_FALSE(c.enable_gtk_app_id);
  ASSERT_TRUE(c.build.dev_url.has_value());
  EXPECT_EQ(c.build.dev_url->scheme, "http");
  EXPECT_EQ(c.build.dev_url->host, "localhost");
  EXPECT_EQ(c.build.dev_url->port, 1420);
  EXPECT_EQ(c.build.dev_url->path, "/");
  EXPECT_EQ(c.build.dev_url->text, "http://localhost:1420/");
  EXPECT_EQ(c.build.frontend_dist, "../dist");
  EXPECT_EQ(c.bundle.icons, (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                                      "icons/icon.png", "icons/icon.icns", "icons/icon.ico"}));
  EXPECT_EQ(c.plugins, nlohmann::json::object());
  EXPECT_FALSE(c.automation);
}

TEST(Manifest, CarriesTheAssetSetItWasGiven) {
  auto c = manifest();
  EXPECT_EQ(c.assets.script_hashes, (std::vector<std::string>{"'sha256-x'"}));
}

TEST(Manifest, PermissionTableGrantsTheWindowMainOnly) {
  auto c = manifest();
  // Whatever the table's size, every grant is for local pages of the window "main".
  for (const auto& [key, grants] : c.acl.allowed) {
    // rfind from position 0 only matches at the start, so this is a prefix test.
    EXPECT_TRUE(key.rfind("plugin:", 0) == 0) << key;
    for (const auto& g : grants) {
      EXPECT_EQ(g.context, rt::ExecutionContext::Local) << key;
      EXPECT_EQ(g.windows, (std::vector<std::string>{"main"})) << key;
    }
  }
  EXPECT_TRUE(c.acl.denied.empty());
}

TEST(Manifest, PackagingIconsHaveTheirSizes) {
  const std::pair<const char*, int> icons[] = {
      {"32x32.png", 32}, {"128x128.png", 128}, {"128x128@2x.png", 256}, {"icon.png", 512}};
  for (const auto& [name, size] : icons) {
    int width = 0, height = 0;
    // The pixels are thrown away; only the decoded sizes are checked.
    decoded_icon(name, width, height);
    EXPECT_EQ(width, size) << name;
    EXPECT_EQ(height, size) << name;
  }
}

}  // namespace
