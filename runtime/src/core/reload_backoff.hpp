// When a page whose web process ended (a crash, the memory limit) is loaded again. The first end reloads at once;
// an end that comes back soon after the reload before it waits longer each time (1 s, doubling, at most 30 s), so a
// page that ends its process as it loads costs one reload every half minute, never a loop; a page that stayed up a
// minute starts over at once. One per web view: each page's ends count alone.
#pragma once

#include <chrono>
#include <optional>

namespace rt::detail {

class ReloadBackoff {
 public:
  using Clock = std::chrono::steady_clock;
  using Delay = std::chrono::milliseconds;

  static constexpr Delay kFirstRepeat{1000};  // the delay after the first end that follows a reload soon
  static constexpr Delay kLongest{30000};     // no delay is longer
  static constexpr Delay kSettled{60000};     // a page up this long since its reload starts over

  // The web process ended at `now`: how long to wait before the reload. The reload is taken to happen then, and the
  // page's time up counts from it (an end before it was due counts as a repeat).
  Delay after_end(Clock::time_point now);

 private:
  Delay delay_{};                               // the last end's delay
  std::optional<Clock::time_point> reload_at_;  // when the last end's reload was due
};

}  // namespace rt::detail
