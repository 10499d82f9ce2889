#include "dragdrop_paths.hpp"

#include <glib.h>

namespace rt::detail {

std::vector<std::string> paths_from_uris(const std::vector<std::string>& uris) {
  std::vector<std::string> paths;
  for (const auto& uri : uris) {
    g_autofree char* hostname = nullptr;
    g_autofree char* path = g_filename_from_uri(uri.c_str(), &hostname, nullptr);
    if (!path || !g_path_is_absolute(path)) continue;
    // A host other than this one names a file elsewhere; local is no host or "localhost".
    if (hostname && *hostname && g_ascii_strcasecmp(hostname, "localhost") != 0 &&
        g_strcmp0(hostname, g_get_host_name()) != 0)
      continue;
    paths.emplace_back(path);
  }
  return paths;
}

}  // namespace rt::detail
