// What the commands' tests put in place of the runtime's task pools, and their calls answered into the recording
// sink of support/: a test checks that dispatch returns before any work runs, which pool the work went to, and
// exactly what the page would be answered.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "commands/dispatch.hpp"
#include "runtime/invoke.hpp"
#include "support/recording_sink.hpp"

namespace testsupport {

// Queues standing in for the pools, one per pool, and a clock of their own; tasks run only when the test says, and
// time passes only when it moves the clock.
class QueuedPools {
 public:
  // Pools whose spawns queue here and whose clock is this one; the object must outlive every task queued through them.
  TaskPools pools();
  // Moves the pools' clock on by `by`.
  void advance(std::chrono::steady_clock::duration by);
  // Which queue holds tasks ("local", "blocking", "network", "probe"), one name per queued task.
  std::vector<std::string> queued() const;
  // Runs the queued tasks (those queued while they run wait for the next call); false when none was queued.
  bool run_pending();
  // Runs until nothing is queued.
  void drain();

 private:
  struct Job {
    std::string pool;
    std::function<void()> run;
  };
  mutable std::mutex mutex_;
  std::vector<Job> jobs_;
  std::chrono::steady_clock::time_point now_ = std::chrono::steady_clock::now();
};

// A call of `command` from the app's page, answered into its own recording sink.
struct Call {
  std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
  rt::Invocation inv;
  Call(std::string command, nlohmann::json args);
};

}  // namespace testsupport
