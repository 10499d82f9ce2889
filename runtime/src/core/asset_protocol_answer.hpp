// What the asset protocol answers one admitted request with, decided off the main thread (the answer type is the one
// both schemes use, scheme_answer.hpp).
#pragma once

#include <optional>
#include <string>

#include "asset_protocol_scope.hpp"
#include "scheme_answer.hpp"

namespace rt {

// The answer to a GET (or, with `head`, a HEAD) of `encoded_path` (the address's path, still percent-encoded)
// within `scope` and outside `deny`, with the request's Range header when it has one. Blocking: opens the file.
// A HEAD is answered as the GET would be, status and headers alike (scheme_head_answer).
SchemeAnswer answer_asset_protocol_request(const AssetScope& scope, const AssetScope& deny,
                                           const std::string& encoded_path, const std::optional<std::string>& range,
                                           bool head);

// The answer's headers besides its type, for a page of `origin`: the body's length, and what is served is never
// run as a document (no script, no same-origin reads of other files, even in a frame) nor sniffed, and the page may
// read its range headers.
HeaderList asset_protocol_headers(const SchemeAnswer& answer, const std::string& origin);

}  // namespace rt
