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
void spawn_probe(std::function<void()> job);     // probe pool: short requests with a small time-limit of their own
                                                 // (health probes), on threads the network pool's long waits never
                                                 // take, so a probe starts at once however busy that pool is
void spawn_serving(std::function<void()> job);   // file reads for answers to the web engine (asset files)

}  // namespace rt
