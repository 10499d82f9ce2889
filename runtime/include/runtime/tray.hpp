// Tray icons (gtk/tray.cpp). On Linux each tray icon is an app indicator (loaded at run time with dlopen).
// Everything here is main-thread only: builders, icons and menu callbacks all live on the GTK thread. Their menus and
// ids are runtime/tray_model.hpp.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "runtime/result.hpp"
#include "runtime/tray_model.hpp"

namespace rt {

enum class MouseButton { Left, Right, Middle };
enum class MouseButtonState { Up, Down };

struct TrayEvent {
  enum class Kind { Click, DoubleClick, Enter, Move, Leave };
  Kind kind = Kind::Click;
  std::string id;  // the tray icon's id
  double x = 0, y = 0;
  MouseButton button = MouseButton::Left;                // Click, DoubleClick
  MouseButtonState button_state = MouseButtonState::Up;  // Click
};

struct TrayIcon;
using MenuEventHandler = std::function<void(const std::string& item_id)>;
using TrayEventHandler = std::function<void(const TrayEvent& event)>;

// Handle of a built tray icon. The runtime keeps every built icon alive until the process ends,
// so dropping the handle does not remove the icon.
struct TrayIcon {
  struct Impl;
  std::shared_ptr<Impl> impl;

  const std::string& id() const;
  const std::string& indicator_id() const;
  // The file handed to the indicator as its image; no file exists there when the icon has no image.
  const std::string& icon_path() const;
  void set_title(const std::optional<std::string>& title);
};

struct TrayImage {
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes
  int width = 0;
  int height = 0;
};

class TrayIconBuilder {
 public:
  explicit TrayIconBuilder(std::string id) : id_(std::move(id)) {}

  TrayIconBuilder& icon(TrayImage image) {
    icon_ = std::move(image);
    return *this;
  }
  TrayIconBuilder& icon_as_template(bool on) {
    icon_as_template_ = on;
    return *this;
  }
  TrayIconBuilder& menu(Menu menu) {
    menu_ = std::move(menu);
    return *this;
  }
  TrayIconBuilder& show_menu_on_left_click(bool on) {
    show_menu_on_left_click_ = on;
    return *this;
  }
  TrayIconBuilder& title(std::string text) {
    title_ = std::move(text);
    return *this;
  }
  TrayIconBuilder& tooltip(std::string text) {
    tooltip_ = std::move(text);
    return *this;
  }
  TrayIconBuilder& temp_dir_path(std::string path) {
    temp_dir_path_ = std::move(path);
    return *this;
  }
  TrayIconBuilder& on_menu_event(MenuEventHandler handler) {
    on_menu_ = std::move(handler);
    return *this;
  }
  // Indicators report no clicks on Linux: this handler is kept but never called there.
  TrayIconBuilder& on_tray_event(TrayEventHandler handler) {
    on_tray_ = std::move(handler);
    return *this;
  }

  // Main thread, after the toolkit is initialised. The first tray icon loads the indicator library;
  // if none loads the process aborts with the loader's message (see indicator_loader.hpp).
  Result<TrayIcon> build();

  const std::string& id() const { return id_; }

 private:
  std::string id_;
  std::optional<TrayImage> icon_;
  bool icon_as_template_ = false;
  std::optional<Menu> menu_;
  bool show_menu_on_left_click_ = true;
  std::optional<std::string> title_;
  std::optional<std::string> tooltip_;
  std::optional<std::string> temp_dir_path_;
  MenuEventHandler on_menu_;
  TrayEventHandler on_tray_;
};

// Drops every built tray icon (their indicators leave the bus and their image folders are removed). Main thread.
void remove_all_tray_icons();

}  // namespace rt
