// The asset protocol (asset_protocol.cpp): the read-only local-file scheme "asset://localhost/<percent-encoded path>".
#pragma once

#include <webkit2/webkit2.h>

#include "runtime/app.hpp"

namespace rt::detail {

// Which web views the asset protocol answers: create_window tags each view with its window's label under this key.
inline constexpr const char* kViewLabelKey = "rt-window-label";

// Registers the scheme on the web context, limited to config().security.asset_protocol.scope. Called once, before
// any web view exists.
void install_asset_protocol(WebKitWebContext* context, const AppHandle& app);

}  // namespace rt::detail
