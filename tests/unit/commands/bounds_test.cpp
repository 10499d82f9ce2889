// Bounds of the commands' reads and requests: files that state no length, the memory all such reads share, the
// overall deadline of an upload across its redirects, and the records' key order as they leave for the page.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <optional>
#include <thread>
#include <vector>

#include "commands/commands.hpp"
#include "commands/dispatch.hpp"
#include "commands/unsized_read.hpp"
#include "queued_pools.hpp"
#include "support.hpp"
#include "support/wait.hpp"

using namespace varnu::commands;
using nlohmann::json;

namespace {

using testsupport::error_of;

class Bounds : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server = std::make_unique<testsupport::TestServer>();
    dir = testsupport::temp_dir();
  }
  static void TearDownTestSuite() { server.reset(); }
  void SetUp() override { server->reset(); }

  static json upload_args(const std::vector<std::string>& paths) {
    return json{{"args", {{"paths", paths}, {"backendUrl", server->base()}, {"projectId", "p1"}}}};
  }
  // A FIFO with a writer that stays open and writes nothing (the test holds the write end).
  static std::pair<std::string, int> silent_pipe(const std::string& name) {
    const std::string path = dir + "/" + name;
    EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
    const int writer = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    EXPECT_GE(writer, 0);
    return {path, writer};
  }

  static std::unique_ptr<testsupport::TestServer> server;
  static std::string dir;
};
std::unique_ptr<testsupport::TestServer> Bounds::server;
std::string Bounds::dir;

const std::string kNoData =
    "not read to its end within the time allowed for a "
    "file that is not a regular file";

// The error `call` ends with, run on a thread of its own; none when it has not ended within the bounded wait. A read
// that took the limits' default (30 s) instead of the time it was given would still be waiting.
template <class Call>
std::optional<std::string> error_once_ended(Call call) {
  auto answer = std::async(std::launch::async, [call] { return error_of(call()); });
  const bool ended =
      testsupport::wait_until([&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
  if (!ended) return std::nullopt;
  return answer.get();
}

TEST_F(Bounds, RegularFileStatingSizeZeroIsReadToItsEnd) {
  // procfs states size 0 for files that hold text: what is uploaded is what the file holds.
  auto out = upload_drop(upload_args({"/proc/self/status"}));
  ASSERT_TRUE(out.ok()) << error_of(out);
  const auto size = out.value().at(0).at("size").get<std::uint64_t>();
  EXPECT_GT(size, 0u);
  auto log = server->log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].body.find("\r\n\r\nName:\t"), std::string::npos);
  EXPECT_NE(log[0].body.find("filename=\"status\""), std::string::npos);
  // A truly empty file is still an upload of 0 bytes, and the budget is whole again afterwards.
  server->reset();
  const std::string empty = dir + "/empty.txt";
  testsupport::write_file(empty, "");
  out = upload_drop(upload_args({empty}));
  ASSERT_TRUE(out.ok()) << error_of(out);
  EXPECT_EQ(out.value().at(0).at("size"), 0);
  EXPECT_EQ(ReadBudget::process().in_use(), 0u);
}

TEST_F(Bounds, SpecialFileReadsEndInTime) {
  auto [fifo, writer] = silent_pipe("silent-upload");
  // A silent writer ends each read with the time bound's error, once the time given it is up.
  UploadLimits limits;
  limits.unsized_read_time = std::chrono::milliseconds(300);
  EXPECT_EQ(error_once_ended([&, fifo = fifo] { return upload_drop(upload_args({fifo}), limits); }),
            "read failed: " + fifo + ": " + kNoData);
  EXPECT_TRUE(server->log().empty());

  ReadLimits read_limits;
  read_limits.unsized_read_time = std::chrono::milliseconds(300);
  EXPECT_EQ(error_once_ended([&, fifo = fifo] {
              return read_dropped_file(json{{"path", fifo}}, read_limits);
            }),
            "read: " + kNoData);
  // Data that does come within the time is read, up to the writer's end (the writer closes a little later).
  ASSERT_EQ(::write(writer, "piped", 5), 5);
  std::thread closer([writer = writer] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ::close(writer);
  });
  limits.unsized_read_time = std::chrono::seconds(10);
  auto out = upload_drop(upload_args({fifo}), limits);
  closer.join();
  ASSERT_TRUE(out.ok()) << error_of(out);
  EXPECT_EQ(out.value().at(0).at("size"), 5);
  EXPECT_EQ(ReadBudget::process().in_use(), 0u);
}

TEST_F(Bounds, SpecialFileReadsShareOneBudget) {
  // Endless devices at once, each allowed 64 MiB, share a budget of 8 MiB: together they never hold more.
  ReadBudget budget(8u << 20);
  UploadLimits limits;
  limits.budget = &budget;
  std::vector<std::string> errors(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < errors.size(); ++i) {
    threads.emplace_back([&, i] { errors[i] = error_of(upload_drop(upload_args({"/dev/zero"}), limits)); });
  }
  for (auto& t : threads) t.join();
  for (const std::string& e : errors) {
    EXPECT_EQ(e,
              "read failed: /dev/zero: not a regular file, and other reads "
              "of such files hold the 8388608 bytes "
              "set aside for them");
  }
  EXPECT_LE(budget.peak(), budget.total());
  EXPECT_GT(budget.peak(), 0u);
  EXPECT_EQ(budget.in_use(), 0u);
  EXPECT_TRUE(server->log().empty());

  // Within the budget the per-file cap still applies, and a read that fits succeeds.
  ReadBudget roomy(8u << 20);
  limits.budget = &roomy;
  limits.max_unsized_file = (2u << 20) + 5;
  EXPECT_EQ(error_of(upload_drop(upload_args({"/dev/zero"}), limits)),
            "read failed: /dev/zero: not a regular file and larger than "
            "2097157 bytes");
  EXPECT_EQ(roomy.in_use(), 0u);

  // read_dropped_file's buffer for a device counts against the same kind of budget.
  ReadBudget tiny(1u << 10);
  ReadLimits read_limits;
  read_limits.budget = &tiny;
  EXPECT_EQ(error_of(read_dropped_file(json{{"path", "/dev/zero"}, {"maxBytes", 4096}}, read_limits)),
            "read: not a regular file, and other reads of such files hold the "
            "1024 bytes set aside for them");
  auto out = read_dropped_file(json{{"path", "/dev/zero"}, {"maxBytes", 16}}, read_limits);
  ASSERT_TRUE(out.ok()) << error_of(out);
  EXPECT_EQ(out.value().get<std::string>(), std::string(16, '\0'));
  EXPECT_EQ(tiny.in_use(), 0u);
  EXPECT_EQ(tiny.peak(), 16u);
}

TEST_F(Bounds, UnsizedBytesCopyAcrossChunks) {
  // A pipe delivering more than one chunk: the bytes come back in order across the chunk border.
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  std::string sent((UnsizedBytes::kChunk * 2) + 333, '\0');
  for (std::size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<char>((i * 7 + i / 4096) & 0xff);
  std::thread writer([&] {
    std::size_t done = 0;
    while (done < sent.size()) {
      const ssize_t n = ::write(fds[1], sent.data() + done, std::min<std::size_t>(sent.size() - done, 65536));
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::close(fds[1]);
  });
  ReadBudget budget(4u << 20);
  auto read = read_unsized(fds[0], 64u << 20, std::chrono::seconds(10), budget);
  writer.join();
  ::close(fds[0]);
  ASSERT_TRUE(read.ok()) << read.error();
  const UnsizedBytes& bytes = read.value();
  EXPECT_EQ(bytes.size(), sent.size());
  EXPECT_TRUE(bytes.to_string() == sent);
  std::string middle(10, '\0');
  EXPECT_EQ(bytes.copy_out(UnsizedBytes::kChunk - 4, middle.data(), middle.size()), 10u);
  EXPECT_EQ(middle, sent.substr(UnsizedBytes::kChunk - 4, 10));
  EXPECT_EQ(budget.in_use(), 3 * UnsizedBytes::kChunk);
}

TEST(UploadDeadline, FloorPlusTimePerMiB) {
  UploadLimits limits;
  limits.deadline_floor = std::chrono::milliseconds(1000);
  limits.deadline_per_mib = std::chrono::milliseconds(10);
  struct Case {
    std::uint64_t size;
    std::int64_t ms;
  };
  for (const Case& c : {Case{0, 1000}, Case{1, 1010}, Case{1u << 20, 1010}, Case{(1u << 20) + 1, 1020},
                        Case{1ull << 30, 1000 + 10240}}) {
    EXPECT_EQ(upload_deadline(c.size, limits).count(), c.ms) << c.size;
  }
  // The defaults let a 1 GiB file take over an hour, and a small one little more than the base deadline.
  EXPECT_GT(upload_deadline(1ull << 30, UploadLimits{}), std::chrono::hours(1));
  EXPECT_EQ(upload_deadline(10, UploadLimits{}), std::chrono::milliseconds(124'000));
}

TEST_F(Bounds, ServiceThatDripsItsAnswerHitsTheDeadline) {
  // The head at once, then a few bytes every half second: never idle long enough for the inactivity limit.
  server->script(json::array({{{"drip", true}}}));
  const std::string path = dir + "/drip.txt";
  testsupport::write_file(path, "drip");
  UploadLimits limits;
  limits.deadline_floor = std::chrono::milliseconds(1500);
  limits.deadline_per_mib = std::chrono::milliseconds(0);
  limits.inactivity = std::chrono::seconds(20);  // so only the deadline can end it this soon
  // The text names the overall deadline, so it was that limit (not the inactivity one) that ended the upload.
  EXPECT_EQ(error_of(upload_drop(upload_args({path}), limits)),
            "upload failed: Timeout was reached: Operation timed out after 1500 milliseconds");
}

TEST_F(Bounds, OneDeadlineCoversEveryRedirectWhileEachRequestKeepsItsOwnInactivityLimit) {
  const std::string path = dir + "/hops.txt";
  testsupport::write_file(path, "hops");
  // Same-origin 307s, each answered after a pause: `hops` of them, then the upload's own answer.
  auto slow_hops = [&](int hops, int pause_ms) {
    json answers = json::array();
    for (int i = 0; i < hops; ++i)
      answers.push_back({{"status", 307},
                         {"body", ""},
                         {"location", server->base() + "/hop/" + std::to_string(i)},
                         {"delayMs", pause_ms}});
    server->script(answers);
  };

  // Each hop alone is well within the deadline, together they are not. However slow the machine (that only makes
  // the deadline pass sooner), the upload ends with the timeout, which names the whole deadline (not the share the
  // last hop had left), and never reaches the answer after the hops.
  slow_hops(4, 400);
  UploadLimits limits;
  limits.deadline_floor = std::chrono::milliseconds(1000);
  limits.deadline_per_mib = std::chrono::milliseconds(0);
  EXPECT_EQ(error_of(upload_drop(upload_args({path}), limits)),
            "upload failed: Timeout was reached: Operation timed out after 1000 milliseconds");
  EXPECT_LT(server->log().size(), 5u) << "the answer after the redirects is never reached";

  // The inactivity limit is each request's: hops that together wait longer than it still end in the upload.
  server->reset();
  slow_hops(6, 500);
  UploadLimits idle;
  idle.inactivity = std::chrono::seconds(2);
  auto through = upload_drop(upload_args({path}), idle);
  ASSERT_TRUE(through.ok()) << error_of(through);
  EXPECT_EQ(through.value().at(0).at("server_id"), "a1");
  auto log = server->log();
  ASSERT_EQ(log.size(), 7u);
  EXPECT_EQ(log[6].url, "/hop/5");
}

TEST_F(Bounds, RecordsLeaveForThePageWithKeysInTheirOrder) {
  // Through dispatch, as the runtime hands the text to the page.
  const std::string path = dir + "/order.txt";
  testsupport::write_file(path, "four");
  // The probe's latency varies: the text stands as {"ok":true,"latency_ms":<digits>,"status":200}.
  const auto latency_as_digits = [](std::string text) {
    const std::string key = "\"latency_ms\":";
    const auto at = text.find(key);
    if (at == std::string::npos) return text;
    auto end = at + key.size();
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    if (end == at + key.size()) return text;
    return text.replace(at + key.size(), end - at - key.size(), "<digits>");
  };
  struct Case {
    std::string command;
    json args;
    std::string text;
  };
  const Case cases[] = {
      {"ping_backend", {{"url", server->base()}}, R"({"ok":true,"latency_ms":<digits>,"status":200})"},
      {"upload_drop", upload_args({path}),
       R"([{"kind":"file","name":"order.txt","mime":"text/plain","size":4,"server_id":"a1","local_path":)" +
           json(path).dump() + "}]"},
  };
  testsupport::QueuedPools queues;
  const TaskPools pools = queues.pools();
  for (const Case& c : cases) {
    testsupport::Call call(c.command, c.args);
    ASSERT_TRUE(dispatch_command(call.inv, pools)) << c.command;
    queues.drain();
    const auto& sink = call.sink;
    ASSERT_EQ(sink->replies, 1) << c.command;
    EXPECT_TRUE(sink->resolved) << sink->text;
    EXPECT_EQ(latency_as_digits(sink->text), c.text);
  }
}

}  // namespace
