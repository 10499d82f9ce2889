// Window operations. On the main thread they act at once; elsewhere setters are posted and getters wait.
#include <cstdio>
#include <optional>

#include "core.hpp"
#include "window_centre.hpp"

namespace rt {

namespace {

using detail::Core;
using detail::WindowEntry;

std::string missing(const std::string& label) { return "window not found: " + label; }

// Runs `fn` on the window's entry. On the main thread it looks the window up and acts at once,
// failing for an unknown label. From any other thread it only queues the job and returns success,
// so success there means "posted", not "done". The job holds the weak pointer, not the core, so a
// queued job does not keep the core alive.
template <class Fn>
Status act(const std::weak_ptr<Core>& weak, const std::string& label, Fn fn) {
  auto core = weak.lock();
  if (!core) return Status::failure("the application has ended");
  if (AppHandle::is_main_thread()) {
    WindowEntry* entry = core->find_window(label);
    if (!entry) return Status::failure(missing(label));
    fn(*entry);
    return Status::success();
  }
  AppHandle app(core);
  // The core and the window are looked up again when the job runs: a window closed while the job
  // waited is skipped without a word, and no error reaches the caller.
  if (!app.run_on_main([weak, label, fn]() mutable {
        auto c = weak.lock();
        if (!c) return;
        if (WindowEntry* entry = c->find_window(label)) fn(*entry);
      }))
    return Status::failure("the application has ended");
  return Status::success();
}

// Builds a getter's result with the same lookup as act. It runs in place on the main thread; any
// other thread blocks in run_on_main_sync until the main thread has answered. A failure of the
// post itself (the application ended) becomes the result's error; otherwise the inner Result
// passes through, missing-window failure included.
template <class T, class Fn>
Result<T> query(const std::weak_ptr<Core>& weak, const std::string& label, Fn fn) {
  auto core = weak.lock();
  if (!core) return Result<T>::failure("the application has ended");
  auto on_main = [weak, label, fn]() -> Result<T> {
    auto c = weak.lock();
    if (!c) return Result<T>::failure("the application has ended");
    WindowEntry* entry = c->find_window(label);
    if (!entry) return Result<T>::failure(missing(label));
    return fn(*entry);
  };
  if (AppHandle::is_main_thread()) return on_main();
  auto answer = AppHandle(core).run_on_main_sync<Result<T>>(on_main);
  if (!answer) return Result<T>::failure(answer.error());
  return std::move(answer).value();
}

// A window not yet realized has no GdkWindow, and it reads as having no state bits. So
// is_minimized and is_fullscreen report false before the first show.
GdkWindowState state_of(const WindowEntry& w) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w.window));
  return gdk ? gdk_window_get_state(gdk) : static_cast<GdkWindowState>(0);
}

// GTK sizes are logical. Every physical value here is the logical one times this integer, e.g. an
// 800x600 window at scale 2 is 1600x1200.
int scale_of(const WindowEntry& w) { return gtk_widget_get_scale_factor(GTK_WIDGET(w.window)); }

// GDK reports monitor rectangles in logical units, and each is scaled here. A 1920x1080 monitor at
// x 1920 with scale 2 becomes size 3840x2160 at position 3840. The name stays empty when GDK has
// no model string.
Monitor describe(GdkMonitor* monitor) {
  Monitor m;
  if (const char* model = gdk_monitor_get_model(monitor)) m.name = model;
  int scale = gdk_monitor_get_scale_factor(monitor);
  GdkRectangle geometry, work;
  gdk_monitor_get_geometry(monitor, &geometry);
  gdk_monitor_get_workarea(monitor, &work);
  m.size = {geometry.width * scale, geometry.height * scale};
  m.position = {geometry.x * scale, geometry.y * scale};
  m.work_area_size = {work.width * scale, work.height * scale};
  m.work_area_position = {work.x * scale, work.y * scale};
  m.scale_factor = scale;
  return m;
}

// A realized window gives the monitor it is on. Otherwise the primary monitor is used, or the
// first monitor when no primary is set. Callers check the result for null.
GdkMonitor* monitor_of(const WindowEntry& w) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(w.window));
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w.window));
  if (gdk) return gdk_display_get_monitor_at_window(display, gdk);
  return gdk_display_get_primary_monitor(display) ? gdk_display_get_primary_monitor(display)
                                                  : gdk_display_get_monitor(display, 0);
}

// The urgency hint draws the user to the window; once the window has the focus it has done that, and a hint left
// up keeps taskbars flagging the window the user is already in. So it stays up only until the window has the focus:
// cleared when the focus comes, or at once for a window that has it already (the request still reached the desktop).
void on_active_changed(GtkWindow* window, GParamSpec*, gpointer) {
  if (gtk_window_is_active(window)) gtk_window_set_urgency_hint(window, FALSE);
}

// The is-active handler is connected once per window, marked by object data, so repeated requests
// do not stack handlers. A request with `urgent` false only lowers the hint and leaves the watch
// in place.
void set_urgency(GtkWindow* window, bool urgent) {
  static constexpr const char* kWatched = "rt-urgency-watched";
  if (urgent && !g_object_get_data(G_OBJECT(window), kWatched)) {
    g_signal_connect(window, "notify::is-active", G_CALLBACK(on_active_changed), nullptr);
    g_object_set_data(G_OBJECT(window), kWatched, GINT_TO_POINTER(1));
  }
  gtk_window_set_urgency_hint(window, urgent);
  if (urgent && gtk_window_is_active(window)) gtk_window_set_urgency_hint(window, FALSE);
}

}  // namespace

// Every failure (application ended, window gone, main thread unreachable) reads as false rather
// than an error.
bool Window::has_webview() const {
  auto core = core_.lock();
  if (!core) return false;
  auto answer = query<bool>(core_, label_, [](WindowEntry& w) -> Result<bool> { return w.view != nullptr; });
  return answer.ok() && answer.value();
}

Status Window::show() const {
  return act(core_, label_, [](WindowEntry& w) { gtk_widget_show(GTK_WIDGET(w.window)); });
}
Status Window::hide() const {
  return act(core_, label_, [](WindowEntry& w) { gtk_widget_hide(GTK_WIDGET(w.window)); });
}
Status Window::minimize() const {
  return act(core_, label_, [](WindowEntry& w) { gtk_window_iconify(w.window); });
}
Status Window::unminimize() const {
  return act(core_, label_, [](WindowEntry& w) { gtk_window_deiconify(w.window); });
}
Status Window::maximize() const {
  return act(core_, label_, [](WindowEntry& w) { gtk_window_maximize(w.window); });
}
Status Window::unmaximize() const {
  return act(core_, label_, [](WindowEntry& w) { gtk_window_unmaximize(w.window); });
}
Status Window::center() const {
  return act(core_, label_, [](WindowEntry& w) { detail::centre_window(w.window, monitor_of(w)); });
}
Status Window::set_focus() const {
  return act(core_, label_, [](WindowEntry& w) { gtk_window_present_with_time(w.window, GDK_CURRENT_TIME); });
}
// An empty `kind` lowers the hint; either kind raises it.
Status Window::request_user_attention(std::optional<UserAttention> kind) const {
  // X11 has one urgency hint for both kinds.
  bool urgent = kind.has_value();
  return act(core_, label_, [urgent](WindowEntry& w) { set_urgency(w.window, urgent); });
}
Status Window::set_title(const std::string& title) const {
  // The toolkit takes C strings: a NUL would cut the title short without a word.
  if (title.find('\0') != std::string::npos) return Status::failure(std::string(kTitleWithNul));
  // The title is copied into the job because the job may run later on the main thread, after the
  // caller's string is gone.
  return act(core_, label_, [title](WindowEntry& w) { gtk_window_set_title(w.window, title.c_str()); });
}
Status Window::close() const {
  return act(core_, label_, [](WindowEntry& w) { gtk_window_close(w.window); });
}

// Nothing waits for the script: its value and any exception are dropped, and from another thread
// it is only queued.
Status Window::eval(const std::string& script) const {
  return act(core_, label_, [script](WindowEntry& w) {
    webkit_web_view_evaluate_javascript(w.view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
  });
}

Result<std::string> Window::title() const {
  return query<std::string>(core_, label_, [](WindowEntry& w) -> Result<std::string> {
    const char* t = gtk_window_get_title(w.window);
    return std::string(t ? t : "");
  });
}

// Each getter is a query<bool> whose expression reads the looked-up entry, which it must name `w`.
#define RT_BOOL_GETTER(name, expr)                                                            \
  Result<bool> Window::name() const {                                                         \
    return query<bool>(core_, label_, [](WindowEntry& w) -> Result<bool> { return (expr); }); \
  }
// Most getters read the live widget. is_maximizable and is_minimizable come from the window's
// config alone. is_always_on_top is also true when the config asked for it, so it holds even
// before the desktop reports the window as above.
RT_BOOL_GETTER(is_visible, gtk_widget_get_visible(GTK_WIDGET(w.window)) != FALSE)
RT_BOOL_GETTER(is_minimized, (state_of(w) & GDK_WINDOW_STATE_ICONIFIED) != 0)
RT_BOOL_GETTER(is_maximized, gtk_window_is_maximized(w.window) != FALSE)
RT_BOOL_GETTER(is_focused, gtk_window_is_active(w.window) != FALSE)
RT_BOOL_GETTER(is_fullscreen, (state_of(w) & GDK_WINDOW_STATE_FULLSCREEN) != 0)
RT_BOOL_GETTER(is_decorated, gtk_window_get_decorated(w.window) != FALSE)
RT_BOOL_GETTER(is_resizable, gtk_window_get_resizable(w.window) != FALSE)
RT_BOOL_GETTER(is_maximizable, w.config.maximizable&& w.config.resizable)
RT_BOOL_GETTER(is_minimizable, w.config.minimizable)
RT_BOOL_GETTER(is_closable, gtk_window_get_deletable(w.window) != FALSE)
RT_BOOL_GETTER(is_always_on_top, (state_of(w) & GDK_WINDOW_STATE_ABOVE) != 0 || w.config.always_on_top)
RT_BOOL_GETTER(is_enabled, gtk_widget_get_sensitive(GTK_WIDGET(w.window)) != FALSE)
#undef RT_BOOL_GETTER

Result<double> Window::scale_factor() const {
  // The integer scale factor is widened to double; it is never fractional here.
  return query<double>(core_, label_, [](WindowEntry& w) -> Result<double> { return double(scale_of(w)); });
}

// The client area only, without the desktop's frame.
Result<PhysicalSize> Window::inner_size() const {
  return query<PhysicalSize>(core_, label_, [](WindowEntry& w) -> Result<PhysicalSize> {
    int width = 0, height = 0;
    gtk_window_get_size(w.window, &width, &height);
    int s = scale_of(w);
    return PhysicalSize{width * s, height * s};
  });
}

// Frame extents include the decorations once the window is realized. Before that the client size
// is all there is, so outer and inner size agree.
Result<PhysicalSize> Window::outer_size() const {
  return query<PhysicalSize>(core_, label_, [](WindowEntry& w) -> Result<PhysicalSize> {
    int s = scale_of(w);
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w.window));
    if (gdk) {
      GdkRectangle frame;
      gdk_window_get_frame_extents(gdk, &frame);
      return PhysicalSize{frame.width * s, frame.height * s};
    }
    int width = 0, height = 0;
    gtk_window_get_size(w.window, &width, &height);
    return PhysicalSize{width * s, height * s};
  });
}

// The origin of the client area in screen coordinates once realized. Before that, the position GTK
// holds for the window.
Result<PhysicalPosition> Window::inner_position() const {
  return query<PhysicalPosition>(core_, label_, [](WindowEntry& w) -> Result<PhysicalPosition> {
    int s = scale_of(w);
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w.window));
    int x = 0, y = 0;
    if (gdk)
      gdk_window_get_origin(gdk, &x, &y);
    else
      gtk_window_get_position(w.window, &x, &y);
    return PhysicalPosition{x * s, y * s};
  });
}

// The frame's corner once realized, which sits above and left of the inner position by the
// decoration size.
Result<PhysicalPosition> Window::outer_position() const {
  return query<PhysicalPosition>(core_, label_, [](WindowEntry& w) -> Result<PhysicalPosition> {
    int s = scale_of(w);
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w.window));
    if (gdk) {
      GdkRectangle frame;
      gdk_window_get_frame_extents(gdk, &frame);
      return PhysicalPosition{frame.x * s, frame.y * s};
    }
    int x = 0, y = 0;
    gtk_window_get_position(w.window, &x, &y);
    return PhysicalPosition{x * s, y * s};
  });
}

// Taken from the window's config, not from the live geometry hints. An unset minimum reads as 0.
Result<PhysicalSize> Window::min_inner_size() const {
  return query<PhysicalSize>(core_, label_, [](WindowEntry& w) -> Result<PhysicalSize> {
    int s = scale_of(w);
    return PhysicalSize{static_cast<int>(w.config.min_width.value_or(0)) * s,
                        static_cast<int>(w.config.min_height.value_or(0)) * s};
  });
}

// An empty optional when monitor_of finds no monitor at all.
Result<std::optional<Monitor>> Window::current_monitor() const {
  return query<std::optional<Monitor>>(core_, label_, [](WindowEntry& w) -> Result<std::optional<Monitor>> {
    GdkMonitor* m = monitor_of(w);
    return m ? std::optional<Monitor>(describe(m)) : std::nullopt;
  });
}

Result<std::optional<Monitor>> Window::primary_monitor() const {
  return query<std::optional<Monitor>>(core_, label_, [](WindowEntry& w) -> Result<std::optional<Monitor>> {
    GdkMonitor* m = gdk_display_get_primary_monitor(gtk_widget_get_display(GTK_WIDGET(w.window)));
    return m ? std::optional<Monitor>(describe(m)) : std::nullopt;
  });
}

// Monitors come in GDK's index order, and an empty list when the display has none.
Result<std::vector<Monitor>> Window::available_monitors() const {
  return query<std::vector<Monitor>>(core_, label_, [](WindowEntry& w) -> Result<std::vector<Monitor>> {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(w.window));
    std::vector<Monitor> out;
    for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i)
      out.push_back(describe(gdk_display_get_monitor(display, i)));
    return out;
  });
}

// The default seat's pointer position on the screen, scaled by this window's factor. A display
// without a seat or pointer is a failure, not a zero position.
Result<PhysicalPosition> Window::cursor_position() const {
  return query<PhysicalPosition>(core_, label_, [](WindowEntry& w) -> Result<PhysicalPosition> {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(w.window));
    GdkSeat* seat = gdk_display_get_default_seat(display);
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!pointer) return Result<PhysicalPosition>::failure("no pointer device");
    int x = 0, y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    int s = scale_of(w);
    return PhysicalPosition{x * s, y * s};
  });
}

// Dark when the application prefers the dark variant or when the theme name ends in "-dark":
// "Adwaita-dark" gives dark, "Adwaita" gives light. Any other case, an unset name included, is
// light.
Result<std::string> Window::theme() const {
  return query<std::string>(core_, label_, [](WindowEntry& w) -> Result<std::string> {
    GtkSettings* settings = gtk_widget_get_settings(GTK_WIDGET(w.window));
    gboolean prefer_dark = FALSE;
    g_autofree char* name = nullptr;
    g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &name, nullptr);
    bool dark = prefer_dark || (name && g_str_has_suffix(name, "-dark"));
    return std::string(dark ? "dark" : "light");
  });
}

// An empty string while the view has no address yet.
Result<std::string> Window::url() const {
  return query<std::string>(core_, label_, [](WindowEntry& w) -> Result<std::string> {
    const char* uri = webkit_web_view_get_uri(w.view);
    return std::string(uri ? uri : "");
  });
}

}  // namespace rt
