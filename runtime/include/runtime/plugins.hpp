// The runtime's plugins. The application registers the optional ones it uses in its own order; the runtime registers
// its built-in core plugins itself.
#pragma once

#include <memory>
#include <vector>

#include "runtime/plugin.hpp"

namespace rt::plugins {

std::unique_ptr<Plugin> dialog();
std::unique_ptr<Plugin> fs();
std::unique_ptr<Plugin> http();
std::unique_ptr<Plugin> notification();
std::unique_ptr<Plugin> shell();
std::unique_ptr<Plugin> os();
std::unique_ptr<Plugin> global_shortcut();

// app, event, window, webview, path, image, menu, tray, resources (in this order).
std::vector<std::unique_ptr<Plugin>> core_plugins();

}  // namespace rt::plugins
