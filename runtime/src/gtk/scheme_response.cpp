#include "scheme_response.hpp"

#include <libsoup/soup.h>

namespace rt::detail {

void finish_scheme_request(WebKitURISchemeRequest* request, int status, const std::string& reason,
                           const std::string& content_type, GInputStream* body, gint64 length,
                           const HeaderList& headers) {
  g_autoptr(WebKitURISchemeResponse) response = webkit_uri_scheme_response_new(body, length);
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), reason.c_str());
  webkit_uri_scheme_response_set_content_type(response, content_type.c_str());
  SoupMessageHeaders* fields = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_replace(fields, "Content-Type", content_type.c_str());
  for (const auto& [name, value] : headers) soup_message_headers_append(fields, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(response, fields);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response);
}

void finish_scheme_request(WebKitURISchemeRequest* request, int status, const std::string& reason,
                           const std::string& content_type, GBytes* body, const HeaderList& headers) {
  g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_bytes(body);
  finish_scheme_request(request, status, reason, content_type, stream, static_cast<gint64>(g_bytes_get_size(body)),
                        headers);
}

}  // namespace rt::detail
