// plugin:http: fetches from the page are limited to a URL scope; this application configures none, so every fetch
// is refused with "url not allowed on the configured scope: <url>".
#include "command_table.hpp"
#include "runtime/args.hpp"
#include "runtime/plugins.hpp"

namespace rt::plugins {

namespace {

bool fetch(const std::string& cmd, Invocation& invocation) {
  const auto& args = invocation.args;
  auto config = Args(args, cmd).optional_object("clientConfig");
  if (!config) return refuse(invocation, config.error());
  if (!config.value()) return refuse(invocation, missing_key("clientConfig", cmd));
  auto url = Args(*config.value(), cmd).string("url");
  if (!url) return refuse(invocation, url.error());
  return refuse(invocation, "url not allowed on the configured scope: " + url.value());
}

// fetch_send, fetch_read_body, fetch_cancel, fetch_cancel_body: no fetch is ever started, so no request or body
// id exists.
bool on_request(const std::string& cmd, Invocation& invocation) {
  auto rid = Args(invocation.args, cmd).uint("rid");
  if (!rid) return refuse(invocation, rid.error());
  return refuse(invocation, "resource id " + std::to_string(rid.value()) + " is invalid");
}

struct HttpCommand {
  std::string_view name;
  bool (*run)(const std::string& cmd, Invocation& invocation);
};

const CommandTable<HttpCommand> kHttpCommands{
    {"fetch", &fetch},
    {"fetch_send", &on_request},
    {"fetch_read_body", &on_request},
    {"fetch_cancel", &on_request},
    {"fetch_cancel_body", &on_request},
};

class HttpPlugin final : public Plugin {
 public:
  std::string_view name() const override { return "http"; }

  bool handle(AppHandle&, std::string_view command, Invocation& invocation, const AclScope*) override {
    const HttpCommand* entry = kHttpCommands.find(command);
    if (entry == nullptr) return false;
    return entry->run(std::string(command), invocation);
  }
};

}  // namespace

std::unique_ptr<Plugin> http() { return std::make_unique<HttpPlugin>(); }

}  // namespace rt::plugins
