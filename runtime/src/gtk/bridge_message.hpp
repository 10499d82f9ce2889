// The bridge's end in the backend: one script message read off the page and handed to the routing. Only its small
// fields are read, as properties, without converting the rest of the value and without running any code in WebKit's
// context: a page may post anything (huge texts, deep nesting), and nothing of it is decoded before the caller is
// known. Every text is read with its full length, so a
// NUL inside a name or a secret is part of it and never cuts it short.
#pragma once

#include <optional>
#include <string>

#include <jsc/jsc.h>
#include <webkit2/webkit2.h>

#include "runtime/ipc.hpp"
#include "view_link.hpp"

namespace rt::detail {

// A JS text as UTF-8, NULs included; nullopt when it cannot be converted.
std::optional<std::string> text_bytes(JSCValue* text);

// {cmd, secret} (each only when it is a text within its bound) and the length of the `args` text.
IpcFields message_fields(JSCValue* message);

// The `args` text of the message, whole; "" when it is no text.
std::string message_args(JSCValue* message);

// Registers the bridge's message handler on `content` and routes its messages for the web view of `link`. False
// when the handler cannot be registered.
bool connect_bridge(WebKitUserContentManager* content, const ViewLink& link);

}  // namespace rt::detail
