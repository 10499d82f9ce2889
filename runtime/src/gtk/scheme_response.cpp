#include "scheme_response.hpp"

#include <libsoup/soup.h>

#include <memory>
#include <string>
#include <utility>

#include "file_range_stream.hpp"

namespace rt::detail {

namespace {

void finish_with_stream(WebKitURISchemeRequest* request, const SchemeAnswer& answer, GInputStream* body, gint64 length,
                        const HeaderList& headers) {
  g_autoptr(WebKitURISchemeResponse) response = webkit_uri_scheme_response_new(body, length);
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(answer.status), answer.reason.c_str());
  webkit_uri_scheme_response_set_content_type(response, answer.content_type.c_str());
  SoupMessageHeaders* fields = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_replace(fields, "Content-Type", answer.content_type.c_str());
  for (const auto& [name, value] : headers) soup_message_headers_append(fields, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(response, fields);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response);
}

}  // namespace

void finish_scheme_answer(WebKitURISchemeRequest* request, SchemeAnswer& answer, const HeaderList& headers) {
  if (answer.fd >= 0 && !answer.head) {
    // WebKit reads the stream asynchronously; GIO does those reads on its own threads.
    g_autoptr(GInputStream) stream = file_range_stream_new(answer.take_fd(), answer.offset, answer.length);
    finish_with_stream(request, answer, stream, static_cast<gint64>(answer.length), headers);
    return;
  }
  // A HEAD's text is empty (scheme_head_answer), so it sends no body whatever its headers announce. The text moves
  // into the bytes the engine reads, uncopied.
  auto owned = std::make_unique<std::string>(answer.head ? std::string() : std::move(answer.text));
  const gsize size = owned->size();
  g_autoptr(GBytes) bytes = g_bytes_new_with_free_func(
      owned->data(), size, [](gpointer p) { std::unique_ptr<std::string> text(static_cast<std::string*>(p)); },
      owned.get());
  owned.release();
  g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_bytes(bytes);
  finish_with_stream(request, answer, stream, static_cast<gint64>(size), headers);
}

}  // namespace rt::detail
