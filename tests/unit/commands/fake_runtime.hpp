#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/invoke.hpp"
#include "runtime/tasks.hpp"

namespace fake {
extern std::mutex mutex;
extern std::vector<std::function<void()>> worker_jobs;
extern std::vector<std::function<void()>> blocking_jobs;
extern std::vector<std::function<void()>> network_jobs;
extern std::vector<std::function<void()>> probe_jobs;
// Runs the queued worker jobs (or, when none, the network ones, then the probes, then the blocking ones); false when
// nothing was queued.
bool run_pending();

struct RecordingSink : rt::Responder::Sink {
  int replies = 0;
  bool resolved = false;
  std::string text;  // the JSON text or the rejection
  void resolve_json(std::string json_text) override {
    ++replies;
    resolved = true;
    text = std::move(json_text);
  }
  void reject(std::string message) override {
    ++replies;
    resolved = false;
    text = std::move(message);
  }
};
}  // namespace fake
