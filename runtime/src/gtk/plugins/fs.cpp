// plugin:fs: the application grants the file system plugin an empty scope, so no path may be touched: a command that
// names paths is refused with "forbidden path: <path>" (the first one it names) once its arguments are read. No file
// operation is built behind that refusal, whatever scope a configuration passes in.
#include "command_table.hpp"
#include "runtime/acl.hpp"
#include "runtime/args.hpp"
#include "runtime/plugins.hpp"

namespace rt::plugins {

namespace {

// A command names paths under `path_key` (a list under "paths", else one string), or works on a resource opened
// earlier (no `path_key`): with nothing ever opened, every id is unknown.
struct FsCommand {
  std::string_view name;
  const char* path_key;
};
const CommandTable<FsCommand> kFsCommands{
    {"copy_file", "fromPath"},  {"create", "path"},
    {"exists", "path"},         {"lstat", "path"},
    {"mkdir", "path"},          {"open", "path"},
    {"read_dir", "path"},       {"read_file", "path"},
    {"read_text_file", "path"}, {"read_text_file_lines", "path"},
    {"remove", "path"},         {"rename", "oldPath"},
    {"size", "path"},           {"stat", "path"},
    {"truncate", "path"},       {"watch", "paths"},
    {"write_file", "path"},     {"write_text_file", "path"},
    {"fstat", nullptr},         {"ftruncate", nullptr},
    {"read", nullptr},          {"read_text_file_lines_next", nullptr},
    {"seek", nullptr},          {"unwatch", nullptr},
    {"write", nullptr},
};

class FsPlugin final : public Plugin {
 public:
  std::string_view name() const override { return "fs"; }

  bool handle(AppHandle&, std::string_view command, Invocation& invocation, const AclScope*) override {
    const FsCommand* entry = kFsCommands.find(command);
    if (entry == nullptr) return false;
    const std::string cmd(command);
    Args args(invocation.args, cmd);
    const char* key = entry->path_key;
    if (key == nullptr) {
      auto rid = args.uint("rid");
      if (!rid) return refuse(invocation, rid.error());
      return refuse(invocation, "resource id " + std::to_string(rid.value()) + " is invalid");
    }
    std::vector<std::string> paths;
    if (std::string_view(key) == "paths") {
      auto list = args.strings(key);
      if (!list) return refuse(invocation, list.error());
      paths = list.value();
    } else {
      auto one = args.string(key);
      if (!one) return refuse(invocation, one.error());
      paths.push_back(one.value());
    }
    if (paths.empty()) return refuse(invocation, invalid_args(key, cmd, "no path given"));
    return refuse(invocation, "forbidden path: " + paths.front());
  }
};

}  // namespace

std::unique_ptr<Plugin> fs() { return std::make_unique<FsPlugin>(); }

}  // namespace rt::plugins
