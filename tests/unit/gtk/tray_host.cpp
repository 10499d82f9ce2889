// A stand-in GTK program for the desktop tests: one window, the tray icons and the toggle shortcut,
// wired the way the product wires them, so the tray and shortcut code can be tested on a real session.
#include <gtk/gtk.h>

#include <condition_variable>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>

#include "runtime/shortcut_x11.hpp"
#include "runtime/tray.hpp"

namespace {

// The only window. The destroy handler sets it back to null, so every later use checks it first,
// and a job posted after the window is gone does nothing.
GtkWidget* g_window = nullptr;

// GLib source callback that runs the posted job once; returning G_SOURCE_REMOVE stops GLib from
// calling it again. The job object is freed by the destroy notify in post_to_main, not here.
gboolean run_job(gpointer data) {
  auto* job = static_cast<std::function<void()>*>(data);
  (*job)();
  return G_SOURCE_REMOVE;
}

void post_to_main(std::function<void()> job) {
  // release() hands the heap copy to GLib. The destroy-notify lambda wraps it back in a unique_ptr
  // so it is deleted once GLib is done with it.
  auto owned = std::make_unique<std::function<void()>>(std::move(job));
  // A null context means the default main context. GLib runs the job in place if the caller
  // already owns that context, and otherwise queues it for the GTK main loop.
  g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, run_job, owned.release(), [](gpointer p) {
    std::unique_ptr<std::function<void()>>(static_cast<std::function<void()>*>(p));
  });
}

// Reads the window's visibility on the main loop and blocks the calling thread until the answer is
// in. The lock is taken only after posting, so a job that runs in place can still lock it.
bool main_window_visible() {
  std::mutex m;
  std::condition_variable cv;
  bool done = false, visible = false;
  post_to_main([&] {
    std::lock_guard l(m);
    visible = g_window != nullptr && gtk_widget_get_visible(g_window);
    done = true;
    cv.notify_all();
  });
  std::unique_lock l(m);
  // The job captures these locals by reference, so this wait must not return before the job has
  // run. The predicate also covers a job that finished before the wait began.
  cv.wait(l, [&] { return done; });
  return visible;
}

// gtk_widget_show maps the window; gtk_window_present also raises it and asks for focus.
void show_and_focus() {
  if (g_window == nullptr) return;
  gtk_widget_show(g_window);
  gtk_window_present(GTK_WINDOW(g_window));
}

}  // namespace

int main(int argc, char** argv) {
  // gtk_init_check returns false instead of aborting when there is no display. Each failure below
  // has its own exit code (2 to 5), so a driver can tell which step failed.
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "tray-host: no display\n");
    return 2;
  }
  // The optional first argument sets the title, so a test can find this window by name.
  const char* title = argc > 1 ? argv[1] : "Tray Host";
  g_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(g_window), title);
  gtk_window_set_default_size(GTK_WINDOW(g_window), 400, 300);
  GdkGeometry geo{};
  geo.min_width = 200;
  geo.min_height = 150;
  gtk_window_set_geometry_hints(GTK_WINDOW(g_window), nullptr, &geo, GDK_HINT_MIN_SIZE);
  // The pointer is cleared before quitting, so queued jobs and menu handlers that run afterwards
  // see null.
  g_signal_connect(g_window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer) {
                     g_window = nullptr;
                     gtk_main_quit();
                   }),
                   nullptr);
  // Dropped files are printed, one "drop <path>" line each, so the drop helper can be checked here too.
  GtkTargetEntry uri_target{const_cast<gchar*>("text/uri-list"), 0, 0};
  // GTK_DEST_DEFAULT_ALL lets GTK handle highlighting and accepting the drop. Only text/uri-list
  // offered as a copy is taken.
  gtk_drag_dest_set(g_window, GTK_DEST_DEFAULT_ALL, &uri_target, 1, GDK_ACTION_COPY);
  g_signal_connect(
      g_window, "drag-data-received",
      G_CALLBACK(+[](GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData* data, guint, guint, gpointer) {
        // g_auto frees the list when the handler returns. The list can be null when the drop held
        // no URIs, which is why the loop checks it.
        g_auto(GStrv) uris = gtk_selection_data_get_uris(data);
        for (int i = 0; uris != nullptr && uris[i] != nullptr; ++i) {
          // A URI that is not a file URI does not convert and gives null; the raw URI is printed
          // instead.
          g_autofree char* file = g_filename_from_uri(uris[i], nullptr, nullptr);
          std::printf("drop %s\n", file != nullptr ? file : uris[i]);
        }
        // Flushed so a test reading the pipe sees each line at once, not when the buffer fills.
        std::fflush(stdout);
      }),
      nullptr);
  gtk_widget_show_all(g_window);

  // 32 × 32 × 4 = 4096 bytes, exactly what a 32x32 RGBA image needs, so the builder's size check
  // passes.
  rt::TrayImage image{std::vector<std::uint8_t>(32 * 32 * 4, 0xff), 32, 32};
  auto manifest_icon = rt::TrayIconBuilder("main").icon(image).icon_as_template(true).build();
  if (!manifest_icon) {
    std::fprintf(stderr, "tray-host: %s\n", manifest_icon.error().c_str());
    return 3;
  }

  rt::GlobalShortcuts shortcuts(rt::make_x11_shortcut_listener());
  auto toggle = rt::Shortcut::parse("super+shift+KeyV").value();
  auto err = shortcuts.register_shortcut(toggle, [](const rt::Shortcut&, const rt::ShortcutEvent& e) {
    // Releases are ignored, so one press of the chord toggles once.
    if (e.state != rt::ShortcutState::Pressed) return;
    // Visibility is read through the main loop, and the change is posted back there, so GTK is
    // only touched on its own thread. The decision is fixed at press time because `visible` is
    // captured by value.
    bool visible = main_window_visible();
    std::printf("toggle %s\n", visible ? "hide" : "show");
    std::fflush(stdout);
    post_to_main([visible] {
      if (g_window == nullptr) return;
      if (visible)
        gtk_widget_hide(g_window);
      else
        show_and_focus();
    });
  });
  if (err) {
    std::fprintf(stderr, "tray-host: %s\n", err->c_str());
    return 4;
  }

  // These ids are the exact strings the menu handler below compares against.
  std::vector<rt::MenuItem> items = {
      {"show", "Show Varnu", true, {}}, {"hide", "Hide", true, {}}, {"quit", "Quit", true, {}}};
  auto menu = rt::Menu::with_items(items);
  // A fresh id, so this icon does not collide with the icon built as "main".
  auto id = rt::next_tray_icon_id();
  auto menu_icon = rt::TrayIconBuilder(id)
                       .menu(menu.value())
                       .show_menu_on_left_click(false)
                       .on_menu_event([](const std::string& item) {
                         std::printf("menu %s\n", item.c_str());
                         std::fflush(stdout);
                         if (item == "show")
                           show_and_focus();
                         else if (item == "hide" && g_window != nullptr)
                           gtk_widget_hide(g_window);
                         else if (item == "quit")
                           gtk_main_quit();
                       })
                       .build();
  if (!menu_icon) {
    std::fprintf(stderr, "tray-host: %s\n", menu_icon.error().c_str());
    return 5;
  }
  // Printed only after every setup step has succeeded. A driver waits for this line, then uses the
  // two indicator ids and the icon path.
  std::printf("ready %s %s %s\n", manifest_icon.value().indicator_id().c_str(),
              menu_icon.value().indicator_id().c_str(), manifest_icon.value().icon_path().c_str());
  std::fflush(stdout);
  gtk_main();
  // Runs after gtk_main returns, whether that was a quit from the menu or the window being
  // destroyed.
  rt::remove_all_tray_icons();
  return 0;
}
