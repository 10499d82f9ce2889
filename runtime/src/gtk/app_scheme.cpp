#include "app_scheme.hpp"

#include <libsoup/soup.h>

#include <memory>
#include <string>
#include <vector>

#include "core.hpp"
#include "runtime/assets.hpp"
#include "scheme_response.hpp"

namespace rt::detail {

namespace {

void serve_scheme(WebKitURISchemeRequest* request, gpointer data) {
  auto* core = static_cast<Core*>(data);
  const char* host_c = nullptr;
  g_autoptr(GUri) uri = g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_NONE, nullptr);
  if (uri) host_c = g_uri_get_host(uri);
  std::string host = host_c ? host_c : "";
  if (host != "localhost") {
    g_autoptr(GError) error =
        g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "unknown host: %s", host.empty() ? "(none)" : host.c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    return;
  }
  const char* path_c = webkit_uri_scheme_request_get_path(request);
  std::string path = path_c ? path_c : "";
  g_autofree char* decoded = g_uri_unescape_string(path.c_str(), nullptr);
  if (decoded) path = decoded;

  AssetAnswer answer;
  if (core->config.assets.table) {
    answer = resolve_asset(*core->config.assets.table, path);
  } else {
    answer.status = 500;
    answer.content_type = "text/plain";
    std::string text = "asset not found: " + path;
    answer.body.assign(text.begin(), text.end());
  }
  auto body = std::make_unique<std::vector<std::uint8_t>>(std::move(answer.body));
  g_autoptr(GBytes) bytes = g_bytes_new_with_free_func(
      body->data(), body->size(),
      [](gpointer p) { std::unique_ptr<std::vector<std::uint8_t>> owned(static_cast<std::vector<std::uint8_t>*>(p)); },
      body.get());
  body.release();
  const HeaderList headers(core->config.security.headers.begin(), core->config.security.headers.end());
  finish_scheme_request(request, answer.status, answer.status == 200 ? "OK" : "Internal Server Error",
                        answer.content_type, bytes, headers);
}

}  // namespace

void register_app_scheme(WebKitWebContext* context, Core& core) {
  const std::string& scheme = core.config.scheme;
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), serve_scheme, &core, nullptr);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(webkit_web_context_get_security_manager(context),
                                                              scheme.c_str());
}

}  // namespace rt::detail
