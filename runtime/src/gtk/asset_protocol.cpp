// The asset protocol: "asset://localhost/<percent-encoded absolute path>" serves local files read-only, only within
// the configured folder scopes and only to the app's own page. Paths are canonicalised before the scope check and the
// open file is checked again (asset_protocol_scope.cpp); all file work runs off the main thread.
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <libsoup/soup.h>

#include "asset_protocol.hpp"
#include "asset_protocol_answer.hpp"
#include "asset_protocol_scope.hpp"
#include "main_turns.hpp"
#include "runtime/ipc.hpp"
#include "runtime/tasks.hpp"
#include "scheme_response.hpp"

namespace rt::detail {

namespace {

struct AssetProtocolState {
  AssetScope scope;
  AssetScope engine_data;  // refused inside the scope
  std::string app_origin;
  std::vector<std::string> windows;  // windows whose pages are served
};

void finish(WebKitURISchemeRequest* request, SchemeAnswer& answer, const std::string& origin) {
  // The headers carry the body's length: for a HEAD, the length its GET would send.
  finish_scheme_answer(request, answer, asset_protocol_headers(answer, origin));
}

// Only the app's own page in a window allowed to call is served: not pages of other origins, not a document of the
// asset scheme itself (the window cancels top-level navigations there, see navigation_policy.cpp), and not requests
// that name another origin.
bool requester_allowed(WebKitURISchemeRequest* request, const AssetProtocolState& state) {
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  if (!view) return false;
  const char* label = static_cast<const char*>(g_object_get_data(G_OBJECT(view), detail::kViewLabelKey));
  if (!label || std::find(state.windows.begin(), state.windows.end(), label) == state.windows.end()) return false;
  const char* page = webkit_web_view_get_uri(view);
  if (!page || origin_of(page) != state.app_origin) return false;
  if (SoupMessageHeaders* asked = webkit_uri_scheme_request_get_http_headers(request)) {
    const char* from = soup_message_headers_get_one(asked, "Origin");
    if (from && state.app_origin != from) return false;
    const char* referrer = soup_message_headers_get_one(asked, "Referer");
    if (referrer && origin_of(referrer) != state.app_origin) return false;
  }
  return true;
}

void on_request(WebKitURISchemeRequest* request, gpointer user_data) {
  const auto& state = *static_cast<const std::shared_ptr<AssetProtocolState>*>(user_data);
  SchemeAnswer refused;
  bool refuse = false;
  // Only "asset://localhost/..." names a local file.
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  g_autoptr(GUri) parsed = g_uri_parse(uri, G_URI_FLAGS_ENCODED, nullptr);
  const char* host = parsed ? g_uri_get_host(parsed) : nullptr;
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  // The engine tells a HEAD apart: it gets the GET's status and headers, and no body.
  const bool head = g_strcmp0(method, "HEAD") == 0;
  if (!requester_allowed(request, *state)) {
    refused = scheme_text_answer(403, "Forbidden", "asset protocol access is denied to this page");
    refuse = true;
  } else if (!host || g_ascii_strcasecmp(host, "localhost") != 0) {
    refused = scheme_text_answer(400, "Bad Request", "asset address must name the host localhost");
    refuse = true;
  } else if (method && g_strcmp0(method, "GET") != 0 && g_strcmp0(method, "HEAD") != 0) {
    // Read-only: nothing but reads is answered.
    refused = scheme_text_answer(405, "Method Not Allowed", "the asset protocol is read-only");
    refuse = true;
  }
  if (refuse) {
    if (head) refused = scheme_head_answer(std::move(refused));
    finish(request, refused, state->app_origin);
    return;
  }
  std::string path = g_uri_get_path(parsed);
  std::optional<std::string> range;
  if (SoupMessageHeaders* asked = webkit_uri_scheme_request_get_http_headers(request)) {
    if (const char* range_header = soup_message_headers_get_one(asked, "Range")) range = range_header;
  }
  g_object_ref(request);
  spawn_serving([state, request, path = std::move(path), range = std::move(range), head] {
    auto answer = std::make_shared<SchemeAnswer>(
        answer_asset_protocol_request(state->scope, state->engine_data, path, range, head));
    // The answer (and its open file) is handed over and released on the main thread.
    // Handed over one per turn of the main loop: answering costs the engine a millisecond or more, and a burst of
    // 200 answers handed over together would hold the window that long.
    post_per_turn([state, request, answer] {
      finish(request, *answer, state->app_origin);
      g_object_unref(request);
    });
  });
}

void destroy_state(gpointer data) {
  std::unique_ptr<std::shared_ptr<AssetProtocolState>> owned(static_cast<std::shared_ptr<AssetProtocolState>*>(data));
}

}  // namespace

void install_asset_protocol(WebKitWebContext* context, const AppHandle& app) {
  const Config& config = app.config();
  if (!config.security.asset_protocol.enabled) return;
  const std::string app_data = app.app_data_dir();
  BaseFolderResolver xdg = xdg_base_folders(config.identifier);
  BaseFolderResolver resolve = [app_data, xdg](std::string_view name) -> std::optional<std::string> {
    if (name == "APPDATA") return app_data.empty() ? std::nullopt : std::optional<std::string>(app_data);
    return xdg(name);
  };
  auto state = std::make_shared<AssetProtocolState>(AssetProtocolState{
      AssetScope(config.security.asset_protocol.scope, resolve), AssetScope(web_engine_data_patterns(), resolve),
      config.origin(), config.security.command_windows});
  for (const auto& pattern : state->scope.rejected())
    g_warning("asset protocol: scope %s names no usable folder; nothing is granted for it", pattern.c_str());
  auto held = std::make_unique<std::shared_ptr<AssetProtocolState>>(std::move(state));
  webkit_web_context_register_uri_scheme(context, "asset", on_request, held.release(), destroy_state);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(webkit_web_context_get_security_manager(context),
                                                              "asset");
}

}  // namespace rt::detail
