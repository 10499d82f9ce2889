// The replies to the page's calls: WebKit's reply object of each call, held until it is answered or its page goes,
// and the one way an answer reaches the page (see the engine workaround in pending_reply.cpp).
#pragma once

#include <string>

#include <webkit2/webkit2.h>

#include "runtime/app.hpp"
#include "runtime/invoke.hpp"

namespace rt::detail {

// Main thread: the message handler notes the JS context WebKit read each message into.
void note_message_context(JSCValue* message);

// The reply channel of an admitted call of the page of web view `label`. The Responder may be used and dropped on
// any thread; the reply itself only ever moves to the main thread.
Responder open_reply(const AppHandle& app, WebKitScriptMessageReply* reply, const std::string& label);

// Main thread: answers a message refused before any call exists.
void reply_now(WebKitScriptMessageReply* reply, const std::string& envelope);

// Main thread: the page of web view `label` has gone (a new document, a crashed web process, a closed window): its
// pending calls get no answer, and a late answer finds nothing to send to.
void release_pending_replies(const std::string& label);

}  // namespace rt::detail
