// plugin:os: facts about the system, gathered when the plugin is constructed.
#include <glib.h>

#include "runtime/args.hpp"
#include "os_info.hpp"
#include "runtime/plugins.hpp"

namespace rt::plugins {

namespace {

class OsPlugin final : public Plugin {
 public:
  // The system facts are gathered once and kept constant, so every later query answers from the
  // same snapshot. Only the host name is read again on each call.
  OsPlugin() : info_(gather_os_info()) {}
  std::string_view name() const override { return "os"; }

  // Every known command resolves and none of them rejects. Any other command returns false, which
  // leaves it unhandled.
  bool handle(AppHandle&, std::string_view command, Invocation& invocation, const AclScope*) override {
    auto& reply = invocation.responder;
    // A missing locale is sent as JSON null, not as an empty string. The host name is read from
    // GLib at the time of the call, not from the gathered facts.
    if (command == "arch") reply.resolve(info_.arch);
    else if (command == "exe_extension") reply.resolve(info_.exe_extension);
    else if (command == "family") reply.resolve(info_.family);
    else if (command == "os_type") reply.resolve(info_.os_type);
    else if (command == "platform") reply.resolve(info_.platform);
    else if (command == "version") reply.resolve(info_.version);
    else if (command == "locale") reply.resolve(info_.locale ? ordered_json(*info_.locale) : ordered_json(nullptr));
    else if (command == "hostname") reply.resolve(std::string(g_get_host_name()));
    else return false;
    return true;
  }

 private:
  const OsInfo info_;
};

}  // namespace

std::unique_ptr<Plugin> os() { return std::make_unique<OsPlugin>(); }

}  // namespace rt::plugins
