// The shell plugin's default open pattern: only mailto:, tel:, http:// and https:// addresses go to the desktop.
#pragma once

#include <string_view>

namespace rt::plugins {

// The program's one open pattern (runtime/open_pattern.hpp); a NUL is refused by the caller.
bool matches_default_open_pattern(std::string_view address);

}  // namespace rt::plugins
