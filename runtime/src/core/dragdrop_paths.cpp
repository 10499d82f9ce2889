/*
 * Converts between dropped file URIs, native file names and the string form the page receives. A
 * name that is valid UTF-8 reaches the page as it stands, and any other name reaches it as a file
 * URI. native_path and display_path undo that. paths_from_uris keeps only URIs that name an
 * absolute path on this machine, in drop order.
 */
#include "dragdrop_paths.hpp"

#include <glib.h>

#include "runtime/dropped_paths.hpp"

namespace rt {

namespace {

// A local file of this machine: no host, "localhost", or this machine's own name.
std::optional<std::string> local_file_of(const char* uri) {
  g_autofree char* hostname = nullptr;
  g_autofree char* path = g_filename_from_uri(uri, &hostname, nullptr);
  if (!path || !g_path_is_absolute(path)) return std::nullopt;
  // An empty host counts as no host. "localhost" is compared ignoring case, but this machine's own
  // name must match exactly.
  if (hostname && *hostname && g_ascii_strcasecmp(hostname, "localhost") != 0 &&
      g_strcmp0(hostname, g_get_host_name()) != 0)
    return std::nullopt;
  return std::string(path);
}

}  // namespace

std::string page_path(std::string_view native) {
  if (g_utf8_validate(native.data(), static_cast<gssize>(native.size()), nullptr)) return std::string(native);
  const std::string bytes(native);
  g_autofree char* uri = g_filename_to_uri(bytes.c_str(), nullptr, nullptr);
  return uri ? std::string(uri) : std::string();
}

std::optional<std::string> native_path(std::string_view page) {
  if (!page.starts_with("file:")) return std::string(page);
  // A NUL would cut the C string handed to GLib and check a shorter address, so the whole text is
  // refused.
  if (page.find('\0') != std::string_view::npos) return std::nullopt;
  return local_file_of(std::string(page).c_str());
}

std::string display_path(std::string_view page) {
  const std::string bytes = native_path(page).value_or(std::string(page));
  g_autofree char* valid = g_utf8_make_valid(bytes.data(), static_cast<gssize>(bytes.size()));
  return valid ? std::string(valid) : std::string();
}

namespace detail {

std::vector<std::string> paths_from_uris(const std::vector<std::string>& uris) {
  std::vector<std::string> paths;
  for (const auto& uri : uris) {
    if (auto path = local_file_of(uri.c_str())) paths.push_back(page_path(*path));
  }
  return paths;
}

}  // namespace detail

}  // namespace rt
