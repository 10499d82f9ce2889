/*
 * Decides whether the desktop may open an address under the default pattern. It checks for blanks
 * and control characters first, then for a known scheme prefix.
 */
#include "shell_open.hpp"

#include <glib.h>

namespace rt::plugins {

bool matches_default_open_pattern(std::string_view address) {
  for (unsigned char c : address)
    if (c <= 0x20 || c == 0x7f) return false;
  for (std::string_view prefix : {"mailto:", "tel:", "http://", "https://"}) {
    if (!address.starts_with(prefix)) continue;
    std::string_view rest = address.substr(prefix.size());
    if (rest.size() < 2) return false;
    unsigned char first = static_cast<unsigned char>(rest.front());
    return g_ascii_isalnum(first) || first == '_';
  }
  return false;
}

}  // namespace rt::plugins
