// The native shell's own start-up and its handlers for the window, the tray and the global shortcut.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/app.hpp"
#include "runtime/config.hpp"
#include "runtime/global_shortcut.hpp"
#include "runtime/process.hpp"
#include "runtime/shortcut_x11.hpp"
#include "runtime/tray.hpp"
#include "runtime/window.hpp"

namespace shell {

inline constexpr std::string_view kMainLabel = "main";
inline constexpr std::string_view kToggleShortcut = "Super+Shift+V";
inline constexpr std::string_view kMenuShow = "show";
inline constexpr std::string_view kMenuHide = "hide";
inline constexpr std::string_view kMenuQuit = "quit";

struct ShellOptions {
  bool automation = false;  // test build only: let WebKitWebDriver drive the window's web view
};

// Never returns: builds the application around the built-in manifest and runs its event loop.
[[noreturn]] void start_shell(const ShellOptions& options);

// Runs `job` on a new thread named `name` with an 8 MiB stack and waits for it; aborts when the thread cannot start.
void run_on_big_stack(const char* name, std::function<void()> job);
// Runs `build_app_context` that way.
rt::Config build_manifest_on_own_thread(rt::EmbeddedAssets assets);

// The setup hook: makes sure the window exists and brings it forward, starts the deferred re-show, registers the
// global shortcut and builds the menu tray icon.
rt::Status prepare_shell(rt::AppHandle& app);

// The manifest's window values repeated in code, for when no window "main" is configured at all.
rt::WindowConfig fallback_main_window_config();

std::optional<rt::Window> find_main_window(const rt::AppHandle& app);
void retry_main_window_focus(rt::AppHandle app);
void toggle_main_window(const rt::AppHandle& app);

void handle_toggle_shortcut(const rt::AppHandle& app, const rt::Shortcut& shortcut, const rt::ShortcutEvent& event);
void handle_tray_menu(const rt::AppHandle& app, const std::string& item_id);
void handle_tray_click(const rt::AppHandle& app, const rt::TrayEvent& event);

// The decisions of the handlers, without a running application.
enum class MenuAction { None, Show, Hide, Quit };
MenuAction menu_action_for(std::string_view item_id);
bool shortcut_event_toggles(const rt::ShortcutEvent& event);
bool tray_event_toggles(const rt::TrayEvent& event);

// The fatal start-up texts.
std::string thread_failure_message(int error_number);
std::string build_failure_message(const std::string& error);

}  // namespace shell
