// One way to answer a request of the app's scheme or of the asset protocol: status, type, headers and a body stream.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <webkit2/webkit2.h>

namespace rt::detail {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// Finishes `request` with `body` (owned by the caller; WebKit takes its own reference) of `length` bytes. The
// content type goes into the headers too: a page's fetch() sees only those, not the response's own type.
void finish_scheme_request(WebKitURISchemeRequest* request, int status, const std::string& reason,
                           const std::string& content_type, GInputStream* body, gint64 length,
                           const HeaderList& headers);

// The same with a body held in memory.
void finish_scheme_request(WebKitURISchemeRequest* request, int status, const std::string& reason,
                           const std::string& content_type, GBytes* body, const HeaderList& headers);

}  // namespace rt::detail
