/*
 * Routes one page message. check_ipc_caller admits the caller, and decode_ipc_args reads the
 * arguments only after that. The resulting Invocation goes either through the ACL to a plugin or
 * to the app's command handler, and every refusal or thrown exception is answered exactly once.
 */
#include "bridge_routing.hpp"

#include <exception>
#include <utility>

namespace rt {

void route_bridge_message(BridgeMessage message, const BridgeTargets& targets) {
  auto checked = check_ipc_caller(message.fields, message.caller);
  if (!checked) {
    message.refuse(reply_envelope_error(checked.error()));
    return;
  }
  const std::string& cmd = *message.fields.cmd;
  auto args = decode_ipc_args(cmd, message.read_args ? message.read_args() : std::string());
  if (!args) {
    message.refuse(reply_envelope_error(args.error()));
    return;
  }

  Invocation invocation;
  invocation.command = cmd;
  invocation.args = std::move(args).value();
  invocation.window_label = message.window_label;
  invocation.webview_label = message.webview_label;
  invocation.origin = origin_of(message.caller.page_uri);
  invocation.responder = message.open_reply();

  const std::string not_found = "Command " + cmd + " not found";
  try {
    if (cmd.rfind("plugin:", 0) == 0) {
      auto key = parse_plugin_key(cmd);
      // registered is true only when key is set, so key-> below is reached only through the
      // registered branch.
      const bool registered = key && targets.has_plugin && targets.has_plugin(key->plugin);
      // The ACL is asked even for an unregistered plugin, and its refusal is sent in place of "not
      // found". The value of the caller check becomes origin_is_local.
      AclVerdict verdict =
          targets.resolve(cmd, registered, message.window_label, message.webview_label, checked.value());
      if (!verdict.allowed) {
        invocation.responder.reject(verdict.error);
      } else if (!registered || !targets.run_plugin(key->plugin, key->command, invocation, verdict.global_scope)) {
        invocation.responder.reject(not_found);
      }
    } else if (!targets.run_command || !targets.run_command(invocation)) {
      invocation.responder.reject(not_found);
    }
  } catch (const std::exception& e) {
    invocation.responder.reject(std::string("command failed: ") + e.what());
  } catch (...) {
    invocation.responder.reject("command failed");
  }
}

}  // namespace rt
