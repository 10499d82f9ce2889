// plugin:os: facts about the system, gathered when the plugin is constructed.
#include <glib.h>

#include "command_table.hpp"
#include "os_info.hpp"
#include "runtime/args.hpp"
#include "runtime/plugins.hpp"

namespace rt::plugins {

namespace {

// Each command answers from the facts gathered once at construction; the captureless lambdas below
// convert to this function pointer.
struct OsCommand {
  std::string_view name;
  ordered_json (*answer)(const OsInfo& info);
};

// locale answers null when none was gathered, and hostname alone is read from GLib at every call
// instead of from info_.
const CommandTable<OsCommand> kOsCommands{
    {"arch", [](const OsInfo& i) { return ordered_json(i.arch); }},
    {"exe_extension", [](const OsInfo& i) { return ordered_json(i.exe_extension); }},
    {"family", [](const OsInfo& i) { return ordered_json(i.family); }},
    {"os_type", [](const OsInfo& i) { return ordered_json(i.os_type); }},
    {"platform", [](const OsInfo& i) { return ordered_json(i.platform); }},
    {"version", [](const OsInfo& i) { return ordered_json(i.version); }},
    {"locale", [](const OsInfo& i) { return i.locale ? ordered_json(*i.locale) : ordered_json(nullptr); }},
    {"hostname", [](const OsInfo&) { return ordered_json(std::string(g_get_host_name())); }},
};

class OsPlugin final : public Plugin {
 public:
  // The facts are gathered once here and kept const, so later changes to the system do not show in
  // answers.
  OsPlugin() : info_(gather_os_info()) {}
  std::string_view name() const override { return "os"; }

  bool handle(AppHandle&, std::string_view command, Invocation& invocation, const AclScope*) override {
    const OsCommand* entry = kOsCommands.find(command);
    if (entry == nullptr) return false;
    // Unknown command names return false without answering.
    invocation.responder.resolve(entry->answer(info_));
    return true;
  }

 private:
  const OsInfo info_;
};

}  // namespace

std::unique_ptr<Plugin> os() { return std::make_unique<OsPlugin>(); }

}  // namespace rt::plugins
