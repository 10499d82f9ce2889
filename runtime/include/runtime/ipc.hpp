// The bridge's message checks, as pure functions: which calls from a page are admitted at all.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "runtime/result.hpp"

namespace rt {

// "scheme://host[:port]" of an address, scheme and host in lower case; "" when the address has no authority.
std::string origin_of(std::string_view uri);

struct IpcCaller {
  std::string_view page_uri;      // what the calling web view shows now
  std::string_view window_label;  // the window the web view belongs to
  std::string_view expected_secret;
  std::string_view app_origin;                                // "<scheme>://localhost"
  const std::vector<std::string>* command_windows = nullptr;  // windows whose pages may call
};

// Bounds of one message, checked before its arguments are decoded.
inline constexpr std::size_t kMaxCommandNameLength = 256;
inline constexpr std::size_t kMaxSecretLength = 256;
inline constexpr std::size_t kMaxArgsTextLength = 16u << 20;  // characters of the arguments' JSON text
inline constexpr int kMaxArgsDepth = 128;                     // nesting of arrays and objects

// What the bridge script posts: {cmd, args, secret}, `args` being the JSON text of the argument object. The fields are
// read from the posted value without decoding the rest of it; a field that is absent, of another type or too long is
// nullopt (`args_length` is the text's length in characters).
struct IpcFields {
  bool is_object = false;
  std::optional<std::string> cmd;
  std::optional<std::string> secret;
  std::optional<std::size_t> args_length;
};

// Who is calling, decided from the caller and the message's small fields only, before any argument is decoded.
// Not an object or no text `cmd`: "invalid message: ..."; another origin or window, or a wrong secret: "Command <cmd>
// not allowed by ACL"; arguments missing, not JSON text or over kMaxArgsTextLength: "invalid message: ...".
// Success tells whether the page is of the app's own origin.
Result<bool> check_ipc_caller(const IpcFields& fields, const IpcCaller& caller);

// Decodes the arguments' JSON text: an object (null stands for {}). Nesting deeper than kMaxArgsDepth, text that is
// not JSON, or a value that is not an object fails with "invalid args for command `<cmd>`: ...".
Result<nlohmann::json> decode_ipc_args(std::string_view cmd, std::string_view args_text);

// Nesting depth of a JSON text's arrays and objects (brackets inside strings do not count); stops counting once past
// `limit` and returns limit + 1.
int json_nesting_depth(std::string_view text, int limit);

// The text the page's bridge script reads as the reply: {"ok":true,"value":<json>} or {"ok":false,"error":"..."}.
std::string reply_envelope_ok(std::string_view value_json);
std::string reply_envelope_error(std::string_view message);

// Why arguments over kMaxArgsTextLength are refused; the bridge script gives the page the same text.
std::string args_too_long_reason();

// The bridge script with its markers replaced.
std::string bridge_script(std::string_view origin, std::string_view secret, std::string_view window_label,
                          std::string_view webview_label);

}  // namespace rt
