// The facts plugin:os offers, gathered once when the plugin is constructed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rt::plugins {

struct OsInfo {
  std::string arch;                   // "x86_64", "aarch64", ...
  std::string exe_extension;          // "" on this system
  std::string family;                 // "unix"
  std::string os_type;                // "linux"
  std::string platform;               // "linux"
  std::string version;                // the distribution's version, else the kernel release
  std::optional<std::string> locale;  // BCP-47 ("en-US"); nullopt for the C/POSIX locale
};

OsInfo gather_os_info();

// "en_US.UTF-8" -> "en-US", "de_DE@euro" -> "de-DE", "C"/"POSIX"/"" -> nullopt.
std::optional<std::string> posix_locale_to_bcp47(std::string_view value);
// VERSION_ID of an os-release text, unquoted; "" when absent.
std::string os_release_version(std::string_view text);
// uname's machine name in the page's vocabulary ("i686" -> "x86", "armv7l" -> "arm").
std::string normalize_arch(std::string_view machine);

}  // namespace rt::plugins
