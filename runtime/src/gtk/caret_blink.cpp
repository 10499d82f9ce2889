#include "caret_blink.hpp"

#include <gtk/gtk.h>

namespace rt::detail {
namespace {

struct Blink {
  GtkSettings* settings = nullptr;
  guint timeout_s = 0;
  guint timer = 0;
  bool stopped = false;
};

// Main thread only, for the process's life (the settings object is GTK's own and lives as long).
Blink& blink() {
  static Blink state;
  return state;
}

gboolean stop_blinking(gpointer) {
  Blink& b = blink();
  b.timer = 0;
  b.stopped = true;
  g_object_set(b.settings, "gtk-cursor-blink", FALSE, nullptr);
  return G_SOURCE_REMOVE;
}

void restart_blinking() {
  Blink& b = blink();
  if (b.stopped) {
    b.stopped = false;
    g_object_set(b.settings, "gtk-cursor-blink", TRUE, nullptr);
  }
  if (b.timer != 0) g_source_remove(b.timer);
  b.timer = g_timeout_add_seconds(b.timeout_s, stop_blinking, nullptr);
}

// An emission hook sees every widget's emission of the signal, the web views' included, without holding any.
gboolean on_interaction(GSignalInvocationHint*, guint, const GValue*, gpointer) {
  restart_blinking();
  return TRUE;  // stay installed
}

void hook(const char* signal) {
  const guint id = g_signal_lookup(signal, GTK_TYPE_WIDGET);
  if (id != 0) g_signal_add_emission_hook(id, 0, on_interaction, nullptr, nullptr);
}

}  // namespace

void follow_cursor_blink_timeout() {
  GtkSettings* settings = gtk_settings_get_default();
  if (settings == nullptr) return;
  gboolean blinks = FALSE;
  gint timeout_s = 0;
  g_object_get(settings, "gtk-cursor-blink", &blinks, "gtk-cursor-blink-timeout", &timeout_s, nullptr);
  if (!blinks) return;
  // A timeout of 0 means no blinking at all, as in GTK.
  if (timeout_s <= 0) {
    g_object_set(settings, "gtk-cursor-blink", FALSE, nullptr);
    return;
  }
  Blink& b = blink();
  if (b.settings != nullptr) return;
  b.settings = settings;
  b.timeout_s = static_cast<guint>(timeout_s);
  // The widget class must exist before its signals can be looked up; GTK keeps it for the process's life.
  g_type_class_ref(GTK_TYPE_WIDGET);
  hook("key-press-event");
  hook("button-press-event");
  hook("focus-in-event");
  restart_blinking();
}

}  // namespace rt::detail
