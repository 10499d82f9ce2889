// Decoding of the event plugin's arguments (pure, for unit tests).
#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

#include "runtime/events.hpp"
#include "runtime/result.hpp"

namespace rt::plugins {

// Event names: non-empty, only ASCII letters, digits, "-", "/", ":" and "_".
bool valid_event_name(std::string_view name);
Result<std::string> event_name_arg(const nlohmann::json& args, std::string_view command);
// {kind: "Any"} | {kind: "AnyLabel"|"App"|"Window"|"Webview"|"WebviewWindow", label}; absent or null is Any.
Result<EventTarget> event_target_arg(const nlohmann::json& args, std::string_view command, const char* key);

}  // namespace rt::plugins
