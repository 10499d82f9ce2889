/* bus-ping BUS PATH INTERFACE PROPERTY: reads one D-Bus property of a program again and again, one call after the
 * other, and prints each round trip in milliseconds ("<ms>", or "error <message>"), until its standard input ends.
 * A property of an object the program serves on its main loop answers only when that loop runs: the desktop tests
 * time the window's main thread with it, from the moment each call is sent. */
#include <gio/gio.h>
#include <stdio.h>

static gboolean stop = FALSE;

static gboolean on_stdin(GIOChannel* channel, GIOCondition condition, gpointer data) {
  (void)data;
  gchar buffer[256];
  gsize got = 0;
  if ((condition & (G_IO_HUP | G_IO_ERR)) != 0 ||
      g_io_channel_read_chars(channel, buffer, sizeof buffer, &got, NULL) != G_IO_STATUS_NORMAL || got == 0) {
    stop = TRUE;
    return G_SOURCE_REMOVE;
  }
  return G_SOURCE_CONTINUE;
}

int main(int argc, char** argv) {
  if (argc != 5) {
    fprintf(stderr, "usage: bus-ping BUS PATH INTERFACE PROPERTY\n");
    return 2;
  }
  GError* error = NULL;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, NULL, &error);
  if (bus == NULL) {
    fprintf(stderr, "bus-ping: %s\n", error->message);
    return 2;
  }
  GIOChannel* in = g_io_channel_unix_new(0);
  g_io_add_watch(in, G_IO_IN | G_IO_HUP | G_IO_ERR, on_stdin, NULL);
  printf("ready\n");
  fflush(stdout);
  while (!stop) {
    const gint64 sent = g_get_monotonic_time();
    GVariant* reply = g_dbus_connection_call_sync(bus, argv[1], argv[2], "org.freedesktop.DBus.Properties", "Get",
                                                  g_variant_new("(ss)", argv[3], argv[4]), NULL,
                                                  G_DBUS_CALL_FLAGS_NONE, 10000, NULL, &error);
    const gint64 answered = g_get_monotonic_time();
    if (reply != NULL) {
      printf("%.3f\n", (double)(answered - sent) / 1000.0);
      g_variant_unref(reply);
    } else {
      printf("error %s\n", error->message);
      g_clear_error(&error);
    }
    fflush(stdout);
    while (g_main_context_pending(NULL)) g_main_context_iteration(NULL, FALSE);
    g_usleep(5000); /* the pace of the pings: the loop sampled often, never flooded with calls */
  }
  g_io_channel_unref(in);
  g_object_unref(bus);
  return 0;
}
