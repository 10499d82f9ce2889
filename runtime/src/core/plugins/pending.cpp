/*
 * Refuses each known command of an unbuilt plugin with a message naming plugin and command; an
 * unknown command returns false for the caller to handle, and subclasses can call answer_pending
 * for commands still pending.
 */
#include "pending.hpp"

namespace rt::plugins {

// For example ("fs", "read") gives "plugin:fs|read is not available yet".
std::string not_available_message(std::string_view plugin, std::string_view command) {
  std::string text = "plugin:";
  text += plugin;
  text += '|';
  text += command;
  text += " is not available yet";
  return text;
}

PendingPlugin::PendingPlugin(std::string name, std::initializer_list<std::string_view> commands)
    : name_(std::move(name)) {
  for (auto command : commands) commands_.emplace(command);
}

bool PendingPlugin::answer_pending(std::string_view command, Invocation& invocation) const {
  if (!knows(command)) return false;
  invocation.responder.reject(not_available_message(name_, command));
  return true;
}

bool PendingPlugin::handle(AppHandle&, std::string_view command, Invocation& invocation, const AclScope*) {
  return answer_pending(command, invocation);
}

}  // namespace rt::plugins
