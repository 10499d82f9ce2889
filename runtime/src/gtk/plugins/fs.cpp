// plugin:fs: every path is checked against the plugin's scope (the resolved global scope of the ACL). This
// application grants an empty scope, so every path is refused with "forbidden path: <path>".
#include "asset_protocol_scope.hpp"
#include "runtime/acl.hpp"
#include "runtime/app.hpp"
#include "runtime/args.hpp"
#include "runtime/plugins.hpp"

namespace rt::plugins {

namespace {

// Commands that name a path, by their argument key.
constexpr std::pair<std::string_view, const char*> kPathCommands[] = {
    {"copy_file", "fromPath"},  {"create", "path"},
    {"exists", "path"},         {"lstat", "path"},
    {"mkdir", "path"},          {"open", "path"},
    {"read_dir", "path"},       {"read_file", "path"},
    {"read_text_file", "path"}, {"read_text_file_lines", "path"},
    {"remove", "path"},         {"rename", "oldPath"},
    {"size", "path"},           {"stat", "path"},
    {"truncate", "path"},       {"watch", "paths"},
    {"write_file", "path"},     {"write_text_file", "path"},
};
// Commands on a resource opened earlier: with nothing ever opened, every id is unknown.
constexpr std::string_view kResourceCommands[] = {"fstat", "ftruncate", "read", "read_text_file_lines_next",
                                                  "seek",  "unwatch",   "write"};

bool in_scope(const AclScope* scope, const std::string& path, const AppHandle& app) {
  if (!scope || scope->allow.empty()) return false;
  auto normal = normalize_absolute(path);
  if (!normal) return false;
  const std::string resolved = canonical_existing(*normal).value_or(*normal);
  auto folders = xdg_base_folders(app.config().identifier);
  if (AssetScope(scope->deny, folders).allows(resolved)) return false;
  return AssetScope(scope->allow, folders).allows(resolved);
}

class FsPlugin final : public Plugin {
 public:
  std::string_view name() const override { return "fs"; }

  bool handle(AppHandle& app, std::string_view command, Invocation& invocation, const AclScope* scope) override {
    const std::string cmd(command);
    auto& reply = invocation.responder;
    for (auto resource : kResourceCommands) {
      if (command != resource) continue;
      auto rid = Args(invocation.args, cmd).uint("rid");
      if (!rid) return reply.reject(rid.error()), true;
      return reply.reject("resource id " + std::to_string(rid.value()) + " is invalid"), true;
    }
    for (const auto& [name, key] : kPathCommands) {
      if (command != name) continue;
      Args args(invocation.args, cmd);
      std::vector<std::string> paths;
      if (std::string_view(key) == "paths") {
        auto list = args.strings(key);
        if (!list) return reply.reject(list.error()), true;
        paths = list.value();
      } else {
        auto one = args.string(key);
        if (!one) return reply.reject(one.error()), true;
        paths.push_back(one.value());
      }
      for (const auto& path : paths)
        if (!in_scope(scope, path, app)) return reply.reject("forbidden path: " + path), true;
      // A path inside a granted scope: the file operations themselves come with a later issue.
      return reply.reject("plugin:fs|" + cmd + " is not available yet"), true;
    }
    return false;
  }
};

}  // namespace

std::unique_ptr<Plugin> fs() { return std::make_unique<FsPlugin>(); }

}  // namespace rt::plugins
