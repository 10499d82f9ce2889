// The program's start: plugins, setup hook, command handler, the manifest built on its own thread, the loop.
#include <pthread.h>

#include <cstring>
#include <memory>
#include <thread>

#include "app_context.hpp"
#include "commands/dispatch.hpp"
#include "runtime/plugins.hpp"
#include "shell.hpp"

// Declared at global scope, outside namespace shell, so start_shell calls the global function.
rt::EmbeddedAssets varnu_embedded_assets();

namespace shell {

namespace {
constexpr std::size_t kManifestStack = 8u * 1024u * 1024u;  // 8 MiB

// Passed by address to the new thread; it lives on the caller's stack, which holds because the
// caller joins before returning.
struct NamedJob {
  const char* name;
  std::function<void()> job;
};

void* run_job(void* data) {
  auto* job = static_cast<NamedJob*>(data);
  pthread_setname_np(pthread_self(), job->name);
  job->job();
  return nullptr;
}
}  // namespace

std::string thread_failure_message(int error_number) {
  return std::string("unable to create thread with 8MiB stack: ") + std::strerror(error_number);
}

std::string build_failure_message(const std::string& error) { return "error while running varnu-desktop: " + error; }

// If setting the stack size fails, pthread_create is skipped and that error number goes to
// rt::fatal. The join makes the call wait for job to finish.
void run_on_big_stack(const char* name, std::function<void()> job) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  int err = pthread_attr_setstacksize(&attr, kManifestStack);
  NamedJob named{name, std::move(job)};
  pthread_t thread{};
  if (err == 0) err = pthread_create(&thread, &attr, run_job, &named);
  pthread_attr_destroy(&attr);
  if (err != 0) rt::fatal(thread_failure_message(err));
  pthread_join(thread, nullptr);
}

// config is filled through the reference capture on the other thread, and run_on_big_stack joins
// before it is read here.
rt::Config build_manifest_on_own_thread(rt::EmbeddedAssets assets) {
  std::optional<rt::Config> config;
  run_on_big_stack("app-context", [&] { config = build_app_context(std::move(assets)); });
  return std::move(*config);
}

rt::WindowConfig fallback_main_window_config() {
  rt::WindowConfig w;
  w.label = std::string(kMainLabel);
  w.url = "index.html";
  w.title = "Varnu \u00b7 Drop anything";
  w.width = 1100;
  w.height = 720;
  w.min_width = 320;
  w.min_height = 560;
  return w;
}

rt::Status prepare_shell(rt::AppHandle& app) {
  // 1. The window: the runtime's, else the manifest's entry, else the built-in one.
  auto window = find_main_window(app);
  if (!window) {
    const rt::WindowConfig* entry = nullptr;
    // The loop keeps going after a match, so when several entries carry the label "main", the last
    // one is used.
    for (const auto& w : app.config().windows)
      if (w.label == kMainLabel) entry = &w;
    auto made = app.create_window(entry ? *entry : fallback_main_window_config());
    if (!made) return rt::Status::failure(made.error());
    window = made.value();
  }
  (void)window->show();
  (void)window->unminimize();
  (void)window->center();
  (void)window->set_focus();

  // 2. The deferred re-show, never joined.
  try {
    // std::thread copies app, so the detached thread keeps its own handle after this hook returns.
    // A thread that cannot start throws std::system_error.
    std::thread(retry_main_window_focus, app).detach();
  } catch (const std::system_error& e) {
    rt::fatal(std::string("failed to spawn thread: ") + e.what());
  }

  // 3. The global shortcut. The plugin keeps its shortcut table in the application's state.
  auto shortcuts = app.try_state<rt::GlobalShortcuts>();
  if (!shortcuts) {
    shortcuts = std::make_shared<rt::GlobalShortcuts>(rt::make_x11_shortcut_listener());
    app.manage(shortcuts);
  }
  auto shortcut = rt::Shortcut::parse(kToggleShortcut);
  if (!shortcut) return rt::Status::failure(shortcut.error());
  // The callbacks capture copies of the handle, not the reference parameter, so they stay usable
  // after this hook returns.
  rt::AppHandle for_shortcut = app;
  if (auto error = shortcuts->register_shortcut(shortcut.value(),
                                                [for_shortcut](const rt::Shortcut& s, const rt::ShortcutEvent& e) {
                                                  handle_toggle_shortcut(for_shortcut, s, e);
                                                }))
    return rt::Status::failure(*error);

  // 4. The menu and the menu tray icon.
  std::vector<rt::MenuItem> items;
  // Each pair holds the id that menu_action_for matches and the label shown for it.
  const std::pair<std::string_view, const char*> entries[] = {
      {kMenuShow, "Show Varnu"}, {kMenuHide, "Hide"}, {kMenuQuit, "Quit"}};
  for (const auto& [id, text] : entries) {
    auto item = rt::MenuItem::with_id(std::string(id), text, true, std::nullopt);
    if (!item) return rt::Status::failure(item.error());
    items.push_back(std::move(item.value()));
  }
  auto menu = rt::Menu::with_items(std::move(items));
  if (!menu) return rt::Status::failure(menu.error());
  rt::AppHandle for_menu = app;
  rt::AppHandle for_click = app;
  // Left clicks do not open the menu; they reach on_tray_event, where handle_tray_click toggles
  // the window.
  auto tray = rt::TrayIconBuilder(rt::next_tray_icon_id())
                  .menu(std::move(menu.value()))
                  .show_menu_on_left_click(false)
                  .on_menu_event([for_menu](const std::string& id) { handle_tray_menu(for_menu, id); })
                  .on_tray_event([for_click](const rt::TrayEvent& e) { handle_tray_click(for_click, e); })
                  .build();
  if (!tray) return rt::Status::failure(tray.error());
  return rt::Status::success();  // the tray icon's handle is dropped; the runtime keeps the icon
}

void start_shell(const ShellOptions& options) {
  rt::Builder builder;
  builder.plugin(rt::plugins::dialog())
      .plugin(rt::plugins::fs())
      .plugin(rt::plugins::http())
      .plugin(rt::plugins::notification())
      .plugin(rt::plugins::shell())
      .plugin(rt::plugins::os())
      .plugin(rt::plugins::global_shortcut());
  builder.setup(prepare_shell);
  // The pools are made once, when the handler is built, and that one copy serves every command
  // invocation.
  builder.invoke_handler(
      [pools = runtime_pools()](rt::AppHandle&, rt::Invocation& inv) { return dispatch_command(inv, pools); });

  // The automation flag from the options overrides whatever the built manifest holds.
  rt::Config config = build_manifest_on_own_thread(varnu_embedded_assets());
  config.automation = options.automation;

  auto app = builder.build(std::move(config));
  if (!app) rt::fatal(build_failure_message(app.error()));
  app.value().run();
}

}  // namespace shell
