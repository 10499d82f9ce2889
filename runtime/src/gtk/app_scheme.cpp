/*
 * Serves the app's own scheme from the embedded asset table. Each request must name the host
 * "localhost". Its path is percent-decoded, then answered from core->config's asset table, with
 * the config's security headers and a content length added. register_app_scheme passes the Core to
 * WebKit as the handler's data with no destroy notify, so the Core must outlive the context's use
 * of the scheme.
 */
#include "app_scheme.hpp"

#include <string>

#include "app_scheme_answer.hpp"
#include "core.hpp"
#include "scheme_response.hpp"

namespace rt::detail {

namespace {

void serve_scheme(WebKitURISchemeRequest* request, gpointer data) {
  auto* core = static_cast<Core*>(data);
  const char* host_c = nullptr;
  g_autoptr(GUri) uri = g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_NONE, nullptr);
  if (uri) host_c = g_uri_get_host(uri);
  std::string host = host_c ? host_c : "";
  // An unparsable address leaves the host empty, so it fails here with not-found, like any other
  // host.
  if (host != "localhost") {
    g_autoptr(GError) error =
        g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "unknown host: %s", host.empty() ? "(none)" : host.c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    return;
  }
  const char* path_c = webkit_uri_scheme_request_get_path(request);
  std::string path = path_c ? path_c : "";
  g_autofree char* decoded = g_uri_unescape_string(path.c_str(), nullptr);
  // g_uri_unescape_string returns null for a malformed escape; the still-encoded path is then
  // looked up as it stands.
  if (decoded) path = decoded;

  // A HEAD gets the GET's status and headers, its length among them, and no body.
  const bool head = g_strcmp0(webkit_uri_scheme_request_get_http_method(request), "HEAD") == 0;
  SchemeAnswer answer = app_scheme_answer(core->config.assets.table.get(), path, head);
  const HeaderList security(core->config.security.headers.begin(), core->config.security.headers.end());
  finish_scheme_answer(request, answer, with_content_length(security, answer));
}

}  // namespace

void register_app_scheme(WebKitWebContext* context, Core& core) {
  const std::string& scheme = core.config.scheme;
  // &core is only borrowed: no destroy notify is given, and serve_scheme casts it back on every
  // request.
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), serve_scheme, &core, nullptr);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(webkit_web_context_get_security_manager(context),
                                                              scheme.c_str());
}

}  // namespace rt::detail
