// The web context every window shares (web_context.cpp) and the windows with their web views (webview.cpp).
#pragma once

#include <string>

#include <webkit2/webkit2.h>

#include "gref.hpp"
#include "runtime/result.hpp"
#include "runtime/window.hpp"

namespace rt::detail {

struct Core;

// Website data and cookies in the app's folders, the app's scheme, the asset protocol, no downloads, and automation
// in the test build. Null with `error` set when the context cannot be made.
GRef<WebKitWebContext> make_web_context(Core& core, std::string& error);

// A window with its web view, the bridge, drops and the navigation policy attached, loading its address.
Result<Window> create_window(Core& core, const WindowConfig& config);

// The test build: lets WebKitWebDriver drive the window `main` (made first when it does not exist yet).
void allow_automation(WebKitWebContext* context, Core& core);

}  // namespace rt::detail
