// plugin:event: the page's listeners and emissions. Listeners are registered with the runtime's registry and
// called back through the page's `__deliver(handler, {event, id, payload})`.
#include "runtime/args.hpp"
#include "event_args.hpp"
#include "internal.hpp"

namespace rt::plugins {

namespace {

// Takes exactly four commands and returns false for any other, leaving it unhandled. Each of the
// four ends by resolving or rejecting and returns true, even on bad arguments.
class EventPlugin final : public Plugin {
 public:
  std::string_view name() const override { return "event"; }

  bool handle(AppHandle& app, std::string_view command, Invocation& invocation, const AclScope*) override {
    const std::string cmd(command);
    if (cmd != "listen" && cmd != "unlisten" && cmd != "emit" && cmd != "emit_to") return false;
    // The event name is checked before the command branches, so an invalid name rejects even an
    // unlisten or emit.
    Args args(invocation.args, cmd);
    auto event = event_name_arg(invocation.args, cmd);
    if (!event) {
      invocation.responder.reject(event.error());
      return true;
    }

    if (cmd == "listen") {
      auto target = event_target_arg(invocation.args, cmd, "target");
      auto handler = args.uint("handler");
      if (!target) return reject(invocation, target.error());
      if (!handler) return reject(invocation, handler.error());
      // Listeners store a 32-bit handler, so larger values are refused rather than truncated:
      // 4294967296 is rejected as "out of range".
      if (handler.value() > UINT32_MAX) return reject(invocation, invalid_args("handler", cmd, "out of range"));
      EventListener listener{event.value(), target.value(), invocation.webview_label,
                             static_cast<std::uint32_t>(handler.value())};
      // The page receives whatever app.listen returns for the new listener.
      invocation.responder.resolve(app.listen(std::move(listener)));
    } else if (cmd == "unlisten") {
      auto id = args.uint("eventId");
      if (!id) return reject(invocation, id.error());
      // An id above UINT32_MAX cannot be passed to unlisten, so it is skipped; the call still
      // resolves null, as it does for an id that matches no listener.
      if (id.value() <= UINT32_MAX) app.unlisten(event.value(), static_cast<std::uint32_t>(id.value()));
      invocation.responder.resolve(nullptr);
    } else {
      // A missing payload is sent as JSON null.
      nlohmann::json payload = nullptr;
      if (invocation.args.contains("payload")) payload = invocation.args.at("payload");
      // For "emit" the default-constructed target is used unchanged; only "emit_to" reads and
      // parses "target".
      EventTarget target;
      if (cmd == "emit_to") {
        auto parsed = event_target_arg(invocation.args, cmd, "target");
        if (!parsed) return reject(invocation, parsed.error());
        target = parsed.value();
      }
      // Any and App targets are broadcast through app.emit; every other kind is delivered by label
      // through emit_to.
      if (target.kind == EventTarget::Kind::Any || target.kind == EventTarget::Kind::App)
        app.emit(event.value(), payload);
      else
        app.emit_to(target.label, event.value(), payload);
      invocation.responder.resolve(nullptr);
    }
    return true;
  }

 private:
  // Returns true because a rejected command still counts as handled.
  static bool reject(Invocation& invocation, const std::string& message) {
    invocation.responder.reject(message);
    return true;
  }
};

}  // namespace

std::unique_ptr<Plugin> event() { return std::make_unique<EventPlugin>(); }

}  // namespace rt::plugins
