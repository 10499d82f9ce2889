// plugin:window: the window title (the only granted setter), the window getters and the maximise toggle.
#include <functional>
#include <map>

#include "runtime/args.hpp"
#include "internal.hpp"
#include "pending.hpp"
#include "runtime/app.hpp"

namespace rt::plugins {

namespace {

// These overloads give each window result type its JSON shape. Plain values such as strings,
// numbers and booleans fall through to the generic template below.
ordered_json to_json(const PhysicalSize& s) { return ordered_json{{"width", s.width}, {"height", s.height}}; }
ordered_json to_json(const PhysicalPosition& p) { return ordered_json{{"x", p.x}, {"y", p.y}}; }

ordered_json to_json(const Monitor& m) {
  ordered_json j;
  // A monitor without a name is sent with a null "name".
  j["name"] = m.name ? ordered_json(*m.name) : ordered_json(nullptr);
  j["size"] = to_json(m.size);
  j["position"] = to_json(m.position);
  j["workArea"] = ordered_json{{"position", to_json(m.work_area_position)}, {"size", to_json(m.work_area_size)}};
  j["scaleFactor"] = m.scale_factor;
  return j;
}

// No monitor becomes null, which is also the reply when monitor_from_point finds none.
ordered_json to_json(const std::optional<Monitor>& m) { return m ? to_json(*m) : ordered_json(nullptr); }

ordered_json to_json(const std::vector<Monitor>& list) {
  ordered_json out = ordered_json::array();
  for (const auto& m : list) out.push_back(to_json(m));
  return out;
}

// Overload resolution picks the non-template overloads above for exact matches. Everything else is
// converted directly by ordered_json.
template <class T>
ordered_json to_json(const T& value) {
  return ordered_json(value);
}

// Resolves with the value converted by to_json, or rejects with the error.
template <class T>
void answer(Invocation& invocation, const Result<T>& result) {
  if (result)
    invocation.responder.resolve(to_json(result.value()));
  else
    invocation.responder.reject(result.error());
}

// A successful Status resolves with null, since there is no value to send.
void answer(Invocation& invocation, const Status& status) {
  if (status)
    invocation.responder.resolve(nullptr);
  else
    invocation.responder.reject(status.error());
}

// The edges are half-open: the left and top are inside, the right and bottom are not. For example,
// a monitor at x 0 with width 1920 holds x 1919.5 but not x 1920.
bool contains(const Monitor& m, double x, double y) {
  return x >= m.position.x && y >= m.position.y && x < m.position.x + m.size.width &&
         y < m.position.y + m.size.height;
}

class WindowPlugin final : public Plugin {
 public:
  std::string_view name() const override { return "window"; }

  bool handle(AppHandle& app, std::string_view command, Invocation& invocation, const AclScope*) override {
    const std::string cmd(command);
    Args args(invocation.args, cmd);

    // Needs no label or window, and lists the label of every window.
    if (cmd == "get_all_windows") {
      ordered_json labels = ordered_json::array();
      for (const auto& w : app.windows()) labels.push_back(w.label());
      invocation.responder.resolve(labels);
      return true;
    }
    // Always rejected, but answered as handled so that no other plugin takes it.
    if (cmd == "activity_name" || cmd == "scene_identifier") {
      invocation.responder.reject("plugin:window|" + cmd + " is not supported on this platform");
      return true;
    }

    using Getter = std::function<void(const Window&, Invocation&)>;
    // The map is built once, on the first call. Each entry reads one property and answers through
    // answer(). An entry added here is dispatched with no other change, since is_getter checks
    // this map.
    static const std::map<std::string, Getter, std::less<>> getters = {
        {"title", [](const Window& w, Invocation& i) { answer(i, w.title()); }},
        {"inner_size", [](const Window& w, Invocation& i) { answer(i, w.inner_size()); }},
        {"outer_size", [](const Window& w, Invocation& i) { answer(i, w.outer_size()); }},
        {"inner_position", [](const Window& w, Invocation& i) { answer(i, w.inner_position()); }},
        {"outer_position", [](const Window& w, Invocation& i) { answer(i, w.outer_position()); }},
        {"scale_factor", [](const Window& w, Invocation& i) { answer(i, w.scale_factor()); }},
        {"is_fullscreen", [](const Window& w, Invocation& i) { answer(i, w.is_fullscreen()); }},
        {"is_minimized", [](const Window& w, Invocation& i) { answer(i, w.is_minimized()); }},
        {"is_maximized", [](const Window& w, Invocation& i) { answer(i, w.is_maximized()); }},
        {"is_focused", [](const Window& w, Invocation& i) { answer(i, w.is_focused()); }},
        {"is_decorated", [](const Window& w, Invocation& i) { answer(i, w.is_decorated()); }},
        {"is_resizable", [](const Window& w, Invocation& i) { answer(i, w.is_resizable()); }},
        {"is_maximizable", [](const Window& w, Invocation& i) { answer(i, w.is_maximizable()); }},
        {"is_minimizable", [](const Window& w, Invocation& i) { answer(i, w.is_minimizable()); }},
        {"is_closable", [](const Window& w, Invocation& i) { answer(i, w.is_closable()); }},
        {"is_visible", [](const Window& w, Invocation& i) { answer(i, w.is_visible()); }},
        {"is_enabled", [](const Window& w, Invocation& i) { answer(i, w.is_enabled()); }},
        {"is_always_on_top", [](const Window& w, Invocation& i) { answer(i, w.is_always_on_top()); }},
        {"theme", [](const Window& w, Invocation& i) { answer(i, w.theme()); }},
        {"current_monitor", [](const Window& w, Invocation& i) { answer(i, w.current_monitor()); }},
        {"primary_monitor", [](const Window& w, Invocation& i) { answer(i, w.primary_monitor()); }},
        {"available_monitors", [](const Window& w, Invocation& i) { answer(i, w.available_monitors()); }},
        {"cursor_position", [](const Window& w, Invocation& i) { answer(i, w.cursor_position()); }},
    };
    const bool is_getter = getters.count(cmd) != 0;
    // Only getters and these three commands need a target window. Anything else returns false.
    if (!is_getter && cmd != "set_title" && cmd != "internal_toggle_maximize" && cmd != "monitor_from_point")
      return false;

    // The window named by `label`; the calling window when none is named.
    auto label = args.optional_string("label");
    if (!label) {
      invocation.responder.reject(label.error());
      return true;
    }
    const std::string target = label.value().value_or(invocation.window_label);
    auto window = app.get_window(target);
    if (!window) {
      invocation.responder.reject("window not found: " + target);
      return true;
    }

    if (is_getter) {
      // find cannot miss here, because is_getter has already checked the same map.
      getters.find(cmd)->second(*window, invocation);
    } else if (cmd == "set_title") {
      auto value = args.string("value");
      if (!value)
        invocation.responder.reject(value.error());
      else
        answer(invocation, window->set_title(value.value()));
    } else if (cmd == "internal_toggle_maximize") {
      // The title bar's double click: only a resizable, maximisable window toggles.
      auto resizable = window->is_resizable();
      auto maximizable = window->is_maximizable();
      auto maximized = window->is_maximized();
      // If any of the three queries fails, the call rejects with the first error, checked in the
      // order resizable, maximizable, maximized.
      if (!resizable || !maximizable || !maximized) {
        invocation.responder.reject(!resizable ? resizable.error()
                                               : !maximizable ? maximizable.error() : maximized.error());
      } else if (!resizable.value() || !maximizable.value()) {
        // A window that cannot be resized or maximised resolves with null and stays as it is.
        invocation.responder.resolve(nullptr);
      } else {
        answer(invocation, maximized.value() ? window->unmaximize() : window->maximize());
      }
    } else {  // monitor_from_point
      auto x = args.number("x");
      auto y = args.number("y");
      // The monitors are fetched before the x and y arguments are checked. A bad argument is still
      // reported ahead of a monitor error.
      auto monitors = window->available_monitors();
      if (!x || !y) {
        invocation.responder.reject(!x ? x.error() : y.error());
      } else if (!monitors) {
        invocation.responder.reject(monitors.error());
      } else {
        std::optional<Monitor> found;
        // The first monitor that holds the point wins, and finding none answers null. The point is
        // compared with the monitors' coordinates without any scaling.
        for (const auto& m : monitors.value())
          if (contains(m, x.value(), y.value())) {
            found = m;
            break;
          }
        invocation.responder.resolve(to_json(found));
      }
    }
    return true;
  }
};

}  // namespace

std::unique_ptr<Plugin> window() { return std::make_unique<WindowPlugin>(); }

}  // namespace rt::plugins
