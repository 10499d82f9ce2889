// plugin:app: what the application and the runtime say about themselves.
#include "internal.hpp"
#include "pending.hpp"
#include "runtime/app.hpp"

namespace rt::plugins {

namespace {

constexpr const char* kRuntimeVersion = "0.1.0";

class AppPlugin final : public PendingPlugin {
 public:
  AppPlugin() : PendingPlugin("app", {"register_listener", "remove_listener"}) {}

  bool handle(AppHandle& app, std::string_view command, Invocation& invocation, const AclScope*) override {
    const Config& config = app.config();
    auto& reply = invocation.responder;
    if (command == "name") reply.resolve(config.product_name);
    else if (command == "version") reply.resolve(config.version_text);
    else if (command == "identifier") reply.resolve(config.identifier);
    else if (command == "runtime_version") reply.resolve(kRuntimeVersion);
    // The program runs unpackaged (no deb/rpm/AppImage marker of its own), which the page's API calls null.
    else if (command == "bundle_type") reply.resolve(nullptr);
    else if (command == "supports_multiple_windows") reply.resolve(true);
    else return answer_pending(command, invocation);
    return true;
  }
};

}  // namespace

std::unique_ptr<Plugin> app() { return std::make_unique<AppPlugin>(); }

}  // namespace rt::plugins
