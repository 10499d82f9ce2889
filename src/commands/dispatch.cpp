#include "commands/dispatch.hpp"

#include <exception>
#include <memory>
#include <string_view>

#include "commands/commands.hpp"
#include "runtime/tasks.hpp"

namespace {

using varnu::commands::Outcome;
using Run = Outcome (*)(const nlohmann::json&);

enum class Pool { Worker, Blocking };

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
      if (name == "open_url") return Entry{varnu::commands::open_url, Pool::Blocking};
      break;
    case 11:
      if (name == "upload_drop") return Entry{run_upload, Pool::Worker};
      break;
    case 12:
      if (name == "ping_backend") return Entry{run_ping, Pool::Worker};
      break;
    case 17:
      if (name == "read_dropped_file") return Entry{varnu::commands::read_dropped_file, Pool::Blocking};
      break;
    case 18:
      if (name == "capture_screenshot") return Entry{varnu::commands::capture_screenshot, Pool::Worker};
      break;
    default: break;
  }
  return std::nullopt;
}

struct Task {
  Run run;
  nlohmann::json args;
  rt::Responder responder;

  void operator()() {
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
  if (entry->pool == Pool::Blocking) {
    // Decoding is cheap; file opening/reading and launching the opener belong on the blocking pool.
    rt::spawn([task] { rt::spawn_blocking([task] { (*task)(); }); });
  } else {
    rt::spawn([task] { (*task)(); });
  }
  return true;
}
