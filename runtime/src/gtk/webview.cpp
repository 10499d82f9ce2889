// Windows with their web view: made from a window's config, with the bridge script, the bridge, drops and the
// navigation policy attached; what a page's end (a new document, a crashed web process, a closed window) releases;
// the page's reload after its web process ended; and the web view that automation drives in the test build.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <random>
#include <utility>

#include "asset_protocol.hpp"
#include "bridge_message.hpp"
#include "core.hpp"
#include "dragdrop.hpp"
#include "navigation_policy.hpp"
#include "pending_reply.hpp"
#include "runtime/ipc.hpp"
#include "view_link.hpp"
#include "webview.hpp"

namespace rt::detail {

namespace {

// The page of web view `label` has gone: its calls get no answer and its callbacks hear no more events.
void forget_page(Core& core, const std::string& label) {
  release_pending_replies(label);
  for (auto it = core.listeners.begin(); it != core.listeners.end();) {
    if (it->second.webview_label == label)
      it = core.listeners.erase(it);
    else
      ++it;
  }
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  auto* link = static_cast<ViewLink*>(data);
  // The new document has none of the old page's callbacks.
  if (auto core = link->core.lock()) forget_page(*core, link->label);
}

gboolean reload_page(gpointer data) {
  auto* entry = static_cast<WindowEntry*>(data);
  entry->reload_source = 0;
  webkit_web_view_reload(entry->view);
  return G_SOURCE_REMOVE;
}

const char* termination_text(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED: return "crashed";
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT: return "exceeded the memory limit";
    default: return "ended";
  }
}

// A web process that ended leaves a blank window until the page is loaded again: every end the program did not ask
// for is followed by a reload, at once or, while ends repeat, after the view's growing delay (reload_backoff.hpp).
void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
  auto* link = static_cast<ViewLink*>(data);
  release_pending_replies(link->label);
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  auto core = link->core.lock();
  WindowEntry* entry = core ? core->find_window(link->label) : nullptr;
  if (!entry) return;
  const auto delay = entry->reload_backoff.after_end(ReloadBackoff::Clock::now());
  if (entry->reload_source != 0) g_source_remove(entry->reload_source);
  entry->reload_source = g_timeout_add(static_cast<guint>(delay.count()), reload_page, entry);
  if (delay == ReloadBackoff::Delay::zero())
    g_warning("window %s: the web process %s; reloading the page now", link->label.c_str(), termination_text(reason));
  else
    g_warning("window %s: the web process %s; reloading the page in %lld s", link->label.c_str(),
              termination_text(reason), static_cast<long long>(delay.count() / 1000));
}

void on_destroy(GtkWidget*, gpointer data) {
  auto* link = static_cast<ViewLink*>(data);
  auto core = link->core.lock();
  if (!core) return;
  auto it = core->windows.find(link->label);
  if (it == core->windows.end()) return;
  std::unique_ptr<WindowEntry> entry = std::move(it->second);
  core->windows.erase(it);
  {
    std::lock_guard lock(core->labels_mutex);
    core->labels.erase(link->label);
  }
  forget_page(*core, link->label);
  // The last window gone ends the loop with 0, as an exit request without a code.
  if (core->windows.empty()) core->request_exit(0);
}

std::string page_address(const Core& core, const std::string& url) {
  if (url.find("://") != std::string::npos) return url;
  std::string path = url;
  while (!path.empty() && path.front() == '/') path.erase(0, 1);
  return core.config.origin() + "/" + path;
}

WebKitWebView* automation_view(WebKitAutomationSession*, gpointer data) {
  auto* core = static_cast<Core*>(data);
  WindowEntry* entry = core->find_window("main");
  if (!entry && !core->config.windows.empty()) {
    auto made = create_window(*core, core->config.windows.front());
    if (made) entry = core->find_window(made->label());
  }
  return entry ? entry->view : nullptr;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  auto* core = static_cast<Core*>(data);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, core->config.product_name.c_str());
  webkit_application_info_set_version(info, static_cast<guint64>(core->config.version.major),
                                      static_cast<guint64>(core->config.version.minor),
                                      static_cast<guint64>(core->config.version.patch));
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(automation_view), core);
}

// What the bridge script of one web view carries: 256 random bits.
std::string random_secret() {
  std::random_device device;
  std::string out;
  static const char kHex[] = "0123456789abcdef";
  for (int i = 0; i < 8; ++i) {
    std::uint32_t word = device();
    for (int j = 0; j < 8; ++j) {
      out.push_back(kHex[word & 0xf]);
      word >>= 4;
    }
  }
  return out;
}

}  // namespace

void allow_automation(WebKitWebContext* context, Core& core) {
  webkit_web_context_set_automation_allowed(context, TRUE);
  g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), &core);
}

Result<Window> create_window(Core& core, const WindowConfig& config) {
  if (config.label.empty()) return Result<Window>::failure("a window label must not be empty");
  if (core.find_window(config.label))
    return Result<Window>::failure("a window with the label `" + config.label + "` already exists");

  auto entry = std::make_unique<WindowEntry>();
  entry->label = config.label;
  entry->config = config;
  entry->secret = random_secret();
  entry->content = GRef<WebKitUserContentManager>(webkit_user_content_manager_new());

  std::string origin = core.config.origin();
  std::string script = bridge_script(origin, entry->secret, config.label, config.label);
  std::string allow = origin + "/*";
  const char* allow_list[] = {allow.c_str(), nullptr};
  WebKitUserScript* user_script =
      webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
  webkit_user_content_manager_add_script(entry->content.get(), user_script);
  webkit_user_script_unref(user_script);
  const ViewLink link{core.weak_from_this(), config.label};
  if (!connect_bridge(entry->content.get(), link))
    return Result<Window>::failure("cannot register the bridge's message handler");

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  entry->window = GTK_WINDOW(window);
  GtkWidget* view_widget = GTK_WIDGET(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", core.context.get(), "user-content-manager", entry->content.get(),
      "is-controlled-by-automation", core.config.automation ? TRUE : FALSE, nullptr));
  entry->view = WEBKIT_WEB_VIEW(view_widget);
  // The asset protocol serves only the pages of the windows allowed to call (asset_protocol.cpp reads this).
  g_object_set_data_full(G_OBJECT(view_widget), kViewLabelKey, g_strdup(config.label.c_str()), g_free);

  WebKitSettings* settings = webkit_web_view_get_settings(entry->view);
  webkit_settings_set_enable_developer_extras(settings, config.devtools.value_or(false));
  // A page kept in the page cache and shown again by a back or forward navigation keeps its old callbacks, which the
  // commit of the page after it released (its listeners, its pending replies): it would hear no more events and get
  // no answers. Going back or forward loads the page anew instead.
  webkit_settings_set_enable_page_cache(settings, FALSE);
  // The pages are flat documents that change a few small areas at a time (a status dot, a new message). Composited,
  // each such change costs a frame of the whole window, tens of milliseconds of CPU where GL is software (no GPU, a
  // remote or virtual display), which kept a shown, untouched window at 8-10 % of a core; painted directly, only
  // the changed area is drawn again.
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  if (config.user_agent) webkit_settings_set_user_agent(settings, config.user_agent->c_str());

  gtk_window_set_title(entry->window, config.title.c_str());
  gtk_window_set_default_size(entry->window, static_cast<int>(config.width), static_cast<int>(config.height));
  if (config.min_width || config.min_height || config.max_width || config.max_height) {
    GdkGeometry geometry{};
    int hints = 0;
    if (config.min_width || config.min_height) {
      geometry.min_width = static_cast<int>(config.min_width.value_or(0));
      geometry.min_height = static_cast<int>(config.min_height.value_or(0));
      hints |= GDK_HINT_MIN_SIZE;
    }
    if (config.max_width || config.max_height) {
      geometry.max_width = static_cast<int>(config.max_width.value_or(G_MAXINT16));
      geometry.max_height = static_cast<int>(config.max_height.value_or(G_MAXINT16));
      hints |= GDK_HINT_MAX_SIZE;
    }
    gtk_window_set_geometry_hints(entry->window, nullptr, &geometry, static_cast<GdkWindowHints>(hints));
  }
  gtk_window_set_resizable(entry->window, config.resizable);
  gtk_window_set_decorated(entry->window, config.decorations);
  gtk_window_set_deletable(entry->window, config.closable);
  gtk_window_set_skip_taskbar_hint(entry->window, config.skip_taskbar);
  gtk_window_set_keep_above(entry->window, config.always_on_top);
  gtk_window_set_accept_focus(entry->window, config.focus);
  if (config.x && config.y) gtk_window_move(entry->window, static_cast<int>(*config.x), static_cast<int>(*config.y));
  if (config.center) gtk_window_set_position(entry->window, GTK_WIN_POS_CENTER);
  if (config.maximized) gtk_window_maximize(entry->window);
  if (config.fullscreen) gtk_window_fullscreen(entry->window);
  if (const auto& icon = core.config.default_window_icon; icon && !icon->rgba.empty()) {
    g_autoptr(GBytes) pixels = g_bytes_new(icon->rgba.data(), icon->rgba.size());
    g_autoptr(GdkPixbuf) pixbuf =
        gdk_pixbuf_new_from_bytes(pixels, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon->width),
                                  static_cast<int>(icon->height), static_cast<int>(icon->width * 4));
    gtk_window_set_icon(entry->window, pixbuf);
  }
  gtk_container_add(GTK_CONTAINER(window), view_widget);

  connect_with_link(entry->view, "load-changed", G_CALLBACK(on_load_changed), link);
  connect_with_link(entry->view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), link);
  if (origin_of(page_address(core, config.url)) == core.config.origin()) keep_on_app_page(entry->view, link);
  connect_with_link(window, "destroy", G_CALLBACK(on_destroy), link);

  AppHandle app(core.shared_from_this());
  if (config.drag_drop_enabled) attach_drag_drop(entry->view, app, config.label);

  WindowEntry* raw = entry.get();
  core.windows.emplace(config.label, std::move(entry));
  {
    std::lock_guard lock(core.labels_mutex);
    core.labels.insert(config.label);
  }
  webkit_web_view_load_uri(raw->view, page_address(core, config.url).c_str());
  gtk_widget_show(view_widget);
  if (config.visible) gtk_widget_show(window);
  return Window(core.weak_from_this(), config.label);
}

}  // namespace rt::detail
