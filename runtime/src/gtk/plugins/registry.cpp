// The core plugins in their registration order. Every plugin body lives in a file of its own.
#include "core_plugins.hpp"

namespace rt::plugins {

std::vector<std::unique_ptr<Plugin>> core_plugins() {
  std::vector<std::unique_ptr<Plugin>> list;
  list.push_back(app());
  list.push_back(event());
  list.push_back(window());
  list.push_back(webview());
  list.push_back(path());
  list.push_back(image());
  list.push_back(menu());
  list.push_back(tray());
  list.push_back(resources());
  return list;
}

}  // namespace rt::plugins
