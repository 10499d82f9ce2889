#include "pending_reply.hpp"

#include <map>
#include <memory>
#include <set>
#include <utility>

#include "runtime/ipc.hpp"

namespace rt::detail {

namespace {

// Engine workaround, for as long as WebKit reads each script message into a JS context it owns. WebKit expects a
// reply value to be made in the context of its message; it lets the context go after 10 seconds without messages,
// which tears its engine down. Values made in a context of ours, or in WebKit's after it was let go, are outside that
// contract. So a value is made only in the context of the latest message and only while that context is still alive (in
// practice: an answer given in the handler itself); nothing of ours keeps it alive, a weak reference only tells whether
// it still is.
GWeakRef& message_context_ref() {
  static GWeakRef* ref = [] {
    auto* r = new GWeakRef;
    g_weak_ref_init(r, nullptr);
    return r;
  }();
  return *ref;
}

// Sends `envelope` on the main thread. Once the message's context is gone (any answer given after the handler
// returned), no context can safely hold the value: the envelope goes as the reply's error text, which involves no JS
// context at all and which the bridge script reads as the same envelope.
void send_envelope(WebKitScriptMessageReply* reply, const std::string& envelope) {
  g_autoptr(JSCContext) context = static_cast<JSCContext*>(g_weak_ref_get(&message_context_ref()));
  if (!context) {
    webkit_script_message_reply_return_error_message(reply, envelope.c_str());
    return;
  }
  g_autoptr(JSCValue) value = jsc_value_new_string(context, envelope.c_str());
  webkit_script_message_reply_return_value(reply, value);
}

// WebKit's reply object of one call. Main thread only: made in the message handler, answered, released and
// destroyed only there. A page that goes (a new document, a crashed web process, a closed window) releases its
// pending replies at once, and a late answer then finds nothing to send to.
class PendingReply {
 public:
  PendingReply(WebKitScriptMessageReply* reply, std::string label)
      : reply_(webkit_script_message_reply_ref(reply)), label_(std::move(label)) {
    book()[label_].insert(this);
  }
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;
  ~PendingReply() { release(); }

  void send(const std::string& envelope) {
    if (!reply_) return;
    send_envelope(reply_, envelope);
    release();
  }

  // The page of web view `label` has gone: its calls get no answer.
  static void release_all(const std::string& label) {
    auto it = book().find(label);
    if (it == book().end()) return;
    std::set<PendingReply*> pending = std::move(it->second);
    book().erase(it);
    for (PendingReply* p : pending) p->release();
  }

 private:
  static std::map<std::string, std::set<PendingReply*>, std::less<>>& book() {
    static std::map<std::string, std::set<PendingReply*>, std::less<>> pending;
    return pending;
  }
  void release() {
    if (!reply_) return;
    auto it = book().find(label_);
    if (it != book().end()) {
      it->second.erase(this);
      if (it->second.empty()) book().erase(it);
    }
    webkit_script_message_reply_unref(std::exchange(reply_, nullptr));
  }

  WebKitScriptMessageReply* reply_;
  std::string label_;
};

// The Responder's end: may be used and dropped on any thread; the reply itself only ever moves to the main thread.
class ReplySink final : public Responder::Sink {
 public:
  ReplySink(AppHandle app, WebKitScriptMessageReply* reply, std::string label)
      : app_(std::move(app)), pending_(std::make_unique<PendingReply>(reply, std::move(label))) {}
  ~ReplySink() override { hand_over_to_main({}); }

  void resolve_json(std::string json_text) override { hand_over_to_main(reply_envelope_ok(json_text)); }
  void reject(std::string message) override { hand_over_to_main(reply_envelope_error(message)); }

 private:
  // An empty envelope only releases the reply (when the sink is dropped without an answer).
  void hand_over_to_main(std::string envelope) {
    if (!pending_) return;
    std::unique_ptr<PendingReply> pending = std::move(pending_);
    if (AppHandle::is_main_thread()) {
      if (!envelope.empty()) pending->send(envelope);
      return;
    }
    // The job owns the reply alone, so it is destroyed on the main thread whichever side finishes first.
    auto shared = std::make_shared<std::unique_ptr<PendingReply>>(std::move(pending));
    if (!app_.run_on_main([shared, envelope = std::move(envelope)] {
          if (!envelope.empty() && *shared) (*shared)->send(envelope);
          shared->reset();
        })) {
      // The loop has ended: the reply may only be released on the main thread, and the process is ending.
      (void)shared->release();
    }
  }

  AppHandle app_;
  std::unique_ptr<PendingReply> pending_;
};

}  // namespace

void note_message_context(JSCValue* message) { g_weak_ref_set(&message_context_ref(), jsc_value_get_context(message)); }

Responder open_reply(const AppHandle& app, WebKitScriptMessageReply* reply, const std::string& label) {
  return Responder(std::make_shared<ReplySink>(app, reply, label));
}

void reply_now(WebKitScriptMessageReply* reply, const std::string& envelope) { send_envelope(reply, envelope); }

void release_pending_replies(const std::string& label) { PendingReply::release_all(label); }

}  // namespace rt::detail
