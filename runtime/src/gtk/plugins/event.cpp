// plugin:event: the page's listeners and emissions. Listeners are registered with the runtime's registry and
// called back through the page's `__deliver(handler, {event, id, payload})`.
#include "command_table.hpp"
#include "core_plugins.hpp"
#include "event_args.hpp"
#include "runtime/app.hpp"
#include "runtime/args.hpp"

namespace rt::plugins {

namespace {

// One call of an event command: every command names its event first.
struct EventCall {
  // Built by handle for one call; `cmd` refers to the string owned there, which outlives the
  // runner.
  AppHandle& app;
  Invocation& invocation;
  const std::string& cmd;
  Args args;
  // The event name, already checked by handle before any runner runs.
  std::string event;
};

// The answer is the listener id app.listen returns, which the page later passes to unlisten as
// "eventId".
bool listen(EventCall& c) {
  auto target = event_target_arg(c.invocation.args, c.cmd, "target");
  auto handler = c.args.uint("handler");
  if (!target) return refuse(c.invocation, target.error());
  if (!handler) return refuse(c.invocation, handler.error());
  // Handler ids are kept as 32-bit values, so larger numbers are refused rather than truncated.
  if (handler.value() > UINT32_MAX) return refuse(c.invocation, invalid_args("handler", c.cmd, "out of range"));
  EventListener listener{c.event, target.value(), c.invocation.webview_label,
                         static_cast<std::uint32_t>(handler.value())};
  c.invocation.responder.resolve(c.app.listen(std::move(listener)));
  return true;
}

bool unlisten(EventCall& c) {
  auto id = c.args.uint("eventId");
  if (!id) return refuse(c.invocation, id.error());
  // An id above 32 bits can match no listener, so it is skipped, and the call answers null whether
  // or not a listener was removed.
  if (id.value() <= UINT32_MAX) c.app.unlisten(c.event, static_cast<std::uint32_t>(id.value()));
  c.invocation.responder.resolve(nullptr);
  return true;
}

// emit, emit_to: the payload reaches every listener, or those of the named target.
bool emit(EventCall& c) {
  // A missing payload is delivered as null.
  nlohmann::json payload = nullptr;
  if (c.invocation.args.contains("payload")) payload = c.invocation.args.at("payload");
  EventTarget target;
  if (c.cmd == "emit_to") {
    auto parsed = event_target_arg(c.invocation.args, c.cmd, "target");
    if (!parsed) return refuse(c.invocation, parsed.error());
    target = parsed.value();
  }
  // Only a labelled target narrows delivery to that label; an Any or App target reaches every
  // listener.
  if (target.kind == EventTarget::Kind::Any || target.kind == EventTarget::Kind::App)
    c.app.emit(c.event, payload);
  else
    c.app.emit_to(target.label, c.event, payload);
  c.invocation.responder.resolve(nullptr);
  return true;
}

struct EventCommand {
  std::string_view name;
  bool (*run)(EventCall&);
};

// emit and emit_to share a runner, which reads a target only for emit_to.
const CommandTable<EventCommand> kEventCommands{
    {"listen", &listen},
    {"unlisten", &unlisten},
    {"emit", &emit},
    {"emit_to", &emit},
};

class EventPlugin final : public Plugin {
 public:
  std::string_view name() const override { return "event"; }

  bool handle(AppHandle& app, std::string_view command, Invocation& invocation, const AclScope*) override {
    const EventCommand* entry = kEventCommands.find(command);
    if (entry == nullptr) return false;
    // `cmd` must outlive `call`, which holds a reference to it.
    const std::string cmd(command);
    auto event = event_name_arg(invocation.args, cmd);
    if (!event) return refuse(invocation, event.error());
    // A missing or invalid event name refuses the call before any command-specific argument is
    // read.
    EventCall call{app, invocation, cmd, Args(invocation.args, cmd), event.value()};
    return entry->run(call);
  }
};

}  // namespace

std::unique_ptr<Plugin> event() { return std::make_unique<EventPlugin>(); }

}  // namespace rt::plugins
