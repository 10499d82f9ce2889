// External file drops on a web view. Drags that come from outside the program (no source widget) are taken here:
// their "text/uri-list" is read, turned into absolute paths and reported to the window's page as "rt://drag-*"
// events; the signals are stopped so WebKit never sees such a drop and never navigates to a dropped file.
// Drags that start inside the page (source widget set) are left to WebKit untouched.
#include <memory>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "core.hpp"
#include "dragdrop.hpp"
#include "dragdrop_paths.hpp"

namespace rt::detail {

namespace {

struct DragState {
  // Weak: the view owns this state and the core owns the view, so a strong link would keep the core alive forever.
  std::weak_ptr<Core> core;
  std::string label;
  bool entered = false;  // an external drag is over the view and "rt://drag-enter" was (or will be) sent
  bool enter_requested = false;
  bool dropping = false;   // "drag-drop" came; the next data is the drop's
  guint leave_source = 0;  // deferred "rt://drag-leave" (GTK sends drag-leave just before drag-drop too)
  double x = 0, y = 0;
  gint scale = 1;
};

bool is_external(GdkDragContext* context) { return gtk_drag_get_source_widget(context) == nullptr; }

GdkAtom uri_list_target(GdkDragContext* context) {
  GdkAtom wanted = gdk_atom_intern_static_string("text/uri-list");
  for (GList* l = gdk_drag_context_list_targets(context); l; l = l->next)
    if (GDK_POINTER_TO_ATOM(l->data) == wanted) return wanted;
  return GDK_NONE;
}

nlohmann::json position(const DragState& state) {
  // Physical pixels of the view, as the page's other geometry.
  return {{"x", state.x * state.scale}, {"y", state.y * state.scale}};
}

void emit(const DragState& state, const char* event, nlohmann::json payload) {
  if (auto core = state.core.lock()) AppHandle(core).emit_to(state.label, event, payload);
}

void cancel_leave(DragState& state) {
  if (state.leave_source) g_source_remove(state.leave_source);
  state.leave_source = 0;
}

gboolean on_motion(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer data) {
  auto& state = *static_cast<DragState*>(data);
  if (!is_external(context)) return FALSE;
  GdkAtom target = uri_list_target(context);
  if (target == GDK_NONE) {
    // Not files: refuse the drop so WebKit cannot navigate to dragged text or links either.
    gdk_drag_status(context, static_cast<GdkDragAction>(0), time);
    g_signal_stop_emission_by_name(widget, "drag-motion");
    return TRUE;
  }
  cancel_leave(state);
  state.x = x;
  state.y = y;
  state.scale = gtk_widget_get_scale_factor(widget);
  if (!state.entered && !state.enter_requested) {
    state.enter_requested = true;  // the paths arrive in drag-data-received, which sends "rt://drag-enter"
    gtk_drag_get_data(widget, context, target, time);
  } else if (state.entered) {
    emit(state, "rt://drag-over", {{"position", position(state)}});
  }
  gdk_drag_status(context, GDK_ACTION_COPY, time);
  g_signal_stop_emission_by_name(widget, "drag-motion");
  return TRUE;
}

gboolean send_leave(gpointer data) {
  auto& state = *static_cast<DragState*>(data);
  state.leave_source = 0;
  if (state.entered || state.enter_requested) emit(state, "rt://drag-leave", nullptr);
  state.entered = state.enter_requested = state.dropping = false;
  return G_SOURCE_REMOVE;
}

void on_leave(GtkWidget* widget, GdkDragContext* context, guint, gpointer data) {
  auto& state = *static_cast<DragState*>(data);
  if (!is_external(context)) return;
  g_signal_stop_emission_by_name(widget, "drag-leave");
  cancel_leave(state);
  state.leave_source = g_idle_add(send_leave, &state);
}

gboolean on_drop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer data) {
  auto& state = *static_cast<DragState*>(data);
  if (!is_external(context)) return FALSE;
  g_signal_stop_emission_by_name(widget, "drag-drop");
  cancel_leave(state);
  GdkAtom target = uri_list_target(context);
  if (target == GDK_NONE) {
    gtk_drag_finish(context, FALSE, FALSE, time);
    return TRUE;
  }
  state.x = x;
  state.y = y;
  state.dropping = true;
  gtk_drag_get_data(widget, context, target, time);
  return TRUE;
}

void on_data(GtkWidget* widget, GdkDragContext* context, gint x, gint y, GtkSelectionData* selection, guint, guint time,
             gpointer data) {
  auto& state = *static_cast<DragState*>(data);
  if (!is_external(context)) return;
  g_signal_stop_emission_by_name(widget, "drag-data-received");
  std::vector<std::string> uris;
  if (selection && gtk_selection_data_get_length(selection) >= 0) {
    g_auto(GStrv) list = gtk_selection_data_get_uris(selection);
    for (char** uri = list; uri && *uri; ++uri) uris.emplace_back(*uri);
  }
  const std::vector<std::string> paths = paths_from_uris(uris);
  if (state.dropping) {
    state.x = x;
    state.y = y;
    // Nothing local was dropped (only web links, say): the drag just ends, as if it had left.
    if (paths.empty())
      emit(state, "rt://drag-leave", nullptr);
    else
      emit(state, "rt://drag-drop", {{"paths", paths}, {"position", position(state)}});
    gtk_drag_finish(context, !paths.empty(), FALSE, time);
    state.entered = state.enter_requested = state.dropping = false;
    return;
  }
  if (state.enter_requested && !state.entered) {
    state.entered = true;
    emit(state, "rt://drag-enter", {{"paths", paths}, {"position", position(state)}});
  }
}

void destroy_state(gpointer data) {
  std::unique_ptr<DragState> state(static_cast<DragState*>(data));
  cancel_leave(*state);
}

bool drops_enabled(const AppHandle& app, const std::string& label) {
  if (const auto& core = CoreAccess::of(app)) {
    if (WindowEntry* entry = core->find_window(label)) return entry->config.drag_drop_enabled;
    for (const auto& window : core->config.windows)
      if (window.label == label) return window.drag_drop_enabled;
  }
  return true;  // the runtime's default
}

}  // namespace

void attach_drag_drop(WebKitWebView* view, const AppHandle& app, const std::string& window_label) {
  if (!drops_enabled(app, window_label)) return;
  auto owned = std::make_unique<DragState>(DragState{CoreAccess::of(app), window_label});
  DragState* state = owned.get();
  // The state lives as long as the view; its handlers run before WebKit's own (all of them are run-last signals).
  g_object_set_data_full(G_OBJECT(view), "rt-drag-drop-state", owned.release(), destroy_state);
  GtkWidget* widget = GTK_WIDGET(view);
  g_signal_connect(widget, "drag-motion", G_CALLBACK(on_motion), state);
  g_signal_connect(widget, "drag-leave", G_CALLBACK(on_leave), state);
  g_signal_connect(widget, "drag-drop", G_CALLBACK(on_drop), state);
  g_signal_connect(widget, "drag-data-received", G_CALLBACK(on_data), state);
}

}  // namespace rt::detail
