// The asset protocol's body stream: exactly the announced bytes, whatever happens to the file while it is served.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "file_range_stream.hpp"
#include "support/wait.hpp"

namespace {

struct TempFile {
  std::string path;
  explicit TempFile(const std::string& bytes) {
    char name[] = "/tmp/rt-range-XXXXXX";
    const int fd = mkstemp(name);
    path = name;
    EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
  }
  ~TempFile() { unlink(path.c_str()); }
  int open_read() const { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); }
  void resize(off_t size) const { EXPECT_EQ(truncate(path.c_str(), size), 0); }
  void append(const std::string& bytes) const {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
    EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
  }
};

// Reads up to `n` bytes; the error's code and text when the read fails.
struct Read {
  std::string bytes;
  int error_code = -1;
  std::string error;
};

Read read_some(GInputStream* stream, std::size_t n) {
  Read out;
  out.bytes.resize(n);
  gsize got = 0;
  g_autoptr(GError) error = nullptr;
  if (!g_input_stream_read_all(stream, out.bytes.data(), n, &got, nullptr, &error)) {
    out.error_code = error->code;
    out.error = error->message;
  }
  out.bytes.resize(got);
  return out;
}

std::string digits(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s.push_back(static_cast<char>('0' + i % 10));
  return s;
}

TEST(FileRangeStream, GivesExactlyTheRangeAndThenEnds) {
  const TempFile file(digits(100));
  struct Case {
    std::uint64_t offset, length;
  };
  for (const Case c : {Case{0, 100}, Case{10, 5}, Case{99, 1}, Case{0, 0}, Case{40, 60}}) {
    g_autoptr(GInputStream) stream = rt::file_range_stream_new(file.open_read(), c.offset, c.length);
    const Read r = read_some(stream, 1000);
    EXPECT_EQ(r.error, "") << c.offset << "+" << c.length;
    EXPECT_EQ(r.bytes, digits(100).substr(c.offset, c.length)) << c.offset << "+" << c.length;
  }
}

TEST(FileRangeStream, AFileCutWhileServedEndsTheStreamWithAnError) {
  const TempFile file(digits(1000));
  g_autoptr(GInputStream) stream = rt::file_range_stream_new(file.open_read(), 100, 800);
  EXPECT_EQ(read_some(stream, 300).bytes, digits(1000).substr(100, 300));
  file.resize(600);
  const Read rest = read_some(stream, 1000);
  EXPECT_EQ(rest.bytes, digits(1000).substr(400, 200)) << "what is left is still served";
  EXPECT_EQ(rest.error_code, G_IO_ERROR_PARTIAL_INPUT);
  EXPECT_EQ(rest.error, "the file ended after 500 of the 800 bytes announced");
}

TEST(FileRangeStream, AGrowingFileStopsAtTheAnnouncedLength) {
  const TempFile file(digits(100));
  g_autoptr(GInputStream) stream = rt::file_range_stream_new(file.open_read(), 50, 50);
  EXPECT_EQ(read_some(stream, 20).bytes, digits(100).substr(50, 20));
  file.append(std::string(1000, 'x'));
  const Read rest = read_some(stream, 5000);
  EXPECT_EQ(rest.error, "");
  EXPECT_EQ(rest.bytes, digits(100).substr(70, 30));
  EXPECT_EQ(read_some(stream, 10).bytes, "") << "and stays ended";
}

TEST(FileRangeStream, ReadsByPositionAndClosesTheFileWithTheStream) {
  const TempFile file(digits(30));
  const int fd = file.open_read();
  ASSERT_EQ(lseek(fd, 25, SEEK_SET), 25);  // the file's own offset does not matter
  GInputStream* stream = rt::file_range_stream_new(fd, 5, 10);
  EXPECT_EQ(read_some(stream, 100).bytes, digits(30).substr(5, 10));
  g_object_unref(stream);
  EXPECT_EQ(fcntl(fd, F_GETFD), -1) << "the descriptor went with the stream";
}

// Runs the main context until `done` (or the scaled deadline).
void run_until(const bool& done) {
  (void)testsupport::wait_until(
      [&] {
        g_main_context_iteration(nullptr, FALSE);
        return done;
      },
      std::chrono::seconds(60));
}

// WebKit's way of reading: one asynchronous read of a small buffer after another, until a read gives nothing.
struct AsyncReader {
  GInputStream* stream;
  char buffer[8192];
  std::string got;
  std::string failure;
  bool done = false;

  void next() { g_input_stream_read_async(stream, buffer, sizeof buffer, G_PRIORITY_DEFAULT, nullptr, on_read, this); }
  static void on_read(GObject* source, GAsyncResult* result, gpointer data) {
    auto* self = static_cast<AsyncReader*>(data);
    g_autoptr(GError) error = nullptr;
    const gssize n = g_input_stream_read_finish(G_INPUT_STREAM(source), result, &error);
    if (n > 0) {
      self->got.append(self->buffer, static_cast<std::size_t>(n));
      self->next();
      return;
    }
    if (n < 0) self->failure = error->message;
    self->done = true;
  }
};

TEST(FileRangeStream, AsynchronousReadsGiveTheSameBytes) {
  const TempFile file(digits(70000));
  g_autoptr(GInputStream) stream = rt::file_range_stream_new(file.open_read(), 3, 65000);
  // Results come back on the default main context, as they do in the program.
  AsyncReader reader{stream, {}, {}, {}, false};
  reader.next();
  run_until(reader.done);
  EXPECT_TRUE(reader.done) << "the reads came to their end";
  EXPECT_EQ(reader.failure, "");
  EXPECT_EQ(reader.got, digits(70000).substr(3, 65000));
}

// What the stream takes for the process's private memory, set by each test below.
std::atomic<std::uint64_t> gauge_level{0};
std::atomic<bool> gauge_falls{false};  // by a byte a look: the engine's pile going down, slower than any test waits
std::uint64_t test_gauge() { return gauge_falls ? gauge_level.fetch_sub(1) - 1 : gauge_level.load(); }

struct HeldReads : ::testing::Test {
  static constexpr std::uint64_t kBase = 1ull << 30;
  static constexpr std::uint64_t kOver = kBase + (200ull << 20);  // well over what the answers may make it hold
  TempFile file{digits(100000)};
  void SetUp() override {
    gauge_level = kBase;
    gauge_falls = false;
    rt::set_memory_gauge_for_testing(test_gauge);
  }
  void TearDown() override { rt::set_memory_gauge_for_testing(nullptr); }
  // A stream begun at kBase; the process then holds `level`.
  GInputStream* stream_then(std::uint64_t level, bool falls) {
    GInputStream* stream = rt::file_range_stream_new(file.open_read(), 0, 100000);
    gauge_level = level;
    gauge_falls = falls;
    g_usleep(20 * 1000);  // past the few milliseconds within which the stream does not look again
    return stream;
  }
};

TEST_F(HeldReads, AReadWaitsWhileTheProcessHoldsTooMuchAndGoesOnOnceItFalls) {
  g_autoptr(GInputStream) stream = stream_then(kOver, true);
  AsyncReader reader{stream, {}, {}, {}, false};
  reader.next();
  EXPECT_TRUE(testsupport::holds_for(
      [&] {
        g_main_context_iteration(nullptr, FALSE);
        return reader.got.empty();
      },
      std::chrono::milliseconds(200)))
      << "held while the process holds too much and its memory is still going down";
  gauge_falls = false;
  gauge_level = kBase + (10ull << 20);
  run_until(reader.done);
  EXPECT_EQ(reader.failure, "");
  EXPECT_EQ(reader.got, digits(100000));
}

TEST_F(HeldReads, AHeldReadEndsWhenCancelled) {
  g_autoptr(GInputStream) stream = stream_then(kOver, true);
  g_autoptr(GCancellable) cancellable = g_cancellable_new();
  struct Outcome {
    bool done = false;
    int code = -1;
  } outcome;
  char buffer[8192];
  g_input_stream_read_async(
      stream, buffer, sizeof buffer, G_PRIORITY_DEFAULT, cancellable,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* out = static_cast<Outcome*>(data);
        g_autoptr(GError) error = nullptr;
        if (g_input_stream_read_finish(G_INPUT_STREAM(source), result, &error) < 0) out->code = error->code;
        out->done = true;
      },
      &outcome);
  // Cancelled once the read is held: the gauge has been looked at and found too high.
  ASSERT_TRUE(testsupport::wait_until([&] { return gauge_level.load() < kOver; }, std::chrono::seconds(60)))
      << "the read looked at the gauge";
  g_cancellable_cancel(cancellable);
  run_until(outcome.done);
  EXPECT_TRUE(outcome.done);
  EXPECT_EQ(outcome.code, G_IO_ERROR_CANCELLED);
}

TEST_F(HeldReads, MemoryThatStaysWhereItIsDoesNotStopTheAnswer) {
  // Something else grew the process: nothing the page takes brings it down, so the answer goes on after a moment.
  g_autoptr(GInputStream) stream = stream_then(kOver, false);
  AsyncReader reader{stream, {}, {}, {}, false};
  reader.next();
  run_until(reader.done);
  EXPECT_EQ(reader.failure, "");
  EXPECT_EQ(reader.got, digits(100000));
}

}  // namespace
