// The web context (data folders, cookies, the app's scheme), windows with their web view, and the bridge.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <libsoup/soup.h>

#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <utility>

#include "app_state.hpp"
#include "asset_protocol_caller.hpp"
#include "bridge_message.hpp"
#include "bridge_routing.hpp"
#include "hooks.hpp"
#include "runtime/ipc.hpp"
#include "runtime/open_pattern.hpp"
#include "scheme_response.hpp"

namespace rt::detail {

namespace {

constexpr const char* kHandlerName = "rt";

// ---- the app's own scheme -------------------------------------------------------------------------------------

void serve_scheme(WebKitURISchemeRequest* request, gpointer data) {
  auto* core = static_cast<Core*>(data);
  const char* host_c = nullptr;
  g_autoptr(GUri) uri = g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_NONE, nullptr);
  if (uri) host_c = g_uri_get_host(uri);
  std::string host = host_c ? host_c : "";
  if (host != "localhost") {
    g_autoptr(GError) error =
        g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "unknown host: %s", host.empty() ? "(none)" : host.c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    return;
  }
  const char* path_c = webkit_uri_scheme_request_get_path(request);
  std::string path = path_c ? path_c : "";
  g_autofree char* decoded = g_uri_unescape_string(path.c_str(), nullptr);
  if (decoded) path = decoded;

  AssetAnswer answer;
  if (core->config.assets.table) {
    answer = resolve_asset(*core->config.assets.table, path);
  } else {
    answer.status = 500;
    answer.content_type = "text/plain";
    std::string text = "asset not found: " + path;
    answer.body.assign(text.begin(), text.end());
  }
  auto body = std::make_unique<std::vector<std::uint8_t>>(std::move(answer.body));
  g_autoptr(GBytes) bytes = g_bytes_new_with_free_func(
      body->data(), body->size(),
      [](gpointer p) { std::unique_ptr<std::vector<std::uint8_t>> owned(static_cast<std::vector<std::uint8_t>*>(p)); },
      body.get());
  body.release();
  const HeaderList headers(core->config.security.headers.begin(), core->config.security.headers.end());
  finish_scheme_request(request, answer.status, answer.status == 200 ? "OK" : "Internal Server Error",
                        answer.content_type, bytes, headers);
}

// ---- replies to the page ---------------------------------------------------------------------------------------

// WebKit reads every script message into a JS context of its own and expects a reply value to be made in that same
// context; it lets the context go after ten seconds without messages, which tears its engine down. Values made in a
// context of ours, or in WebKit's after it was let go, are outside that contract. So a value is made only in the
// context of the latest message and only while that context is still alive (in practice: an answer given in the
// handler itself); nothing of ours keeps it alive, a weak reference only tells whether it still is.
GWeakRef& message_context_ref() {
  static GWeakRef* ref = [] {
    auto* r = new GWeakRef;
    g_weak_ref_init(r, nullptr);
    return r;
  }();
  return *ref;
}

void note_message_context(JSCValue* value) { g_weak_ref_set(&message_context_ref(), jsc_value_get_context(value)); }

// Sends `envelope` on the main thread. Once the message's context is gone (any answer given after the handler
// returned), no context can safely hold the value: the envelope goes as the reply's error text, which involves no JS
// context at all and which the bridge script reads as the same envelope.
void send_envelope(WebKitScriptMessageReply* reply, const std::string& envelope) {
  g_autoptr(JSCContext) context = static_cast<JSCContext*>(g_weak_ref_get(&message_context_ref()));
  if (!context) {
    webkit_script_message_reply_return_error_message(reply, envelope.c_str());
    return;
  }
  g_autoptr(JSCValue) value = jsc_value_new_string(context, envelope.c_str());
  webkit_script_message_reply_return_value(reply, value);
}

// WebKit's reply object of one call. Main thread only: made in the message handler, answered, released and
// destroyed only there. A page that goes (a new document, a crashed web process, a closed window) releases its
// pending replies at once, and a late answer then finds nothing to send to.
class PendingReply {
 public:
  PendingReply(WebKitScriptMessageReply* reply, std::string label)
      : reply_(webkit_script_message_reply_ref(reply)), label_(std::move(label)) {
    book()[label_].insert(this);
  }
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;
  ~PendingReply() { release(); }

  void send(const std::string& envelope) {
    if (!reply_) return;
    send_envelope(reply_, envelope);
    release();
  }

  // The page of web view `label` has gone: its calls get no answer.
  static void release_all(const std::string& label) {
    auto it = book().find(label);
    if (it == book().end()) return;
    std::set<PendingReply*> pending = std::move(it->second);
    book().erase(it);
    for (PendingReply* p : pending) p->release();
  }

 private:
  static std::map<std::string, std::set<PendingReply*>, std::less<>>& book() {
    static std::map<std::string, std::set<PendingReply*>, std::less<>> pending;
    return pending;
  }
  void release() {
    if (!reply_) return;
    auto it = book().find(label_);
    if (it != book().end()) {
      it->second.erase(this);
      if (it->second.empty()) book().erase(it);
    }
    webkit_script_message_reply_unref(std::exchange(reply_, nullptr));
  }

  WebKitScriptMessageReply* reply_;
  std::string label_;
};

// The Responder's end: may be used and dropped on any thread; the reply itself only ever moves to the main thread.
class ReplySink final : public Responder::Sink {
 public:
  ReplySink(AppHandle app, WebKitScriptMessageReply* reply, std::string label)
      : app_(std::move(app)), pending_(std::make_unique<PendingReply>(reply, std::move(label))) {}
  ~ReplySink() override { hand_over_to_main({}); }

  void resolve_json(std::string json_text) override { hand_over_to_main(reply_envelope_ok(json_text)); }
  void reject(std::string message) override { hand_over_to_main(reply_envelope_error(message)); }

 private:
  // An empty envelope only releases the reply (when the sink is dropped without an answer).
  void hand_over_to_main(std::string envelope) {
    if (!pending_) return;
    std::unique_ptr<PendingReply> pending = std::move(pending_);
    if (AppHandle::is_main_thread()) {
      if (!envelope.empty()) pending->send(envelope);
      return;
    }
    // The job owns the reply alone, so it is destroyed on the main thread whichever side finishes first.
    auto shared = std::make_shared<std::unique_ptr<PendingReply>>(std::move(pending));
    if (!app_.run_on_main([shared, envelope = std::move(envelope)] {
          if (!envelope.empty() && *shared) (*shared)->send(envelope);
          shared->reset();
        })) {
      // The loop has ended: the reply may only be released on the main thread, and the process is ending.
      (void)shared->release();
    }
  }

  AppHandle app_;
  std::unique_ptr<PendingReply> pending_;
};

void reply_now(WebKitScriptMessageReply* reply, const std::string& envelope) { send_envelope(reply, envelope); }

struct ViewLink {
  std::weak_ptr<Core> core;
  std::string label;
};

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
  auto* link = static_cast<ViewLink*>(data);
  auto core = link->core.lock();
  if (!core) return FALSE;
  WindowEntry* entry = core->find_window(link->label);
  if (!entry) return FALSE;
  note_message_context(value);

  const char* uri = webkit_web_view_get_uri(entry->view);
  const std::string page_uri = uri ? uri : "";
  const std::string origin = core->config.origin();
  AppHandle app(core);
  BridgeMessage message;
  message.fields = message_fields(value);
  message.caller = IpcCaller{page_uri, entry->label, entry->secret, origin, &core->config.security.command_windows};
  message.window_label = entry->label;
  message.webview_label = entry->label;
  message.read_args = [value] { return message_args(value); };
  message.open_reply = [&] { return Responder(std::make_shared<ReplySink>(app, reply, entry->label)); };
  message.refuse = [reply](const std::string& envelope) { reply_now(reply, envelope); };

  BridgeTargets targets;
  targets.has_plugin = [&](std::string_view name) { return core->find_plugin(name) != nullptr; };
  targets.resolve = [&](std::string_view key, bool registered, std::string_view window, std::string_view webview,
                        bool local) {
    return core->acl_resolver(core->config.acl, key, registered, window, webview, local);
  };
  targets.run_plugin = [&](std::string_view name, std::string_view command, Invocation& invocation,
                           const AclScope* scope) {
    return core->find_plugin(name)->handle(app, command, invocation, scope);
  };
  if (core->handler) targets.run_command = [&](Invocation& invocation) { return core->handler(app, invocation); };
  route_bridge_message(std::move(message), targets);
  return TRUE;
}

// ---- where a window's page may go ------------------------------------------------------------------------------

bool same_origin_page(const std::string& address, const std::string& app_origin) {
  if (address == "about:blank" || address == "about:srcdoc") return true;
  if (address.rfind("blob:", 0) == 0) return origin_of(std::string_view(address).substr(5)) == app_origin;
  return origin_of(address) == app_origin;
}

// The launcher's answer only matters to the log: the page asked for nothing and waits for nothing.
void on_address_opened(GObject*, GAsyncResult* result, gpointer data) {
  g_autofree char* address = static_cast<char*>(data);
  g_autoptr(GError) error = nullptr;
  if (!g_app_info_launch_default_for_uri_finish(result, &error))
    std::fprintf(stderr, "cannot open %s: %s\n", address, error ? error->message : "failed");
}

void hand_to_desktop(const std::string& address) {
  if (address.find('\0') != std::string::npos || !matches_open_pattern(address)) return;
  g_app_info_launch_default_for_uri_async(address.c_str(), nullptr, nullptr, on_address_opened,
                                          g_strdup(address.c_str()));
}

// A window that shows the app's own page keeps it: every navigation elsewhere (links, forms, location changes,
// refreshes, _top and new-window requests) is cancelled, and an address of the open pattern goes to the desktop's
// handler instead. WebKit does not say which frame a navigation is for, so frames are held to the app's origin too;
// the app embeds no pages of other origins.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  auto* link = static_cast<ViewLink*>(data);
  auto core = link->core.lock();
  if (!core) return FALSE;
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    // What the engine cannot show it would save as a download.
    if (!webkit_response_policy_decision_is_mime_type_supported(WEBKIT_RESPONSE_POLICY_DECISION(decision))) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    return FALSE;
  }
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  WebKitURIRequest* request = action ? webkit_navigation_action_get_request(action) : nullptr;
  const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
  std::string address = uri ? uri : "";
  const std::string origin = core->config.origin();
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && same_origin_page(address, origin)) return FALSE;
  webkit_policy_decision_ignore(decision);
  hand_to_desktop(address);
  return TRUE;
}

// window.open(url) asks for a new web view before any navigation is decided: none is made, and the address goes
// where the navigation would have.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer) {
  WebKitURIRequest* request = action ? webkit_navigation_action_get_request(action) : nullptr;
  const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
  if (uri) hand_to_desktop(uri);
  return nullptr;
}

// The web view never saves anything on its own.
gboolean on_download_destination(WebKitDownload* download, gchar*, gpointer) {
  webkit_download_cancel(download);
  return TRUE;
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_download_destination), nullptr);
  webkit_download_cancel(download);
}

// ---- windows ---------------------------------------------------------------------------------------------------

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  auto* link = static_cast<ViewLink*>(data);
  auto core = link->core.lock();
  if (!core) return;
  PendingReply::release_all(link->label);
  // The new document has none of the old page's callbacks.
  for (auto it = core->listeners.begin(); it != core->listeners.end();) {
    if (it->second.webview_label == link->label)
      it = core->listeners.erase(it);
    else
      ++it;
  }
}

// A crashed web process leaves a blank window: load the page again, though not in a tight loop.
void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
  PendingReply::release_all(static_cast<ViewLink*>(data)->label);
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  static gint64 last_reload = 0;
  gint64 now = g_get_monotonic_time();
  if (last_reload != 0 && now - last_reload < 5 * G_USEC_PER_SEC) return;
  last_reload = now;
  std::fprintf(stderr, "web process ended (%d); reloading the page\n", static_cast<int>(reason));
  webkit_web_view_reload(view);
}

void on_destroy(GtkWidget*, gpointer data) {
  auto* link = static_cast<ViewLink*>(data);
  auto core = link->core.lock();
  if (!core) return;
  auto it = core->windows.find(link->label);
  if (it == core->windows.end()) return;
  PendingReply::release_all(link->label);
  std::unique_ptr<WindowEntry> entry = std::move(it->second);
  core->windows.erase(it);
  {
    std::lock_guard lock(core->labels_mutex);
    core->labels.erase(link->label);
  }
  for (auto i = core->listeners.begin(); i != core->listeners.end();) {
    if (i->second.webview_label == link->label)
      i = core->listeners.erase(i);
    else
      ++i;
  }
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

}  // namespace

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

GRef<WebKitWebContext> make_web_context(Core& core, std::string& error) {
  GRef<WebKitWebsiteDataManager> manager(WEBKIT_WEBSITE_DATA_MANAGER(
      g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", core.data_dir.c_str(),
                   "base-cache-directory", core.cache_dir.c_str(), nullptr)));
  if (!manager) {
    error = "cannot create the website data manager";
    return {};
  }
  GRef<WebKitWebContext> context(webkit_web_context_new_with_website_data_manager(manager.get()));
  WebKitCookieManager* cookies = webkit_web_context_get_cookie_manager(context.get());
  g_autofree char* cookie_file = g_build_filename(core.data_dir.c_str(), "cookies.sqlite", nullptr);
  g_mkdir_with_parents(core.data_dir.c_str(), 0700);
  webkit_cookie_manager_set_persistent_storage(cookies, cookie_file, WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  // The page (on the app's scheme) talks to its service cross-origin with credentials: the service's cookies are
  // third-party cookies from WebKit's point of view and must be kept.
  webkit_cookie_manager_set_accept_policy(cookies, WEBKIT_COOKIE_POLICY_ACCEPT_ALWAYS);

  const std::string& scheme = core.config.scheme;
  webkit_web_context_register_uri_scheme(context.get(), scheme.c_str(), serve_scheme, &core, nullptr);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(webkit_web_context_get_security_manager(context.get()),
                                                              scheme.c_str());
  install_asset_protocol(context.get(), AppHandle(core.shared_from_this()));
  g_signal_connect(context.get(), "download-started", G_CALLBACK(on_download_started), nullptr);
  if (core.config.automation) {
    webkit_web_context_set_automation_allowed(context.get(), TRUE);
    g_signal_connect(context.get(), "automation-started", G_CALLBACK(on_automation_started), &core);
  }
  return context;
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
  if (!webkit_user_content_manager_register_script_message_handler_with_reply(entry->content.get(), kHandlerName,
                                                                              nullptr))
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

  auto link = std::make_unique<ViewLink>(ViewLink{core.weak_from_this(), config.label});
  auto free_link = [](gpointer p, GClosure*) { std::unique_ptr<ViewLink> owned(static_cast<ViewLink*>(p)); };
  g_signal_connect_data(entry->content.get(), "script-message-with-reply-received::rt", G_CALLBACK(on_message),
                        std::make_unique<ViewLink>(*link).release(), free_link, G_CONNECT_DEFAULT);
  g_signal_connect_data(entry->view, "load-changed", G_CALLBACK(on_load_changed),
                        std::make_unique<ViewLink>(*link).release(), free_link, G_CONNECT_DEFAULT);
  g_signal_connect_data(entry->view, "web-process-terminated", G_CALLBACK(on_web_process_terminated),
                        std::make_unique<ViewLink>(*link).release(), free_link, G_CONNECT_DEFAULT);
  if (origin_of(page_address(core, config.url)) == core.config.origin()) {
    g_signal_connect_data(entry->view, "decide-policy", G_CALLBACK(on_decide_policy),
                          std::make_unique<ViewLink>(*link).release(), free_link, G_CONNECT_DEFAULT);
    g_signal_connect(entry->view, "create", G_CALLBACK(on_create), nullptr);
  }
  g_signal_connect_data(window, "destroy", G_CALLBACK(on_destroy), link.release(), free_link, G_CONNECT_DEFAULT);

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
