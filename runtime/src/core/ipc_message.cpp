// Which page messages the bridge admits, and the reply envelope its script reads.
#include <algorithm>
#include <cctype>

#include "runtime/acl.hpp"
#include "runtime/ipc.hpp"

namespace rt {

namespace detail {
extern const std::string_view kBridgeScript;
}

std::string origin_of(std::string_view uri) {
  auto sep = uri.find("://");
  if (sep == std::string_view::npos || sep == 0) return {};
  std::string_view rest = uri.substr(sep + 3);
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  if (authority.empty() || authority.find('@') != std::string_view::npos) return {};
  std::string out(uri.substr(0, sep + 3));
  out.append(authority);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

namespace {
// Compares without an early exit, so the time taken does not tell how much of a guess was right.
bool same_secret(std::string_view a, std::string_view b) {
  // Only the length can show in the timing; the contents never end the loop early.
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}
}  // namespace

// The secret, origin and window are all checked before anything about the arguments, so a refused
// caller gets the not-allowed message whatever its arguments hold.
Result<bool> check_ipc_caller(const IpcFields& fields, const IpcCaller& caller) {
  if (!fields.is_object) return Result<bool>::failure("invalid message: expected an object");
  if (!fields.cmd) return Result<bool>::failure("invalid message: `cmd` must be a string");
  const std::string& cmd = *fields.cmd;
  bool secret_ok =
      fields.secret && !caller.expected_secret.empty() && same_secret(*fields.secret, caller.expected_secret);
  bool origin_is_local = !caller.app_origin.empty() && origin_of(caller.page_uri) == caller.app_origin;
  // A null window list admits no window.
  bool window_ok = caller.command_windows != nullptr &&
                   std::find(caller.command_windows->begin(), caller.command_windows->end(), caller.window_label) !=
                       caller.command_windows->end();
  if (!secret_ok || !origin_is_local || !window_ok) return Result<bool>::failure(not_allowed_message(cmd));
  if (!fields.args_length) return Result<bool>::failure("invalid message: `args` must be JSON text");
  // The length is checked on the reported size, before any parsing of the text.
  if (*fields.args_length > kMaxArgsTextLength)
    return Result<bool>::failure("invalid args for command `" + cmd + "`: " + args_too_long_reason());
  // This is true whenever it is reached, because origin_is_local passed the check above.
  return origin_is_local;
}

// Counts brackets outside JSON strings and skips the character after a backslash, so "[\"[[\"]"
// has depth 1. The scan stops at limit + 1 as soon as that is passed, so a long run of "[" is not
// read to its end. It does not check that the text is valid JSON; the parser does that.
int json_nesting_depth(std::string_view text, int limit) {
  int depth = 0, deepest = 0;
  bool in_string = false, escaped = false;
  for (char c : text) {
    if (in_string) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        in_string = false;
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
      if (deepest > limit) return limit + 1;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

Result<nlohmann::json> decode_ipc_args(std::string_view cmd, std::string_view args_text) {
  auto fail = [&](std::string_view why) {
    return Result<nlohmann::json>::failure("invalid args for command `" + std::string(cmd) + "`: " + std::string(why));
  };
  // The depth is checked before parsing, so the parser never nests deeper than kMaxArgsDepth.
  if (json_nesting_depth(args_text, kMaxArgsDepth) > kMaxArgsDepth)
    return fail("nested deeper than " + std::to_string(kMaxArgsDepth) + " levels");
  // The parser takes a NUL byte for the end of the input, so `{...}\0junk` would pass as its first value. A raw NUL
  // is never valid JSON (inside a string it must be escaped), so the whole text is refused as `{...}junk` is.
  if (args_text.find('\0') != std::string_view::npos) return fail("not valid JSON");
  // With exceptions off, bad input gives a discarded value instead of throwing.
  nlohmann::json args = nlohmann::json::parse(args_text, nullptr, false);
  if (args.is_discarded()) return fail("not valid JSON");
  // A literal "null" counts as no arguments. Empty text has already failed as invalid JSON.
  if (args.is_null()) return nlohmann::json::object();
  if (!args.is_object()) return fail("expected a JSON object");
  return args;
}

std::string reply_envelope_ok(std::string_view value_json) {
  std::string out = R"({"ok":true,"value":)";
  // The value is inserted as it stands and must already be JSON text. Empty text becomes null, so
  // the envelope stays valid.
  out.append(value_json.empty() ? std::string_view("null") : value_json);
  out.push_back('}');
  return out;
}

std::string reply_envelope_error(std::string_view message) {
  nlohmann::json envelope = {{"ok", false}, {"error", std::string(message)}};
  // The replace handler turns invalid UTF-8 in the message into U+FFFD instead of throwing.
  return envelope.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string args_too_long_reason() {
  return "the arguments are longer than " + std::to_string(kMaxArgsTextLength) + " characters";
}

std::string bridge_script(std::string_view origin, std::string_view secret, std::string_view window_label,
                          std::string_view webview_label) {
  // Each value becomes a quoted, escaped JSON string literal for the script's assignments.
  auto quoted = [](std::string_view s) { return nlohmann::json(std::string(s)).dump(); };
  std::string script(detail::kBridgeScript);
  const std::pair<std::string_view, std::string> markers[] = {
      {"__RT_ORIGIN__", quoted(origin)},
      {"__RT_SECRET__", quoted(secret)},
      {"__RT_WINDOW_LABEL__", quoted(window_label)},
      {"__RT_WEBVIEW_LABEL__", quoted(webview_label)},
      {"__RT_MAX_ARGS_LENGTH__", std::to_string(kMaxArgsTextLength)},
      {"__RT_ARGS_TOO_LONG__", quoted(args_too_long_reason())},
  };
  for (const auto& [marker, value] : markers) {
    // Only the assignment lines carry markers; the first occurrence of each is its assignment.
    auto at = script.find(marker);
    // Only the first occurrence is replaced, and a marker that is absent is skipped without error.
    if (at != std::string::npos) script.replace(at, marker.size(), value);
  }
  return script;
}

}  // namespace rt
