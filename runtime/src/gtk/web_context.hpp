// The web context every window shares (web_context.cpp).
#pragma once

#include <webkit2/webkit2.h>

#include "gref.hpp"
#include "runtime/result.hpp"

namespace rt::detail {

struct Core;

// Website data and cookies in the app's folders (the data folder made when missing), the app's scheme, the asset
// protocol, no downloads, and automation in the test build. Fails with the reason when the context cannot be made,
// or the data folder cannot be made (the page's storage and cookies would otherwise be lost at every start).
Result<GRef<WebKitWebContext>> make_web_context(Core& core);

}  // namespace rt::detail
