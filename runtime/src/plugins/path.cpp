// plugin:path: POSIX path helpers and the base folders of the page's enumeration.
#include <unistd.h>

#include <glib.h>

#include "runtime/args.hpp"
#include "internal.hpp"
#include "path_ops.hpp"
#include "runtime/app.hpp"

namespace rt::plugins {

namespace {

// Reads the folder of the running executable through the /proc/self/exe link. If the link cannot
// be read, it returns an empty string, so the caller gets an empty base instead of an error.
std::string exe_dir() {
  g_autofree char* exe = g_file_read_link("/proc/self/exe", nullptr);
  if (!exe) return {};
  g_autofree char* dir = g_path_get_dirname(exe);
  return dir ? dir : "";
}

// The working folder is the starting point when "resolve" handles relative paths. If GLib cannot
// report it, the folder falls back to "/".
std::string current_dir() {
  g_autofree char* cwd = g_get_current_dir();
  return cwd ? cwd : "/";
}

class PathPlugin final : public Plugin {
 public:
  std::string_view name() const override { return "path"; }

  bool handle(AppHandle& app, std::string_view command, Invocation& invocation, const AclScope*) override {
    const std::string cmd(command);
    Args args(invocation.args, cmd);
    auto& reply = invocation.responder;
    // Forwards a helper's Result to the page: a value resolves and an error rejects. Only the
    // helpers that can fail go through here; is_absolute and normalize resolve directly.
    auto answer = [&reply](const Result<std::string>& r) {
      if (r)
        reply.resolve(r.value());
      else
        reply.reject(r.error());
    };

    if (cmd == "join" || cmd == "resolve") {
      auto paths = args.strings("paths");
      // The comma expression sends the rejection and still returns true. This tells the caller
      // that the command was handled, even though it failed.
      if (!paths) return reply.reject(paths.error()), true;
      reply.resolve(cmd == "join" ? path_ops::join(paths.value()) : path_ops::resolve(current_dir(), paths.value()));
      return true;
    }
    if (cmd == "resolve_directory") {
      auto directory = args.uint("directory");
      auto sub = args.optional_string("path");
      if (!directory) return reply.reject(directory.error()), true;
      if (!sub) return reply.reject(sub.error()), true;
      path_ops::FolderContext context{app.config().identifier, exe_dir()};
      // Codes above 64 are turned away before the narrowing cast, so a large value cannot wrap
      // into a valid code. A code in range that base_directory does not know comes back empty and
      // rejects as "unknown path".
      auto base = directory.value() <= 64 ? path_ops::base_directory(static_cast<unsigned>(directory.value()), context)
                                          : std::nullopt;
      if (!base) return reply.reject("unknown path"), true;
      // When "path" is given, it is joined onto the base folder with path_ops::join. Without it,
      // the base folder itself is the answer.
      reply.resolve(sub.value() ? path_ops::join({*base, *sub.value()}) : *base);
      return true;
    }
    // The remaining commands all need a "path" string. A command that has not matched by this
    // point returns false, so other plugins can take it.
    if (cmd != "basename" && cmd != "dirname" && cmd != "extname" && cmd != "is_absolute" && cmd != "normalize")
      return false;

    auto path = args.string("path");
    if (!path) return reply.reject(path.error()), true;
    if (cmd == "basename") {
      auto ext = args.optional_string("ext");
      if (!ext) return reply.reject(ext.error()), true;
      std::optional<std::string_view> suffix;
      // An absent "ext" leaves suffix empty, so basename is told to strip no extension.
      if (ext.value()) suffix = *ext.value();
      answer(path_ops::basename(path.value(), suffix));
    } else if (cmd == "dirname") {
      answer(path_ops::dirname(path.value()));
    } else if (cmd == "extname") {
      answer(path_ops::extname(path.value()));
    } else if (cmd == "is_absolute") {
      reply.resolve(path_ops::is_absolute(path.value()));
    } else {
      reply.resolve(path_ops::normalize(path.value()));
    }
    return true;
  }
};

}  // namespace

std::unique_ptr<Plugin> path() { return std::make_unique<PathPlugin>(); }

}  // namespace rt::plugins
