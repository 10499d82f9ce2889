// Where a window's page may go: a window that shows the app's own page keeps it, and the web view saves nothing.
#pragma once

#include <webkit2/webkit2.h>

#include "view_link.hpp"

namespace rt::detail {

// Holds the web view of `link` to the app's own page: every navigation elsewhere is cancelled, and an address of the
// open pattern goes to the desktop's handler instead.
void keep_on_app_page(WebKitWebView* view, const ViewLink& link);

// Cancels every download of `context`'s web views.
void refuse_downloads(WebKitWebContext* context);

}  // namespace rt::detail
