// Exactly one reply per call.
#include <gtest/gtest.h>

#include <thread>

#include "runtime/invoke.hpp"

namespace {

// Records each reply text; the test keeps the shared_ptr, so it can read the replies after the
// responder is gone.
struct Recorder : rt::Responder::Sink {
  std::vector<std::string> resolved, rejected;
  void resolve_json(std::string json_text) override { resolved.push_back(std::move(json_text)); }
  void reject(std::string message) override { rejected.push_back(std::move(message)); }
};

TEST(Responder, FirstReplyWinsAndLaterOnesAreIgnored) {
  auto sink = std::make_shared<Recorder>();
  {
    rt::Responder r(sink);
    // ordered_json keeps the keys as inserted, which the exact text checked below relies on.
    rt::ordered_json value = {{"ok", true}, {"status", 200}, {"latency_ms", 3}};
    r.resolve(value);
    // After the first reply, replied is true and the reject and resolve that follow reach no sink.
    EXPECT_TRUE(r.replied());
    r.reject("late");
    r.resolve(nullptr);
  }
  ASSERT_EQ(sink->resolved.size(), 1u);
  EXPECT_EQ(sink->resolved[0], R"({"ok":true,"status":200,"latency_ms":3})");  // record order kept
  EXPECT_TRUE(sink->rejected.empty());
}

TEST(Responder, DroppedWithoutReplyRejects) {
  auto sink = std::make_shared<Recorder>();
  { rt::Responder r(sink); }
  ASSERT_EQ(sink->rejected.size(), 1u);
  EXPECT_EQ(sink->rejected[0], "command dropped without reply");
}

TEST(Responder, MovingCarriesTheCallAndAssigningOverAPendingOneRejectsIt) {
  auto first = std::make_shared<Recorder>();
  auto second = std::make_shared<Recorder>();
  rt::Responder a(first);
  rt::Responder moved(std::move(a));
  // A moved-from responder reports replied, so its destructor sends nothing for the call it gave
  // away.
  EXPECT_TRUE(a.replied());  // NOLINT(bugprone-use-after-move): the moved-from one holds no call
  rt::Responder b(second);
  b = std::move(moved);  // b's own pending call is rejected, then b carries the first call
  ASSERT_EQ(second->rejected.size(), 1u);
  // This reject reaches first's sink, since b now carries the first call.
  b.reject("open: No such file or directory");
  ASSERT_EQ(first->rejected.size(), 1u);
  EXPECT_EQ(first->rejected[0], "open: No such file or directory");
}

TEST(Responder, InvalidUtf8InAValueStillReplies) {
  auto sink = std::make_shared<Recorder>();
  rt::Responder r(sink);
  // The byte 0xff is not valid UTF-8; the reply still goes out and parses as a JSON string.
  r.resolve(rt::ordered_json(std::string("name \xff.txt")));
  ASSERT_EQ(sink->resolved.size(), 1u);
  EXPECT_TRUE(nlohmann::json::parse(sink->resolved[0]).is_string());
}

TEST(Responder, ReplyFromAnotherThread) {
  auto sink = std::make_shared<Recorder>();
  rt::Responder r(sink);
  // The responder is moved into the thread's lambda, so the reply comes from that thread; join
  // makes the sink safe to read afterwards.
  std::thread([r = std::move(r)]() mutable { r.resolve_raw("[1,2]"); }).join();
  ASSERT_EQ(sink->resolved.size(), 1u);
  EXPECT_EQ(sink->resolved[0], "[1,2]");
}

}  // namespace
