#include "commands/mime.hpp"

#include "runtime/assets.hpp"

namespace varnu::commands {
namespace {

// The path's last named component, as a path library sees it: trailing "/" and "." components are skipped;
// ".." and the root name none.
std::string_view last_component(std::string_view path) {
  for (;;) {
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    const auto slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (name == ".") {
      path.remove_suffix(1);
      if (path.empty()) return {};
      continue;
    }
    if (name == "..") return {};
    return name;
  }
}

}  // namespace

std::string file_name_of(std::string_view path) {
  std::string_view name = last_component(path);
  if (name.empty()) return "file";
  return std::string(name);
}

std::string mime_for_path(std::string_view path) {
  std::string_view name = last_component(path);
  if (name.empty()) return "application/octet-stream";
  return std::string(rt::mime_for_path(name));
}

}  // namespace varnu::commands
