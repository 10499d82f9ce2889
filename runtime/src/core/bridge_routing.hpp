// Where one message from a page goes: the caller checked, its arguments decoded, and the call handed to a plugin
// through the ACL or to the app's command handler. A pure function of the message and its targets, so that the
// backend's signal handler only reads the message and the routing is tested without a window.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "runtime/acl.hpp"
#include "runtime/invoke.hpp"
#include "runtime/ipc.hpp"

namespace rt {

// One message as the backend read it off the page.
struct BridgeMessage {
  IpcFields fields;
  IpcCaller caller;
  std::string window_label;
  std::string webview_label;
  // The arguments' JSON text; read only once the caller is admitted (a page may post anything).
  std::function<std::string()> read_args;
  // The reply channel of an admitted call.
  std::function<Responder()> open_reply;
  // The answer to a message refused before any call exists (an error envelope).
  std::function<void(const std::string& envelope)> refuse;
};

// What a message can reach.
struct BridgeTargets {
  std::function<bool(std::string_view plugin)> has_plugin;
  // The ACL's verdict on "plugin:<name>|<command>" for the calling window.
  std::function<AclVerdict(std::string_view key, bool plugin_registered, std::string_view window_label,
                           std::string_view webview_label, bool origin_is_local)>
      resolve;
  // False for a command the plugin does not know.
  std::function<bool(std::string_view plugin, std::string_view command, Invocation& invocation, const AclScope* scope)>
      run_plugin;
  // The app's handler of its own commands; false (or no handler) for a name it does not know.
  std::function<bool(Invocation& invocation)> run_command;
};

// Routes `message`: every message gets exactly one answer, either at once through `refuse` (a refused caller or
// undecodable arguments) or through the invocation's Responder ("Command <cmd> not found", the ACL's refusal, the
// target's answer, or "command failed: <what>" when a target throws).
void route_bridge_message(BridgeMessage message, const BridgeTargets& targets);

}  // namespace rt
