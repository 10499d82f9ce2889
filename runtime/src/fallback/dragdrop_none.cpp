// Stand-in while drag-and-drop has no body of its own: the web view keeps WebKit's default drop handling.
#include "hooks.hpp"

namespace rt::detail {
void attach_drag_drop(WebKitWebView*, const AppHandle&, const std::string&) {}
}  // namespace rt::detail
