// plugin:app: what the application and the runtime say about themselves, and listeners for application events.
#include <map>
#include <utility>

#include "command_table.hpp"
#include "core_plugins.hpp"
#include "event_args.hpp"
#include "runtime/app.hpp"
#include "runtime/args.hpp"

namespace rt::plugins {

namespace {

constexpr const char* kRuntimeVersion = "0.1.0";

class AppPlugin final : public Plugin {
 public:
  std::string_view name() const override { return "app"; }

  bool handle(AppHandle& app, std::string_view command, Invocation& invocation, const AclScope*) override;

  // The commands, run from the table below.
  bool product_name(AppHandle& app, Invocation& invocation) { return answer(invocation, app.config().product_name); }
  bool version(AppHandle& app, Invocation& invocation) { return answer(invocation, app.config().version_text); }
  bool identifier(AppHandle& app, Invocation& invocation) { return answer(invocation, app.config().identifier); }
  bool runtime_version(AppHandle&, Invocation& invocation) { return answer(invocation, kRuntimeVersion); }
  // The program runs unpackaged (no deb/rpm/AppImage marker of its own), which the page's API calls null.
  bool bundle_type(AppHandle&, Invocation& invocation) { return answer(invocation, nullptr); }
  bool supports_multiple_windows(AppHandle&, Invocation& invocation) { return answer(invocation, true); }

  // Application events (none are raised on this platform yet) reach the page like any runtime event; the page
  // names its listener by event and callback id. Main thread only, as every plugin call.
  bool register_listener(AppHandle& app, Invocation& invocation) {
    const std::string cmd = "register_listener";
    auto event = event_name_arg(invocation.args, cmd);
    auto handler = Args(invocation.args, cmd).uint("handler");
    if (!event) return refuse(invocation, event.error());
    if (!handler) return refuse(invocation, handler.error());
    if (handler.value() > UINT32_MAX) return refuse(invocation, invalid_args("handler", cmd, "out of range"));
    const auto key = std::make_pair(event.value(), static_cast<std::uint32_t>(handler.value()));
    if (auto it = listeners_.find(key); it != listeners_.end()) app.unlisten(key.first, it->second);
    listeners_[key] = app.listen(EventListener{key.first, EventTarget{}, invocation.webview_label, key.second});
    return answer(invocation, nullptr);
  }

  bool remove_listener(AppHandle& app, Invocation& invocation) {
    const std::string cmd = "remove_listener";
    auto event = event_name_arg(invocation.args, cmd);
    auto channel = Args(invocation.args, cmd).uint("channelId");
    if (!event) return refuse(invocation, event.error());
    if (!channel) return refuse(invocation, channel.error());
    auto it = channel.value() <= UINT32_MAX
                  ? listeners_.find(std::make_pair(event.value(), static_cast<std::uint32_t>(channel.value())))
                  : listeners_.end();
    if (it == listeners_.end())
      return refuse(invocation,
                    "no listener for event " + event.value() + " with channel " + std::to_string(channel.value()));
    app.unlisten(it->first.first, it->second);
    listeners_.erase(it);
    return answer(invocation, nullptr);
  }

 private:
  // Resolves the call with `value` and says the command was handled, as `refuse` does for a refusal.
  static bool answer(Invocation& invocation, const ordered_json& value) {
    invocation.responder.resolve(value);
    return true;
  }

  std::map<std::pair<std::string, std::uint32_t>, std::uint32_t> listeners_;
};

struct AppCommand {
  std::string_view name;
  bool (AppPlugin::*run)(AppHandle& app, Invocation& invocation);
};

const CommandTable<AppCommand> kAppCommands{
    {"name", &AppPlugin::product_name},
    {"version", &AppPlugin::version},
    {"identifier", &AppPlugin::identifier},
    {"runtime_version", &AppPlugin::runtime_version},
    {"bundle_type", &AppPlugin::bundle_type},
    {"supports_multiple_windows", &AppPlugin::supports_multiple_windows},
    {"register_listener", &AppPlugin::register_listener},
    {"remove_listener", &AppPlugin::remove_listener},
};

bool AppPlugin::handle(AppHandle& app, std::string_view command, Invocation& invocation, const AclScope*) {
  const AppCommand* entry = kAppCommands.find(command);
  if (entry == nullptr) return false;
  return (this->*entry->run)(app, invocation);
}

}  // namespace

std::unique_ptr<Plugin> app() { return std::make_unique<AppPlugin>(); }

}  // namespace rt::plugins
