/* Owns org.freedesktop.Notifications on the session bus and records what it is asked. Prints "ready" once the
 * name is owned, then one JSON line per call: {"method":"Notify","id":N,"app":...,"replaces":N,"icon":...,
 * "summary":...,"body":...,"hints":[names]} or {"method":"CloseNotification","id":N}. Ends when stdin closes. */
#include <gio/gio.h>
#include <stdio.h>

/* GDBus checks each incoming call against these signatures before on_call runs, so a Notify whose
   arguments differ from (susssasa{sv}i) is refused with an error and never reaches the
   g_variant_get format below. on_bus registers interfaces[0], so this must stay the first and only
   interface. */
static const char kIntrospection[] =
    "<node><interface name='org.freedesktop.Notifications'>"
    "<method name='Notify'><arg type='s' direction='in'/><arg type='u' direction='in'/>"
    "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='as' direction='in'/><arg type='a{sv}' direction='in'/><arg type='i' direction='in'/>"
    "<arg type='u' direction='out'/></method>"
    "<method name='CloseNotification'><arg type='u' direction='in'/></method>"
    "<method name='GetCapabilities'><arg type='as' direction='out'/></method>"
    "<method name='GetServerInformation'><arg type='s' direction='out'/><arg type='s' direction='out'/>"
    "<arg type='s' direction='out'/><arg type='s' direction='out'/></method>"
    "</interface></node>";

/* Ids handed out for Notify calls that replace nothing: the first such call gets 1, the next 2. A
   call with a nonzero replaces value leaves the counter where it is. */
static guint32 next_id = 0;
/* Global so that on_bus, on_name_lost and on_stdin can end the g_main_loop_run in main. */
static GMainLoop *loop;

/* g_strescape writes quotes, backslashes and control characters as C escapes. With no exceptions
   given, bytes of 0x80 and above come out as three-digit octal escapes. */
static void print_json_string(GString *out, const char *text) {
  g_autofree char *escaped = g_strescape(text, NULL);
  g_string_append_printf(out, "\"%s\"", escaped);
}

/* Serves every method declared in kIntrospection. Each branch closes the JSON object it adds to
   and sends its reply; the line is printed only after the reply has been queued. */
static void on_call(GDBusConnection *conn, const char *sender, const char *path, const char *iface,
                    const char *method, GVariant *params, GDBusMethodInvocation *invocation, gpointer data) {
  (void)conn; (void)sender; (void)path; (void)iface; (void)data;
  g_autoptr(GString) line = g_string_new("{\"method\":");
  print_json_string(line, method);
  if (g_strcmp0(method, "Notify") == 0) {
    const char *app, *icon, *summary, *body;
    guint32 replaces;
    gint32 timeout;
    g_autoptr(GVariant) actions = NULL;
    g_autoptr(GVariant) hints = NULL;
    /* The &s strings point into params and are used only while this call runs. The @as and @a{sv}
       values are new references that g_autoptr releases; actions is read only so the tuple can be
       taken apart. */
    g_variant_get(params, "(&su&s&s&s@as@a{sv}i)", &app, &replaces, &icon, &summary, &body, &actions, &hints,
                  &timeout);
    /* Trace: replaces 0 gives 1, replaces 0 again gives 2, then replaces 7 answers 7 and the
       counter stays at 2. */
    guint32 id = replaces != 0 ? replaces : ++next_id;
    g_string_append_printf(line, ",\"id\":%u,\"app\":", id);
    print_json_string(line, app);
    g_string_append_printf(line, ",\"replaces\":%u,\"icon\":", replaces);
    print_json_string(line, icon);
    g_string_append(line, ",\"summary\":");
    print_json_string(line, summary);
    g_string_append(line, ",\"body\":");
    print_json_string(line, body);
    g_string_append(line, ",\"hints\":[");
    GVariantIter iter;
    const char *key;
    GVariant *value;
    gboolean first = TRUE;
    g_variant_iter_init(&iter, hints);
    /* Only the hint names are recorded. Each value that {&sv} yields is a new reference, so it is
       released unread. */
    while (g_variant_iter_next(&iter, "{&sv}", &key, &value)) {
      if (!first) g_string_append(line, ",");
      first = FALSE;
      print_json_string(line, key);
      g_variant_unref(value);
    }
    /* timeout is signed, so an expire timeout of -1 prints as -1. */
    g_string_append_printf(line, "],\"timeout\":%d}", timeout);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", id));
  } else if (g_strcmp0(method, "CloseNotification") == 0) {
    guint32 id;
    g_variant_get(params, "(u)", &id);
    g_string_append_printf(line, ",\"id\":%u}", id);
    g_dbus_method_invocation_return_value(invocation, NULL);
  } else if (g_strcmp0(method, "GetCapabilities") == 0) {
    /* NULL-terminated, as the ^as format needs. */
    const char *caps[] = {"body", NULL};
    g_string_append(line, "}");
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", caps));
  } else {
    g_string_append(line, "}");
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(ssss)", "notify-server", "test", "1", "1.2"));
  }
  printf("%s\n", line->str);
  fflush(stdout);
}

/* Only a method handler is given, because the interface declares no properties. */
static const GDBusInterfaceVTable kVTable = {on_call, NULL, NULL, {0}};

/* GDBus calls this on connection, before the name is acquired. Registering the object here means
   it is already served when on_name prints "ready". If registration fails the program ends. */
static void on_bus(GDBusConnection *conn, const char *name, gpointer data) {
  (void)name;
  GDBusNodeInfo *info = data;
  g_autoptr(GError) error = NULL;
  if (g_dbus_connection_register_object(conn, "/org/freedesktop/Notifications", info->interfaces[0], &kVTable, NULL,
                                        NULL, &error) == 0) {
    fprintf(stderr, "notify-server: %s\n", error->message);
    g_main_loop_quit(loop);
  }
}

static void on_name(GDBusConnection *conn, const char *name, gpointer data) {
  (void)conn; (void)name; (void)data;
  printf("ready\n");
  fflush(stdout);
}

/* Also runs when no connection can be made. No replace flag is passed, so a name another client
   already holds is not taken and the program quits. */
static void on_name_lost(GDBusConnection *conn, const char *name, gpointer data) {
  (void)conn; (void)data;
  fprintf(stderr, "notify-server: could not own %s\n", name);
  g_main_loop_quit(loop);
}

/* The watch includes G_IO_IN and nothing is read from stdin. Any input, not only its close,
   therefore ends the loop. */
static gboolean on_stdin(GIOChannel *source, GIOCondition cond, gpointer data) {
  (void)source; (void)cond; (void)data;
  g_main_loop_quit(loop);
  return G_SOURCE_REMOVE;
}

int main(void) {
  g_autoptr(GError) error = NULL;
  /* Owned by main and passed as user data to on_bus. It must outlive the name ownership. */
  GDBusNodeInfo *info = g_dbus_node_info_new_for_xml(kIntrospection, &error);
  if (info == NULL) {
    fprintf(stderr, "notify-server: %s\n", error->message);
    return 1;
  }
  loop = g_main_loop_new(NULL, FALSE);
  guint owner = g_bus_own_name(G_BUS_TYPE_SESSION, "org.freedesktop.Notifications", G_BUS_NAME_OWNER_FLAGS_NONE,
                               on_bus, on_name, on_name_lost, info, NULL);
  GIOChannel *in = g_io_channel_unix_new(0);
  g_io_add_watch(in, G_IO_IN | G_IO_HUP | G_IO_ERR, on_stdin, NULL);
  g_main_loop_run(loop);
  /* The name is released before info is freed, because on_bus reads info. */
  g_bus_unown_name(owner);
  g_io_channel_unref(in);
  g_main_loop_unref(loop);
  g_dbus_node_info_unref(info);
  return 0;
}
