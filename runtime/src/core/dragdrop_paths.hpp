// Dropped addresses -> the paths the page receives, in the order of the drop.
#pragma once

#include <string>
#include <vector>

namespace rt::detail {

// file: URIs decoded with g_filename_from_uri, each in the page's form of runtime/dropped_paths.hpp (a name that is
// no UTF-8 stays a file URI); addresses that name no local file (http:, other hosts, malformed) are left out.
// Comment lines of a uri-list never reach here (GTK drops them).
std::vector<std::string> paths_from_uris(const std::vector<std::string>& uris);

}  // namespace rt::detail
