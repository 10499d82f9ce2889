// The web context every window shares: website data and cookies in the app's folders, the app's scheme, the asset
// protocol, no downloads, and automation in the test build.
#include "app_scheme.hpp"
#include "asset_protocol.hpp"
#include "core.hpp"
#include "navigation_policy.hpp"
#include "webview.hpp"

namespace rt::detail {

GRef<WebKitWebContext> make_web_context(Core& core, std::string& error) {
  GRef<WebKitWebsiteDataManager> manager(WEBKIT_WEBSITE_DATA_MANAGER(
      g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", core.data_dir.c_str(),
                   "base-cache-directory", core.cache_dir.c_str(), nullptr)));
  if (!manager) {
    error = "cannot create the website data manager";
    return {};
  }
  GRef<WebKitWebContext> context(webkit_web_context_new_with_website_data_manager(manager.get()));
  WebKitCookieManager* cookies = webkit_web_context_get_cookie_manager(context.get());
  g_autofree char* cookie_file = g_build_filename(core.data_dir.c_str(), "cookies.sqlite", nullptr);
  g_mkdir_with_parents(core.data_dir.c_str(), 0700);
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
