// The bridge's message checks, as pure functions: which calls from a page are admitted at all.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "runtime/result.hpp"

namespace rt {

// "scheme://host[:port]" of an address, scheme and host in lower case; "" when the address has no authority.
std::string origin_of(std::string_view uri);

struct IpcCaller {
  std::string_view page_uri;       // what the calling web view shows now
  std::string_view window_label;   // the window the web view belongs to
  std::string_view expected_secret;
  std::string_view app_origin;     // "<scheme>://localhost"
  const std::vector<std::string>* command_windows = nullptr;  // windows whose pages may call
};

struct IpcRequest {
  std::string cmd;
  nlohmann::json args;  // always an object
  bool origin_is_local = false;
};

// Checks one message {cmd, args, secret} posted by a page. A message without a text `cmd` fails with
// "invalid message: ..."; a call from another origin or window, or without the right secret, fails with
// "Command <cmd> not allowed by ACL"; `args` that is present and not an object (nor null) fails too.
Result<IpcRequest> check_ipc_message(const nlohmann::json& message, const IpcCaller& caller);

// The text the page's bridge script reads as the reply: {"ok":true,"value":<json>} or {"ok":false,"error":"..."}.
std::string reply_envelope_ok(std::string_view value_json);
std::string reply_envelope_error(std::string_view message);

// The bridge script with its markers replaced.
std::string bridge_script(std::string_view origin, std::string_view secret, std::string_view window_label,
                          std::string_view webview_label);

}  // namespace rt
