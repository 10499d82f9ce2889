// The application's command handler: the five native commands of the bridge.
#pragma once

#include "runtime/invoke.hpp"

namespace rt {
class AppHandle;
}

// Takes the call when its name is one of the five (exact bytes) and starts it as a detached task; the reply follows
// from the task. Returns false without touching the invocation for any other name.
bool dispatch_command(rt::AppHandle& app, rt::Invocation& inv);
