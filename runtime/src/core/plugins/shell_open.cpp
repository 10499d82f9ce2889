/*
 * Passes the shell plugin's default open check to the program's shared open pattern.
 */
#include "shell_open.hpp"

#include "runtime/open_pattern.hpp"

namespace rt::plugins {

bool matches_default_open_pattern(std::string_view address) { return rt::matches_open_pattern(address); }

}  // namespace rt::plugins
