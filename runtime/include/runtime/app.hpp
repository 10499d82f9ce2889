// The application (gtk/app.cpp): a builder that takes plugins, a setup hook and a command handler, and the handle the
// running application is reached through.
#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "runtime/acl.hpp"
#include "runtime/config.hpp"
#include "runtime/events.hpp"
#include "runtime/invoke.hpp"
#include "runtime/plugin.hpp"
#include "runtime/result.hpp"
#include "runtime/window.hpp"

namespace rt {

namespace detail {
struct Core;
struct CoreAccess;  // the backend's way to the state behind a handle (gtk/core.hpp)
}  // namespace detail

class AppHandle {
 public:
  explicit AppHandle(std::shared_ptr<detail::Core> core) : core_(std::move(core)) {}

  // Posts `fn` to the main thread. False when the application has ended (the job is dropped).
  bool run_on_main(std::function<void()> fn) const;

  // Runs `fn` on the main thread and waits for its value (directly when called on the main thread). Fails when
  // the main thread has not answered within `limit`, so that a blocked loop never hangs the caller forever.
  template <class T>
  Result<T> run_on_main_sync(std::function<T()> fn,
                             std::chrono::milliseconds limit = std::chrono::milliseconds(3000)) const {
    if (is_main_thread()) return fn();
    auto promise = std::make_shared<std::promise<T>>();
    std::future<T> future = promise->get_future();
    if (!run_on_main([promise, fn = std::move(fn)] { promise->set_value(fn()); }))
      return Result<T>::failure("the application has ended");
    if (future.wait_for(limit) != std::future_status::ready)
      return Result<T>::failure("the main thread did not answer in time");
    return future.get();
  }

  static bool is_main_thread();

  // Asks the event loop to end with `code`; the process then exits with it.
  void exit(int code) const;

  std::optional<Window> get_window(std::string_view label) const;
  std::vector<Window> windows() const;
  // Main thread only. Creates a window with its web view and starts loading its address.
  Result<Window> create_window(const WindowConfig& config) const;

  // Events to listeners in the pages. Thread-safe (delivered on the main thread).
  void emit(const std::string& event, const nlohmann::json& payload) const;
  void emit_to(const std::string& label, const std::string& event, const nlohmann::json& payload) const;
  // Main thread only: the listener registry the event plugin works on.
  std::uint32_t listen(EventListener listener) const;
  void unlisten(const std::string& event, std::uint32_t id) const;

  const Config& config() const;
  // Folders named by the identifier: $XDG_DATA_HOME/<identifier>, $XDG_CACHE_HOME/<identifier>.
  std::string app_data_dir() const;
  std::string app_cache_dir() const;

  // The registered plugin of that name, or null.
  Plugin* plugin(std::string_view name) const;

  // Managed state by type: one value per type, set once (plugins put theirs here in setup).
  template <class T>
  void manage(std::shared_ptr<T> value) const {
    manage_any(std::type_index(typeid(T)), std::static_pointer_cast<void>(std::move(value)));
  }
  template <class T>
  std::shared_ptr<T> try_state() const {
    return std::static_pointer_cast<T>(state_any(std::type_index(typeid(T))));
  }

 private:
  friend struct detail::CoreAccess;

  void manage_any(std::type_index type, std::shared_ptr<void> value) const;
  std::shared_ptr<void> state_any(std::type_index type) const;

  std::shared_ptr<detail::Core> core_;
};

using SetupHook = std::function<Status(AppHandle& app)>;

// Decides a plugin call; the default is rt::authorize over the config's table.
using AclResolver =
    std::function<AclVerdict(const AclTable& table, std::string_view key, bool plugin_registered,
                             std::string_view window_label, std::string_view webview_label, bool origin_is_local)>;

class App {
 public:
  explicit App(std::shared_ptr<detail::Core> core) : core_(std::move(core)) {}
  AppHandle handle() const { return AppHandle(core_); }

  // Runs the event loop on the main thread: creates the configured windows, calls the setup hook, dispatches until
  // the loop ends, then returns the exit code. A window that cannot be created, or a setup hook that fails, aborts
  // with "Failed to setup app: ...".
  int run_return();
  // As run_return, then ends the process at once with the loop's code.
  [[noreturn]] void run();

 private:
  std::shared_ptr<detail::Core> core_;
};

class Builder {
 public:
  Builder() = default;
  Builder& plugin(std::unique_ptr<Plugin> plugin);
  Builder& setup(SetupHook hook);
  Builder& invoke_handler(CommandHandler handler);
  Builder& acl_resolver(AclResolver resolver);

  // Initialises the toolkit (failing with "Failed to initialize gtk backend!: <why>"), the web context and the
  // configured tray icon, and calls every plugin's setup in order. Main thread.
  Result<App> build(Config config);

 private:
  std::vector<std::unique_ptr<Plugin>> plugins_;
  SetupHook setup_;
  CommandHandler handler_;
  AclResolver acl_resolver_;
};

}  // namespace rt
