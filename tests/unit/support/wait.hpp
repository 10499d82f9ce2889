// The native tests' one bounded wait, as the other layers have theirs (tests/desktop/lib/deadline.mjs): a wait ends
// as soon as its condition holds, and its deadline is multiplied by VARNU_DEADLINE_SCALE, so a generous deadline
// costs a passing run nothing and a loaded machine fails no test that should pass.
#pragma once

#include <chrono>
#include <cstdlib>
#include <thread>

namespace testsupport {

// VARNU_DEADLINE_SCALE when it is a number of at least 1, else 1.
inline double deadline_scale() {
  const char* raw = std::getenv("VARNU_DEADLINE_SCALE");
  if (raw == nullptr) return 1;
  char* end = nullptr;
  const double scale = std::strtod(raw, &end);
  return end != raw && *end == '\0' && scale >= 1 ? scale : 1;
}

// `limit`, scaled: the longest a wait may take on this machine.
inline std::chrono::milliseconds deadline(std::chrono::milliseconds limit) {
  return std::chrono::milliseconds(static_cast<std::chrono::milliseconds::rep>(limit.count() * deadline_scale()));
}

// Polls `condition` until it holds or the scaled `limit` has passed; whether it holds in the end.
template <class Condition>
bool wait_until(Condition&& condition, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const auto until = std::chrono::steady_clock::now() + deadline(limit);
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= until) return condition();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Whether `condition` still holds after `spell` of watching it. For a test that shows something does not happen:
// there is no event to wait for, so the thing gets a fair while to happen. Not scaled: on a slow machine a spell
// only shows less, it never fails a test that should pass.
template <class Condition>
bool holds_for(Condition&& condition, std::chrono::milliseconds spell) {
  const auto until = std::chrono::steady_clock::now() + spell;
  while (std::chrono::steady_clock::now() < until) {
    if (!condition()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return condition();
}

}  // namespace testsupport
