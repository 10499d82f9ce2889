/*
 * Reads one script message posted on the "rt" handler and hands it to route_bridge_message.
 * message_fields copies cmd and secret only after measuring each through a JS String, and takes
 * just the length of args. The args text itself is copied later, only if routing calls read_args.
 * on_message resolves the ViewLink's core and window afresh per message and takes the caller's
 * page from the view's current URI. It wires routing's callbacks to plugins, the ACL resolver and
 * the app's command handler.
 */
#include "bridge_message.hpp"

#include "bridge_routing.hpp"
#include "core.hpp"
#include "pending_reply.hpp"

namespace rt::detail {

namespace {

// The length of a text value, read through a String object around it rather than by copying the text out.
std::optional<std::size_t> text_length(JSCContext* context, JSCValue* text) {
  // When String is missing or not a constructor, no length is known, and text_of treats the field
  // as absent.
  g_autoptr(JSCValue) string_type = jsc_context_get_value(context, "String");
  if (!string_type || !jsc_value_is_constructor(string_type)) return std::nullopt;
  g_autoptr(JSCValue) boxed = jsc_value_constructor_call(string_type, JSC_TYPE_VALUE, text, G_TYPE_NONE);
  // A thrown exception is cleared so it does not stay pending in the context for later calls.
  if (jsc_context_get_exception(context) || !boxed || !jsc_value_is_object(boxed)) {
    jsc_context_clear_exception(context);
    return std::nullopt;
  }
  g_autoptr(JSCValue) length = jsc_value_object_get_property(boxed, "length");
  if (!length || !jsc_value_is_number(length)) return std::nullopt;
  double n = jsc_value_to_double(length);
  // Written as !(n >= 0) so NaN is refused as well as negatives.
  if (!(n >= 0)) return std::nullopt;
  return static_cast<std::size_t>(n);
}

}  // namespace

std::optional<std::string> text_bytes(JSCValue* text) {
  // jsc_value_to_string() stops at the first NUL of the text; the bytes form carries its whole length.
  g_autoptr(GBytes) bytes = jsc_value_to_string_as_bytes(text);
  if (!bytes) return std::nullopt;
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  // An empty text may give a null data pointer with size 0; that yields "".
  return std::string(data != nullptr ? data : "", size);
}

IpcFields message_fields(JSCValue* message) {
  IpcFields fields;
  // Arrays and functions are JS objects too, so they are excluded; fields then stay empty with
  // is_object false.
  if (!jsc_value_is_object(message) || jsc_value_is_array(message) || jsc_value_is_function(message)) return fields;
  fields.is_object = true;
  JSCContext* context = jsc_value_get_context(message);
  // A text is copied out only once its length is known to be within its limit.
  auto text_of = [&](const char* name, std::size_t limit) -> std::optional<std::string> {
    g_autoptr(JSCValue) item = jsc_value_object_get_property(message, name);
    if (!item || !jsc_value_is_string(item)) return std::nullopt;
    auto length = text_length(context, item);
    // The limit counts JS length (UTF-16 units), not UTF-8 bytes. A cmd one unit over
    // kMaxCommandNameLength gives nullopt and is never copied.
    if (!length || *length > limit) return std::nullopt;
    return text_bytes(item);
  };
  fields.cmd = text_of("cmd", kMaxCommandNameLength);
  fields.secret = text_of("secret", kMaxSecretLength);
  g_autoptr(JSCValue) args = jsc_value_object_get_property(message, "args");
  // Only the length is taken here, so an oversized args can be judged before message_args copies
  // it.
  if (args && jsc_value_is_string(args)) fields.args_length = text_length(context, args);
  return fields;
}

std::string message_args(JSCValue* message) {
  g_autoptr(JSCValue) args = jsc_value_object_get_property(message, "args");
  if (!args || !jsc_value_is_string(args)) return {};
  return text_bytes(args).value_or(std::string());
}

namespace {

// Must match the detail of the signal name "script-message-with-reply-received::rt" in
// connect_bridge.
constexpr const char* kHandlerName = "rt";

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
  auto* link = static_cast<ViewLink*>(data);
  auto core = link->core.lock();
  // FALSE reports the message as unhandled once the core has ended or the window is no longer
  // registered.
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
  // Window and webview labels are the same label here.
  message.window_label = entry->label;
  message.webview_label = entry->label;
  message.read_args = [value] { return message_args(value); };
  // Captures app and entry by reference, so it is valid only while on_message runs; the targets'
  // lambdas below capture core the same way.
  message.open_reply = [&] { return open_reply(app, reply, entry->label); };
  message.refuse = [reply](const std::string& envelope) { reply_now(reply, envelope); };

  BridgeTargets targets;
  targets.has_plugin = [&](std::string_view name) { return core->find_plugin(name) != nullptr; };
  targets.resolve = [&](std::string_view key, bool registered, std::string_view window, std::string_view webview,
                        bool local) {
    return core->acl_resolver(core->config.acl, key, registered, window, webview, local);
  };
  targets.run_plugin = [&](std::string_view name, std::string_view command, Invocation& invocation,
                           const AclScope* scope) {
    // Precondition: a plugin of that name exists, since find_plugin's result is used unchecked.
    return core->find_plugin(name)->handle(app, command, invocation, scope);
  };
  // Without an app handler, run_command stays empty.
  if (core->handler) targets.run_command = [&](Invocation& invocation) { return core->handler(app, invocation); };
  route_bridge_message(std::move(message), targets);
  return TRUE;
}

}  // namespace

bool connect_bridge(WebKitUserContentManager* content, const ViewLink& link) {
  // Registration in the default world fails when a handler of that name is already registered on
  // this content manager.
  if (!webkit_user_content_manager_register_script_message_handler_with_reply(content, kHandlerName, nullptr))
    return false;
  connect_with_link(content, "script-message-with-reply-received::rt", G_CALLBACK(on_message), link);
  return true;
}

}  // namespace rt::detail
