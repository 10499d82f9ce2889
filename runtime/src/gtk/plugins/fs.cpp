// plugin:fs: the application grants the file system plugin an empty scope, so no path may be touched: a command that
// names paths is refused with "forbidden path: <path>" (the first one it names) once its arguments are read. No file
// operation is built behind that refusal, whatever scope a configuration passes in.
#include "runtime/acl.hpp"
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

class FsPlugin final : public Plugin {
 public:
  std::string_view name() const override { return "fs"; }

  bool handle(AppHandle&, std::string_view command, Invocation& invocation, const AclScope*) override {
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
      if (paths.empty()) return reply.reject(invalid_args(key, cmd, "no path given")), true;
      return reply.reject("forbidden path: " + paths.front()), true;
    }
    return false;
  }
};

}  // namespace

std::unique_ptr<Plugin> fs() { return std::make_unique<FsPlugin>(); }

}  // namespace rt::plugins
