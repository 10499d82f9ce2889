// The running application's shared state, which AppHandle, Window and the backend's parts work on. Main-thread only
// unless a member says otherwise.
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

#include <webkit2/webkit2.h>

#include "gref.hpp"
#include "runtime/app.hpp"
#include "window_entry.hpp"

namespace rt::detail {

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

// The backend's way from a handle to the state behind it; the public header keeps it private.
struct CoreAccess {
  static const std::shared_ptr<Core>& of(const AppHandle& app) { return app.core_; }
};

inline Core& core_of(const AppHandle& app) { return *CoreAccess::of(app); }

// The window entry of `label`, or null. Main thread.
inline WindowEntry* find_window(const AppHandle& app, std::string_view label) {
  return core_of(app).find_window(label);
}

}  // namespace rt::detail
