// The web context (data folders, cookies, the app's scheme), windows with their web view, and the bridge.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <libsoup/soup.h>

#include <cstdio>
#include <random>

#include "core.hpp"
#include "hooks.hpp"
#include "runtime/ipc.hpp"

namespace rt::detail {

namespace {

// This name must match the "::rt" detail of the signal connected in create_window.
constexpr const char* kHandlerName = "rt";

// ---- the app's own scheme -------------------------------------------------------------------------------------

void serve_scheme(WebKitURISchemeRequest* request, gpointer data) {
  // data is the Core registered in make_web_context. Only host "localhost" is served; any other
  // host, or a URI that does not parse (empty host), fails with G_IO_ERROR_NOT_FOUND.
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
  // g_uri_unescape_string returns null for an invalid escape, and then the raw path is kept.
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
  // The vector is moved to the heap and handed to the GBytes, whose free function deletes it.
  // release() follows creation of the GBytes so the vector is freed exactly once, and size is read
  // before the release.
  auto body = std::make_unique<std::vector<std::uint8_t>>(std::move(answer.body));
  gsize size = body->size();
  g_autoptr(GBytes) bytes = g_bytes_new_with_free_func(
      body->data(), size, [](gpointer p) { std::unique_ptr<std::vector<std::uint8_t>> owned(static_cast<std::vector<std::uint8_t>*>(p)); },
      body.get());
  body.release();
  g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_bytes(bytes);
  g_autoptr(WebKitURISchemeResponse) response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
  webkit_uri_scheme_response_set_status(response, answer.status, answer.status == 200 ? "OK" : "Internal Server Error");
  webkit_uri_scheme_response_set_content_type(response, answer.content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // The page's fetch() sees only these headers, not the response's content type.
  soup_message_headers_replace(headers, "Content-Type", answer.content_type.c_str());
  // Configured security headers are appended, so a name that already exists is added again rather
  // than replaced.
  for (const auto& [name, value] : core->config.security.headers)
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response);
}

// ---- replies to the page ---------------------------------------------------------------------------------------

// A pending reply: the message's JS context and WebKit's reply object, both main-thread only.
class ReplySink final : public Responder::Sink {
 public:
  // The sink may be answered from any thread, but WebKit's reply and the JS context are touched
  // only on the main thread.
  ReplySink(AppHandle app, WebKitScriptMessageReply* reply, JSCContext* context)
      : app_(std::move(app)), pending_(std::make_unique<Pending>(reply, context)) {}
  // A sink that is dropped unanswered releases the reply without sending anything.
  ~ReplySink() override { hand_over_to_main({}); }

  void resolve_json(std::string json_text) override { hand_over_to_main(reply_envelope_ok(json_text)); }
  void reject(std::string message) override { hand_over_to_main(reply_envelope_error(message)); }

 private:
  struct Pending {
    Pending(WebKitScriptMessageReply* r, JSCContext* c)
        : reply(webkit_script_message_reply_ref(r)), context(static_cast<JSCContext*>(g_object_ref(c))) {}
    ~Pending() {
      webkit_script_message_reply_unref(reply);
      g_object_unref(context);
    }
    void send(const std::string& envelope) {
      g_autoptr(JSCValue) value = jsc_value_new_string(context, envelope.c_str());
      webkit_script_message_reply_return_value(reply, value);
    }
    WebKitScriptMessageReply* reply;
    JSCContext* context;
  };

  // An empty envelope only releases the reply (after a reply was sent, or when the sink is dropped).
  void hand_over_to_main(std::string envelope) {
    // pending_ is moved out on the first call, so only the first resolve, reject or destructor
    // acts; every later call returns here.
    if (!pending_) return;
    // A shared_ptr lets the main-thread lambda hold it, so Pending is released wherever the last
    // copy dies, normally on the main thread after the send.
    std::shared_ptr<Pending> pending(std::move(pending_));
    if (AppHandle::is_main_thread()) {
      if (!envelope.empty()) pending->send(envelope);
      return;
    }
    if (!app_.run_on_main([pending, envelope = std::move(envelope)]() mutable {
          if (!envelope.empty()) pending->send(envelope);
        })) {
      // The loop has ended: the objects may only be released on the main thread, and the process is ending.
      park(std::move(pending));
    }
  }

  // Keeps a pending reply alive after the loop has ended (see above); never released before the process ends.
  static void park(std::shared_ptr<Pending> pending) {
    static std::mutex mutex;
    static std::vector<std::shared_ptr<Pending>> parked;
    std::lock_guard lock(mutex);
    parked.push_back(std::move(pending));
  }

  AppHandle app_;
  std::unique_ptr<Pending> pending_;
};

// Answers at once on the calling thread, using the message value's context; it is used before any
// ReplySink exists.
void reply_now(WebKitScriptMessageReply* reply, JSCValue* value, const std::string& envelope) {
  g_autoptr(JSCValue) answer = jsc_value_new_string(jsc_value_get_context(value), envelope.c_str());
  webkit_script_message_reply_return_value(reply, answer);
}

// A weak Core reference means handlers that outlive the Core do nothing. Each signal connection
// gets its own copy, freed by its destroy notify.
struct ViewLink {
  std::weak_ptr<Core> core;
  std::string label;
};

// Returns FALSE when the Core or the window is gone; otherwise TRUE, once a reply has been sent or
// handed to a Responder.
gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
  auto* link = static_cast<ViewLink*>(data);
  auto core = link->core.lock();
  if (!core) return FALSE;
  WindowEntry* entry = core->find_window(link->label);
  if (!entry) return FALSE;

  g_autofree char* text = jsc_value_to_json(value, 0);
  // Parsing without exceptions: text that is not JSON yields a discarded value, which is turned
  // into null for check_ipc_message to refuse.
  nlohmann::json message = nlohmann::json::parse(text ? text : "null", nullptr, false);
  if (message.is_discarded()) message = nullptr;
  const char* uri = webkit_web_view_get_uri(entry->view);
  std::string origin = core->config.origin();
  // The check uses the page's current URI and the window's secret, which is the one embedded in
  // its bridge script.
  IpcCaller caller{uri ? uri : "", entry->label, entry->secret, origin, &core->config.security.command_windows};
  auto checked = check_ipc_message(message, caller);
  if (!checked) {
    reply_now(reply, value, reply_envelope_error(checked.error()));
    return TRUE;
  }

  AppHandle app(core);
  Invocation invocation;
  invocation.command = checked->cmd;
  invocation.args = std::move(checked->args);
  invocation.window_label = entry->label;
  invocation.webview_label = entry->label;
  invocation.origin = origin_of(uri ? uri : "");
  // From here on the Responder owns the reply; every branch below answers through it, or the
  // ReplySink destructor releases it.
  invocation.responder = Responder(std::make_shared<ReplySink>(app, reply, jsc_value_get_context(value)));

  const std::string& cmd = invocation.command;
  std::string not_found = "Command " + cmd + " not found";
  try {
    // Only commands starting with "plugin:" go through the ACL resolver; any other command goes
    // straight to core->handler.
    if (cmd.rfind("plugin:", 0) == 0) {
      auto key = parse_plugin_key(cmd);
      Plugin* plugin = key ? core->find_plugin(key->plugin) : nullptr;
      AclVerdict verdict = core->acl_resolver(core->config.acl, cmd, plugin != nullptr, entry->label, entry->label,
                                              checked->origin_is_local);
      if (!verdict.allowed) {
        invocation.responder.reject(verdict.error);
      } else if (!plugin->handle(app, key->command, invocation, verdict.global_scope)) {
        invocation.responder.reject(not_found);
      }
    } else if (!core->handler || !core->handler(app, invocation)) {
      invocation.responder.reject(not_found);
    }
  } catch (const std::exception& e) {
    invocation.responder.reject(std::string("command failed: ") + e.what());
  } catch (...) {
    invocation.responder.reject("command failed");
  }
  return TRUE;
}

// ---- windows ---------------------------------------------------------------------------------------------------

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  // Only a committed load means the old document has been replaced, so other load events keep the
  // listeners.
  if (event != WEBKIT_LOAD_COMMITTED) return;
  auto* link = static_cast<ViewLink*>(data);
  auto core = link->core.lock();
  if (!core) return;
  // The new document has none of the old page's callbacks.
  for (auto it = core->listeners.begin(); it != core->listeners.end();) {
    if (it->second.webview_label == link->label)
      it = core->listeners.erase(it);
    else
      ++it;
  }
}

// A crashed web process leaves a blank window: load the page again, though not in a tight loop.
void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer) {
  // A termination requested through the API is never answered with a reload.
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  // last_reload is shared by all views, so crashes in any windows within 5 s of a reload are
  // ignored. For example, a crash at 0 s reloads, one at 3 s is skipped, and one at 6 s reloads.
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
  // The entry is moved out before erasing, so it is destroyed only when this function returns,
  // after the labels and listeners are cleaned up.
  std::unique_ptr<WindowEntry> entry = std::move(it->second);
  core->windows.erase(it);
  {
    // labels is the only set here guarded by labels_mutex.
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

// Addresses containing "://" are used as given. Others have their leading slashes stripped and are
// joined to the origin, so "//index.html" becomes origin + "/index.html" and "" becomes origin +
// "/".
std::string page_address(const Core& core, const std::string& url) {
  if (url.find("://") != std::string::npos) return url;
  std::string path = url;
  while (!path.empty() && path.front() == '/') path.erase(0, 1);
  return core.config.origin() + "/" + path;
}

// Uses the "main" window, or else creates the first configured window; it returns null when
// neither yields a window.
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

// Eight 32-bit words give eight hex digits each, 64 characters in total, with each word written
// low nibble first.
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
  GRef<WebKitWebsiteDataManager> manager(WEBKIT_WEBSITE_DATA_MANAGER(g_object_new(
      WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", core.data_dir.c_str(), "base-cache-directory",
      core.cache_dir.c_str(), nullptr)));
  if (!manager) {
    error = "cannot create the website data manager";
    return {};
  }
  GRef<WebKitWebContext> context(webkit_web_context_new_with_website_data_manager(manager.get()));
  WebKitCookieManager* cookies = webkit_web_context_get_cookie_manager(context.get());
  g_autofree char* cookie_file = g_build_filename(core.data_dir.c_str(), "cookies.sqlite", nullptr);
  // The folder is created (mode 0700) before the SQLite cookie file inside it is set as storage.
  g_mkdir_with_parents(core.data_dir.c_str(), 0700);
  webkit_cookie_manager_set_persistent_storage(cookies, cookie_file, WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  // The page (on the app's scheme) talks to its service cross-origin with credentials: the service's cookies are
  // third-party cookies from WebKit's point of view and must be kept.
  webkit_cookie_manager_set_accept_policy(cookies, WEBKIT_COOKIE_POLICY_ACCEPT_ALWAYS);

  const std::string& scheme = core.config.scheme;
  // The handler gets a raw &core with no destroy notify, so it relies on core outliving the
  // context.
  webkit_web_context_register_uri_scheme(context.get(), scheme.c_str(), serve_scheme, &core, nullptr);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(webkit_web_context_get_security_manager(context.get()),
                                                              scheme.c_str());
  install_asset_protocol(context.get(), AppHandle(core.shared_from_this()));
  if (core.config.automation) {
    webkit_web_context_set_automation_allowed(context.get(), TRUE);
    g_signal_connect(context.get(), "automation-started", G_CALLBACK(on_automation_started), &core);
  }
  return context;
}

Result<Window> create_window(Core& core, const WindowConfig& config) {
  // Labels are non-empty and unique; they key core.windows, core.labels and the listeners.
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
  // The bridge script is injected only into top frames whose URL lies under the app's origin, at
  // document start.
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

  WebKitSettings* settings = webkit_web_view_get_settings(entry->view);
  webkit_settings_set_enable_developer_extras(settings, config.devtools.value_or(false));
  if (config.user_agent) webkit_settings_set_user_agent(settings, config.user_agent->c_str());

  gtk_window_set_title(entry->window, config.title.c_str());
  gtk_window_set_default_size(entry->window, static_cast<int>(config.width), static_cast<int>(config.height));
  // Hints are set only when some bound is given. A missing minimum becomes 0 and a missing maximum
  // becomes G_MAXINT16, so max_width 800 alone gives a maximum of 800x32767.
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
    // The icon's RGBA bytes are copied into the GBytes, with a row stride of width*4.
    g_autoptr(GBytes) pixels = g_bytes_new(icon->rgba.data(), icon->rgba.size());
    g_autoptr(GdkPixbuf) pixbuf =
        gdk_pixbuf_new_from_bytes(pixels, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon->width),
                                  static_cast<int>(icon->height), static_cast<int>(icon->width * 4));
    gtk_window_set_icon(entry->window, pixbuf);
  }
  gtk_container_add(GTK_CONTAINER(window), view_widget);

  // Three ViewLink copies exist: one for the message signal, one for load-changed, and the
  // original, released to the destroy handler. free_link deletes each one when its handler is
  // disconnected.
  auto link = std::make_unique<ViewLink>(ViewLink{core.weak_from_this(), config.label});
  auto free_link = [](gpointer p, GClosure*) { std::unique_ptr<ViewLink> owned(static_cast<ViewLink*>(p)); };
  g_signal_connect_data(entry->content.get(), "script-message-with-reply-received::rt", G_CALLBACK(on_message),
                        std::make_unique<ViewLink>(*link).release(), free_link, G_CONNECT_DEFAULT);
  g_signal_connect_data(entry->view, "load-changed", G_CALLBACK(on_load_changed),
                        std::make_unique<ViewLink>(*link).release(), free_link, G_CONNECT_DEFAULT);
  g_signal_connect(entry->view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), nullptr);
  g_signal_connect_data(window, "destroy", G_CALLBACK(on_destroy), link.release(), free_link, G_CONNECT_DEFAULT);

  AppHandle app(core.shared_from_this());
  if (config.drag_drop_enabled) attach_drag_drop(entry->view, app, config.label);

  // The pointer is taken before the move; the unique_ptr keeps the entry's address stable inside
  // the map.
  WindowEntry* raw = entry.get();
  core.windows.emplace(config.label, std::move(entry));
  {
    std::lock_guard lock(core.labels_mutex);
    core.labels.insert(config.label);
  }
  // The page is loaded only after the window is registered, so the first bridge message already
  // finds it through find_window.
  webkit_web_view_load_uri(raw->view, page_address(core, config.url).c_str());
  gtk_widget_show(view_widget);
  if (config.visible) gtk_widget_show(window);
  // The handle holds only a weak Core reference and the label, and it looks up the window again on
  // each use.
  return Window(core.weak_from_this(), config.label);
}

}  // namespace rt::detail
