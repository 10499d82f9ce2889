// The resolved permission table: which "plugin:<name>|<command>" keys the page may call, from which window and origin.
// The table is data made at build time (manifest/acl); the runtime only reads it.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

// Where a calling page comes from: the app's own embedded assets, or anything else.
enum class ExecutionContext { Local, Remote };

// Scope values a plugin checks its arguments against (for fs: path globs such as "$APPDATA/**").
struct AclScope {
  std::vector<std::string> allow;
  std::vector<std::string> deny;
};

struct AclGrant {
  ExecutionContext context = ExecutionContext::Local;
  std::vector<std::string> windows;   // glob patterns of window labels
  std::vector<std::string> webviews;  // glob patterns of web view labels
  std::optional<std::string> scope_id;

  bool operator==(const AclGrant&) const = default;
};

struct AclTable {
  std::map<std::string, std::vector<AclGrant>, std::less<>> allowed;
  std::map<std::string, std::vector<AclGrant>, std::less<>> denied;
  std::map<std::string, AclScope, std::less<>> command_scopes;  // by scope id
  std::map<std::string, AclScope, std::less<>> global_scopes;   // by plugin name

  // The grant entries of `key` that admit a call from this window/web view/origin; empty when none does,
  // or when a denial matches (denials take precedence).
  std::vector<const AclGrant*> resolve(std::string_view key, std::string_view window_label,
                                       std::string_view webview_label, bool origin_is_local) const;

  const AclScope* global_scope(std::string_view plugin) const;
};

// "plugin:<name>|<command>" split into its parts; nullopt when the text is not of that form.
struct PluginCommandKey {
  std::string_view plugin;
  std::string_view command;
};
std::optional<PluginCommandKey> parse_plugin_key(std::string_view key);

// The outcome of checking one plugin call: either an error text for the page, or admission with the scopes the
// plugin must apply.
struct AclVerdict {
  bool allowed = false;
  std::string error;                        // set when !allowed
  const AclScope* global_scope = nullptr;   // the plugin's global scope, if any
  const AclScope* command_scope = nullptr;  // the matching grant's scope, if any
};

// Full check for one call of a plugin command `key`: malformed key or unknown plugin -> "plugin <name> not found",
// no matching grant -> "Command <key> not allowed by ACL".
AclVerdict authorize(const AclTable& table, std::string_view key, bool plugin_registered, std::string_view window_label,
                     std::string_view webview_label, bool origin_is_local);

std::string not_allowed_message(std::string_view command);

// Glob match of a label: '*' any run, '?' one character, everything else literal.
bool label_glob_match(std::string_view pattern, std::string_view text);

}  // namespace rt
