/*
 * Remembers only the last delay and when its reload was due, and each end either resets that delay
 * or grows it from there.
 */
#include "reload_backoff.hpp"

#include <algorithm>

namespace rt::detail {

ReloadBackoff::Delay ReloadBackoff::after_end(Clock::time_point now) {
  if (!reload_at_ || now - *reload_at_ >= kSettled)
    delay_ = Delay::zero();
  else
    delay_ = delay_ == Delay::zero() ? kFirstRepeat : std::min(delay_ * 2, kLongest);
  reload_at_ = now + delay_;
  return delay_;
}

}  // namespace rt::detail
