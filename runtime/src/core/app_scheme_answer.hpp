// What the app's own scheme answers a request with: the embedded asset the lookup's fallbacks find (resolve_asset),
// in the answer type both schemes use.
#pragma once

#include <string_view>

#include "runtime/assets.hpp"
#include "scheme_answer.hpp"

namespace rt {

// The answer to a GET (or, with `head`, a HEAD) of `path` (already percent-decoded) from `table`: 200 with the
// asset, or 500 "asset not found: <path>" when not even "/index.html" is there or there is no table. The length is
// the body's either way; a HEAD carries the GET's status and length and no body.
SchemeAnswer app_scheme_answer(const Assets* table, std::string_view path, bool head);

}  // namespace rt
