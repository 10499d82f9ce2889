// One window of the running application with its web view, as webview.cpp made it. Main thread only.
#pragma once

#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "gref.hpp"
#include "reload_backoff.hpp"
#include "runtime/config.hpp"

namespace rt::detail {

struct WindowEntry {
  std::string label;
  WindowConfig config;
  GtkWindow* window = nullptr;  // owned by GTK as a toplevel until destroyed
  WebKitWebView* view = nullptr;
  GRef<WebKitUserContentManager> content;
  std::string secret;  // what the bridge script of this web view carries
  // The page loaded again after its web process ended (webview.cpp): the delays so far, and the reload waiting for
  // its delay, removed with the entry so that it never runs on a view that is gone.
  ReloadBackoff reload_backoff;
  guint reload_source = 0;

  WindowEntry() = default;
  WindowEntry(const WindowEntry&) = delete;
  WindowEntry& operator=(const WindowEntry&) = delete;
  ~WindowEntry();

  // The window's menu bar, made above the web view the first time (the window then holds a box of both) and the
  // same bar from then on. Null when none is made yet and none can be: the window or its web view is gone, or the
  // window holds something other than the view. Its items are the caller's to fill.
  GtkMenuShell* menu_bar();
  // The menu bar when the window has one, else null.
  GtkMenuShell* existing_menu_bar() const { return menu_bar_ != nullptr ? GTK_MENU_SHELL(menu_bar_) : nullptr; }

 private:
  GtkWidget* menu_bar_ = nullptr;  // owned by the window's widget tree
};

}  // namespace rt::detail
