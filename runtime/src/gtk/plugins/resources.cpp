// plugin:resources: closing a resource the page holds (an image, a menu or item, a tray icon).
#include "resources.hpp"

#include <limits>

#include "command_table.hpp"
#include "core_plugins.hpp"
#include "runtime/args.hpp"

namespace rt::plugins {

// try_state hands back the WindowResources the app already holds. Only when it holds none is one
// made and given to the app through manage. This is how the image, menu and tray plugins all reach
// the same tables.
WindowResources& window_resources(const AppHandle& app) {
  auto held = app.try_state<WindowResources>();
  if (!held) {
    held = std::make_shared<WindowResources>();
    app.manage(held);
  }
  return *held;
}

ResourceTable& caller_table(const AppHandle& app, const Invocation& invocation) {
  return window_resources(app).table(invocation.window_label);
}

// Args reads `key` as an unsigned integer. A value above Rid's maximum is refused here, so the
// narrowing cast below never wraps it onto some other id.
Result<Rid> rid_arg(const nlohmann::json& args, const char* key, std::string_view command) {
  auto value = Args(args, command).uint(key);
  if (!value) return Error{value.error()};
  if (value.value() > std::numeric_limits<Rid>::max()) return Error{bad_rid_message(0)};
  return static_cast<Rid>(value.value());
}

namespace {

// The close goes through the caller's window label, so a page can close only entries of its own
// window's table. A failed close is refused with the table's error, and success answers null.
bool close(AppHandle& app, const std::string& cmd, Invocation& invocation) {
  auto rid = rid_arg(invocation.args, "rid", cmd);
  if (!rid) return refuse(invocation, rid.error());
  auto closed = window_resources(app).close(invocation.window_label, rid.value());
  if (!closed) return refuse(invocation, closed.error());
  invocation.responder.resolve(nullptr);
  return true;
}

struct ResourcesCommand {
  std::string_view name;
  bool (*run)(AppHandle& app, const std::string& cmd, Invocation& invocation);
};

const CommandTable<ResourcesCommand> kResourcesCommands{
    {"close", &close},
};

class ResourcesPlugin final : public Plugin {
 public:
  std::string_view name() const override { return "resources"; }

  // The ACL scope is not read here. Returning false means the command is not one of this plugin's.
  bool handle(AppHandle& app, std::string_view command, Invocation& invocation, const AclScope*) override {
    const ResourcesCommand* entry = kResourcesCommands.find(command);
    if (entry == nullptr) return false;
    return entry->run(app, std::string(command), invocation);
  }
};

}  // namespace

std::unique_ptr<Plugin> resources() { return std::make_unique<ResourcesPlugin>(); }

}  // namespace rt::plugins
