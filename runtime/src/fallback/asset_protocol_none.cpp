// Stand-in while the asset protocol has no body of its own: the scheme stays unregistered.
#include "hooks.hpp"

namespace rt::detail {
void install_asset_protocol(WebKitWebContext*, const AppHandle&) {}
}  // namespace rt::detail
