// The open pattern lives in the runtime, so that the shell plugin and open_url share one check.
#pragma once

#include "runtime/open_pattern.hpp"

namespace varnu::commands {

using rt::matches_open_pattern;

}  // namespace varnu::commands
