// A runtime plugin: a named group of "plugin:<name>|<command>" commands with state of its own.
#pragma once

#include <string>
#include <string_view>

#include "runtime/invoke.hpp"

namespace rt {

class AppHandle;
struct AclScope;

class Plugin {
 public:
  virtual ~Plugin() = default;
  virtual std::string_view name() const = 0;
  // Called once on the main thread when the application is built (after the toolkit is initialised).
  virtual void setup(AppHandle& /*app*/) {}
  // Called on the main thread for a call that the ACL admitted. `command` is the part after "|".
  // Return false for an unknown command (the runtime answers "Command <key> not found").
  // Long work must go to rt::spawn / rt::spawn_blocking; the responder may be moved there.
  virtual bool handle(AppHandle& app, std::string_view command, Invocation& invocation, const AclScope* scope) = 0;
};

}  // namespace rt
