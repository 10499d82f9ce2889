// The X11 side of the global shortcuts (gtk/shortcut_x11.cpp).
#pragma once

#include <memory>

#include "runtime/global_shortcut.hpp"

namespace rt {

// The X11 listener: grabs on its own connection and thread. Without a display (or when the connection cannot be
// opened) it ends at once.
std::unique_ptr<ShortcutListener> make_x11_shortcut_listener();

}  // namespace rt
