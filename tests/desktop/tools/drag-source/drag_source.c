/* drag-source FILE...: a 200x200 window whose whole area drags the given files as text/uri-list. An argument that
 * begins with "file:" is taken as the file's URI as it stands (a test can name bytes that are no UTF-8 that way).
 * Prints "ready" once mapped and "drag-end <action>" when a drag finishes, then quits. */
#include <gtk/gtk.h>
#include <stdio.h>

static char** uris;

static void on_data_get(GtkWidget* w, GdkDragContext* ctx, GtkSelectionData* data, guint info, guint time, gpointer user) {
  (void)w; (void)ctx; (void)info; (void)time; (void)user;
  gtk_selection_data_set_uris(data, uris);
}

static void on_drag_end(GtkWidget* w, GdkDragContext* ctx, gpointer user) {
  (void)w; (void)user;
  printf("drag-end %d\n", (int)gdk_drag_context_get_selected_action(ctx));
  fflush(stdout);
  gtk_main_quit();
}

static gboolean on_mapped(GtkWidget* w, GdkEvent* e, gpointer user) {
  (void)w; (void)e; (void)user;
  printf("ready\n");
  fflush(stdout);
  return FALSE;
}

int main(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv)) {
    fprintf(stderr, "drag-source: cannot open display\n");
    return 2;
  }
  uris = g_new0(char*, (gsize)argc);
  for (int i = 1; i < argc; i++) {
    GError* err = NULL;
    if (g_str_has_prefix(argv[i], "file:")) {
      uris[i - 1] = g_strdup(argv[i]);
      continue;
    }
    uris[i - 1] = g_filename_to_uri(argv[i], NULL, &err);
    if (uris[i - 1] == NULL) {
      fprintf(stderr, "drag-source: %s: %s\n", argv[i], err->message);
      return 2;
    }
  }
  GtkWidget* win = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(win), "drag-source");
  gtk_window_set_default_size(GTK_WINDOW(win), 200, 200);
  gtk_window_move(GTK_WINDOW(win), 0, 0);
  GtkWidget* box = gtk_event_box_new();
  gtk_container_add(GTK_CONTAINER(box), gtk_label_new("drag me"));
  gtk_container_add(GTK_CONTAINER(win), box);
  GtkTargetEntry target = {(gchar*)"text/uri-list", 0, 0};
  gtk_drag_source_set(box, GDK_BUTTON1_MASK, &target, 1, GDK_ACTION_COPY | GDK_ACTION_MOVE | GDK_ACTION_LINK);
  g_signal_connect(box, "drag-data-get", G_CALLBACK(on_data_get), NULL);
  g_signal_connect(box, "drag-end", G_CALLBACK(on_drag_end), NULL);
  g_signal_connect(win, "map-event", G_CALLBACK(on_mapped), NULL);
  g_signal_connect(win, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  gtk_widget_show_all(win);
  gtk_main();
  g_strfreev(uris);
  return 0;
}
