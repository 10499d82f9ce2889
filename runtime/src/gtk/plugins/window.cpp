// plugin:window: the window title (the only granted setter), the window getters and the maximise toggle.
#include <optional>

#include "command_table.hpp"
#include "core_plugins.hpp"
#include "runtime/app.hpp"
#include "runtime/args.hpp"

namespace rt::plugins {

namespace {

// answer picks the overload for each result type. Non-template overloads win over the generic
// template when both match exactly.
ordered_json to_json(const PhysicalSize& s) { return ordered_json{{"width", s.width}, {"height", s.height}}; }
ordered_json to_json(const PhysicalPosition& p) { return ordered_json{{"x", p.x}, {"y", p.y}}; }

ordered_json to_json(const Monitor& m) {
  ordered_json j;
  // A monitor without a name gives JSON null.
  j["name"] = m.name ? ordered_json(*m.name) : ordered_json(nullptr);
  j["size"] = to_json(m.size);
  j["position"] = to_json(m.position);
  j["workArea"] = ordered_json{{"position", to_json(m.work_area_position)}, {"size", to_json(m.work_area_size)}};
  j["scaleFactor"] = m.scale_factor;
  return j;
}

ordered_json to_json(const std::optional<Monitor>& m) { return m ? to_json(*m) : ordered_json(nullptr); }

ordered_json to_json(const std::vector<Monitor>& list) {
  ordered_json out = ordered_json::array();
  for (const auto& m : list) out.push_back(to_json(m));
  return out;
}

// The fallback for plain values, which go to ordered_json as they are.
template <class T>
ordered_json to_json(const T& value) {
  return ordered_json(value);
}

// Resolves with the JSON of the value, or refuses with the result's error.
template <class T>
void answer(Invocation& invocation, const Result<T>& result) {
  if (result)
    invocation.responder.resolve(to_json(result.value()));
  else
    refuse(invocation, result.error());
}

// A successful Status answers null.
void answer(Invocation& invocation, const Status& status) {
  if (status)
    invocation.responder.resolve(nullptr);
  else
    refuse(invocation, status.error());
}

// The range is half-open, so a point on a shared edge belongs to one monitor only. Example: a
// monitor at x 0 with width 1920 contains x 1919 but not x 1920.
bool contains(const Monitor& m, double x, double y) {
  return x >= m.position.x && y >= m.position.y && x < m.position.x + m.size.width && y < m.position.y + m.size.height;
}

// One call of a window command. Commands on a window find it first: the one named by `label`, or the caller.
struct WindowCall {
  AppHandle& app;
  Invocation& invocation;
  // The reference points at the string that handle owns for the length of the call.
  const std::string& cmd;
  // Built once in handle over the invocation's arguments, with the command name for error
  // messages.
  Args args;
  // Set only for commands marked on_window. Their run functions dereference it without checking.
  std::optional<Window> window;
};

void all_windows(WindowCall& c) {
  ordered_json labels = ordered_json::array();
  // Lists the label of every window the app reports, in that order.
  for (const auto& w : c.app.windows()) labels.push_back(w.label());
  c.invocation.responder.resolve(labels);
}

// These commands are known but always refused here.
void unsupported(WindowCall& c) {
  refuse(c.invocation, "plugin:window|" + c.cmd + " is not supported on this platform");
}

void set_title(WindowCall& c) {
  auto value = c.args.string("value");
  if (!value)
    refuse(c.invocation, value.error());
  else
    answer(c.invocation, c.window->set_title(value.value()));
}

// The title bar's double click: only a resizable, maximisable window toggles.
void toggle_maximize(WindowCall& c) {
  // All three are queried before deciding. Errors are refused in the order resizable, maximizable,
  // maximized.
  auto resizable = c.window->is_resizable();
  auto maximizable = c.window->is_maximizable();
  auto maximized = c.window->is_maximized();
  if (!resizable || !maximizable || !maximized) {
    refuse(c.invocation, !resizable ? resizable.error() : !maximizable ? maximizable.error() : maximized.error());
  } else if (!resizable.value() || !maximizable.value()) {
    // A window that is not resizable or not maximisable is left as it is, and the answer is null
    // rather than an error.
    c.invocation.responder.resolve(nullptr);
  } else {
    // Example: a maximised window is unmaximised, and any other is maximised.
    answer(c.invocation, maximized.value() ? c.window->unmaximize() : c.window->maximize());
  }
}

void monitor_from_point(WindowCall& c) {
  // The coordinates and the monitor list are all read first. Errors are refused in the order x, y,
  // monitors.
  auto x = c.args.number("x");
  auto y = c.args.number("y");
  auto monitors = c.window->available_monitors();
  if (!x || !y) {
    refuse(c.invocation, !x ? x.error() : y.error());
  } else if (!monitors) {
    refuse(c.invocation, monitors.error());
  } else {
    std::optional<Monitor> found;
    // The first monitor in list order that contains the point wins. When none does, the answer is
    // null.
    for (const auto& m : monitors.value())
      if (contains(m, x.value(), y.value())) {
        found = m;
        break;
      }
    c.invocation.responder.resolve(to_json(found));
  }
}

struct WindowCommand {
  std::string_view name;
  bool on_window;
  // on_window tells handle to resolve the target window before run is called.
  void (*run)(WindowCall&);
};

// Only the first three commands run without a target window. set_title is the only entry that
// changes a window, besides the maximise toggle.
const CommandTable<WindowCommand> kWindowCommands{
    {"get_all_windows", false, &all_windows},
    {"activity_name", false, &unsupported},
    {"scene_identifier", false, &unsupported},
    {"title", true, [](WindowCall& c) { answer(c.invocation, c.window->title()); }},
    {"inner_size", true, [](WindowCall& c) { answer(c.invocation, c.window->inner_size()); }},
    {"outer_size", true, [](WindowCall& c) { answer(c.invocation, c.window->outer_size()); }},
    {"inner_position", true, [](WindowCall& c) { answer(c.invocation, c.window->inner_position()); }},
    {"outer_position", true, [](WindowCall& c) { answer(c.invocation, c.window->outer_position()); }},
    {"scale_factor", true, [](WindowCall& c) { answer(c.invocation, c.window->scale_factor()); }},
    {"is_fullscreen", true, [](WindowCall& c) { answer(c.invocation, c.window->is_fullscreen()); }},
    {"is_minimized", true, [](WindowCall& c) { answer(c.invocation, c.window->is_minimized()); }},
    {"is_maximized", true, [](WindowCall& c) { answer(c.invocation, c.window->is_maximized()); }},
    {"is_focused", true, [](WindowCall& c) { answer(c.invocation, c.window->is_focused()); }},
    {"is_decorated", true, [](WindowCall& c) { answer(c.invocation, c.window->is_decorated()); }},
    {"is_resizable", true, [](WindowCall& c) { answer(c.invocation, c.window->is_resizable()); }},
    {"is_maximizable", true, [](WindowCall& c) { answer(c.invocation, c.window->is_maximizable()); }},
    {"is_minimizable", true, [](WindowCall& c) { answer(c.invocation, c.window->is_minimizable()); }},
    {"is_closable", true, [](WindowCall& c) { answer(c.invocation, c.window->is_closable()); }},
    {"is_visible", true, [](WindowCall& c) { answer(c.invocation, c.window->is_visible()); }},
    {"is_enabled", true, [](WindowCall& c) { answer(c.invocation, c.window->is_enabled()); }},
    {"is_always_on_top", true, [](WindowCall& c) { answer(c.invocation, c.window->is_always_on_top()); }},
    {"theme", true, [](WindowCall& c) { answer(c.invocation, c.window->theme()); }},
    {"current_monitor", true, [](WindowCall& c) { answer(c.invocation, c.window->current_monitor()); }},
    {"primary_monitor", true, [](WindowCall& c) { answer(c.invocation, c.window->primary_monitor()); }},
    {"available_monitors", true, [](WindowCall& c) { answer(c.invocation, c.window->available_monitors()); }},
    {"cursor_position", true, [](WindowCall& c) { answer(c.invocation, c.window->cursor_position()); }},
    {"set_title", true, &set_title},
    {"internal_toggle_maximize", true, &toggle_maximize},
    {"monitor_from_point", true, &monitor_from_point},
};

class WindowPlugin final : public Plugin {
 public:
  std::string_view name() const override { return "window"; }

  bool handle(AppHandle& app, std::string_view command, Invocation& invocation, const AclScope*) override {
    const WindowCommand* entry = kWindowCommands.find(command);
    if (entry == nullptr) return false;
    const std::string cmd(command);
    WindowCall call{app, invocation, cmd, Args(invocation.args, cmd), std::nullopt};
    if (entry->on_window) {
      auto label = call.args.optional_string("label");
      if (!label) return refuse(invocation, label.error());
      // Without `label`, the caller's own window is the target.
      const std::string target = label.value().value_or(invocation.window_label);
      call.window = app.get_window(target);
      // get_window gives an empty optional for an unknown label, and that is refused before run.
      if (!call.window) return refuse(invocation, "window not found: " + target);
    }
    entry->run(call);
    return true;
  }
};

}  // namespace

std::unique_ptr<Plugin> window() { return std::make_unique<WindowPlugin>(); }

}  // namespace rt::plugins
