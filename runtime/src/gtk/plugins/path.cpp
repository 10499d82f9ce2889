// plugin:path: POSIX path helpers and the base folders of the page's enumeration.
#include <unistd.h>

#include <glib.h>

#include "command_table.hpp"
#include "core_plugins.hpp"
#include "path_ops.hpp"
#include "runtime/app.hpp"
#include "runtime/args.hpp"

namespace rt::plugins {

namespace {

// The directory of the running executable, read from the /proc/self/exe link; empty when the link
// cannot be read.
std::string exe_dir() {
  g_autofree char* exe = g_file_read_link("/proc/self/exe", nullptr);
  if (!exe) return {};
  g_autofree char* dir = g_path_get_dirname(exe);
  return dir ? dir : "";
}

// Falls back to "/" when the current directory cannot be read.
std::string current_dir() {
  g_autofree char* cwd = g_get_current_dir();
  return cwd ? cwd : "/";
}

// One call of a path command; the commands on one path find its `path` argument first.
struct PathCall {
  AppHandle& app;
  Responder& reply;
  Args args;
  // Filled by handle only for commands marked on_path, and left empty otherwise.
  std::string path;

  // A failed Result is refused with its error, and a success is resolved with its string.
  bool answer(const Result<std::string>& r) {
    if (!r) return refuse(reply, r.error());
    reply.resolve(r.value());
    return true;
  }
  bool resolve(const ordered_json& value) {
    reply.resolve(value);
    return true;
  }
};

// join, resolve.
bool join_paths(PathCall& c, bool resolve) {
  // resolve starts from the current directory, so relative parts resolve against it; join only
  // combines the given parts.
  auto paths = c.args.strings("paths");
  if (!paths) return refuse(c.reply, paths.error());
  return c.resolve(resolve ? path_ops::resolve(current_dir(), paths.value()) : path_ops::join(paths.value()));
}

bool resolve_directory(PathCall& c) {
  // Both arguments are read before either is checked, and a bad `directory` is reported before a
  // bad `path`.
  auto directory = c.args.uint("directory");
  auto sub = c.args.optional_string("path");
  if (!directory) return refuse(c.reply, directory.error());
  if (!sub) return refuse(c.reply, sub.error());
  path_ops::FolderContext context{c.app.config().identifier, exe_dir()};
  // Values over 64 are refused before the cast to unsigned, so a large number cannot narrow into a
  // known folder; e.g. 2^32 + 1 would become 1 in a 32-bit unsigned.
  auto base = directory.value() <= 64 ? path_ops::base_directory(static_cast<unsigned>(directory.value()), context)
                                      : std::nullopt;
  if (!base) return refuse(c.reply, "unknown path");
  // With a `path` argument it is joined under the base folder, and without one the base folder
  // itself is the answer.
  return c.resolve(sub.value() ? path_ops::join({*base, *sub.value()}) : *base);
}

bool basename(PathCall& c) {
  auto ext = c.args.optional_string("ext");
  if (!ext) return refuse(c.reply, ext.error());
  std::optional<std::string_view> suffix;
  // The view points into ext's string, which outlives the basename call below.
  if (ext.value()) suffix = *ext.value();
  return c.answer(path_ops::basename(c.path, suffix));
}

struct PathCommand {
  std::string_view name;
  bool on_path;
  bool (*run)(PathCall&);
};

// The captureless lambdas convert to the table's function pointer; on_path marks the commands that
// need a `path` argument.
const CommandTable<PathCommand> kPathCommands{
    {"join", false, [](PathCall& c) { return join_paths(c, false); }},
    {"resolve", false, [](PathCall& c) { return join_paths(c, true); }},
    {"resolve_directory", false, &resolve_directory},
    {"basename", true, &basename},
    {"dirname", true, [](PathCall& c) { return c.answer(path_ops::dirname(c.path)); }},
    {"extname", true, [](PathCall& c) { return c.answer(path_ops::extname(c.path)); }},
    {"is_absolute", true, [](PathCall& c) { return c.resolve(path_ops::is_absolute(c.path)); }},
    {"normalize", true, [](PathCall& c) { return c.resolve(path_ops::normalize(c.path)); }},
};

class PathPlugin final : public Plugin {
 public:
  std::string_view name() const override { return "path"; }

  bool handle(AppHandle& app, std::string_view command, Invocation& invocation, const AclScope*) override {
    const PathCommand* entry = kPathCommands.find(command);
    if (entry == nullptr) return false;
    // path starts empty and is filled only for commands that need it.
    PathCall call{app, invocation.responder, Args(invocation.args, command), {}};
    if (entry->on_path) {
      auto path = call.args.string("path");
      if (!path) return refuse(invocation, path.error());
      call.path = path.value();
    }
    // Runs the command with the prepared call; an error in `path` has already been refused above.
    return entry->run(call);
  }
};

}  // namespace

std::unique_ptr<Plugin> path() { return std::make_unique<PathPlugin>(); }

}  // namespace rt::plugins
