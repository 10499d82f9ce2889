// plugin:webview: the web views' labels and geometry, and the developer tools toggle.
#include "command_table.hpp"
#include "core.hpp"
#include "core_plugins.hpp"
#include "runtime/args.hpp"

namespace rt::plugins {

namespace {

// One call of a webview command. Commands on one web view find it first: the one named by `label`, or the caller.
struct WebviewCall {
  // handle fills `target` and `entry` only for commands marked on_webview. Those commands
  // dereference `entry` without checking it.
  AppHandle& app;
  Invocation& invocation;
  std::string target;
  detail::WindowEntry* entry = nullptr;
};

// One web view per window, labelled as its window.
void all_webviews(WebviewCall& c) {
  // Each window with a view yields one web view labelled as its window. Windows without a view are
  // skipped.
  ordered_json list = ordered_json::array();
  for (const auto& [label, entry] : detail::core_of(c.app).windows)
    if (entry->view) list.push_back(ordered_json{{"windowLabel", label}, {"label", label}});
  c.invocation.responder.resolve(list);
}

// The allocation is in logical pixels, and `scale` returns the widget's factor so callers can
// convert. Example: x 10 at scale 2 is answered as 20.
GtkAllocation allocation(const WebviewCall& c, int& scale) {
  GtkWidget* widget = GTK_WIDGET(c.entry->view);
  scale = gtk_widget_get_scale_factor(widget);
  GtkAllocation box{};
  gtk_widget_get_allocation(widget, &box);
  return box;
}

void position(WebviewCall& c) {
  int scale = 1;
  const GtkAllocation box = allocation(c, scale);
  c.invocation.responder.resolve(ordered_json{{"x", box.x * scale}, {"y", box.y * scale}});
}

void size(WebviewCall& c) {
  int scale = 1;
  const GtkAllocation box = allocation(c, scale);
  c.invocation.responder.resolve(ordered_json{{"width", box.width * scale}, {"height", box.height * scale}});
}

void toggle_devtools(WebviewCall& c) {
  // An unset devtools setting counts as disabled.
  if (!c.entry->config.devtools.value_or(false)) {
    refuse(c.invocation, "developer tools are disabled for webview " + c.target);
    return;
  }
  WebKitSettings* settings = webkit_web_view_get_settings(c.entry->view);
  // Developer extras are switched on before the inspector is touched, so it can open.
  webkit_settings_set_enable_developer_extras(settings, TRUE);
  WebKitWebInspector* inspector = webkit_web_view_get_inspector(c.entry->view);
  // The inspector has a web view of its own only while it is shown. Here that decides between
  // closing and showing.
  if (webkit_web_inspector_get_web_view(inspector))
    webkit_web_inspector_close(inspector);
  else
    webkit_web_inspector_show(inspector);
  c.invocation.responder.resolve(nullptr);
}

struct WebviewCommand {
  std::string_view name;
  // Tells handle to resolve a target web view before run is called.
  bool on_webview;
  void (*run)(WebviewCall&);
};

const CommandTable<WebviewCommand> kWebviewCommands{
    {"get_all_webviews", false, &all_webviews},
    {"webview_position", true, &position},
    {"webview_size", true, &size},
    {"internal_toggle_devtools", true, &toggle_devtools},
};

class WebviewPlugin final : public Plugin {
 public:
  std::string_view name() const override { return "webview"; }

  bool handle(AppHandle& app, std::string_view command, Invocation& invocation, const AclScope*) override {
    const WebviewCommand* entry = kWebviewCommands.find(command);
    if (entry == nullptr) return false;
    WebviewCall call{app, invocation, {}, nullptr};
    if (entry->on_webview) {
      auto label = Args(invocation.args, command).optional_string("label");
      if (!label) return refuse(invocation, label.error());
      // Without `label`, the caller's own web view is the target. A window with no view is refused
      // like an unknown label.
      call.target = label.value().value_or(invocation.webview_label);
      call.entry = detail::find_window(app, call.target);
      if (!call.entry || !call.entry->view) return refuse(invocation, "webview not found: " + call.target);
    }
    entry->run(call);
    return true;
  }
};

}  // namespace

std::unique_ptr<Plugin> webview() { return std::make_unique<WebviewPlugin>(); }

}  // namespace rt::plugins
