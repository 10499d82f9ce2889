// plugin:http: fetches from the page are limited to a URL scope; this application configures none, so every fetch
// is refused with "url not allowed on the configured scope: <url>".
#include "runtime/args.hpp"
#include "runtime/plugins.hpp"

namespace rt::plugins {

namespace {

class HttpPlugin final : public Plugin {
 public:
  std::string_view name() const override { return "http"; }

  bool handle(AppHandle&, std::string_view command, Invocation& invocation, const AclScope*) override {
    const std::string cmd(command);
    auto& reply = invocation.responder;
    if (cmd == "fetch") {
      const auto& args = invocation.args;
      if (!args.contains("clientConfig") || !args.at("clientConfig").is_object())
        return reply.reject(missing_key("clientConfig", cmd)), true;
      auto url = Args(args.at("clientConfig"), cmd).string("url");
      if (!url) return reply.reject(url.error()), true;
      return reply.reject("url not allowed on the configured scope: " + url.value()), true;
    }
    if (cmd == "fetch_send" || cmd == "fetch_read_body" || cmd == "fetch_cancel" || cmd == "fetch_cancel_body") {
      auto rid = Args(invocation.args, cmd).uint("rid");
      if (!rid) return reply.reject(rid.error()), true;
      // No fetch is ever started, so no request or body id exists.
      return reply.reject("resource id " + std::to_string(rid.value()) + " is invalid"), true;
    }
    return false;
  }
};

}  // namespace

std::unique_ptr<Plugin> http() { return std::make_unique<HttpPlugin>(); }

}  // namespace rt::plugins
