// The runtime's task pools: workers for commands, a separate pool for blocking file work.
#pragma once

#include <functional>

namespace rt {

void spawn(std::function<void()> job);           // worker pool
void spawn_blocking(std::function<void()> job);  // blocking pool (file reads, opens)

}  // namespace rt
