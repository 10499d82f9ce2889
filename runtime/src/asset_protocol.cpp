// The asset protocol: "asset://localhost/<percent-encoded absolute path>" serves local files read-only, only within
// the configured folder scopes. Paths are canonicalised before the scope check (asset_protocol_scope.cpp).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include <gio/gunixinputstream.h>
#include <libsoup/soup.h>

#include "asset_protocol_range.hpp"
#include "asset_protocol_scope.hpp"
#include "hooks.hpp"
#include "runtime/assets.hpp"

namespace rt::detail {

namespace {

// Owned by the web context once registered: install_asset_protocol hands it over with release()
// and destroy_state frees it. Requests only read it, so it never changes after registration.
struct AssetProtocolState {
  AssetScope scope;
  AssetScope engine_data;  // refused inside the scope
  std::string app_origin;
};

// A closed range in the middle of a file is read into memory up to this size; a larger one gets the whole file.
constexpr std::uint64_t kMaxBufferedRange = 8u << 20;

// Every error reply comes through here with a plain-text body and the app's origin as
// Access-Control-Allow-Origin, so the page can read why a request failed. `content_range` is only
// given for the 416 reply.
void finish_text(WebKitURISchemeRequest* request, int status, const char* reason, const std::string& text,
                 const std::string& origin, const std::string& content_range = {}) {
  g_autoptr(GBytes) bytes = g_bytes_new(text.data(), text.size());
  g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_bytes(bytes);
  g_autoptr(WebKitURISchemeResponse) response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(text.size()));
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), reason);
  webkit_uri_scheme_response_set_content_type(response, "text/plain; charset=utf-8");
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", origin.c_str());
  if (!content_range.empty()) {
    soup_message_headers_append(headers, "Content-Range", content_range.c_str());
    soup_message_headers_append(headers, "Access-Control-Expose-Headers", "Content-Range");
  }
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response);
}

// Checks run in a fixed order: host, method, scope decision, open and fstat, then range. Every
// path ends the request with exactly one finish call, either an error text or the file's stream.
void serve(WebKitURISchemeRequest* request, const AssetProtocolState& state) {
  // Only "asset://localhost/..." names a local file.
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  g_autoptr(GUri) parsed = g_uri_parse(uri, G_URI_FLAGS_ENCODED, nullptr);
  const char* host = parsed ? g_uri_get_host(parsed) : nullptr;
  // The host is compared case-insensitively. An address that does not parse leaves `host` null and
  // is answered like a wrong host.
  if (!host || g_ascii_strcasecmp(host, "localhost") != 0) {
    finish_text(request, 400, "Bad Request", "asset address must name the host localhost", state.app_origin);
    return;
  }
  // Read-only: nothing but reads is answered.
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  // A request that reports no method at all is let through as a read.
  if (method && g_strcmp0(method, "GET") != 0 && g_strcmp0(method, "HEAD") != 0) {
    finish_text(request, 405, "Method Not Allowed", "the asset protocol is read-only", state.app_origin);
    return;
  }
  // The decision canonicalises the path and checks it against the granted folders and the engine's
  // own data folders. Only Serve carries a `path` to open.
  const AssetDecision decision = decide_asset_request(state.scope, g_uri_get_path(parsed), &state.engine_data);
  switch (decision.kind) {
    case AssetDecision::Kind::BadRequest:
      finish_text(request, 400, "Bad Request", "asset path must be an absolute, percent-encoded path",
                  state.app_origin);
      return;
    case AssetDecision::Kind::Forbidden:
      finish_text(request, 403, "Forbidden", "asset protocol access is denied to this path", state.app_origin);
      return;
    case AssetDecision::Kind::NotFound:
      finish_text(request, 404, "Not Found", "asset not found", state.app_origin);
      return;
    case AssetDecision::Kind::Serve:
      break;
  }
  // The checked path has no symlinks; O_NOFOLLOW refuses one swapped in since the check.
  int fd = open(decision.path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  struct stat info {};
  // A directory, device or fifo gets the same 404 as a missing file. The descriptor is closed on
  // every failing branch here, since no stream owns it yet.
  if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    if (fd >= 0) close(fd);
    finish_text(request, 404, "Not Found", "asset not found", state.app_origin);
    return;
  }
  const std::uint64_t size = static_cast<std::uint64_t>(info.st_size);
  const char* range_header = nullptr;
  if (SoupMessageHeaders* asked = webkit_uri_scheme_request_get_http_headers(request))
    range_header = soup_message_headers_get_one(asked, "Range");
  // Without a Range header the range stays default-built, and the code below treats that as the
  // whole file.
  ByteRange range = range_header ? pick_byte_range(range_header, size) : ByteRange{};
  if (range.kind == ByteRange::Kind::Unsatisfiable) {
    close(fd);
    finish_text(request, 416, "Range Not Satisfiable", "requested range not satisfiable", state.app_origin,
                "bytes */" + std::to_string(size));
    return;
  }

  g_autoptr(GInputStream) stream = nullptr;
  // A range reaching the end of the file streams from its offset, and the stream takes ownership
  // of `fd`. E.g. for a 1000-byte file, start 200 and length 800 give a 206 of 800 bytes. If the
  // lseek fails, the later branches handle the range instead.
  if (range.kind == ByteRange::Kind::Partial && range.start + range.length == size &&
      lseek(fd, static_cast<off_t>(range.start), SEEK_SET) == static_cast<off_t>(range.start)) {
    // Up to the end of the file (what media elements ask for): stream from the offset.
    stream = g_unix_input_stream_new(fd, TRUE);
  } else if (range.kind == ByteRange::Kind::Partial && range.length <= kMaxBufferedRange) {
    // `range.length` is at most kMaxBufferedRange here, so the buffer holds at most 8 MiB.
    std::vector<char> bytes(range.length);
    ssize_t got = pread(fd, bytes.data(), bytes.size(), static_cast<off_t>(range.start));
    close(fd);
    // A short read, as from a file that shrank after fstat, is answered with 500 rather than a
    // truncated body.
    if (got != static_cast<ssize_t>(bytes.size())) {
      finish_text(request, 500, "Internal Server Error", "asset read failed", state.app_origin);
      return;
    }
    g_autoptr(GBytes) data = g_bytes_new(bytes.data(), bytes.size());
    stream = g_memory_input_stream_new_from_bytes(data);
  } else {
    // The whole file: WebKit reads the stream asynchronously; for a regular file GIO does those reads on its own
    // threads.
    range = ByteRange{};
    // Rewinds so that the whole-file stream starts at byte 0 whatever offset the descriptor has.
    lseek(fd, 0, SEEK_SET);
    stream = g_unix_input_stream_new(fd, TRUE);
  }
  const bool partial = range.kind == ByteRange::Kind::Partial;
  g_autoptr(WebKitURISchemeResponse) response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(partial ? range.length : size));
  webkit_uri_scheme_response_set_status(response, partial ? 206 : 200, partial ? "Partial Content" : "OK");
  // The type comes from the canonical path's name, not from the file's contents.
  webkit_uri_scheme_response_set_content_type(response, std::string(mime_for_path(decision.path)).c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", state.app_origin.c_str());
  // Without this exposure, scripts on the app origin could not read the range headers of a
  // cross-origin response.
  soup_message_headers_append(headers, "Access-Control-Expose-Headers", "Content-Range, Accept-Ranges");
  soup_message_headers_append(headers, "Accept-Ranges", "bytes");
  if (partial) {
    // The end is inclusive: start 200 and length 800 on a 1000-byte file give "bytes
    // 200-999/1000".
    const std::string content_range = "bytes " + std::to_string(range.start) + "-" +
                                      std::to_string(range.start + range.length - 1) + "/" + std::to_string(size);
    soup_message_headers_append(headers, "Content-Range", content_range.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
}

// GLib callback: `user_data` is the state registered in install_asset_protocol, alive until
// destroy_state runs.
void on_request(WebKitURISchemeRequest* request, gpointer user_data) {
  serve(request, *static_cast<const AssetProtocolState*>(user_data));
}

// The temporary unique_ptr deletes the state when the context drops the scheme.
void destroy_state(gpointer data) { std::unique_ptr<AssetProtocolState>(static_cast<AssetProtocolState*>(data)); }

}  // namespace

// Does nothing when the protocol is disabled. Otherwise one resolver serves both scopes: "APPDATA"
// maps to the app data folder (none when it is empty), and every other name maps to the XDG
// folders for the identifier.
void install_asset_protocol(WebKitWebContext* context, const AppHandle& app) {
  const Config& config = app.config();
  if (!config.security.asset_protocol.enabled) return;
  const std::string app_data = app.app_data_dir();
  BaseFolderResolver xdg = xdg_base_folders(config.identifier);
  BaseFolderResolver resolve = [app_data, xdg](std::string_view name) -> std::optional<std::string> {
    if (name == "APPDATA") return app_data.empty() ? std::nullopt : std::optional<std::string>(app_data);
    return xdg(name);
  };
  auto state = std::make_unique<AssetProtocolState>(
      AssetProtocolState{AssetScope(config.security.asset_protocol.scope, resolve),
                         AssetScope(web_engine_data_patterns(), resolve), config.origin()});
  // A pattern that resolves to no folder is only warned about; the scope grants nothing for it.
  for (const auto& pattern : state->scope.rejected())
    g_warning("asset protocol: scope %s names no usable folder; nothing is granted for it", pattern.c_str());
  webkit_web_context_register_uri_scheme(context, "asset", on_request, state.release(), destroy_state);
  // Marking the scheme CORS-enabled lets page fetches use the Access-Control headers set in the
  // replies.
  webkit_security_manager_register_uri_scheme_as_cors_enabled(webkit_web_context_get_security_manager(context),
                                                              "asset");
}

}  // namespace rt::detail
