// Which page messages the bridge admits, and what its replies look like.
#include <gtest/gtest.h>

#include "runtime/ipc.hpp"

namespace {

using nlohmann::json;

// caller() stores a pointer to this list, so it must outlive every IpcCaller built from it.
const std::vector<std::string> kWindows{"main"};

// By default the caller is the app's own page in window "main". The third field is the expected
// secret, as the empty-secret test shows.
rt::IpcCaller caller(std::string_view uri = "varnu://localhost/index.html", std::string_view window = "main") {
  return rt::IpcCaller{uri, window, "s3cret", "varnu://localhost", &kWindows};
}

// An admitted message hands back cmd and args unchanged. It is marked local because the page's
// origin equals the app's origin.
TEST(IpcMessage, AdmitsTheAppsOwnPageWithTheSecret) {
  auto r = rt::check_ipc_message(json{{"cmd", "ping_backend"}, {"args", {{"url", "http://127.0.0.1"}}}, {"secret", "s3cret"}},
                                 caller());
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->cmd, "ping_backend");
  EXPECT_EQ(r->args, (json{{"url", "http://127.0.0.1"}}));
  EXPECT_TRUE(r->origin_is_local);
}

TEST(IpcMessage, RefusesCallsFromElsewhereAsNotAllowed) {
  struct Case {
    const char* why;
    json message;
    rt::IpcCaller from;
  };
  // Every refusal gives the same ACL text, whatever check failed. The cases cover these ways to
  // fail: a secret that differs in case or is only a prefix, a missing secret, a secret that is
  // not a string, an origin that differs by scheme or host or only looks alike, an empty page URI,
  // and a window that is not in the list.
  const Case cases[] = {
      {"wrong secret", json{{"cmd", "upload_drop"}, {"secret", "s3creT"}}, caller()},
      {"secret prefix", json{{"cmd", "upload_drop"}, {"secret", "s3cre"}}, caller()},
      {"no secret", json{{"cmd", "upload_drop"}}, caller()},
      {"secret not a text", json{{"cmd", "upload_drop"}, {"secret", 1}}, caller()},
      {"other origin", json{{"cmd", "upload_drop"}, {"secret", "s3cret"}}, caller("https://evil.example/index.html")},
      {"other host on our scheme", json{{"cmd", "upload_drop"}, {"secret", "s3cret"}}, caller("varnu://evil/index.html")},
      {"origin lookalike", json{{"cmd", "upload_drop"}, {"secret", "s3cret"}},
       caller("varnu://localhost.evil.example/x")},
      {"no page", json{{"cmd", "upload_drop"}, {"secret", "s3cret"}}, caller("")},
      {"other window", json{{"cmd", "upload_drop"}, {"secret", "s3cret"}}, caller("varnu://localhost/", "second")},
  };
  for (const auto& c : cases) {
    auto r = rt::check_ipc_message(c.message, c.from);
    // ASSERT stops at the first case that is wrongly admitted; `why` names it.
    ASSERT_FALSE(r) << c.why;
    EXPECT_EQ(r.error(), "Command upload_drop not allowed by ACL") << c.why;
  }
}

TEST(IpcMessage, AnEmptyExpectedSecretAdmitsNothing) {
  rt::IpcCaller open = caller();
  open.expected_secret = "";
  // Even a message whose secret is the same empty string is refused.
  EXPECT_FALSE(rt::check_ipc_message(json{{"cmd", "x"}, {"secret", ""}}, open));
}

TEST(IpcMessage, MalformedMessagesAndArguments) {
  // Malformed shapes get their own texts, not the ACL text. This holds for a non-object message
  // and for `cmd` missing or not a string.
  EXPECT_EQ(rt::check_ipc_message(json::array(), caller()).error(), "invalid message: expected an object");
  EXPECT_EQ(rt::check_ipc_message(json{{"secret", "s3cret"}}, caller()).error(),
            "invalid message: `cmd` must be a string");
  EXPECT_EQ(rt::check_ipc_message(json{{"cmd", 5}, {"secret", "s3cret"}}, caller()).error(),
            "invalid message: `cmd` must be a string");
  // Args given as an array are refused. Null args, like absent args, become an empty object.
  auto list = rt::check_ipc_message(json{{"cmd", "open_url"}, {"args", json::array()}, {"secret", "s3cret"}}, caller());
  ASSERT_FALSE(list);
  EXPECT_EQ(list.error(), "invalid args for command `open_url`: expected a JSON object");
  for (const json& absent : {json(nullptr)}) {
    auto r = rt::check_ipc_message(json{{"cmd", "capture_screenshot"}, {"args", absent}, {"secret", "s3cret"}}, caller());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->args, json::object());
  }
  auto none = rt::check_ipc_message(json{{"cmd", "capture_screenshot"}, {"secret", "s3cret"}}, caller());
  ASSERT_TRUE(none);
  EXPECT_EQ(none->args, json::object());
}

TEST(IpcMessage, OriginOf) {
  // The scheme and host are lowercased, and the path, query and fragment are dropped. An explicit
  // port is kept. URIs without a host, empty ones and ones with user info all give an empty
  // origin.
  const std::pair<const char*, const char*> cases[] = {
      {"varnu://localhost/index.html", "varnu://localhost"},
      {"VARNU://LocalHost/x?y#z", "varnu://localhost"},
      {"http://127.0.0.1:8080/health", "http://127.0.0.1:8080"},
      {"https://a.example", "https://a.example"},
      {"about:blank", ""},
      {"file:///etc/passwd", ""},
      {"", ""},
      {"http://user@host/", ""},
  };
  for (const auto& [uri, origin] : cases) EXPECT_EQ(rt::origin_of(uri), origin) << uri;
}

TEST(IpcReply, EnvelopesAreJsonTheScriptCanRead) {
  // The ok envelope parses its text as JSON; empty text becomes a null value. The error envelope
  // carries its message verbatim, quotes and newline included.
  EXPECT_EQ(json::parse(rt::reply_envelope_ok(R"({"b":1,"a":[2]})")), (json{{"ok", true}, {"value", {{"b", 1}, {"a", {2}}}}}));
  EXPECT_EQ(json::parse(rt::reply_envelope_ok("")), (json{{"ok", true}, {"value", nullptr}}));
  auto error = json::parse(rt::reply_envelope_error("read failed: \"x\"\n"));
  EXPECT_EQ(error, (json{{"ok", false}, {"error", "read failed: \"x\"\n"}}));
  // Invalid UTF-8 in a cause from the system must not stop the reply.
  auto bad = json::parse(rt::reply_envelope_error(std::string("open: \xff\xfe name")));
  EXPECT_FALSE(bad["ok"].get<bool>());
  EXPECT_TRUE(bad["error"].is_string());
}

// All four markers must be replaced. Values go in as JSON string literals, so the quote in the
// window label comes out escaped as \".
TEST(BridgeScript, CarriesTheValuesAsJsonStringsAndNoMarkers) {
  std::string script = rt::bridge_script("varnu://localhost", "abc123", "ma\"in", "main");
  EXPECT_EQ(script.find("__RT_ORIGIN__"), std::string::npos);
  EXPECT_EQ(script.find("__RT_SECRET__"), std::string::npos);
  EXPECT_EQ(script.find("__RT_WINDOW_LABEL__"), std::string::npos);
  EXPECT_EQ(script.find("__RT_WEBVIEW_LABEL__"), std::string::npos);
  EXPECT_NE(script.find("var ORIGIN = \"varnu://localhost\";"), std::string::npos);
  EXPECT_NE(script.find("var SECRET = \"abc123\";"), std::string::npos);
  EXPECT_NE(script.find("var WINDOW_LABEL = \"ma\\\"in\";"), std::string::npos);
}

}  // namespace
