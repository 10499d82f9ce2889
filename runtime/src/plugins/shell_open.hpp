// The shell plugin's default open pattern: only mailto:, tel:, http:// and https:// addresses go to the desktop.
#pragma once

#include <string_view>

namespace rt::plugins {

// The scheme prefix, exact (lower case), followed by at least one letter, digit or "_" and then at least one more
// character; no blank or control character anywhere.
bool matches_default_open_pattern(std::string_view address);

}  // namespace rt::plugins
