#include <gtest/gtest.h>

#include <chrono>

#include "commands/commands.hpp"
#include "commands/dispatch.hpp"
#include "queued_pools.hpp"
#include "support.hpp"

using testsupport::Call;

TEST(Dispatch, UnknownNamesAreLeftUntouched) {
  testsupport::QueuedPools queues;
  const TaskPools pools = queues.pools();
  for (const std::string& name :
       std::vector<std::string>{"Open_url", "open_url ", " open_url", "OPEN_URL", "upload_drops", "ping", "",
                                "read_dropped_fil", "capture_screenshoT", std::string("open_url\0", 9), "plugin:x|y"}) {
    Call call(name, nlohmann::json::object());
    EXPECT_FALSE(dispatch_command(call.inv, pools)) << name;
    EXPECT_FALSE(call.inv.responder.replied()) << name;  // still there for the runtime's not-found answer
    EXPECT_EQ(call.sink->replies, 0) << name;
    // Nothing was queued, so run_pending finds no task and returns false.
    EXPECT_FALSE(queues.run_pending());
  }
}

TEST(Dispatch, KnownNamesReturnAtOnceAndReplyExactlyOnce) {
  testsupport::QueuedPools queues;
  const TaskPools pools = queues.pools();
  const std::string dir = testsupport::temp_dir();
  testsupport::write_file(dir + "/f.txt", "text");
  struct Case {
    std::string name;
    nlohmann::json args;
    bool resolved;
    std::string text;
    const char* pool;  // where the task waits: network waits never share threads with local or file work, and
                       // probes never wait behind them
  };
  // Argument errors also reach the page only from inside the queued task, as a rejection. With an
  // empty `paths` list, upload_drop resolves to the empty array "[]".
  const Case cases[] = {
      {"capture_screenshot", {{"x", 1}}, false, "screenshot capture is only available on macOS in this build", "local"},
      {"ping_backend", nlohmann::json::object(), false,
       "invalid args `url` for command `ping_backend`: command ping_backend missing required key url", "probe"},
      {"ping_backend",
       {{"url", 5}},
       false,
       "invalid args `url` for command `ping_backend`: invalid type: integer `5`, expected a string",
       "probe"},
      {"upload_drop", nlohmann::json::object(), false,
       "invalid args `args` for command `upload_drop`: command upload_drop missing required key args", "network"},
      {"upload_drop",
       {{"args", {{"paths", nlohmann::json::array()}, {"backendUrl", "http://127.0.0.1:1"}, {"projectId", "p"}}}},
       true,
       "[]",
       "network"},
      {"read_dropped_file", {{"path", dir + "/f.txt"}, {"maxBytes", nullptr}}, true, "\"text\"", "blocking"},
      {"open_url", {{"url", "file:///etc/passwd"}}, false, std::string(varnu::commands::kOpenRefused), "local"},
  };
  for (const auto& c : cases) {
    Call call(c.name, c.args);
    ASSERT_TRUE(dispatch_command(call.inv, pools)) << c.name;
    EXPECT_TRUE(call.inv.responder.replied()) << c.name;  // the reply channel moved into the task
    EXPECT_EQ(call.sink->replies, 0) << "dispatch must not run the command itself: " << c.name;
    // Exactly one task is queued, named by the pool it went to; even a call with bad arguments is
    // queued before its error is produced.
    EXPECT_EQ(queues.queued(), std::vector<std::string>{c.pool}) << c.name;
    // drain rather than run_pending, so any task the first one queues also runs before the reply
    // is checked.
    queues.drain();
    EXPECT_EQ(call.sink->replies, 1) << c.name;
    EXPECT_EQ(call.sink->resolved, c.resolved) << c.name;
    EXPECT_EQ(call.sink->text, c.text) << c.name;
  }
}

TEST(Dispatch, AnOpenUrlThatWaitedTooLongForAThreadIsDroppedNotRun) {
  testsupport::QueuedPools queues;
  const TaskPools pools = queues.pools();
  // A refused address shows which way the call went: dropped before running, or run and refused. The limit is
  // `kMaxQueueWait` of waiting for a thread, on the pools' clock.
  struct Case {
    std::chrono::milliseconds waited;
    std::string text;
  };
  // 0 and 9,500 ms run the call and get it refused, while 10,500 ms drops it. The two non-zero
  // waits therefore sit on either side of kMaxQueueWait.
  const Case cases[] = {
      {std::chrono::milliseconds(0), std::string(varnu::commands::kOpenRefused)},
      {std::chrono::milliseconds(9'500), std::string(varnu::commands::kOpenRefused)},
      {std::chrono::milliseconds(10'500), "dropped: the call waited too long to run"},
  };
  for (const Case& c : cases) {
    Call call("open_url", {{"url", "file:///etc/passwd"}});
    ASSERT_TRUE(dispatch_command(call.inv, pools));
    // The clock moves after queueing and before running, so the wait the task sees is exactly
    // `c.waited`.
    queues.advance(c.waited);
    queues.drain();
    EXPECT_EQ(call.sink->replies, 1) << c.waited.count();
    EXPECT_EQ(call.sink->text, c.text) << c.waited.count();
  }
}
