#include "main_turns.hpp"

#include <glib.h>

#include <deque>
#include <mutex>

namespace rt {

namespace {

class TurnQueue {
 public:
  void post(std::function<void()> job) {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    if (scheduled_) return;
    scheduled_ = true;
    g_idle_add_full(G_PRIORITY_HIGH_IDLE, run_one, this, nullptr);
  }

 private:
  // One idle source lives while jobs are queued: `scheduled_` is cleared only where it ends.
  static gboolean run_one(gpointer data) {
    auto* self = static_cast<TurnQueue*>(data);
    std::function<void()> job;
    {
      std::lock_guard lock(self->mutex_);
      job = std::move(self->jobs_.front());
      self->jobs_.pop_front();
    }
    job();
    std::lock_guard lock(self->mutex_);
    if (!self->jobs_.empty()) return G_SOURCE_CONTINUE;
    self->scheduled_ = false;
    return G_SOURCE_REMOVE;
  }

  std::mutex mutex_;
  std::deque<std::function<void()>> jobs_;
  bool scheduled_ = false;
};

}  // namespace

void post_per_turn(std::function<void()> job) {
  static TurnQueue* queue = new TurnQueue;  // lives as long as the process: pool threads may post during exit
  queue->post(std::move(job));
}

}  // namespace rt
