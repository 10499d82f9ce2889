// External file drops on a web view (dragdrop.cpp), reported to the page as "rt://drag-*" events.
#pragma once

#include <string>

#include <webkit2/webkit2.h>

#include "runtime/app.hpp"

namespace rt::detail {

// Takes external file drops on a new web view of window `window_label` (only when the window's drag_drop_enabled is
// set). Called once per web view, right after creation and before its first load.
void attach_drag_drop(WebKitWebView* view, const AppHandle& app, const std::string& window_label);

}  // namespace rt::detail
