// Which page messages the bridge admits, and what its replies look like.
#include <gtest/gtest.h>

#include "runtime/ipc.hpp"

namespace {

using nlohmann::json;
using namespace std::string_literals;

// The only window label the fixtures treat as known. Each IpcCaller keeps its address, so it has
// to outlive every caller; a namespace-scope constant does.
const std::vector<std::string> kWindows{"main"};

// Builds a caller that passes by default: the app's own page in window "main", with the expected
// secret and the app origin. Each refusal case changes just one of these.
rt::IpcCaller caller(std::string_view uri = "varnu://localhost/index.html", std::string_view window = "main") {
  return rt::IpcCaller{uri, window, "s3cret", "varnu://localhost", &kWindows};
}

// Builds a well-formed message object whose defaults carry the matching secret and a two-character
// argument text. A case can change or null one field at a time, and std::nullopt stands for a
// field the reader could not take.
rt::IpcFields fields(std::optional<std::string> cmd, std::optional<std::string> secret = "s3cret",
                     std::optional<std::size_t> args_length = 2) {
  rt::IpcFields f;
  f.is_object = true;
  f.cmd = std::move(cmd);
  f.secret = std::move(secret);
  f.args_length = args_length;
  return f;
}

TEST(IpcMessage, AdmitsTheAppsOwnPageWithTheSecret) {
  // An admitted call gives a result holding true. Refusals and malformed messages come back as an
  // error text instead.
  auto r = rt::check_ipc_caller(fields("ping_backend"), caller());
  ASSERT_TRUE(r) << r.error();
  EXPECT_TRUE(r.value());
  // Decoding the argument text is a separate step from the caller check. The command name is used
  // only in error texts, as the prefix checked in the argument cases below shows.
  auto args = rt::decode_ipc_args("ping_backend", R"({"url":"http://127.0.0.1"})");
  ASSERT_TRUE(args) << args.error();
  EXPECT_EQ(args.value(), (json{{"url", "http://127.0.0.1"}}));
}

TEST(IpcMessage, RefusesCallsFromElsewhereAsNotAllowed) {
  struct Case {
    const char* why;
    rt::IpcFields message;
    rt::IpcCaller from;
  };
  // Every refusal has to give the same text, naming only the command. A caller therefore cannot
  // tell from the reply which check failed.
  const Case cases[] = {
      {"wrong secret", fields("upload_drop", "s3creT"), caller()},
      {"secret prefix", fields("upload_drop", "s3cre"), caller()},
      {"no secret (absent, not a text or too long)", fields("upload_drop", std::nullopt), caller()},
      {"other origin", fields("upload_drop"), caller("https://evil.example/index.html")},
      {"other host on our scheme", fields("upload_drop"), caller("varnu://evil/index.html")},
      {"origin lookalike", fields("upload_drop"), caller("varnu://localhost.evil.example/x")},
      {"no page", fields("upload_drop"), caller("")},
      {"other window", fields("upload_drop"), caller("varnu://localhost/", "second")},
      // Who is calling is decided first: an oversized or missing argument text from elsewhere is refused the same.
      {"other origin, huge arguments", fields("upload_drop", "s3cret", rt::kMaxArgsTextLength + 1),
       caller("https://evil.example/")},
      {"wrong secret, no arguments", fields("upload_drop", "guess", std::nullopt), caller()},
  };
  // "secret prefix" shows the secret is compared in full, not by prefix. "origin lookalike" shows
  // the host must match exactly, not merely begin with the app's host.
  for (const auto& c : cases) {
    auto r = rt::check_ipc_caller(c.message, c.from);
    ASSERT_FALSE(r) << c.why;
    EXPECT_EQ(r.error(), "Command upload_drop not allowed by ACL") << c.why;
  }
}

// An empty expected secret must not match an empty sent secret. So a runtime without a secret
// admits no caller at all.
TEST(IpcMessage, AnEmptyExpectedSecretAdmitsNothing) {
  rt::IpcCaller open = caller();
  open.expected_secret = "";
  EXPECT_FALSE(rt::check_ipc_caller(fields("x", ""), open));
}

// A default-made IpcFields counts as not an object. Each shape error names the field at fault: the
// object, then `cmd`, then `args`.
TEST(IpcMessage, MalformedMessages) {
  rt::IpcFields not_object;
  EXPECT_EQ(rt::check_ipc_caller(not_object, caller()).error(), "invalid message: expected an object");
  EXPECT_EQ(rt::check_ipc_caller(fields(std::nullopt), caller()).error(), "invalid message: `cmd` must be a string");
  // This is a malformed-message error only because the caller is admitted. The same message with a
  // wrong secret gets the ACL refusal in the cases above, so the caller is checked before `args`.
  EXPECT_EQ(rt::check_ipc_caller(fields("open_url", "s3cret", std::nullopt), caller()).error(),
            "invalid message: `args` must be JSON text");
  // The bound is inclusive: exactly kMaxArgsTextLength characters pass, and one more is refused
  // with the limit written as a number.
  EXPECT_TRUE(rt::check_ipc_caller(fields("open_url", "s3cret", rt::kMaxArgsTextLength), caller()));
  EXPECT_EQ(rt::check_ipc_caller(fields("open_url", "s3cret", rt::kMaxArgsTextLength + 1), caller()).error(),
            "invalid args for command `open_url`: the arguments are longer than 16777216 characters");
}

TEST(IpcMessage, ArgumentTexts) {
  struct Case {
    std::string text;
    std::optional<json> value;  // nullopt: refused with `error`
    std::string error;
  };
  // 128 opening brackets followed by their closers. Inside the object of the nesting case below,
  // this makes 129 levels, one past the limit.
  const std::string deep_bad = std::string(128, '[') + std::string(128, ']');
  // Far past the limit. It must still end in the ordinary depth error.
  const std::string very_deep = std::string(100000, '[') + std::string(100000, ']');
  const Case cases[] = {
      {"{}", json::object(), ""},
      {"null", json::object(), ""},
      {R"({"a":[1,{"b":"]]]]"}]})", json{{"a", json::array({1, json{{"b", "]]]]"}}})}}, ""},
      {R"({"s":"\"[[[[[[[["})", json{{"s", "\"[[[[[[[["}}, ""},
      {"[]", std::nullopt, "expected a JSON object"},
      {"5", std::nullopt, "expected a JSON object"},
      {"", std::nullopt, "not valid JSON"},
      {"{", std::nullopt, "not valid JSON"},
      {R"({"a":1} x)", std::nullopt, "not valid JSON"},
      // The text is read to its end: a NUL ends nothing, and what follows the value is refused like any junk.
      {"{\"path\":\"/etc/hostname\"}\0junk"s, std::nullopt, "not valid JSON"},
      {"{\"path\":\"/etc/hostname\"}junk", std::nullopt, "not valid JSON"},
      {"{}\0"s, std::nullopt, "not valid JSON"},
      {"null\0{}"s, std::nullopt, "not valid JSON"},
      {"\0"s, std::nullopt, "not valid JSON"},
      {"{\"a\":\"x\0y\"}"s, std::nullopt, "not valid JSON"},
      {R"({"a":"x\u0000y"})", json{{"a", std::string("x\0y", 3)}}, ""},
      {"{\"a\":" + deep_bad + "}", std::nullopt, "nested deeper than 128 levels"},
      {very_deep, std::nullopt, "nested deeper than 128 levels"},
  };
  for (const auto& c : cases) {
    auto r = rt::decode_ipc_args("cmd", c.text);
    if (c.value) {
      ASSERT_TRUE(r) << c.text << ": " << r.error();
      EXPECT_EQ(r.value(), *c.value) << c.text;
    } else {
      // Only the first 40 characters are printed on failure, since the deep cases run to 200000
      // characters.
      ASSERT_FALSE(r) << c.text.substr(0, 40);
      EXPECT_EQ(r.error(), "invalid args for command `cmd`: " + c.error) << c.text.substr(0, 40);
    }
  }
  // The limit itself is allowed: the object and 127 arrays inside it.
  auto at_limit = rt::decode_ipc_args("cmd", "{\"a\":" + std::string(127, '[') + std::string(127, ']') + "}");
  ASSERT_TRUE(at_limit) << at_limit.error();
  EXPECT_TRUE(at_limit.value().is_object());
}

// json_nesting_depth counts the deepest open bracket or brace outside string literals. Empty text
// has depth 0.
TEST(IpcMessage, NestingDepth) {
  EXPECT_EQ(rt::json_nesting_depth("", 10), 0);
  EXPECT_EQ(rt::json_nesting_depth("{}", 10), 1);
  // Tracing the brackets: `{` gives 1, `[` gives 2, `{}` reaches 3, and `[[]]` reaches 4, the
  // maximum.
  EXPECT_EQ(rt::json_nesting_depth(R"({"a":[{},[[]]]})", 10), 4);
  // Brackets inside strings are skipped. "\\" checks that an escaped backslash does not make the
  // next quote count as escaped, so the string still closes there.
  EXPECT_EQ(rt::json_nesting_depth(R"(["[[[", "\\", "\"{{"])", 10), 1);
  // The result stops at one past the cap: 50 brackets with cap 10 report 11. That is enough to
  // tell "too deep".
  EXPECT_EQ(rt::json_nesting_depth(std::string(50, '['), 10), 11);
}

// origin_of lowercases the scheme and host and drops the path, query and fragment. An explicit
// port is kept. It gives empty text for addresses with no authority or with user info.
TEST(IpcMessage, OriginOf) {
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

// The ok envelope embeds the value text as JSON, and empty text becomes null. The error envelope
// carries its cause as an escaped JSON string.
TEST(IpcReply, EnvelopesAreJsonTheScriptCanRead) {
  EXPECT_EQ(json::parse(rt::reply_envelope_ok(R"({"b":1,"a":[2]})")),
            (json{{"ok", true}, {"value", {{"b", 1}, {"a", {2}}}}}));
  EXPECT_EQ(json::parse(rt::reply_envelope_ok("")), (json{{"ok", true}, {"value", nullptr}}));
  auto error = json::parse(rt::reply_envelope_error("read failed: \"x\"\n"));
  EXPECT_EQ(error, (json{{"ok", false}, {"error", "read failed: \"x\"\n"}}));
  // Invalid UTF-8 in a cause from the system must not stop the reply.
  auto bad = json::parse(rt::reply_envelope_error(std::string("open: \xff\xfe name")));
  // Only the envelope's shape is pinned here; how the invalid bytes are rendered is left open.
  EXPECT_FALSE(bad["ok"].get<bool>());
  EXPECT_TRUE(bad["error"].is_string());
}

// Every marker of the template must be replaced. Each value appears as a JSON string literal, so a
// quote in a label becomes \" instead of ending the string.
TEST(BridgeScript, CarriesTheValuesAsJsonStringsAndNoMarkers) {
  std::string script = rt::bridge_script("varnu://localhost", "abc123", "ma\"in", "main");
  EXPECT_EQ(script.find("__RT_ORIGIN__"), std::string::npos);
  EXPECT_EQ(script.find("__RT_SECRET__"), std::string::npos);
  EXPECT_EQ(script.find("__RT_WINDOW_LABEL__"), std::string::npos);
  EXPECT_EQ(script.find("__RT_WEBVIEW_LABEL__"), std::string::npos);
  EXPECT_NE(script.find("var ORIGIN = \"varnu://localhost\";"), std::string::npos);
  EXPECT_NE(script.find("var SECRET = \"abc123\";"), std::string::npos);
  EXPECT_NE(script.find("var WINDOW_LABEL = \"ma\\\"in\";"), std::string::npos);
  // The page refuses over-long arguments with the runtime's own bound and reason.
  EXPECT_EQ(script.find("__RT_MAX_ARGS_LENGTH__"), std::string::npos);
  EXPECT_EQ(script.find("__RT_ARGS_TOO_LONG__"), std::string::npos);
  // The page gets the same numeric bound as the runtime. Its refusal reason is embedded as a JSON
  // string.
  EXPECT_NE(script.find("var MAX_ARGS_LENGTH = " + std::to_string(rt::kMaxArgsTextLength) + ";"), std::string::npos);
  EXPECT_NE(script.find("var ARGS_TOO_LONG = " + json(rt::args_too_long_reason()).dump() + ";"), std::string::npos);
  EXPECT_EQ(rt::args_too_long_reason(), "the arguments are longer than 16777216 characters");
}

}  // namespace
