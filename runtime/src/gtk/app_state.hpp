// The running application's shared state. Main-thread only unless a member says otherwise.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "runtime/app.hpp"

namespace rt::detail {

// Owns one reference of a GObject.
template <class T>
class GRef {
 public:
  GRef() = default;
  explicit GRef(T* take) : p_(take) {}
  GRef(const GRef&) = delete;
  GRef& operator=(const GRef&) = delete;
  GRef(GRef&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  GRef& operator=(GRef&& o) noexcept {
    if (this != &o) {
      reset();
      p_ = o.p_;
      o.p_ = nullptr;
    }
    return *this;
  }
  ~GRef() { reset(); }
  static GRef ref(T* p) { return GRef(p ? static_cast<T*>(g_object_ref(p)) : nullptr); }
  void reset() {
    if (p_) g_object_unref(p_);
    p_ = nullptr;
  }
  T* get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

struct WindowEntry {
  std::string label;
  WindowConfig config;
  GtkWindow* window = nullptr;  // owned by GTK as a toplevel until destroyed
  WebKitWebView* view = nullptr;
  GRef<WebKitUserContentManager> content;
  std::string secret;  // what the bridge script of this web view carries
  std::vector<gulong> handlers;
};

struct Core : std::enable_shared_from_this<Core> {
  Config config;
  std::vector<std::unique_ptr<Plugin>> plugins;
  SetupHook setup;
  CommandHandler handler;
  AclResolver acl_resolver;

  GRef<WebKitWebContext> context;
  std::string data_dir, cache_dir;

  std::map<std::string, std::unique_ptr<WindowEntry>, std::less<>> windows;
  bool loop_running = false;
  bool quit_requested = false;
  int exit_code = 0;
  std::atomic<bool> ended{false};

  // Labels of live windows, for lookups from any thread.
  mutable std::mutex labels_mutex;
  std::set<std::string, std::less<>> labels;

  std::map<std::uint32_t, EventListener> listeners;
  std::uint32_t next_listener = 1;

  mutable std::mutex state_mutex;
  std::unordered_map<std::type_index, std::shared_ptr<void>> state;

  WindowEntry* find_window(std::string_view label) {
    auto it = windows.find(label);
    return it == windows.end() ? nullptr : it->second.get();
  }
  Plugin* find_plugin(std::string_view name) const {
    for (const auto& p : plugins)
      if (p->name() == name) return p.get();
    return nullptr;
  }
  void request_exit(int code);
  void deliver_event(const std::string& event, const nlohmann::json& payload, const std::string* target_label);
};

// web_context.cpp
GRef<WebKitWebContext> make_web_context(Core& core, std::string& error);

// webview.cpp
Result<Window> create_window(Core& core, const WindowConfig& config);
std::string random_secret();
// The test build: lets WebKitWebDriver drive the window `main` (made first when it does not exist yet).
void allow_automation(WebKitWebContext* context, Core& core);

}  // namespace rt::detail
