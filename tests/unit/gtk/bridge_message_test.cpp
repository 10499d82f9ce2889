// Reading a script message off the page: each text whole, NULs included, and nothing beyond the bounds copied out.
#include <gtest/gtest.h>

#include <string>

#include "bridge_message.hpp"

namespace {

using namespace std::string_literals;

// A message as the page would post it, built in a context of the test's own (the engine makes WebKit's).
struct Posted {
  // Each Posted owns a fresh JSC context; the destructor releases the value first and then its
  // context.
  JSCContext* context = jsc_context_new();
  JSCValue* value = nullptr;
  // A length of -1 has jsc_context_evaluate read the script up to its terminating NUL. The
  // parentheses around each object literal make it evaluate as an expression, not as a block.
  explicit Posted(const char* script) { value = jsc_context_evaluate(context, script, -1); }
  ~Posted() {
    g_clear_object(&value);
    g_clear_object(&context);
  }
};

TEST(BridgeMessage, TextsAreReadWholeWithTheirNuls) {
  Posted m(R"js(({ cmd: "read_dropped_file\u0000junk", secret: "s3cret\u0000more", args: "{\"a\":\"x\u0000y\"}" }))js");
  const rt::IpcFields fields = rt::detail::message_fields(m.value);
  EXPECT_TRUE(fields.is_object);
  EXPECT_EQ(fields.cmd, "read_dropped_file\0junk"s);
  EXPECT_EQ(fields.secret, "s3cret\0more"s);
  // args_length counts the NUL: {"a":"x\0y"} is 11 bytes.
  EXPECT_EQ(fields.args_length, 11u);
  EXPECT_EQ(rt::detail::message_args(m.value), "{\"a\":\"x\0y\"}"s);
}

TEST(BridgeMessage, ArgumentsWithANulAfterTheValueAreRefusedAsJunkAfterItIs) {
  Posted nul(R"js(({ cmd: "read_dropped_file", args: "{\"path\":\"/etc/hostname\"}\u0000junk" }))js");
  Posted junk(R"js(({ cmd: "read_dropped_file", args: "{\"path\":\"/etc/hostname\"}junk" }))js");
  const std::string read = rt::detail::message_args(nul.value);
  EXPECT_EQ(read, "{\"path\":\"/etc/hostname\"}\0junk"s);
  // The args text keeps its NUL and the junk after it, so the decoder sees trailing bytes and
  // refuses it just as it refuses plain junk.
  auto with_nul = rt::decode_ipc_args("read_dropped_file", read);
  auto with_junk = rt::decode_ipc_args("read_dropped_file", rt::detail::message_args(junk.value));
  ASSERT_FALSE(with_nul) << with_nul.value().dump();
  ASSERT_FALSE(with_junk);
  EXPECT_EQ(with_nul.error(), with_junk.error());
  EXPECT_EQ(with_nul.error(), "invalid args for command `read_dropped_file`: not valid JSON");
}

TEST(BridgeMessage, ASecretWithANulAndMoreIsNoLongerTheSecret) {
  Posted m(R"js(({ cmd: "x", secret: "s3cret\u0000junk", args: "{}" }))js");
  const rt::IpcFields fields = rt::detail::message_fields(m.value);
  const std::vector<std::string> windows{"main"};
  rt::IpcCaller caller{"varnu://localhost/index.html", "main", "s3cret", "varnu://localhost", &windows};
  // The secret is read whole, NUL and junk included, so it differs from the caller's secret and
  // the ACL check refuses the call.
  auto checked = rt::check_ipc_caller(fields, caller);
  ASSERT_FALSE(checked);
  EXPECT_EQ(checked.error(), "Command x not allowed by ACL");
}

TEST(BridgeMessage, FieldsOfTheWrongTypeOrOverTheirBoundAreAbsent) {
  // A cmd of 257 characters is over its bound, secret is a number and args an object. Each field
  // is then absent and message_args gives an empty text, while the message still counts as an
  // object.
  Posted m(R"js(({ cmd: "c".repeat(257), secret: 5, args: { not: "text" } }))js");
  const rt::IpcFields fields = rt::detail::message_fields(m.value);
  EXPECT_TRUE(fields.is_object);
  EXPECT_EQ(fields.cmd, std::nullopt);
  EXPECT_EQ(fields.secret, std::nullopt);
  EXPECT_EQ(fields.args_length, std::nullopt);
  EXPECT_EQ(rt::detail::message_args(m.value), "");
  // Arrays, strings, functions and null are not objects, so none of them counts as a message.
  for (const char* not_a_message : {"[1, 2]", "'text'", "(() => 1)", "null"}) {
    Posted other(not_a_message);
    EXPECT_FALSE(rt::detail::message_fields(other.value).is_object) << not_a_message;
  }
}

}  // namespace
