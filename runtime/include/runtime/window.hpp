// A handle to one window of the running application. Cheap to copy; it names the window by label, so a handle of a
// closed window stays valid and its operations fail with "window not found: <label>".
// Every operation may be called from any thread: off the main thread, setters are posted to the main thread (their
// success means "posted") and getters wait for the main thread's answer (failing after a time-limit).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/result.hpp"

namespace rt {

namespace detail {
struct Core;
}

enum class UserAttention { Critical, Informational };

// set_title's refusal: a window title is a C string for the toolkit and the window manager.
inline constexpr std::string_view kTitleWithNul = "a window title cannot contain a NUL character";

struct PhysicalSize {
  int width = 0, height = 0;
  bool operator==(const PhysicalSize&) const = default;
};
struct PhysicalPosition {
  int x = 0, y = 0;
  bool operator==(const PhysicalPosition&) const = default;
};
struct Monitor {
  std::optional<std::string> name;
  PhysicalSize size;
  PhysicalPosition position;
  PhysicalSize work_area_size;
  PhysicalPosition work_area_position;
  double scale_factor = 1.0;
};

class Window {
 public:
  Window(std::weak_ptr<detail::Core> core, std::string label) : core_(std::move(core)), label_(std::move(label)) {}

  const std::string& label() const { return label_; }
  bool has_webview() const;  // false once the window is gone

  Status show() const;
  Status hide() const;
  Status minimize() const;
  Status unminimize() const;
  Status maximize() const;
  Status unmaximize() const;
  Status center() const;
  Status set_focus() const;
  Status request_user_attention(std::optional<UserAttention> kind) const;  // nullopt clears the request
  Status set_title(const std::string& title) const;  // a title holding a NUL is refused (kTitleWithNul)
  Status close() const;

  Result<std::string> title() const;
  Result<bool> is_visible() const;
  Result<bool> is_minimized() const;
  Result<bool> is_maximized() const;
  Result<bool> is_focused() const;
  Result<bool> is_fullscreen() const;
  Result<bool> is_decorated() const;
  Result<bool> is_resizable() const;
  Result<bool> is_maximizable() const;
  Result<bool> is_minimizable() const;
  Result<bool> is_closable() const;
  Result<bool> is_always_on_top() const;
  Result<bool> is_enabled() const;
  Result<double> scale_factor() const;
  Result<PhysicalSize> inner_size() const;
  Result<PhysicalSize> outer_size() const;
  Result<PhysicalPosition> inner_position() const;
  Result<PhysicalPosition> outer_position() const;
  Result<PhysicalSize> min_inner_size() const;  // {0, 0} when none is set
  Result<std::optional<Monitor>> current_monitor() const;
  Result<std::optional<Monitor>> primary_monitor() const;
  Result<std::vector<Monitor>> available_monitors() const;
  Result<PhysicalPosition> cursor_position() const;
  Result<std::string> theme() const;  // "light" or "dark"
  Result<std::string> url() const;    // the address the web view shows

  // Runs a script in the window's page (main frame); the result is not read.
  Status eval(const std::string& script) const;

 private:
  std::weak_ptr<detail::Core> core_;
  std::string label_;
};

}  // namespace rt
