// plugin:shell: open an address with the desktop's default handler, within the default open pattern.
#include <memory>

#include <gio/gio.h>

#include "command_table.hpp"
#include "runtime/app.hpp"
#include "runtime/args.hpp"
#include "runtime/open_pattern.hpp"
#include "runtime/plugins.hpp"

namespace rt::plugins {

namespace {

struct PendingOpen {
  Responder responder;
};

// The callback takes back ownership of the PendingOpen that open released, so it is freed whether
// the launch succeeds or fails. When GIO gives no message, the refusal reads "open: failed".
void on_launched(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<PendingOpen> pending(static_cast<PendingOpen*>(data));
  g_autoptr(GError) error = nullptr;
  if (g_app_info_launch_default_for_uri_finish(result, &error))
    pending->responder.resolve(nullptr);
  else
    refuse(pending->responder, std::string("open: ") + (error ? error->message : "failed"));
}

// open: within the default open pattern, with the desktop's handler only.
bool open(Invocation& invocation) {
  // Both arguments are read before either is checked, so a bad `path` is reported ahead of a bad
  // `with`. Any `with` value that is present is refused.
  Args args(invocation.args, "open");
  auto path = args.string("path");
  auto with = args.optional_string("with");
  if (!path) return refuse(invocation, path.error());
  if (!with) return refuse(invocation, with.error());
  if (with.value()) return refuse(invocation, "opening with a chosen program is not allowed");
  if (!matches_open_pattern(path.value())) return refuse(invocation, "not allowed to open: " + path.value());
  // open returns true before the launch completes. The responder moves into a heap object so
  // on_launched can answer later.
  auto pending = std::make_unique<PendingOpen>(PendingOpen{std::move(invocation.responder)});
  // release passes the PendingOpen to GIO as user data. on_launched deletes it.
  g_app_info_launch_default_for_uri_async(path.value().c_str(), nullptr, nullptr, on_launched, pending.release());
  return true;
}

struct ShellCommand {
  std::string_view name;
  bool (*run)(Invocation& invocation);
};

const CommandTable<ShellCommand> kShellCommands{
    {"open", &open},
};

class ShellPlugin final : public Plugin {
 public:
  std::string_view name() const override { return "shell"; }

  // Neither the app handle nor the ACL scope is read.
  bool handle(AppHandle&, std::string_view command, Invocation& invocation, const AclScope*) override {
    const ShellCommand* entry = kShellCommands.find(command);
    if (entry == nullptr) return false;
    return entry->run(invocation);
  }
};

}  // namespace

std::unique_ptr<Plugin> shell() { return std::make_unique<ShellPlugin>(); }

}  // namespace rt::plugins
