// The web context every window shares: website data and cookies in the app's folders, the app's scheme, the asset
// protocol, no downloads, and automation in the test build.
#include "web_context.hpp"

#include <errno.h>
#include <string.h>

#include <string>

#include "app_scheme.hpp"
#include "asset_protocol.hpp"
#include "core.hpp"
#include "navigation_policy.hpp"
#include "webview.hpp"

namespace rt::detail {

namespace {
constexpr double kMemoryCheckSeconds = 60.0;
}  // namespace

Result<GRef<WebKitWebContext>> make_web_context(Core& core) {
  if (g_mkdir_with_parents(core.data_dir.c_str(), 0700) != 0) {
    const int why = errno;
    return Error{"cannot create the data folder " + core.data_dir + ": " + strerror(why)};
  }
  GRef<WebKitWebsiteDataManager> manager(WEBKIT_WEBSITE_DATA_MANAGER(
      g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", core.data_dir.c_str(),
                   "base-cache-directory", core.cache_dir.c_str(), nullptr)));
  if (!manager) return Error{"cannot create the website data manager"};
  // The engine measures each web process's memory every 30 s by reading all of /proc/self/smaps on the page's
  // thread: 20-30 ms for a page of this size (over 1,500 mappings), a tenth of a percent of a core in a window left
  // alone. Once a minute is still soon enough to release caches or stop a runaway page.
  g_autoptr(WebKitMemoryPressureSettings) memory = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_poll_interval(memory, kMemoryCheckSeconds);
  GRef<WebKitWebContext> context(WEBKIT_WEB_CONTEXT(g_object_new(
      WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", manager.get(), "memory-pressure-settings", memory, nullptr)));
  if (!context) return Error{"cannot create the web context"};
  WebKitCookieManager* cookies = webkit_web_context_get_cookie_manager(context.get());
  g_autofree char* cookie_file = g_build_filename(core.data_dir.c_str(), "cookies.sqlite", nullptr);
  webkit_cookie_manager_set_persistent_storage(cookies, cookie_file, WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  // The page (on the app's scheme) talks to its service cross-origin with credentials: the service's cookies are
  // third-party cookies from WebKit's point of view and must be kept.
  webkit_cookie_manager_set_accept_policy(cookies, WEBKIT_COOKIE_POLICY_ACCEPT_ALWAYS);

  register_app_scheme(context.get(), core);
  install_asset_protocol(context.get(), AppHandle(core.shared_from_this()));
  refuse_downloads(context.get());
  if (core.config.automation) allow_automation(context.get(), core);
  return context;
}

}  // namespace rt::detail
