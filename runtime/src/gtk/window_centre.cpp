// Centring a window on its monitor's work area by its outer size, once more when the window manager has framed it.
#include "window_centre.hpp"

#include <optional>

namespace rt::detail {

namespace {

struct OuterSize {
  int width = 0;
  int height = 0;
};

// The window's outer size, frame included, once the window manager has framed it and said by how much
// (_NET_FRAME_EXTENTS: left, right, top, bottom, in X pixels), added to the window's own size. Not the manager's
// frame window as GDK finds it: right after the window is shown that can be the bare window, or a new frame window
// that has no size yet (1x1 under openbox), and centring by it put the window's corner at the centre.
std::optional<OuterSize> wm_frame(GtkWindow* window) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  if (!gdk || !gtk_widget_get_mapped(GTK_WIDGET(window))) return std::nullopt;
  GdkAtom type = nullptr;
  gint format = 0, length = 0;
  guchar* data = nullptr;
  // The extents' 4 items of 32 bits, asked for by their size on the wire; GDK hands them over as longs, `length` in
  // bytes.
  gboolean told =
      gdk_property_get(gdk, gdk_atom_intern_static_string("_NET_FRAME_EXTENTS"),
                       gdk_atom_intern_static_string("CARDINAL"), 0, 4 * 4, FALSE, &type, &format, &length, &data);
  g_autofree guchar* owned = data;
  if (!told || format != 32 || length < static_cast<gint>(4 * sizeof(gulong))) return std::nullopt;
  const auto* extents = reinterpret_cast<const gulong*>(owned);
  const int scale = gdk_window_get_scale_factor(gdk);
  OuterSize outer;
  outer.width = gdk_window_get_width(gdk) + static_cast<int>(extents[0] + extents[1]) / scale;
  outer.height = gdk_window_get_height(gdk) + static_cast<int>(extents[2] + extents[3]) / scale;
  return outer;
}

// Moves the window's outer box to the centre of its monitor's work area: the frame where there is one, else the
// window's own size.
void move_to_centre(GtkWindow* window, GdkMonitor* monitor, const std::optional<OuterSize>& frame) {
  GdkRectangle work;
  gdk_monitor_get_workarea(monitor, &work);
  int width = 0, height = 0;
  if (frame) {
    width = frame->width;
    height = frame->height;
  } else {
    gtk_window_get_size(window, &width, &height);
  }
  gtk_window_move(window, work.x + (work.width - width) / 2, work.y + (work.height - height) / 2);
}

constexpr const char* kCentreOnFrame = "rt-centre-on-frame";

void disarm_centre_on_frame(GtkWindow* window);

// A centring made before the window was framed is made once more when the frame comes, by its real size; only
// then, so a window the user moves later stays where they put it.
gboolean on_frame_event(GtkWidget* widget, GdkEvent*, gpointer) {
  GtkWindow* window = GTK_WINDOW(widget);
  auto frame = wm_frame(window);
  if (!frame) return FALSE;
  disarm_centre_on_frame(window);
  GdkWindow* gdk = gtk_widget_get_window(widget);
  if (GdkMonitor* monitor = gdk_display_get_monitor_at_window(gtk_widget_get_display(widget), gdk))
    move_to_centre(window, monitor, frame);
  return FALSE;
}

void arm_centre_on_frame(GtkWindow* window) {
  if (g_object_get_data(G_OBJECT(window), kCentreOnFrame)) return;
  g_object_set_data(G_OBJECT(window), kCentreOnFrame, GINT_TO_POINTER(1));
  // The manager sets the property as it frames the window, and configures the window around then; whichever
  // comes last finds the frame known.
  gtk_widget_add_events(GTK_WIDGET(window), GDK_PROPERTY_CHANGE_MASK | GDK_STRUCTURE_MASK);
  g_signal_connect(window, "property-notify-event", G_CALLBACK(on_frame_event), nullptr);
  g_signal_connect(window, "configure-event", G_CALLBACK(on_frame_event), nullptr);
}

void disarm_centre_on_frame(GtkWindow* window) {
  if (!g_object_get_data(G_OBJECT(window), kCentreOnFrame)) return;
  g_object_set_data(G_OBJECT(window), kCentreOnFrame, nullptr);
  g_signal_handlers_disconnect_by_func(window, reinterpret_cast<gpointer>(on_frame_event), nullptr);
}

}  // namespace

void centre_window(GtkWindow* window, GdkMonitor* monitor) {
  if (!monitor) {
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    return;
  }
  auto frame = wm_frame(window);
  move_to_centre(window, monitor, frame);
  if (frame)
    disarm_centre_on_frame(window);
  else
    arm_centre_on_frame(window);
}

}  // namespace rt::detail
