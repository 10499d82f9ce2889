#include "file_range_stream.hpp"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <deque>
#include <mutex>

#include "runtime/tasks.hpp"

namespace {

struct RtFileRangeStream {
  GInputStream parent_instance;
  int fd;
  guint64 offset;  // of the next read
  guint64 left;    // bytes still to give
  guint64 length;
};

struct RtFileRangeStreamClass {
  GInputStreamClass parent_class;
};

G_DEFINE_TYPE(RtFileRangeStream, rt_file_range_stream, G_TYPE_INPUT_STREAM)

RtFileRangeStream* self_of(GInputStream* stream) { return reinterpret_cast<RtFileRangeStream*>(stream); }

void close_fd(RtFileRangeStream* self) {
  if (self->fd >= 0) ::close(self->fd);
  self->fd = -1;
}

gssize read_fn(GInputStream* stream, void* buffer, gsize count, GCancellable* cancellable, GError** error) {
  RtFileRangeStream* self = self_of(stream);
  if (self->left == 0 || count == 0) return 0;
  if (g_cancellable_set_error_if_cancelled(cancellable, error)) return -1;
  const gsize want = count < self->left ? count : static_cast<gsize>(self->left);
  for (;;) {
    const ssize_t got = ::pread(self->fd, buffer, want, static_cast<off_t>(self->offset));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int code = errno;
      g_set_error(error, G_IO_ERROR, g_io_error_from_errno(code), "asset read failed: %s", g_strerror(code));
      return -1;
    }
    if (got == 0) {
      g_set_error(error, G_IO_ERROR, G_IO_ERROR_PARTIAL_INPUT,
                  "the file ended after %" G_GUINT64_FORMAT " of the %" G_GUINT64_FORMAT " bytes announced",
                  self->length - self->left, self->length);
      return -1;
    }
    self->offset += static_cast<guint64>(got);
    self->left -= static_cast<guint64>(got);
    return got;
  }
}

// The engine reads asynchronously, a small buffer at a time, and on its main loop it passes each piece on to the
// page, which costs it far more than the read itself; it takes no notice of how fast the page takes the pieces.
// Reads finished at once by a pool would all be ready for the main loop together: one turn of the loop would pass on
// a piece of every answer before it looked at anything else (200 answers held the window a quarter of a
// second at each turn), and the pieces would pile up in the engine on their way to the page (hundreds of MiB). So
// the reads of all streams take turns: a read starts once the engine has taken the one before it, whichever stream
// that was for, and the others wait in order. Each runs on the runtime's pool for asset reads. A local file reads in
// microseconds, so the answers go about as fast as one answer alone would; one that reads slowly holds up the other
// answers, never the window.
struct ReadRequest {
  void* buffer;
  gsize count;
};

struct ReadTurns {
  std::mutex mutex;
  bool reading = false;
  std::deque<GTask*> waiting;  // each holds its own reference
};

ReadTurns& read_turns() {
  static ReadTurns* turns = new ReadTurns;  // lives as long as the process: reads may end during exit
  return *turns;
}

// Taking turns keeps the pieces from piling up only while the page takes them about as fast as they are read. On a
// busy machine the page can fall far behind (200 answers at once: 20 MiB a second more than it took, for
// most of a minute), and the engine holds what it has not passed on in this process's memory; it offers no way to
// see how much. So the process's private memory stands in for it: while it is more than kHoldBudget above where it
// stood when the first of the current answers began, the next read waits, a few milliseconds at a time, until the
// page has taken enough for it to fall below. Memory that stays where it is for kHoldPatience while reads wait is
// not the engine's pile (that goes down as the page takes it): the level then counts from there, so that something
// else growing the process slows the answers for a moment and never stops them.
constexpr std::uint64_t kHoldBudget = 64ull << 20;
constexpr gint64 kHoldCheckEvery = 5 * G_TIME_SPAN_MILLISECOND;
constexpr gulong kHoldStepMicros = 10 * 1000;
constexpr gint64 kHoldPatience = 2 * G_TIME_SPAN_SECOND;

std::uint64_t private_resident_bytes() {
  FILE* f = std::fopen("/proc/self/statm", "re");
  if (f == nullptr) return 0;
  unsigned long long size = 0, resident = 0, shared = 0;
  const int fields = std::fscanf(f, "%llu %llu %llu", &size, &resident, &shared);
  std::fclose(f);
  if (fields != 3 || shared > resident) return 0;
  return (resident - shared) * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

struct Hold {
  std::atomic<rt::MemoryGauge> gauge{private_resident_bytes};
  std::mutex mutex;  // for the fields below
  int streams = 0;   // alive
  std::uint64_t baseline = 0;
  gint64 last_check = 0;
};

Hold& hold() {
  static Hold* h = new Hold;  // lives as long as the process, as the turns do
  return *h;
}

void stream_began() {
  Hold& h = hold();
  const rt::MemoryGauge gauge = h.gauge.load();
  std::lock_guard lock(h.mutex);
  if (h.streams++ == 0) h.baseline = gauge();
}

void stream_ended() {
  Hold& h = hold();
  std::lock_guard lock(h.mutex);
  --h.streams;
}

// Runs on the serving pool before a read, while that read has the turn; returns once the read may go on or has been
// cancelled.
void wait_for_the_page(GCancellable* cancellable) {
  Hold& h = hold();
  const rt::MemoryGauge gauge = h.gauge.load();
  std::uint64_t limit = 0;
  {
    const gint64 now = g_get_monotonic_time();
    std::lock_guard lock(h.mutex);
    if (now - h.last_check < kHoldCheckEvery) return;
    h.last_check = now;
    limit = h.baseline + kHoldBudget;
  }
  std::uint64_t level = gauge();
  if (level <= limit) return;
  std::uint64_t lowest = level;
  gint64 lowest_since = g_get_monotonic_time();
  while (!g_cancellable_is_cancelled(cancellable)) {
    g_usleep(kHoldStepMicros);
    level = gauge();
    if (level <= limit) return;
    const gint64 now = g_get_monotonic_time();
    if (level < lowest) {
      lowest = level;
      lowest_since = now;
    } else if (now - lowest_since >= kHoldPatience) {
      std::lock_guard lock(h.mutex);
      h.baseline = level - kHoldBudget;
      return;
    }
  }
}

void run_read(GTask* task) {
  rt::spawn_serving([task] {
    auto* request = static_cast<ReadRequest*>(g_task_get_task_data(task));
    wait_for_the_page(g_task_get_cancellable(task));
    GError* error = nullptr;
    const gssize got = read_fn(G_INPUT_STREAM(g_task_get_source_object(task)), request->buffer, request->count,
                               g_task_get_cancellable(task), &error);
    if (got < 0)
      g_task_return_error(task, error);
    else
      g_task_return_int(task, got);
    g_object_unref(task);
  });
}

// The read's task is gone, so the engine has taken its result: the next read waiting has its turn.
void end_turn(gpointer data) {
  delete static_cast<ReadRequest*>(data);
  ReadTurns& turns = read_turns();
  GTask* next = nullptr;
  {
    std::lock_guard lock(turns.mutex);
    if (turns.waiting.empty()) {
      turns.reading = false;
      return;
    }
    next = turns.waiting.front();
    turns.waiting.pop_front();
  }
  run_read(next);
}

void read_async(GInputStream* stream, void* buffer, gsize count, int io_priority, GCancellable* cancellable,
                GAsyncReadyCallback callback, gpointer data) {
  GTask* task = g_task_new(stream, cancellable, callback, data);
  g_task_set_priority(task, io_priority);
  g_task_set_source_tag(task, reinterpret_cast<gpointer>(read_async));
  g_task_set_task_data(task, new ReadRequest{buffer, count}, end_turn);
  ReadTurns& turns = read_turns();
  {
    std::lock_guard lock(turns.mutex);
    if (turns.reading) {
      turns.waiting.push_back(task);
      return;
    }
    turns.reading = true;
  }
  run_read(task);
}

gssize read_finish(GInputStream*, GAsyncResult* result, GError** error) {
  return g_task_propagate_int(G_TASK(result), error);
}

gboolean close_fn(GInputStream* stream, GCancellable*, GError**) {
  close_fd(self_of(stream));
  return TRUE;
}

void finalize(GObject* object) {
  close_fd(reinterpret_cast<RtFileRangeStream*>(object));
  stream_ended();
  G_OBJECT_CLASS(rt_file_range_stream_parent_class)->finalize(object);
}

void rt_file_range_stream_class_init(RtFileRangeStreamClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = finalize;
  G_INPUT_STREAM_CLASS(klass)->read_fn = read_fn;
  G_INPUT_STREAM_CLASS(klass)->read_async = read_async;
  G_INPUT_STREAM_CLASS(klass)->read_finish = read_finish;
  G_INPUT_STREAM_CLASS(klass)->close_fn = close_fn;
}

void rt_file_range_stream_init(RtFileRangeStream* self) { self->fd = -1; }

}  // namespace

namespace rt {

GInputStream* file_range_stream_new(int fd, std::uint64_t offset, std::uint64_t length) {
  auto* self = static_cast<RtFileRangeStream*>(g_object_new(rt_file_range_stream_get_type(), nullptr));
  self->fd = fd;
  self->offset = offset;
  self->left = length;
  self->length = length;
  stream_began();
  return G_INPUT_STREAM(self);
}

void set_memory_gauge_for_testing(MemoryGauge gauge) { hold().gauge.store(gauge ? gauge : private_resident_bytes); }

}  // namespace rt
