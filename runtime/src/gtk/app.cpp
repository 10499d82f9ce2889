// Builder, App and AppHandle: the application's life from toolkit start to the end of the event loop.
#include <unistd.h>

#include <cstdio>
#include <thread>

#include "core.hpp"
#include "core_plugins.hpp"
#include "runtime/process.hpp"
#include "runtime/tray.hpp"
#include "web_context.hpp"
#include "webview.hpp"

namespace rt {

namespace {
// Set by Builder::build; until then it holds an id of no thread, so is_main_thread is false on
// every thread.
std::atomic<std::thread::id> g_main_thread{};

// Takes ownership of a heap closure through GLib's user-data pointer.
gboolean run_posted(gpointer data) {
  // Exceptions are logged rather than let out into GLib's C loop; G_SOURCE_REMOVE makes each
  // closure run once, and free_posted deletes it afterwards.
  auto* fn = static_cast<std::function<void()>*>(data);
  try {
    (*fn)();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "main-thread job failed: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "main-thread job failed\n");
  }
  return G_SOURCE_REMOVE;
}
void free_posted(gpointer data) {
  std::unique_ptr<std::function<void()>> owned(static_cast<std::function<void()>*>(data));
}

// With handler 7 this yields
// "window.__RT_INTERNALS__&&window.__RT_INTERNALS__.__deliver(7,{...})"; the && makes the script
// do nothing on a page without that object.
std::string event_script(std::uint32_t handler, const nlohmann::json& message) {
  return "window.__RT_INTERNALS__&&window.__RT_INTERNALS__.__deliver(" + std::to_string(handler) + "," +
         message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + ")";
}
}  // namespace

bool AppHandle::is_main_thread() { return g_main_thread.load() == std::this_thread::get_id(); }

// Refuses once the loop has ended; otherwise GLib takes the boxed closure and free_posted deletes
// it after it runs, so true only means it was queued.
bool AppHandle::run_on_main(std::function<void()> fn) const {
  if (!core_ || core_->ended.load()) return false;
  auto boxed = std::make_unique<std::function<void()>>(std::move(fn));
  g_idle_add_full(G_PRIORITY_DEFAULT, run_posted, boxed.release(), free_posted);
  return true;
}

// quit_requested is kept even when no loop runs yet, so an exit asked for during build, as from a
// plugin's setup, makes run_return skip gtk_main.
void detail::Core::request_exit(int code) {
  exit_code = code;
  quit_requested = true;
  if (loop_running) gtk_main_quit();
}

// With a target label, listeners targeting Any still receive the event and others only on a
// matching label; listeners without a live web view are skipped, and each message carries the
// listener's own id.
void detail::Core::deliver_event(const std::string& event, const nlohmann::json& payload,
                                 const std::string* target_label) {
  for (const auto& [id, listener] : listeners) {
    if (listener.event != event) continue;
    if (target_label && listener.target.kind != EventTarget::Kind::Any && listener.target.label != *target_label)
      continue;
    WindowEntry* entry = find_window(listener.webview_label);
    if (!entry || !entry->view) continue;
    nlohmann::json message = {{"event", event}, {"id", id}, {"payload", payload}};
    webkit_web_view_evaluate_javascript(entry->view, event_script(listener.handler, message).c_str(), -1, nullptr,
                                        nullptr, nullptr, nullptr, nullptr);
  }
}

// Off the main thread the exit is posted; if the loop has already ended, stdio is flushed by hand
// because _exit skips that.
void AppHandle::exit(int code) const {
  auto core = core_;
  if (is_main_thread()) {
    core->request_exit(code);
    return;
  }
  if (!run_on_main([core, code] { core->request_exit(code); })) {
    // The loop is gone: nothing is left to end but the process.
    std::fflush(nullptr);
    _exit(code);
  }
}

// Only checks the label under labels_mutex; the Window returned is built from the core and the
// label.
std::optional<Window> AppHandle::get_window(std::string_view label) const {
  std::lock_guard lock(core_->labels_mutex);
  if (!core_->labels.count(label)) return std::nullopt;
  return Window(core_, std::string(label));
}

std::vector<Window> AppHandle::windows() const {
  std::lock_guard lock(core_->labels_mutex);
  std::vector<Window> out;
  for (const auto& label : core_->labels) out.emplace_back(core_, label);
  return out;
}

Result<Window> AppHandle::create_window(const WindowConfig& config) const {
  if (!is_main_thread()) return Result<Window>::failure("windows are created on the main thread only");
  return detail::create_window(*core_, config);
}

// On the main thread delivery happens now; elsewhere event and payload are copied into the posted
// closure.
void AppHandle::emit(const std::string& event, const nlohmann::json& payload) const {
  auto core = core_;
  if (is_main_thread()) return core->deliver_event(event, payload, nullptr);
  run_on_main([core, event, payload] { core->deliver_event(event, payload, nullptr); });
}

void AppHandle::emit_to(const std::string& label, const std::string& event, const nlohmann::json& payload) const {
  auto core = core_;
  if (is_main_thread()) return core->deliver_event(event, payload, &label);
  // label is copied into the closure, so the pointer passed to deliver_event refers to that copy
  // while it runs.
  run_on_main([core, label, event, payload] { core->deliver_event(event, payload, &label); });
}

std::uint32_t AppHandle::listen(EventListener listener) const {
  std::uint32_t id = core_->next_listener++;
  core_->listeners.emplace(id, std::move(listener));
  return id;
}

// An id registered for another event is left in place.
void AppHandle::unlisten(const std::string& event, std::uint32_t id) const {
  auto it = core_->listeners.find(id);
  if (it != core_->listeners.end() && it->second.event == event) core_->listeners.erase(it);
}

const Config& AppHandle::config() const { return core_->config; }
std::string AppHandle::app_data_dir() const { return core_->data_dir; }
std::string AppHandle::app_cache_dir() const { return core_->cache_dir; }
Plugin* AppHandle::plugin(std::string_view name) const { return core_->find_plugin(name); }

void AppHandle::manage_any(std::type_index type, std::shared_ptr<void> value) const {
  std::lock_guard lock(core_->state_mutex);
  core_->state.emplace(type, std::move(value));
}

// nullptr when nothing was stored for the type.
std::shared_ptr<void> AppHandle::state_any(std::type_index type) const {
  std::lock_guard lock(core_->state_mutex);
  auto it = core_->state.find(type);
  return it == core_->state.end() ? nullptr : it->second;
}

// plugin appends; the other setters each replace any earlier value, and all return the builder for
// chaining.
Builder& Builder::plugin(std::unique_ptr<Plugin> plugin) {
  plugins_.push_back(std::move(plugin));
  return *this;
}
Builder& Builder::setup(SetupHook hook) {
  setup_ = std::move(hook);
  return *this;
}
Builder& Builder::invoke_handler(CommandHandler handler) {
  handler_ = std::move(handler);
  return *this;
}
Builder& Builder::acl_resolver(AclResolver resolver) {
  acl_resolver_ = std::move(resolver);
  return *this;
}

// Records the calling thread as the main thread first. A toolkit that cannot start ends the
// process through fatal instead of returning a failure; without a GError message the display name
// is reported.
Result<App> Builder::build(Config config) {
  g_main_thread.store(std::this_thread::get_id());
  GError* raw_error = nullptr;
  if (!gtk_init_with_args(nullptr, nullptr, nullptr, nullptr, nullptr, &raw_error)) {
    std::string why = raw_error ? raw_error->message : "";
    if (raw_error) g_error_free(raw_error);
    if (why.empty()) {
      const char* display = gdk_get_display_arg_name();
      why = std::string("cannot open display: ") + (display ? display : "");
    }
    fatal("Failed to initialize gtk backend!: " + why);
  }

  auto core = std::make_shared<detail::Core>();
  core->config = std::move(config);
  // The runtime's own plugins come first, then the application's in the order it gave them.
  core->plugins = plugins::core_plugins();
  for (auto& plugin : plugins_) core->plugins.push_back(std::move(plugin));
  core->setup = std::move(setup_);
  core->handler = std::move(handler_);
  // Without a resolver from the application, authorize decides.
  core->acl_resolver = acl_resolver_ ? std::move(acl_resolver_) : AclResolver(&authorize);
  if (core->config.scheme.empty()) return Result<App>::failure("the custom scheme has no name");
  if (core->config.identifier.empty()) return Result<App>::failure("the application identifier is empty");
  {
    // Both directories are the user's data or cache directory joined with the identifier;
    // g_autofree frees the C strings at the block's end, after they are copied.
    g_autofree char* data = g_build_filename(g_get_user_data_dir(), core->config.identifier.c_str(), nullptr);
    g_autofree char* cache = g_build_filename(g_get_user_cache_dir(), core->config.identifier.c_str(), nullptr);
    core->data_dir = data;
    core->cache_dir = cache;
  }
  // The web context is made before plugin setup, so every plugin's setup runs with it in place.
  auto context = detail::make_web_context(*core);
  if (!context) return Result<App>::failure(context.error());
  core->context = std::move(context).value();

  AppHandle handle(core);
  // Core plugins first, in the order built above, each given the same handle.
  for (auto& plugin : core->plugins) plugin->setup(handle);

  // A configured tray icon is built here with id "main" unless one is given; its failure fails the
  // whole build.
  if (const auto& tray = core->config.tray) {
    TrayIconBuilder builder(tray->id.value_or("main"));
    if (tray->icon) {
      builder.icon(
          TrayImage{tray->icon->rgba, static_cast<int>(tray->icon->width), static_cast<int>(tray->icon->height)});
    }
    builder.icon_as_template(tray->icon_as_template).show_menu_on_left_click(tray->show_menu_on_left_click);
    if (tray->title) builder.title(*tray->title);
    if (tray->tooltip) builder.tooltip(*tray->tooltip);
    if (tray->temp_dir_path) builder.temp_dir_path(*tray->temp_dir_path);
    auto icon = builder.build();
    if (!icon) return Result<App>::failure(icon.error());
  }
  return App(core);
}

// The Start box keeps the core alive for the idle callback and is freed by the destroy function.
// High priority makes windows and the setup hook run first once the loop starts; a failure in
// either ends the process.
int App::run_return() {
  auto core = core_;
  struct Start {
    std::shared_ptr<detail::Core> core;
  };
  auto start = std::make_unique<Start>(Start{core});
  g_idle_add_full(
      G_PRIORITY_HIGH,
      [](gpointer data) -> gboolean {
        auto* s = static_cast<Start*>(data);
        AppHandle handle(s->core);
        for (const auto& window : s->core->config.windows) {
          if (!window.create) continue;
          auto made = detail::create_window(*s->core, window);
          if (!made) fatal("Failed to setup app: " + made.error());
        }
        if (s->core->setup) {
          Status status = Status::failure("the setup hook threw");
          try {
            status = s->core->setup(handle);
          } catch (const std::exception& e) {
            status = Status::failure(e.what());
          }
          if (!status) fatal("Failed to setup app: error encountered during setup hook: " + status.error());
        }
        return G_SOURCE_REMOVE;
      },
      start.release(), [](gpointer data) { std::unique_ptr<Start> owned(static_cast<Start*>(data)); });

  // Set before gtk_main so request_exit from inside the loop quits it; an exit requested earlier
  // leaves quit_requested set and the loop is skipped.
  core->loop_running = true;
  if (!core->quit_requested) gtk_main();
  core->loop_running = false;
  // From here run_on_main refuses new jobs, so AppHandle::exit from another thread falls back to
  // _exit.
  core->ended.store(true);
  remove_all_tray_icons();
  return core->exit_code;
}

void App::run() {
  // fflush(nullptr) flushes every C stream, which _exit would not do.
  int code = run_return();
  std::fflush(nullptr);
  // Ends at once: worker threads may still be running commands, and nothing of theirs must outlive the loop.
  _exit(code);
}

}  // namespace rt
