/*
 * Checks the ACL table returned by `varnu_acl_table()` and the functions that consult it. The
 * table's keys must match a fixture file line for line, every grant must have a fixed shape, and
 * the table must hold no denials, no command scopes and only an empty "fs" global scope.
 * `authorize` is then checked call by call against that table. Small hand-built tables check that
 * a denial beats a grant, that command scopes are found through a grant's scope name, and that
 * webview patterns can admit a call. The last tests cover `parse_plugin_key` and
 * `label_glob_match`.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "acl_table.hpp"
#include "runtime/acl.hpp"

namespace {

// Reads one key per line, skipping empty lines. A missing file gives an empty list, which fails
// the size check in the first test.
std::vector<std::string> fixture_keys() {
  std::ifstream in(std::string(ACL_FIXTURE_DIR) + "/allowed_keys.txt");
  std::vector<std::string> keys;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) keys.push_back(line);
  return keys;
}

// Built once on first use and shared by every test through a function-local static.
const rt::AclTable& table() {
  static const rt::AclTable t = varnu_acl_table();
  return t;
}

// The keys are compared in the order the table iterates them, so the fixture must list them in
// that same order.
TEST(AclTable, HoldsExactlyTheGrantedKeys) {
  auto expected = fixture_keys();
  ASSERT_EQ(expected.size(), 136u);
  std::vector<std::string> actual;
  for (const auto& [key, grants] : table().allowed) actual.push_back(key);
  EXPECT_EQ(actual, expected);
}

// Every grant must equal the Local context, the window pattern "main", no webview patterns and no
// scope. `plugin:shell|open` carries two such grants.
TEST(AclTable, EveryKeyHasOneLocalMainGrantExceptShellOpenWithTwo) {
  const rt::AclGrant expected{rt::ExecutionContext::Local, {"main"}, {}, std::nullopt};
  for (const auto& [key, grants] : table().allowed) {
    SCOPED_TRACE(key);
    EXPECT_EQ(grants.size(), key == "plugin:shell|open" ? 2u : 1u);
    for (const auto& grant : grants) EXPECT_EQ(grant, expected);
  }
}

TEST(AclTable, NoDenialsNoCommandScopesAndAnEmptyFsScope) {
  EXPECT_TRUE(table().denied.empty());
  EXPECT_TRUE(table().command_scopes.empty());
  ASSERT_EQ(table().global_scopes.size(), 1u);
  const rt::AclScope* fs = table().global_scope("fs");
  ASSERT_NE(fs, nullptr);
  EXPECT_TRUE(fs->allow.empty());
  EXPECT_TRUE(fs->deny.empty());
  EXPECT_EQ(table().global_scope("http"), nullptr);
}

// `registered` tells `authorize` whether the plugin exists, and `window` is passed as both the
// window label and the webview label.
struct Call {
  const char* key;
  bool registered;
  const char* window;
  bool local;
  const char* error;  // "" = allowed
};

// The cases show that an unregistered plugin is reported before any ACL check, and that keys and
// labels match case-sensitively and exactly. A trailing space, a window named "main2", or a remote
// caller are all refused, because every grant is for Local "main".
TEST(AclAuthorize, DecidesCallsAsGranted) {
  const Call calls[] = {
      {"plugin:window|set_title", true, "main", true, ""},
      {"plugin:window|title", true, "main", true, ""},
      {"plugin:event|listen", true, "main", true, ""},
      {"plugin:event|unlisten", true, "main", true, ""},
      {"plugin:fs|read_file", true, "main", true, ""},
      {"plugin:http|fetch", true, "main", true, ""},
      {"plugin:shell|open", true, "main", true, ""},
      {"plugin:window|hide", true, "main", true, "Command plugin:window|hide not allowed by ACL"},
      {"plugin:window|close", true, "main", true, "Command plugin:window|close not allowed by ACL"},
      {"plugin:window|set_size", true, "main", true, "Command plugin:window|set_size not allowed by ACL"},
      {"plugin:window|set_position", true, "main", true, "Command plugin:window|set_position not allowed by ACL"},
      {"plugin:window|set_title", true, "main", false, "Command plugin:window|set_title not allowed by ACL"},
      {"plugin:event|listen", true, "main", false, "Command plugin:event|listen not allowed by ACL"},
      {"plugin:window|set_title", true, "other", true, "Command plugin:window|set_title not allowed by ACL"},
      {"plugin:window|set_title", true, "main2", true, "Command plugin:window|set_title not allowed by ACL"},
      {"plugin:window|set_title", true, "Main", true, "Command plugin:window|set_title not allowed by ACL"},
      {"plugin:window|Set_title", true, "main", true, "Command plugin:window|Set_title not allowed by ACL"},
      {"plugin:window|set_title ", true, "main", true, "Command plugin:window|set_title  not allowed by ACL"},
      {"plugin:global-shortcut|is_registered", true, "main", true,
       "Command plugin:global-shortcut|is_registered not allowed by ACL"},
      {"plugin:os|hostname", true, "main", true, "Command plugin:os|hostname not allowed by ACL"},
      {"plugin:nope|x", false, "main", true, "plugin nope not found"},
      {"plugin:Window|set_title", false, "main", true, "plugin Window not found"},
      {"plugin:window", true, "main", true, "Command plugin:window not allowed by ACL"},
  };
  for (const auto& call : calls) {
    SCOPED_TRACE(call.key + std::string(" from ") + call.window + (call.local ? " local" : " remote"));
    auto verdict = rt::authorize(table(), call.key, call.registered, call.window, call.window, call.local);
    EXPECT_EQ(verdict.allowed, std::string(call.error).empty());
    EXPECT_EQ(verdict.error, call.error);
  }
}

// Only an admitted fs call is given the table's fs global scope, compared by address. A window
// call gets none.
TEST(AclAuthorize, AdmittedFsCallSeesTheEmptyGlobalScope) {
  auto verdict = rt::authorize(table(), "plugin:fs|read_file", true, "main", "main", true);
  ASSERT_TRUE(verdict.allowed);
  EXPECT_EQ(verdict.global_scope, table().global_scope("fs"));
  EXPECT_EQ(verdict.command_scope, nullptr);
  auto other = rt::authorize(table(), "plugin:window|title", true, "main", "main", true);
  ASSERT_TRUE(other.allowed);
  EXPECT_EQ(other.global_scope, nullptr);
}

// The grant allows any window in a Remote context and names scope "s1". A denial on `plugin:p|d`
// for windows matching "w?" removes the grant for "w1" but not for "main". The admitted call's
// command scope is found through "s1".
TEST(AclResolve, DenialTakesPrecedenceAndScopesResolve) {
  rt::AclTable t;
  const rt::AclGrant any_window{rt::ExecutionContext::Remote, {"*"}, {}, std::string("s1")};
  t.allowed.emplace("plugin:p|c", std::vector<rt::AclGrant>{any_window});
  t.allowed.emplace("plugin:p|d", std::vector<rt::AclGrant>{any_window});
  t.denied.emplace("plugin:p|d", std::vector<rt::AclGrant>{{rt::ExecutionContext::Remote, {"w?"}, {}, std::nullopt}});
  t.command_scopes.emplace("s1", rt::AclScope{{"$HOME/**"}, {}});

  EXPECT_EQ(t.resolve("plugin:p|c", "anything", "", false).size(), 1u);
  EXPECT_TRUE(t.resolve("plugin:p|d", "w1", "", true).empty());     // denied for w?
  EXPECT_EQ(t.resolve("plugin:p|d", "main", "", true).size(), 1u);  // denial does not match this label
  auto verdict = rt::authorize(t, "plugin:p|c", true, "x", "x", false);
  ASSERT_TRUE(verdict.allowed);
  ASSERT_NE(verdict.command_scope, nullptr);
  EXPECT_EQ(verdict.command_scope->allow, std::vector<std::string>{"$HOME/**"});
}

// A grant with no window patterns still admits a call when the webview label matches one of its
// webview patterns.
TEST(AclResolve, WebviewPatternsAdmitWhenWindowPatternsDoNot) {
  rt::AclTable t;
  t.allowed.emplace("plugin:p|c",
                    std::vector<rt::AclGrant>{{rt::ExecutionContext::Local, {}, {"panel-*"}, std::nullopt}});
  EXPECT_EQ(t.resolve("plugin:p|c", "main", "panel-left", true).size(), 1u);
  EXPECT_TRUE(t.resolve("plugin:p|c", "main", "main", true).empty());
}

// The key splits at the first '|', so "a|b|c" gives command "b|c", and a key with no '|' gives an
// empty command. The "plugin:" prefix is case-sensitive.
TEST(AclParse, SplitsPluginKeys) {
  struct Case {
    const char* text;
    bool ok;
    const char* plugin;
    const char* command;
  } cases[] = {
      {"plugin:window|set_title", true, "window", "set_title"},
      {"plugin:global-shortcut|register", true, "global-shortcut", "register"},
      {"plugin:a|b|c", true, "a", "b|c"},
      {"plugin:window", true, "window", ""},
      {"upload_drop", false, "", ""},
      {"Plugin:window|title", false, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto parsed = rt::parse_plugin_key(c.text);
    ASSERT_EQ(parsed.has_value(), c.ok);
    if (!parsed) continue;
    EXPECT_EQ(parsed->plugin, c.plugin);
    EXPECT_EQ(parsed->command, c.command);
  }
}

// '*' matches any run of characters, including none, '?' matches exactly one character, and "**"
// behaves like '*'. An empty pattern matches only empty text.
TEST(AclGlob, MatchesLabels) {
  struct Case {
    const char* pattern;
    const char* text;
    bool match;
  } cases[] = {
      {"main", "main", true}, {"main", "mai", false},  {"main", "main ", false},   {"main", "MAIN", false},
      {"*", "", true},        {"*", "anything", true}, {"m*n", "main", true},      {"m*n", "mainx", false},
      {"w?", "w1", true},     {"w?", "w", false},      {"a*b*c", "axxbyyc", true}, {"a*b*c", "axxbyy", false},
      {"**", "x", true},      {"", "", true},          {"", "x", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.text);
    EXPECT_EQ(rt::label_glob_match(c.pattern, c.text), c.match);
  }
}

}  // namespace
