/*
 * Every pool's spawn function appends a job tagged with that pool's name to one shared list under
 * a mutex. The TaskPools clock reads a time point that moves only through advance. Tests read the
 * list with queued and run it with run_pending or drain.
 */
#include "queued_pools.hpp"

namespace testsupport {

TaskPools QueuedPools::pools() {
  auto to = [this](const char* pool) {
    return [this, pool](std::function<void()> job) {
      std::lock_guard lock(mutex_);
      jobs_.push_back({pool, std::move(job)});
    };
  };
  return TaskPools{to("local"), to("blocking"), to("network"), to("probe"), [this] {
                     std::lock_guard lock(mutex_);
                     return now_;
                   }};
}

void QueuedPools::advance(std::chrono::steady_clock::duration by) {
  std::lock_guard lock(mutex_);
  now_ += by;
}

std::vector<std::string> QueuedPools::queued() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> names;
  for (const Job& job : jobs_) names.push_back(job.pool);
  return names;
}

bool QueuedPools::run_pending() {
  std::vector<Job> jobs;
  {
    std::lock_guard lock(mutex_);
    // Jobs are swapped out under the lock and run outside it. A running job can then spawn without
    // deadlocking, and its new job waits for the next call.
    jobs.swap(jobs_);
  }
  for (Job& job : jobs) job.run();
  return !jobs.empty();
}

void QueuedPools::drain() {
  while (run_pending()) {
  }
}

Call::Call(std::string command, nlohmann::json args) {
  inv.command = std::move(command);
  inv.args = std::move(args);
  inv.window_label = "main";
  inv.origin = "varnu://localhost";
  inv.responder = rt::Responder(sink);
}

}  // namespace testsupport
