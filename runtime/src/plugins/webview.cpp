// plugin:webview: the web views' labels and geometry, and the developer tools toggle.
#include "runtime/args.hpp"
#include "core.hpp"
#include "internal.hpp"

namespace rt::plugins {

namespace {

class WebviewPlugin final : public Plugin {
 public:
  std::string_view name() const override { return "webview"; }

  bool handle(AppHandle& app, std::string_view command, Invocation& invocation, const AclScope*) override {
    const std::string cmd(command);
    auto& reply = invocation.responder;
    const auto& core = app.core();
    if (cmd == "get_all_webviews") {
      // One web view per window, labelled as its window.
      ordered_json list = ordered_json::array();
      // Windows without a view are left out. Both labels in each entry are the window's label.
      for (const auto& [label, entry] : core->windows)
        if (entry->view) list.push_back(ordered_json{{"windowLabel", label}, {"label", label}});
      reply.resolve(list);
      return true;
    }
    // Any other command returns false and is left to other plugins.
    if (cmd != "webview_position" && cmd != "webview_size" && cmd != "internal_toggle_devtools") return false;

    auto label = Args(invocation.args, cmd).optional_string("label");
    if (!label) return reply.reject(label.error()), true;
    // Without "label", the calling web view's own label is used. It is looked up as a window
    // label, since each view shares its window's label.
    const std::string target = label.value().value_or(invocation.webview_label);
    detail::WindowEntry* entry = core->find_window(target);
    if (!entry || !entry->view) return reply.reject("webview not found: " + target), true;
    GtkWidget* widget = GTK_WIDGET(entry->view);
    // The allocation is scaled by the widget's integer scale factor. For example, a width of 800
    // at scale 2 is reported as 1600.
    const int scale = gtk_widget_get_scale_factor(widget);

    if (cmd == "internal_toggle_devtools") {
      // Developer tools are allowed only when the window's config turns them on. An absent setting
      // counts as off.
      if (!entry->config.devtools.value_or(false))
        return reply.reject("developer tools are disabled for webview " + target), true;
      WebKitSettings* settings = webkit_web_view_get_settings(entry->view);
      // Developer extras are switched on before the inspector is touched. The toggle then closes
      // the inspector if it has a view of its own, and shows it otherwise.
      webkit_settings_set_enable_developer_extras(settings, TRUE);
      WebKitWebInspector* inspector = webkit_web_view_get_inspector(entry->view);
      if (webkit_web_inspector_get_web_view(inspector))
        webkit_web_inspector_close(inspector);
      else
        webkit_web_inspector_show(inspector);
      reply.resolve(nullptr);
      return true;
    }
    GtkAllocation box{};
    gtk_widget_get_allocation(widget, &box);
    if (cmd == "webview_position")
      reply.resolve(ordered_json{{"x", box.x * scale}, {"y", box.y * scale}});
    else
      reply.resolve(ordered_json{{"width", box.width * scale}, {"height", box.height * scale}});
    return true;
  }
};

}  // namespace

std::unique_ptr<Plugin> webview() { return std::make_unique<WebviewPlugin>(); }

}  // namespace rt::plugins
