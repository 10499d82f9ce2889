// One way to answer a request of the app's scheme or of the asset protocol: a SchemeAnswer (status, type, headers and
// a file to stream or bytes in memory) handed to the engine.
#pragma once

#include <string>

#include <webkit2/webkit2.h>

#include "scheme_answer.hpp"

namespace rt::detail {

// Finishes `request` with `answer` and `headers` (which carry the answer's Content-Length): a HEAD with an empty
// body, a file answer with a stream of its range (the file is the stream's now), any other with its text. The
// content type goes into the headers too: a page's fetch() sees only those, not the response's own type.
void finish_scheme_answer(WebKitURISchemeRequest* request, SchemeAnswer& answer, const HeaderList& headers);

}  // namespace rt::detail
