#include "commands/dispatch.hpp"

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <string_view>

#include "commands/commands.hpp"
#include "runtime/tasks.hpp"

namespace {

using varnu::commands::Outcome;
using Run = Outcome (*)(const nlohmann::json&);

// Local: quick work of this machine. Blocking: file reads. Network: waits on a service, bounded by the request's own
// time-limits; they have threads of their own, so a silent service never holds the threads local commands need.
// Probe: the health probe, whose answer the page shows as the service's state: it must not wait behind a network
// pool full of uploads stuck on a silent service, so it has threads of its own.
enum class Pool { Local, Blocking, Network, Probe };

Outcome run_upload(const nlohmann::json& a) { return varnu::commands::upload_drop(a); }
Outcome run_ping(const nlohmann::json& a) { return varnu::commands::ping_backend(a); }

// One command: its exact name, where its task runs and what runs. acts_on_desktop: the call changes what the user
// sees outside the window, so a late start is refused (see kMaxQueueWait).
struct Entry {
  std::string_view name;
  Pool pool;
  Run run;
  bool acts_on_desktop;
};

// Its size follows from its rows.
constexpr Entry kCommands[] = {
    {"upload_drop", Pool::Network, run_upload, false},
    {"ping_backend", Pool::Probe, run_ping, false},
    {"read_dropped_file", Pool::Blocking, varnu::commands::read_dropped_file, false},
    {"open_url", Pool::Local, varnu::commands::open_url, true},
    {"capture_screenshot", Pool::Local, varnu::commands::capture_screenshot, false},
};

// By exact bytes: case, blanks and NULs all make a name unknown.
const Entry* lookup(std::string_view name) {
  for (const Entry& entry : kCommands) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

// A desktop opener that starts long after the click surprises the user more than a refusal does: a call that
// waited this long for a thread is answered with an error and does nothing.
constexpr auto kMaxQueueWait = std::chrono::seconds(10);

struct Task {
  Run run;
  nlohmann::json args;
  rt::Responder responder;
  bool acts_on_desktop = false;
  std::function<std::chrono::steady_clock::time_point()> now;
  std::chrono::steady_clock::time_point queued;

  void operator()() {
    if (acts_on_desktop && now() - queued > kMaxQueueWait) {
      responder.reject("dropped: the call waited too long to run");
      return;
    }
    try {
      Outcome out = run(args);
      if (out) {
        responder.resolve(out.value());
      } else {
        responder.reject(out.error());
      }
    } catch (const std::exception& ex) {
      responder.reject(std::string("internal error: ") + ex.what());
    } catch (...) {
      responder.reject("internal error");
    }
  }
};

}  // namespace

TaskPools runtime_pools() { return TaskPools{rt::spawn, rt::spawn_blocking, rt::spawn_network, rt::spawn_probe}; }

bool dispatch_command(rt::Invocation& inv, const TaskPools& pools) {
  const Entry* entry = lookup(inv.command);
  if (entry == nullptr) return false;
  // std::function needs a copyable callable; the task itself (with its move-only responder) is shared.
  auto task = std::make_shared<Task>(
      Task{entry->run, std::move(inv.args), std::move(inv.responder), entry->acts_on_desktop, pools.now, pools.now()});
  const TaskPools::Spawn* spawn = nullptr;
  switch (entry->pool) {
    case Pool::Blocking: spawn = &pools.blocking; break;
    case Pool::Network: spawn = &pools.network; break;
    case Pool::Probe: spawn = &pools.probe; break;
    case Pool::Local: spawn = &pools.local; break;
  }
  (*spawn)([task] { (*task)(); });
  return true;
}
