/*
 * Gathers the facts plugin:os reports: architecture and kernel release from uname, a distribution
 * version from os-release that replaces the kernel release when found, and the message locale from
 * the environment. The small helpers do the parsing on plain text so each can be checked alone.
 */
#include "os_info.hpp"

#include <sys/utsname.h>

#include <fstream>
#include <sstream>

#include <glib.h>

namespace rt::plugins {

std::optional<std::string> posix_locale_to_bcp47(std::string_view value) {
  // Everything from the first '.' or '@' is dropped and only underscores are rewritten:
  // "de_DE@euro" becomes "de_DE", then "de-DE".
  auto cut = value.find_first_of(".@");
  std::string_view base = value.substr(0, cut);
  if (base.empty() || base == "C" || base == "POSIX") return std::nullopt;
  std::string out(base);
  for (char& c : out)
    if (c == '_') c = '-';
  return out;
}

std::string os_release_version(std::string_view text) {
  std::istringstream in{std::string(text)};
  for (std::string line; std::getline(in, line);) {
    if (!line.starts_with("VERSION_ID=")) continue;
    // 11 is the length of "VERSION_ID="; quotes go only when both ends match, so
    // VERSION_ID="22.04" gives 22.04 and a lone quote stays.
    std::string value = line.substr(11);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    return value;
  }
  return {};
}

std::string normalize_arch(std::string_view machine) {
  if (machine == "i386" || machine == "i486" || machine == "i586" || machine == "i686") return "x86";
  if (machine == "amd64") return "x86_64";
  if (machine == "arm64") return "aarch64";
  if (machine.starts_with("armv")) return "arm";
  if (machine == "ppc64le" || machine == "ppc64") return "powerpc64";
  return std::string(machine);
}

OsInfo gather_os_info() {
  OsInfo info{"", "", "unix", "linux", "linux", "", std::nullopt};
  struct utsname names {};
  if (uname(&names) == 0) {
    info.arch = normalize_arch(names.machine);
    info.version = names.release;
  }
  // Only the first file that opens is read; an empty VERSION_ID there keeps the kernel release
  // instead of trying the second file.
  for (const char* file : {"/etc/os-release", "/usr/lib/os-release"}) {
    std::ifstream in(file);
    if (!in) continue;
    std::stringstream text;
    text << in.rdbuf();
    if (auto version = os_release_version(text.str()); !version.empty()) info.version = version;
    break;
  }
  // The locale the user's messages are shown in: LC_ALL, then LC_MESSAGES, then LANG.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = g_getenv(name);
    // An unset or empty variable passes to the next; the first set one decides even when it maps
    // to nullopt, as "C" does.
    if (!value || !*value) continue;
    info.locale = posix_locale_to_bcp47(value);
    break;
  }
  return info;
}

}  // namespace rt::plugins
