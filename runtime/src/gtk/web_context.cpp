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

Result<GRef<WebKitWebContext>> make_web_context(Core& core) {
  if (g_mkdir_with_parents(core.data_dir.c_str(), 0700) != 0) {
    const int why = errno;
    return Error{"cannot create the data folder " + core.data_dir + ": " + strerror(why)};
  }
  GRef<WebKitWebsiteDataManager> manager(WEBKIT_WEBSITE_DATA_MANAGER(
      g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", core.data_dir.c_str(),
                   "base-cache-directory", core.cache_dir.c_str(), nullptr)));
  if (!manager) return Error{"cannot create the website data manager"};
  GRef<WebKitWebContext> context(webkit_web_context_new_with_website_data_manager(manager.get()));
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
