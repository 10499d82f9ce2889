// Two fixed pools: workers for commands and a separate pool for blocking file work, started on first use.
#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "runtime/tasks.hpp"

namespace rt {
namespace {

// Each Pool owns a fixed set of threads that all take jobs from one FIFO deque; mutex_ guards
// jobs_ and stopping_, and ready_ wakes an idle worker when a job arrives or every worker at
// shutdown.
class Pool {
 public:
  // Threads are started in the constructor body, after every member (including mutex_ and ready_)
  // is constructed, so work() never sees an unbuilt member.
  explicit Pool(unsigned threads) {
    for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
  }
  // Jobs not yet started are dropped; running ones are waited for.
  ~Pool() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    ready_.notify_all();
    for (auto& t : threads_) t.join();
  }
  void push(std::function<void()> job) {
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
    }
    ready_.notify_one();
  }

 private:
  void work() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        // stopping_ is checked before the queue, so once it is set a worker returns even if jobs
        // are still queued.
        if (stopping_) return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      // Exceptions are caught and logged here because one escaping a std::thread's function would
      // call std::terminate and end the process.
      try {
        job();
      } catch (const std::exception& e) {
        std::fprintf(stderr, "task failed: %s\n", e.what());
      } catch (...) {
        std::fprintf(stderr, "task failed\n");
      }
    }
  }
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

Pool& workers() {
  // hardware_concurrency() may return 0 when the count is unknown; max keeps at least 2 workers,
  // e.g. 0 gives 2 and 16 gives 16. The pool is built on the first spawn and joined during static
  // destruction.
  static Pool p(std::max(2u, std::thread::hardware_concurrency()));
  return p;
}
Pool& blockers() {
  static Pool p(8);
  return p;
}

}  // namespace

void spawn(std::function<void()> job) { workers().push(std::move(job)); }
void spawn_blocking(std::function<void()> job) { blockers().push(std::move(job)); }

}  // namespace rt
