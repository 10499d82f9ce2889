// The shortcuts named by a register or unregister call: {shortcuts: [text, ...]} or {shortcut: text}.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "runtime/global_shortcut.hpp"
#include "runtime/result.hpp"

namespace rt::plugins {

// Each as the page wrote it and parsed; a text that does not parse, or the same shortcut twice, is an error.
Result<std::vector<std::pair<std::string, Shortcut>>> shortcuts_arg(const nlohmann::json& args,
                                                                    std::string_view command);

// The payload of "rt://global-shortcut": {shortcut (as registered), id (canonical), state ("Pressed"|"Released")}.
nlohmann::json shortcut_event_payload(const std::string& text, const ShortcutEvent& event);

}  // namespace rt::plugins
