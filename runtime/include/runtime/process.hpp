// The process itself (core/process.cpp): hygiene done before anything else, and the one way start-up fails.
#pragma once

#include <string>

namespace rt {

// Process hygiene done before anything else: closed standard fds reopened on /dev/null, SIGPIPE ignored.
void prepare_process();

// Writes `message` and a newline to standard error, then aborts.
[[noreturn]] void fatal(const std::string& message);

}  // namespace rt
