// What the window, the tray menu, the tray icon and the global shortcut do. Failures of window operations are
// ignored by design: a window manager that refuses focus must not stop the next step.
#include <chrono>
#include <thread>

#include "shell.hpp"

namespace shell {

// A window without a web view counts as absent, so every handler then acts as if there were no
// main window.
std::optional<rt::Window> find_main_window(const rt::AppHandle& app) {
  auto window = app.get_window(kMainLabel);
  if (!window || !window->has_webview()) return std::nullopt;
  return window;
}

// Takes the handle by value because it runs on its own detached thread. After 600 ms it repeats
// show, unminimize, attention and focus, for when the first request at start-up was not honoured.
void retry_main_window_focus(rt::AppHandle app) {
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  auto window = find_main_window(app);
  if (!window) return;
  (void)window->show();
  (void)window->unminimize();
  (void)window->request_user_attention(rt::UserAttention::Informational);
  (void)window->set_focus();
}

void toggle_main_window(const rt::AppHandle& app) {
  auto window = find_main_window(app);
  if (!window) return;
  // If the visibility query fails, the window is treated as hidden and shown.
  auto visible = window->is_visible();
  if (visible.ok() && visible.value()) {
    (void)window->hide();
  } else {
    (void)window->show();
    (void)window->set_focus();
  }
}

MenuAction menu_action_for(std::string_view item_id) {
  if (item_id == kMenuShow) return MenuAction::Show;
  if (item_id == kMenuHide) return MenuAction::Hide;
  if (item_id == kMenuQuit) return MenuAction::Quit;
  return MenuAction::None;
}

// Only the press toggles and the release of the same stroke is ignored, so one stroke toggles
// once.
bool shortcut_event_toggles(const rt::ShortcutEvent& event) { return event.state == rt::ShortcutState::Pressed; }

// Only the release of a left click toggles, so the press and release of one click do not toggle
// twice.
bool tray_event_toggles(const rt::TrayEvent& event) {
  return event.kind == rt::TrayEvent::Kind::Click && event.button == rt::MouseButton::Left &&
         event.button_state == rt::MouseButtonState::Up;
}

void handle_toggle_shortcut(const rt::AppHandle& app, const rt::Shortcut&, const rt::ShortcutEvent& event) {
  if (shortcut_event_toggles(event)) toggle_main_window(app);
}

void handle_tray_menu(const rt::AppHandle& app, const std::string& item_id) {
  switch (menu_action_for(item_id)) {
    case MenuAction::Show:
      if (auto window = find_main_window(app)) {
        (void)window->show();
        (void)window->set_focus();
      }
      break;
    case MenuAction::Hide:
      if (auto window = find_main_window(app)) (void)window->hide();
      break;
    // Quit ends the application with status 0.
    case MenuAction::Quit: app.exit(0); break;
    case MenuAction::None: break;
  }
}

void handle_tray_click(const rt::AppHandle& app, const rt::TrayEvent& event) {
  if (tray_event_toggles(event)) toggle_main_window(app);
}

}  // namespace shell
