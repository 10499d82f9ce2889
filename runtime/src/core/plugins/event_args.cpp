/*
 * Checks the event plugin's arguments. The event name must use a small ASCII set. The optional
 * target is either a bare label or a {kind, label} object. Failures are invalid_args errors that
 * name the offending key.
 */
#include "event_args.hpp"

#include "runtime/args.hpp"

namespace rt::plugins {

// Bytes are compared against ASCII ranges, so a space or any byte of a non-ASCII UTF-8 letter
// makes the name invalid.
bool valid_event_name(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '/' ||
              c == ':' || c == '_';
    if (!ok) return false;
  }
  return true;
}

Result<std::string> event_name_arg(const nlohmann::json& args, std::string_view command) {
  auto name = Args(args, command).string("event");
  // A missing or non-string event is passed back unchanged, carrying the error from Args.
  if (!name) return name;
  if (!valid_event_name(name.value()))
    return Error{
        invalid_args("event", command, "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.")};
  return name;
}

Result<EventTarget> event_target_arg(const nlohmann::json& args, std::string_view command, const char* key) {
  // Arguments that are not an object also get the default target rather than an error.
  if (!args.is_object() || !args.contains(key) || args.at(key).is_null()) return EventTarget{};
  const auto& raw = args.at(key);
  // A bare label names a window-or-web-view of that label.
  if (raw.is_string()) return EventTarget{EventTarget::Kind::AnyLabel, raw.get<std::string>()};
  if (!raw.is_object() || !raw.contains("kind") || !raw.at("kind").is_string())
    return Error{invalid_args(key, command, "expected an object with a text `kind`")};
  const std::string kind = raw.at("kind").get<std::string>();
  static const std::pair<const char*, EventTarget::Kind> kinds[] = {
      {"Any", EventTarget::Kind::Any},         {"AnyLabel", EventTarget::Kind::AnyLabel},
      {"App", EventTarget::Kind::App},         {"Window", EventTarget::Kind::Window},
      {"Webview", EventTarget::Kind::Webview}, {"WebviewWindow", EventTarget::Kind::WebviewWindow},
  };
  for (const auto& [text, value] : kinds) {
    // Kind names match exactly, case included, so "window" is an unknown kind.
    if (kind != text) continue;
    EventTarget target{value, {}};
    // Any and App ignore a label if one is given. Every other kind requires a string label.
    if (value == EventTarget::Kind::Any || value == EventTarget::Kind::App) return target;
    if (!raw.contains("label") || !raw.at("label").is_string())
      return Error{invalid_args(key, command, "target of kind " + kind + " needs a text `label`")};
    target.label = raw.at("label").get<std::string>();
    return target;
  }
  return Error{invalid_args(key, command, "unknown target kind `" + kind + "`")};
}

}  // namespace rt::plugins
