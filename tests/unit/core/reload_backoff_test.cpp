// The delay before a page whose web process ended is loaded again, against a clock of the test's own: each end comes
// some time after the reload before it was due (the page's time up), and the delay it gets is checked.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "reload_backoff.hpp"

namespace {

using namespace std::chrono_literals;
using rt::detail::ReloadBackoff;
using Delay = ReloadBackoff::Delay;

struct TestClock {
  ReloadBackoff::Clock::time_point now{};  // an arbitrary start: nothing reads the real clock
};

struct End {
  Delay up;  // since the reload before was due (the first end: since the page loaded); below 0: it ended before
  Delay delay;
};

// The delays the ends of `ends` get, on a fresh backoff and a clock that moves by each reload's delay and the time
// the page then stays up.
std::vector<Delay> delays_of(const std::vector<End>& ends) {
  ReloadBackoff backoff;
  TestClock clock;
  std::vector<Delay> got;
  for (const End& end : ends) {
    clock.now += (got.empty() ? Delay::zero() : got.back()) + end.up;
    got.push_back(backoff.after_end(clock.now));
  }
  return got;
}

TEST(ReloadBackoff, Table) {
  struct Case {
    std::string name;
    std::vector<End> ends;
  };
  const Case cases[] = {
      {"the first end reloads at once", {{5s, 0ms}}},
      {"the first end at once even right after the load", {{0ms, 0ms}}},
      {"ends right after each reload wait 1 s, doubling, to 30 s",
       {{2s, 0ms}, {0ms, 1s}, {0ms, 2s}, {0ms, 4s}, {0ms, 8s}, {0ms, 16s}, {0ms, 30s}, {0ms, 30s}, {0ms, 30s}}},
      {"a page up less than a minute is still a repeat", {{1s, 0ms}, {59999ms, 1s}, {59s, 2s}}},
      {"a page up a minute starts over at once", {{1s, 0ms}, {1s, 1s}, {1s, 2s}, {60s, 0ms}, {1s, 1s}, {10min, 0ms}}},
      {"a page that settles at the cap starts over too",
       {{0ms, 0ms}, {0ms, 1s}, {0ms, 2s}, {0ms, 4s}, {0ms, 8s}, {0ms, 16s}, {0ms, 30s}, {61s, 0ms}, {0ms, 1s}}},
      // Something loaded the page before its reload was due, and it ended again.
      {"an end before the reload was due is a repeat", {{0ms, 0ms}, {0ms, 1s}, {-500ms, 2s}, {-2s, 4s}}},
  };
  for (const auto& c : cases) {
    std::vector<Delay> want;
    for (const End& end : c.ends) want.push_back(end.delay);
    EXPECT_EQ(delays_of(c.ends), want) << c.name;
  }
}

TEST(ReloadBackoff, ALongLoopStaysAtTheLongestDelay) {
  ReloadBackoff backoff;
  TestClock clock;
  Delay delay = backoff.after_end(clock.now);
  for (int i = 0; i < 1000; ++i) {
    clock.now += delay + 100ms;
    delay = backoff.after_end(clock.now);
    ASSERT_GT(delay, Delay::zero()) << "end " << i;
    ASSERT_LE(delay, ReloadBackoff::kLongest) << "end " << i;
  }
  EXPECT_EQ(delay, ReloadBackoff::kLongest);
}

// Each web view has its own: a loop in one leaves the next end of another at once.
TEST(ReloadBackoff, ViewsCountApart) {
  ReloadBackoff looping;
  ReloadBackoff other;
  TestClock clock;
  Delay delay = looping.after_end(clock.now);
  for (int i = 0; i < 4; ++i) {
    clock.now += delay;
    delay = looping.after_end(clock.now);
  }
  ASSERT_EQ(delay, 8s);
  EXPECT_EQ(other.after_end(clock.now), 0ms);
  clock.now += delay;
  EXPECT_EQ(looping.after_end(clock.now), 16s);
}

}  // namespace
