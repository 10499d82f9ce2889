// The asset protocol: "asset://localhost/<percent-encoded absolute path>" serves local files read-only, only within
// the configured folder scopes and only to the app's own page. Paths are canonicalised before the scope check and the
// open file is checked again (asset_protocol_scope.cpp); all file work runs off the main thread.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <libsoup/soup.h>

#include "asset_protocol_caller.hpp"
#include "asset_protocol_range.hpp"
#include "asset_protocol_scope.hpp"
#include "file_range_stream.hpp"
#include "hooks.hpp"
#include "main_turns.hpp"
#include "runtime/assets.hpp"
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

// What is served is never run as a document: no script, no same-origin reads of other files, even in a frame.
constexpr const char* kSandbox = "sandbox";

// One answer, worked out off the main thread and handed to WebKit on it. A file is never read here: its body is a
// stream of exactly the announced bytes, read as WebKit asks for them, so what the protocol holds at once does not
// grow with the size or the number of requests.
struct Answer {
  int status = 500;
  std::string reason = "Internal Server Error";
  std::string content_type = "text/plain; charset=utf-8";
  std::string text;          // the body when there is no file
  int fd = -1;               // the file to stream (owned)
  std::uint64_t offset = 0;  // of the file's bytes served
  std::uint64_t length = 0;
  std::string content_range;
  bool ranged = false;  // a file answer (range headers apply)

  Answer() = default;
  Answer(const Answer&) = delete;
  Answer& operator=(const Answer&) = delete;
  Answer(Answer&& other) noexcept { *this = std::move(other); }
  Answer& operator=(Answer&& other) noexcept {
    if (this != &other) {
      status = other.status;
      reason = std::move(other.reason);
      content_type = std::move(other.content_type);
      text = std::move(other.text);
      if (fd >= 0) close(fd);
      fd = std::exchange(other.fd, -1);
      offset = other.offset;
      length = other.length;
      content_range = std::move(other.content_range);
      ranged = other.ranged;
    }
    return *this;
  }
  ~Answer() {
    if (fd >= 0) close(fd);
  }
};

Answer text_answer(int status, const char* reason, std::string text, std::string content_range = {}) {
  Answer a;
  a.status = status;
  a.reason = reason;
  a.text = std::move(text);
  a.content_range = std::move(content_range);
  return a;
}

void finish(WebKitURISchemeRequest* request, Answer& answer, const std::string& origin) {
  HeaderList headers = {
      {"Access-Control-Allow-Origin", origin},
      {"Content-Security-Policy", kSandbox},
      {"X-Content-Type-Options", "nosniff"},
  };
  if (answer.ranged) {
    headers.emplace_back("Access-Control-Expose-Headers", "Content-Range, Accept-Ranges, Content-Security-Policy");
    headers.emplace_back("Accept-Ranges", "bytes");
  } else if (!answer.content_range.empty()) {
    headers.emplace_back("Access-Control-Expose-Headers", "Content-Range, Content-Security-Policy");
  } else {
    headers.emplace_back("Access-Control-Expose-Headers", "Content-Security-Policy");
  }
  if (!answer.content_range.empty()) headers.emplace_back("Content-Range", answer.content_range);
  if (answer.fd >= 0) {
    // WebKit reads the stream asynchronously; GIO does those reads on its own threads.
    g_autoptr(GInputStream) stream = file_range_stream_new(std::exchange(answer.fd, -1), answer.offset, answer.length);
    finish_scheme_request(request, answer.status, answer.reason, answer.content_type, stream,
                          static_cast<gint64>(answer.length), headers);
    return;
  }
  g_autoptr(GBytes) data = g_bytes_new(answer.text.data(), answer.text.size());
  finish_scheme_request(request, answer.status, answer.reason, answer.content_type, data, headers);
}

// Blocking work: the scope check and the open. Never on the main thread.
Answer answer_for(const AssetProtocolState& state, const std::string& encoded_path, const std::string& range_header,
                  bool has_range) {
  const AssetDecision decision = decide_asset_request(state.scope, encoded_path, &state.engine_data);
  switch (decision.kind) {
    case AssetDecision::Kind::BadRequest:
      return text_answer(400, "Bad Request", "asset path must be an absolute, percent-encoded path");
    case AssetDecision::Kind::Forbidden:
      return text_answer(403, "Forbidden", "asset protocol access is denied to this path");
    case AssetDecision::Kind::NotFound: return text_answer(404, "Not Found", "asset not found");
    case AssetDecision::Kind::Serve: break;
  }
  OpenedAsset opened = open_checked_asset(state.scope, decision.path, &state.engine_data);
  if (opened.kind == AssetDecision::Kind::Forbidden)
    return text_answer(403, "Forbidden", "asset protocol access is denied to this path");
  if (opened.kind != AssetDecision::Kind::Serve) return text_answer(404, "Not Found", "asset not found");
  const int fd = opened.fd;
  const std::uint64_t size = opened.size;
  ByteRange range = has_range ? pick_byte_range(range_header, size) : ByteRange{};
  if (range.kind == ByteRange::Kind::Unsatisfiable) {
    close(fd);
    return text_answer(416, "Range Not Satisfiable", "requested range not satisfiable",
                       "bytes */" + std::to_string(size));
  }
  Answer a;
  a.ranged = true;
  a.content_type = std::string(mime_for_path(decision.path));
  a.fd = fd;
  a.offset = range.kind == ByteRange::Kind::Partial ? range.start : 0;
  a.length = range.kind == ByteRange::Kind::Partial ? range.length : size;
  if (range.kind == ByteRange::Kind::Partial) {
    a.status = 206;
    a.reason = "Partial Content";
    a.content_range = "bytes " + std::to_string(range.start) + "-" + std::to_string(range.start + range.length - 1) +
                      "/" + std::to_string(size);
  } else {
    a.status = 200;
    a.reason = "OK";
  }
  return a;
}

// Only the app's own page in a window allowed to call is served: not pages of other origins, not a document of the
// asset scheme itself (top-level navigations there are cancelled by the window, see webview.cpp), and not requests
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
  Answer refused;
  bool refuse = false;
  // Only "asset://localhost/..." names a local file.
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  g_autoptr(GUri) parsed = g_uri_parse(uri, G_URI_FLAGS_ENCODED, nullptr);
  const char* host = parsed ? g_uri_get_host(parsed) : nullptr;
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  if (!requester_allowed(request, *state)) {
    refused = text_answer(403, "Forbidden", "asset protocol access is denied to this page");
    refuse = true;
  } else if (!host || g_ascii_strcasecmp(host, "localhost") != 0) {
    refused = text_answer(400, "Bad Request", "asset address must name the host localhost");
    refuse = true;
  } else if (method && g_strcmp0(method, "GET") != 0 && g_strcmp0(method, "HEAD") != 0) {
    // Read-only: nothing but reads is answered.
    refused = text_answer(405, "Method Not Allowed", "the asset protocol is read-only");
    refuse = true;
  }
  if (refuse) {
    finish(request, refused, state->app_origin);
    return;
  }
  std::string path = g_uri_get_path(parsed);
  const char* range_header = nullptr;
  if (SoupMessageHeaders* asked = webkit_uri_scheme_request_get_http_headers(request))
    range_header = soup_message_headers_get_one(asked, "Range");
  std::string range = range_header ? range_header : "";
  bool has_range = range_header != nullptr;
  g_object_ref(request);
  spawn_serving([state, request, path = std::move(path), range = std::move(range), has_range] {
    auto answer = std::make_shared<Answer>(answer_for(*state, path, range, has_range));
    // The answer (and its open file) is handed over and released on the main thread.
    // Handed over one per turn of the main loop: answering costs the engine a millisecond or more, and a burst of
    // two hundred answers handed over together would hold the window that long.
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
