#include "commands/dispatch.hpp"

#include <chrono>
#include <exception>
#include <memory>
#include <string_view>

#include "commands/commands.hpp"
#include "runtime/tasks.hpp"

namespace {

using varnu::commands::Outcome;
using Run = Outcome (*)(const nlohmann::json&);

// Local: quick work of this machine. Blocking: file reads. Network: waits on a service, bounded by the request's own
// time-limits; they have threads of their own, so a silent service never holds the threads local commands need.
enum class Pool { Local, Blocking, Network };

struct Entry {
  Run run;
  Pool pool;
};

Outcome run_upload(const nlohmann::json& a) { return varnu::commands::upload_drop(a); }
Outcome run_ping(const nlohmann::json& a) { return varnu::commands::ping_backend(a); }

// The five names have five different lengths, so the length picks the candidate and one comparison decides.
std::optional<Entry> lookup(std::string_view name) {
  switch (name.size()) {
    case 8:
      if (name == "open_url") return Entry{varnu::commands::open_url, Pool::Local};
      break;
    case 11:
      if (name == "upload_drop") return Entry{run_upload, Pool::Network};
      break;
    case 12:
      if (name == "ping_backend") return Entry{run_ping, Pool::Network};
      break;
    case 17:
      if (name == "read_dropped_file") return Entry{varnu::commands::read_dropped_file, Pool::Blocking};
      break;
    case 18:
      if (name == "capture_screenshot") return Entry{varnu::commands::capture_screenshot, Pool::Local};
      break;
    default: break;
  }
  return std::nullopt;
}

// A desktop opener that starts long after the click surprises the user more than a refusal does: a call that
// waited this long for a thread is answered with an error and does nothing.
constexpr auto kMaxQueueWait = std::chrono::seconds(10);

struct Task {
  Run run;
  nlohmann::json args;
  rt::Responder responder;
  bool acts_on_desktop = false;
  std::chrono::steady_clock::time_point queued = std::chrono::steady_clock::now();

  void operator()() {
    if (acts_on_desktop && std::chrono::steady_clock::now() - queued > kMaxQueueWait) {
      responder.reject("dropped: the call waited too long to run");
      return;
    }
    try {
      Outcome out = run(args);
      if (auto* value = std::get_if<varnu::commands::ordered_json>(&out)) {
        responder.resolve(*value);
      } else {
        responder.reject(std::get<std::string>(std::move(out)));
      }
    } catch (const std::exception& ex) {
      responder.reject(std::string("internal error: ") + ex.what());
    } catch (...) {
      responder.reject("internal error");
    }
  }
};

}  // namespace

bool dispatch_command(rt::AppHandle& /*app*/, rt::Invocation& inv) {
  const std::optional<Entry> entry = lookup(inv.command);
  if (!entry) return false;
  // std::function needs a copyable callable; the task itself (with its move-only responder) is shared.
  auto task = std::make_shared<Task>(Task{entry->run, std::move(inv.args), std::move(inv.responder)});
  task->acts_on_desktop = entry->run == varnu::commands::open_url;
  switch (entry->pool) {
    case Pool::Blocking: rt::spawn_blocking([task] { (*task)(); }); break;
    case Pool::Network: rt::spawn_network([task] { (*task)(); }); break;
    case Pool::Local: rt::spawn([task] { (*task)(); }); break;
  }
  return true;
}
