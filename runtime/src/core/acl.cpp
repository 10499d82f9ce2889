/*
 * Decides whether a page may call a plugin command. authorize splits the "plugin:<name>|<command>"
 * key, requires the plugin to be registered, then asks AclTable::resolve for the grants matching
 * the calling window or web view through label globs. A matching denial overrides every allowance.
 * An admitted call also gets the plugin's global scope and the first command scope its grants
 * name.
 */
#include "runtime/acl.hpp"

namespace rt {

// '?' matches one character and '*' any run, empty included; everything else compares exactly. On
// a mismatch the last star absorbs one more character. E.g. "a*c" against "abbc" backtracks twice
// and then matches. An empty pattern matches only an empty label.
bool label_glob_match(std::string_view pattern, std::string_view text) {
  // Iterative matcher with one backtrack point for the last '*': linear enough for labels, no recursion.
  size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
      ++p;
      ++t;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

namespace {

bool any_match(const std::vector<std::string>& patterns, std::string_view label) {
  for (const auto& pattern : patterns)
    if (label_glob_match(pattern, label)) return true;
  return false;
}

bool grant_matches(const AclGrant& grant, std::string_view window_label, std::string_view webview_label,
                   bool origin_is_local) {
  // Only Local grants depend on the origin here; any other context admits local and remote pages
  // alike.
  if (grant.context == ExecutionContext::Local && !origin_is_local) return false;
  // A grant names windows, web views, or both; the call matches when either list admits it.
  return any_match(grant.windows, window_label) || any_match(grant.webviews, webview_label);
}

}  // namespace

// One matching denied grant returns an empty list even when allowed grants match. The pointers
// point into the table's maps and stay valid only while the table is unchanged.
std::vector<const AclGrant*> AclTable::resolve(std::string_view key, std::string_view window_label,
                                               std::string_view webview_label, bool origin_is_local) const {
  std::vector<const AclGrant*> found;
  if (auto denied_it = denied.find(key); denied_it != denied.end()) {
    for (const auto& grant : denied_it->second)
      if (grant_matches(grant, window_label, webview_label, origin_is_local)) return found;
  }
  auto it = allowed.find(key);
  if (it == allowed.end()) return found;
  for (const auto& grant : it->second)
    if (grant_matches(grant, window_label, webview_label, origin_is_local)) found.push_back(&grant);
  return found;
}

const AclScope* AclTable::global_scope(std::string_view plugin) const {
  auto it = global_scopes.find(plugin);
  return it == global_scopes.end() ? nullptr : &it->second;
}

// The parts are views into `key`, which must outlive them. "plugin:window|set_title" gives
// "window" and "set_title"; "plugin:fs" gives "fs" and an empty command.
std::optional<PluginCommandKey> parse_plugin_key(std::string_view key) {
  constexpr std::string_view prefix = "plugin:";
  if (!key.starts_with(prefix)) return std::nullopt;
  std::string_view rest = key.substr(prefix.size());
  auto bar = rest.find('|');
  if (bar == std::string_view::npos) return PluginCommandKey{rest, {}};
  return PluginCommandKey{rest.substr(0, bar), rest.substr(bar + 1)};
}

std::string not_allowed_message(std::string_view command) {
  std::string text = "Command ";
  text += command;
  text += " not allowed by ACL";
  return text;
}

// Failures come in order: a key not of plugin form, or an unregistered plugin, gives "plugin
// <name> not found", with the whole key when it did not parse; then no matching grant gives the
// ACL refusal. A scope id absent from command_scopes is skipped.
AclVerdict authorize(const AclTable& table, std::string_view key, bool plugin_registered, std::string_view window_label,
                     std::string_view webview_label, bool origin_is_local) {
  AclVerdict verdict;
  auto parsed = parse_plugin_key(key);
  if (!parsed || !plugin_registered) {
    verdict.error = "plugin " + std::string(parsed ? parsed->plugin : key) + " not found";
    return verdict;
  }
  auto grants = table.resolve(key, window_label, webview_label, origin_is_local);
  if (grants.empty()) {
    verdict.error = not_allowed_message(key);
    return verdict;
  }
  verdict.allowed = true;
  verdict.global_scope = table.global_scope(parsed->plugin);
  for (const AclGrant* grant : grants) {
    if (!grant->scope_id) continue;
    auto it = table.command_scopes.find(*grant->scope_id);
    if (it != table.command_scopes.end()) {
      verdict.command_scope = &it->second;
      break;
    }
  }
  return verdict;
}

}  // namespace rt
