// The runtime's Responder and task pools as the command tests need them: replies are recorded, tasks queued so a
// test can check that dispatch returns before any work runs and which pool the work went to.
#include "fake_runtime.hpp"

#include <stdexcept>

namespace fake {
std::mutex mutex;
std::vector<std::function<void()>> worker_jobs;
std::vector<std::function<void()>> blocking_jobs;
std::vector<std::function<void()>> network_jobs;
std::vector<std::function<void()>> probe_jobs;

bool run_pending() {
  std::vector<std::function<void()>> jobs;
  {
    std::lock_guard lock(mutex);
    jobs.swap(worker_jobs);
    if (jobs.empty()) jobs.swap(network_jobs);
    if (jobs.empty()) jobs.swap(probe_jobs);
    if (jobs.empty()) jobs.swap(blocking_jobs);
  }
  for (auto& job : jobs) job();
  return !jobs.empty();
}
}  // namespace fake

namespace rt {

Responder::Responder(std::shared_ptr<Sink> sink) : sink_(std::move(sink)) {}
Responder::Responder(Responder&&) noexcept = default;
Responder& Responder::operator=(Responder&&) noexcept = default;
Responder::~Responder() {
  if (sink_) sink_->reject("command dropped without reply");
}
void Responder::resolve(const ordered_json& value) { resolve_raw(value.dump()); }
void Responder::resolve_raw(std::string json_text) {
  if (!sink_) throw std::logic_error("second reply");
  auto sink = std::move(sink_);
  sink->resolve_json(std::move(json_text));
}
void Responder::reject(std::string message) {
  if (!sink_) throw std::logic_error("second reply");
  auto sink = std::move(sink_);
  sink->reject(std::move(message));
}

void spawn(std::function<void()> job) {
  std::lock_guard lock(fake::mutex);
  fake::worker_jobs.push_back(std::move(job));
}
void spawn_network(std::function<void()> job) {
  std::lock_guard lock(fake::mutex);
  fake::network_jobs.push_back(std::move(job));
}
void spawn_probe(std::function<void()> job) {
  std::lock_guard lock(fake::mutex);
  fake::probe_jobs.push_back(std::move(job));
}
void spawn_blocking(std::function<void()> job) {
  std::lock_guard lock(fake::mutex);
  fake::blocking_jobs.push_back(std::move(job));
}

}  // namespace rt
