#include "navigation_policy.hpp"

#include <cstdio>
#include <string>

#include "core.hpp"
#include "runtime/ipc.hpp"
#include "runtime/open_pattern.hpp"

namespace rt::detail {

namespace {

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
  if (!matches_open_pattern(address)) return;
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

}  // namespace

void keep_on_app_page(WebKitWebView* view, const ViewLink& link) {
  connect_with_link(view, "decide-policy", G_CALLBACK(on_decide_policy), link);
  g_signal_connect(view, "create", G_CALLBACK(on_create), nullptr);
}

void refuse_downloads(WebKitWebContext* context) {
  g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), nullptr);
}

}  // namespace rt::detail
