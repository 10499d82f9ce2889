#include <fcntl.h>
#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

#include "commands/commands.hpp"
#include "commands/fd.hpp"
#include "commands/unsized_read.hpp"
#include "runtime/dropped_paths.hpp"
#include "runtime/http.hpp"
#include "runtime/open_pattern.hpp"

namespace varnu::commands {
namespace {}  // namespace

Outcome ping_backend(const nlohmann::json& args, const PingLimits& limits) {
  auto url = required_string(args, "url", "ping_backend");
  if (!url) return url.error().text;
  const auto started = std::chrono::steady_clock::now();
  std::string base = std::move(url).value();
  while (!base.empty() && base.back() == '/') base.pop_back();
  rt::http::Client client;
  rt::http::Limits http_limits;
  http_limits.connect = limits.connect;
  http_limits.total = limits.total;
  auto head = client.get_head(base + "/health", http_limits);
  if (!head) return head.error().message;
  const rt::http::Head& h = head.value();
  PingResult result;
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(h.arrived - started).count();
  result.latency_ms = elapsed < 0 ? 0 : static_cast<std::uint64_t>(elapsed);
  result.status = static_cast<std::uint16_t>(h.status);
  result.ok = h.status >= 200 && h.status <= 299;
  return to_json(result);
}

Outcome open_url(const nlohmann::json& args) {
  auto url = required_string(args, "url", "open_url");
  if (!url) return url.error().text;
  const std::string& address = url.value();
  if (!rt::matches_open_pattern(address)) return std::string(kOpenRefused);
  g_autoptr(GError) error = nullptr;
  if (!g_app_info_launch_default_for_uri(address.c_str(), nullptr, &error)) {
    return std::string(error != nullptr ? error->message : "no application could open the address");
  }
  return ordered_json(nullptr);
}

Outcome read_dropped_file(const nlohmann::json& args) { return read_dropped_file(args, ReadLimits{}); }

Outcome read_dropped_file(const nlohmann::json& args, const ReadLimits& limits) {
  auto path = required_string(args, "path", "read_dropped_file");
  if (!path) return path.error().text;
  auto max = optional_u64(args, "maxBytes", "read_dropped_file");
  if (!max) return max.error();
  const std::uint64_t limit = max.value().value_or(kDefaultReadLimit);

  // A dropped name that is no UTF-8 comes as its file URI (runtime/dropped_paths.hpp).
  const auto native = rt::native_path(path.value());
  if (!native) return "open: " + std::string(rt::kNotALocalFile);
  const std::string& name = *native;
  if (name.find('\0') != std::string::npos) return "open: " + std::string(kNulInPath);
  // O_NONBLOCK for the open only: a FIFO without a writer must not hold a pool thread forever.
  const int raw = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (raw < 0) return "open: " + os_error(errno);
  const Fd file(raw);
  struct stat st {};
  if (::fstat(raw, &st) != 0) return "read: " + os_error(errno);
  // One read transfers at most kMaxReadChunk bytes, so no larger buffer is ever needed: any maxBytes is accepted
  // without a huge allocation.
  const std::size_t want = static_cast<std::size_t>(std::min(limit, kMaxReadChunk));
  // A pipe or device may never deliver: its read waits only so long, and its buffer counts against the budget
  // all such reads share (a directory or regular file answers at once and needs neither).
  const bool special = !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
  if (!special) {
    const int flags = ::fcntl(raw, F_GETFL);
    if (flags >= 0) ::fcntl(raw, F_SETFL, flags & ~O_NONBLOCK);
  }
  ReadBudget& budget = limits.budget != nullptr ? *limits.budget : ReadBudget::process();
  struct Reservation {
    ReadBudget* budget = nullptr;
    std::size_t bytes = 0;
    ~Reservation() {
      if (budget != nullptr) budget->give(bytes);
    }
  } reservation;
  if (special) {
    if (!budget.take(want)) {
      return "read: not a regular file, and other reads of such files hold the " + std::to_string(budget.total()) +
             " bytes set aside for them";
    }
    reservation.budget = &budget;
    reservation.bytes = want;
  }
  std::string buffer;
  try {
    buffer.assign(want, '\0');
  } catch (const std::bad_alloc&) {
    return std::string("read: out of memory for a buffer of ") + std::to_string(want) + " bytes";
  }
  // A special file stays non-blocking: a FIFO without a writer reads as ended, a silent one waits in poll() only
  // for the time allowed.
  const auto deadline = std::chrono::steady_clock::now() + limits.unsized_read_time;
  ssize_t n = 0;
  for (;;) {
    n = ::read(raw, buffer.data(), want);
    if (n >= 0) break;
    if (errno == EINTR) continue;
    if (errno != EAGAIN || !special) return "read: " + os_error(errno);
    std::string error;
    if (!wait_readable(raw, deadline, error)) return "read: " + error;
  }
  buffer.resize(static_cast<std::size_t>(n));
  if (auto bad = utf8_error(buffer)) return "utf8: " + *bad;
  return ordered_json(std::move(buffer));
}

Outcome capture_screenshot(const nlohmann::json&) { return std::string(kScreenshotUnavailable); }

}  // namespace varnu::commands
