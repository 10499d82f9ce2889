// A plugin whose granted commands exist but are not built yet: each answers an error naming itself, so the page
// gets a clear refusal instead of a silent success.
#pragma once

#include <initializer_list>
#include <set>
#include <string>
#include <string_view>

#include "runtime/plugin.hpp"

namespace rt::plugins {

std::string not_available_message(std::string_view plugin, std::string_view command);

class PendingPlugin : public Plugin {
 public:
  PendingPlugin(std::string name, std::initializer_list<std::string_view> commands);
  std::string_view name() const override { return name_; }
  bool handle(AppHandle& app, std::string_view command, Invocation& invocation, const AclScope* scope) override;

 protected:
  // True when `command` is one this plugin knows (built or pending).
  bool knows(std::string_view command) const { return commands_.count(command) != 0; }
  // Answers the pending error for a known command; false for an unknown one.
  bool answer_pending(std::string_view command, Invocation& invocation) const;

 private:
  std::string name_;
  std::set<std::string, std::less<>> commands_;
};

}  // namespace rt::plugins
