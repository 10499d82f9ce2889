// The runtime's task pools. Each kind of wait has threads of its own, so that calls stuck on a silent service or a
// slow file never hold the threads that quick local work needs.
#pragma once

#include <functional>

namespace rt {

void spawn(std::function<void()> job);           // worker pool: short local work (commands that neither read files
                                                 // nor wait on the network)
void spawn_blocking(std::function<void()> job);  // blocking pool: file reads and opens
void spawn_network(std::function<void()> job);   // network pool: requests that wait on a service (each with its own
                                                 // time-limits)
void spawn_serving(std::function<void()> job);   // file reads for answers to the web engine (asset files)

}  // namespace rt
