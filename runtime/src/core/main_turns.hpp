// Work for the main loop, handed over one job per turn of the loop.
#pragma once

#include <functional>

namespace rt {

// Runs `job` on the default main context, after the jobs posted before it, one job per turn of the loop and at the
// priority of the engine's own network reads (G_PRIORITY_HIGH_IDLE): a burst of jobs never holds the loop for
// longer than one of them, and input, drawing, timers and D-Bus calls (default priority) go first. Thread-safe.
// Jobs still queued when the loop ends never run.
void post_per_turn(std::function<void()> job);

}  // namespace rt
