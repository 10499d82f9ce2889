// Hooks into the web context and the web views for the parts of the runtime that live in files of their own.
// Each has a neutral body in src/fallback/ that is built only while its real file is absent.
#pragma once

#include <string>

#include <webkit2/webkit2.h>

#include "runtime/app.hpp"

namespace rt::detail {

// asset_protocol.cpp: registers the read-only local-file scheme ("asset://localhost/<percent-encoded path>")
// on the web context, limited to config().security.asset_protocol.scope. Called once, before any web view exists.
void install_asset_protocol(WebKitWebContext* context, const AppHandle& app);

// dragdrop.cpp: takes external file drops on a new web view of window `window_label` (only when the window's
// drag_drop_enabled is set) and reports them as "rt://drag-*" events. Called once per web view, right after
// creation and before its first load.
void attach_drag_drop(WebKitWebView* view, const AppHandle& app, const std::string& window_label);

}  // namespace rt::detail
