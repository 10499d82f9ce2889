// The application's command handler: the native commands of the bridge.
#pragma once

#include <chrono>
#include <functional>

#include "runtime/invoke.hpp"

// Where the commands' tasks run, one pool per kind of wait (runtime/tasks.hpp says why they are apart). The program
// passes the runtime's pools; a test passes queues of its own and runs the tasks when it chooses.
struct TaskPools {
  using Spawn = std::function<void(std::function<void()> job)>;
  Spawn local;     // quick local work
  Spawn blocking;  // file reads
  Spawn network;   // waits on a service
  Spawn probe;     // the health probe
  // The clock a task reads when it is queued and when it starts (how long it waited for a thread); a test moves its
  // own.
  std::function<std::chrono::steady_clock::time_point()> now = std::chrono::steady_clock::now;
};

// The runtime's pools.
TaskPools runtime_pools();

// Takes the call when its name is one of the commands (exact bytes) and starts it as a detached task on its pool of
// `pools`; the reply follows from the task. Returns false without touching the invocation for any other name.
bool dispatch_command(rt::Invocation& inv, const TaskPools& pools);
