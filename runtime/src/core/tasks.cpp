// The task pools (see runtime/tasks.hpp), each started on first use and grown on demand up to its bound.
#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "runtime/tasks.hpp"

namespace rt {
namespace {

// Threads are started as jobs arrive, while none is idle, up to `max_threads`; beyond that jobs wait in order.
class Pool {
 public:
  explicit Pool(unsigned max_threads) : max_threads_(max_threads) {}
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
      if (idle_ < jobs_.size() && threads_.size() < max_threads_) {
        try {
          threads_.emplace_back([this] { work(); });
          return;
        } catch (const std::system_error& e) {
          // No thread to be had: the job waits for a running one.
          std::fprintf(stderr, "cannot start a pool thread: %s\n", e.what());
        }
      }
    }
    ready_.notify_one();
  }

 private:
  void work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      ++idle_;
      ready_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      --idle_;
      if (stopping_) return;
      std::function<void()> job = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      try {
        job();
      } catch (const std::exception& e) {
        std::fprintf(stderr, "task failed: %s\n", e.what());
      } catch (...) {
        std::fprintf(stderr, "task failed\n");
      }
      job = nullptr;
      lock.lock();
    }
  }
  const std::size_t max_threads_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> jobs_;
  std::size_t idle_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

Pool& workers() {
  static Pool p(std::max(8u, 2 * std::thread::hardware_concurrency()));
  return p;
}
Pool& blockers() {
  static Pool p(64);
  return p;
}
// Each waiting request holds one thread until its own time-limit; enough for every call a page has in flight.
Pool& network() {
  static Pool p(512);
  return p;
}
// Probes have threads of their own, so they never queue behind the network pool's long waits. Each probe ends on
// its own limit of a few seconds; this many lets a burst of probes of silent services all wait out their limit at
// once, as the network pool would have.
Pool& probes() {
  static Pool p(128);
  return p;
}
Pool& serving() {
  static Pool p(16);
  return p;
}

}  // namespace

void spawn(std::function<void()> job) { workers().push(std::move(job)); }
void spawn_blocking(std::function<void()> job) { blockers().push(std::move(job)); }
void spawn_network(std::function<void()> job) { network().push(std::move(job)); }
void spawn_probe(std::function<void()> job) { probes().push(std::move(job)); }
void spawn_serving(std::function<void()> job) { serving().push(std::move(job)); }

}  // namespace rt
