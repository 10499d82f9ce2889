// The app's own scheme ("<scheme>://localhost/<path>"): the embedded assets, with the lookup's fallbacks.
#pragma once

#include <webkit2/webkit2.h>

namespace rt::detail {

struct Core;

// Registers the scheme of `core`'s config on `context` (CORS-enabled, so the page may call its service with
// credentials). Called once, before any web view exists.
void register_app_scheme(WebKitWebContext* context, Core& core);

}  // namespace rt::detail
