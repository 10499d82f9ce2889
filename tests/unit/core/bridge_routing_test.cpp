// Where a page's message goes, with stand-ins for the plugins, the ACL and the app's handler.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bridge_routing.hpp"

namespace {

const std::vector<std::string> kWindows = {"main"};
const rt::AclScope kGlobalScope{{"$APPDATA/**"}, {}};

struct Answer {
  int replies = 0;
  bool resolved = false;
  std::string text;
};

struct RecordingSink final : rt::Responder::Sink {
  explicit RecordingSink(std::shared_ptr<Answer> a) : answer(std::move(a)) {}
  void resolve_json(std::string json_text) override {
    ++answer->replies;
    answer->resolved = true;
    answer->text = std::move(json_text);
  }
  void reject(std::string message) override {
    ++answer->replies;
    answer->text = std::move(message);
  }
  std::shared_ptr<Answer> answer;
};

// One routed message and everything that was seen of it.
struct Routed {
  std::shared_ptr<Answer> answer = std::make_shared<Answer>();
  std::vector<std::string> refusals;
  int args_reads = 0;
  int replies_opened = 0;
  std::vector<std::string> plugin_calls;  // "<plugin>|<command>"
  std::vector<std::string> resolved_keys;
  bool resolved_registered = false;
  const rt::AclScope* scope_seen = nullptr;
  rt::Invocation app_call;  // what the app's handler was given
  bool app_called = false;
};

struct Scenario {
  std::string cmd = "upload_drop";
  std::string secret = "s3cret";
  std::string args = "{}";
  std::string page = "varnu://localhost/chats";
  bool acl_allows = true;
  bool with_handler = true;
  std::function<bool(rt::Invocation&)> app = [](rt::Invocation& inv) {
    inv.responder.resolve(rt::ordered_json("done"));
    return true;
  };
  std::function<bool(std::string_view, rt::Invocation&)> plugin = [](std::string_view command, rt::Invocation& inv) {
    if (command != "set_title") return false;
    inv.responder.resolve(rt::ordered_json(nullptr));
    return true;
  };
};

std::unique_ptr<Routed> route(const Scenario& s) {
  auto r = std::make_unique<Routed>();
  rt::BridgeMessage message;
  message.fields.is_object = true;
  message.fields.cmd = s.cmd;
  message.fields.secret = s.secret;
  message.fields.args_length = s.args.size();
  message.caller = rt::IpcCaller{s.page, "main", "s3cret", "varnu://localhost", &kWindows};
  message.window_label = "main";
  message.webview_label = "main";
  message.read_args = [&r, &s] {
    ++r->args_reads;
    return s.args;
  };
  message.open_reply = [&r] {
    ++r->replies_opened;
    return rt::Responder(std::make_shared<RecordingSink>(r->answer));
  };
  message.refuse = [&r](const std::string& envelope) { r->refusals.push_back(envelope); };

  rt::BridgeTargets targets;
  targets.has_plugin = [](std::string_view name) { return name == "window"; };
  targets.resolve = [&r, &s](std::string_view key, bool registered, std::string_view, std::string_view, bool) {
    r->resolved_keys.emplace_back(key);
    r->resolved_registered = registered;
    rt::AclVerdict verdict;
    verdict.allowed = s.acl_allows;
    if (!s.acl_allows) verdict.error = "Command " + std::string(key) + " not allowed by ACL";
    verdict.global_scope = &kGlobalScope;
    return verdict;
  };
  targets.run_plugin = [&r, &s](std::string_view plugin, std::string_view command, rt::Invocation& inv,
                                const rt::AclScope* scope) {
    r->plugin_calls.push_back(std::string(plugin) + "|" + std::string(command));
    r->scope_seen = scope;
    return s.plugin(command, inv);
  };
  if (s.with_handler) {
    targets.run_command = [&r, &s](rt::Invocation& inv) {
      r->app_called = true;
      r->app_call.command = inv.command;
      r->app_call.args = inv.args;
      r->app_call.window_label = inv.window_label;
      r->app_call.webview_label = inv.webview_label;
      r->app_call.origin = inv.origin;
      return s.app(inv);
    };
  }
  rt::route_bridge_message(std::move(message), targets);
  return r;
}

TEST(BridgeRouting, RefusedMessagesAreAnsweredAtOnceWithoutReadingTheirArguments) {
  struct Case {
    const char* what;
    Scenario setup;
    std::string envelope;
    int args_reads;
  };
  Scenario wrong_secret;
  wrong_secret.secret = "guess";
  Scenario other_origin;
  other_origin.page = "https://example.com/";
  Scenario bad_json;
  bad_json.args = "{not json";
  Scenario not_an_object;
  not_an_object.args = "[1]";
  // A NUL after the value ends nothing: the message is decided on its whole text, as one with junk after it is.
  Scenario nul_then_junk;
  nul_then_junk.args = std::string("{\"path\":\"/etc/hostname\"}\0junk", 29);
  const Case cases[] = {
      {"a wrong secret", wrong_secret, rt::reply_envelope_error("Command upload_drop not allowed by ACL"), 0},
      {"a page of another origin", other_origin, rt::reply_envelope_error("Command upload_drop not allowed by ACL"), 0},
      {"arguments that are not JSON", bad_json,
       rt::reply_envelope_error(rt::decode_ipc_args("upload_drop", "{not json").error()), 1},
      {"arguments that are not an object", not_an_object,
       rt::reply_envelope_error(rt::decode_ipc_args("upload_drop", "[1]").error()), 1},
      {"arguments with a NUL and more after the value", nul_then_junk,
       rt::reply_envelope_error(rt::decode_ipc_args("upload_drop", R"({"path":"/etc/hostname"}junk)").error()), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = route(c.setup);
    ASSERT_EQ(r->refusals.size(), 1u);
    EXPECT_EQ(r->refusals[0], c.envelope);
    EXPECT_NE(r->refusals[0].find(R"("ok":false)"), std::string::npos) << r->refusals[0];
    EXPECT_EQ(r->args_reads, c.args_reads);
    EXPECT_EQ(r->replies_opened, 0);
    EXPECT_FALSE(r->app_called);
    EXPECT_TRUE(r->plugin_calls.empty());
  }
}

TEST(BridgeRouting, AppCommandsReachTheHandlerWithTheirCallerOrAreNotFound) {
  Scenario ok;
  ok.args = R"({"url":"http://127.0.0.1:8080"})";
  auto r = route(ok);
  ASSERT_TRUE(r->app_called);
  EXPECT_EQ(r->app_call.command, "upload_drop");
  EXPECT_EQ(r->app_call.args, nlohmann::json({{"url", "http://127.0.0.1:8080"}}));
  EXPECT_EQ(r->app_call.window_label, "main");
  EXPECT_EQ(r->app_call.webview_label, "main");
  EXPECT_EQ(r->app_call.origin, "varnu://localhost");
  EXPECT_EQ(r->answer->replies, 1);
  EXPECT_TRUE(r->answer->resolved);
  EXPECT_EQ(r->answer->text, "\"done\"");
  EXPECT_TRUE(r->resolved_keys.empty()) << "the ACL decides plugin calls only";

  Scenario null_args;
  null_args.args = "null";
  EXPECT_EQ(route(null_args)->app_call.args, nlohmann::json::object());

  Scenario unknown;
  unknown.cmd = "no_such_command";
  unknown.app = [](rt::Invocation&) { return false; };
  auto u = route(unknown);
  EXPECT_EQ(u->answer->replies, 1);
  EXPECT_FALSE(u->answer->resolved);
  EXPECT_EQ(u->answer->text, "Command no_such_command not found");

  Scenario no_handler;
  no_handler.with_handler = false;
  auto n = route(no_handler);
  EXPECT_EQ(n->answer->text, "Command upload_drop not found");
  EXPECT_EQ(n->answer->replies, 1);
}

TEST(BridgeRouting, PluginCallsGoThroughTheAcl) {
  struct Case {
    const char* what;
    std::string cmd;
    bool acl_allows;
    std::vector<std::string> plugin_calls;
    bool registered;
    bool resolved;
    std::string text;
  };
  const Case cases[] = {
      {"admitted and known", "plugin:window|set_title", true, {"window|set_title"}, true, true, "null"},
      {"refused by the ACL",
       "plugin:window|set_title",
       false,
       {},
       true,
       false,
       "Command plugin:window|set_title not allowed by ACL"},
      {"a command the plugin does not know",
       "plugin:window|fly",
       true,
       {"window|fly"},
       true,
       false,
       "Command plugin:window|fly not found"},
      {"a plugin that is not registered",
       "plugin:ghost|set_title",
       true,
       {},
       false,
       false,
       "Command plugin:ghost|set_title not found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Scenario s;
    s.cmd = c.cmd;
    s.acl_allows = c.acl_allows;
    auto r = route(s);
    EXPECT_EQ(r->resolved_keys, std::vector<std::string>{c.cmd});
    EXPECT_EQ(r->resolved_registered, c.registered);
    EXPECT_EQ(r->plugin_calls, c.plugin_calls);
    if (!c.plugin_calls.empty()) {
      EXPECT_EQ(r->scope_seen, &kGlobalScope);
    }
    EXPECT_FALSE(r->app_called);
    EXPECT_EQ(r->answer->replies, 1);
    EXPECT_EQ(r->answer->resolved, c.resolved);
    EXPECT_EQ(r->answer->text, c.text);
  }
}

TEST(BridgeRouting, ATargetThatThrowsIsAnsweredWithARefusal) {
  Scenario throws_error;
  throws_error.app = [](rt::Invocation&) -> bool { throw std::runtime_error("boom"); };
  auto a = route(throws_error);
  EXPECT_EQ(a->answer->replies, 1);
  EXPECT_EQ(a->answer->text, "command failed: boom");

  Scenario throws_other;
  throws_other.cmd = "plugin:window|set_title";
  throws_other.plugin = [](std::string_view, rt::Invocation&) -> bool { throw 7; };
  auto b = route(throws_other);
  EXPECT_EQ(b->answer->replies, 1);
  EXPECT_EQ(b->answer->text, "command failed");

  // A target that answered before throwing keeps its answer.
  Scenario answered_then_threw;
  answered_then_threw.app = [](rt::Invocation& inv) -> bool {
    inv.responder.resolve(rt::ordered_json(1));
    throw std::runtime_error("late");
  };
  auto c = route(answered_then_threw);
  EXPECT_EQ(c->answer->replies, 1);
  EXPECT_TRUE(c->answer->resolved);
  EXPECT_EQ(c->answer->text, "1");
}

}  // namespace
