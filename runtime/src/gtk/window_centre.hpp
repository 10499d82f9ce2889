// Centring a window on a monitor (window_centre.cpp).
#pragma once

#include <gtk/gtk.h>

namespace rt::detail {

// Moves `window`'s outer box to the centre of `monitor`'s work area (GTK's own centring when there is no monitor).
// The window is centred by its own size until the window manager has framed it (right after the show openbox may
// not have, or reports a 1x1 frame): the frame counts only once _NET_FRAME_EXTENTS is set, and then the window is
// centred once more by its own size plus those extents. A window the user moves after that stays where they put it.
void centre_window(GtkWindow* window, GdkMonitor* monitor);

}  // namespace rt::detail
