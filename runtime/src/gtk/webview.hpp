// The windows with their web views (webview.cpp); the web context they share is web_context.hpp.
#pragma once

#include <webkit2/webkit2.h>

#include "runtime/result.hpp"
#include "runtime/window.hpp"

namespace rt::detail {

struct Core;

// A window with its web view, the bridge, drops and the navigation policy attached, loading its address.
Result<Window> create_window(Core& core, const WindowConfig& config);

// The test build: lets WebKitWebDriver drive the window `main` (made first when it does not exist yet).
void allow_automation(WebKitWebContext* context, Core& core);

}  // namespace rt::detail
