// The application's configuration as the runtime reads it: built once (the generated manifest), never changed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "runtime/acl.hpp"
#include "runtime/assets.hpp"
#include "runtime/result.hpp"

namespace rt {

struct Semver {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::string pre;    // pre-release identifiers, "" when none
  std::string build;  // build metadata, "" when none
  bool operator==(const Semver&) const = default;
};
// Strict semantic version 2.0.0: no leading zeros in numeric parts, no "v" prefix, no blanks.
Result<Semver> parse_semver(std::string_view text);

struct Url {
  std::string scheme;  // lower case
  std::string host;
  std::optional<std::uint16_t> port;
  std::string path;   // "/" when the address has none
  std::string query;  // without "?"
  std::string fragment;
  std::string text;  // the normalised address
  bool operator==(const Url&) const = default;
};
// Absolute addresses with an authority ("scheme://host[:port][/path][?q][#f]").
Result<Url> parse_url(std::string_view text);

struct Image {
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct Size {
  double width = 0, height = 0;
  bool operator==(const Size&) const = default;
};

// One window to create. Sizes and positions are logical pixels.
struct WindowConfig {
  std::string label = "main";
  bool create = true;
  std::string url = "index.html";  // inside the embedded assets unless it carries a scheme
  std::string title = "";
  double width = 800, height = 600;
  std::optional<double> x, y;
  std::optional<double> min_width, min_height, max_width, max_height;
  bool resizable = true, maximizable = true, minimizable = true, closable = true;
  bool focus = true, visible = true, decorations = true, shadow = true;
  bool drag_drop_enabled = true, allow_link_preview = true, general_autofill_enabled = true;
  bool center = false, fullscreen = false, maximized = false, transparent = false;
  bool always_on_top = false, skip_taskbar = false;
  std::optional<std::string> theme, background_color, user_agent, proxy_url;
  std::optional<bool> devtools;
};

struct TrayConfig {
  std::optional<std::string> id;  // "main" when absent
  std::optional<Image> icon;
  bool icon_as_template = false;
  bool show_menu_on_left_click = true;
  std::optional<std::string> title, tooltip, temp_dir_path;
};

struct AssetProtocolConfig {
  bool enabled = true;
  std::vector<std::string> scope;  // path globs with base-folder variables: "$DOWNLOAD/**"
};

struct SecurityConfig {
  std::optional<std::string> csp, dev_csp;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string pattern = "plain";  // no isolation frame between page and runtime
  bool freeze_prototype = false;
  AssetProtocolConfig asset_protocol;
  // Windows whose pages may call commands at all (native and plugin ones).
  std::vector<std::string> command_windows{"main"};
};

struct PackageInfo {
  std::string name;
  std::string version;
  std::string authors;
  std::string description;
  std::string package_name;  // the executable's package name
};

struct BuildConfig {
  std::optional<Url> dev_url;
  std::string frontend_dist;
};

struct BundleConfig {
  std::vector<std::string> icons;
};

struct Config {
  // Identity
  std::string product_name;
  std::string version_text;
  Semver version;
  std::string identifier;  // reverse-domain; names the data and cache folders
  std::optional<std::string> main_binary_name;
  PackageInfo package;

  std::vector<WindowConfig> windows;
  std::optional<TrayConfig> tray;
  SecurityConfig security;
  bool with_global_object = false;  // a global script object besides the internals object (unused here)
  bool enable_gtk_app_id = false;
  BuildConfig build;
  BundleConfig bundle;
  nlohmann::json plugins = nlohmann::json::object();
  std::optional<Image> default_window_icon;
  AclTable acl;
  EmbeddedAssets assets;

  // Name of the custom scheme serving `assets` ("<scheme>://localhost/<path>"); the page's origin is
  // "<scheme>://localhost".
  std::string scheme = "app";
  // Test builds only: allow WebKit automation and answer automation sessions with the window "main".
  bool automation = false;

  std::string origin() const { return scheme + "://localhost"; }
};

}  // namespace rt
