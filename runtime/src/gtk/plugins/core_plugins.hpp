// The core plugins the runtime registers itself, private to the backend: their list (core_plugins() in
// registry.cpp, which the builder puts before the application's plugins) and their factories, each defined in a file
// of its own: the application, events, windows, web views and paths, then the page's resources (images, menus, tray
// icons and closing them).
#pragma once

#include <memory>
#include <vector>

#include "runtime/plugin.hpp"

namespace rt::plugins {

std::unique_ptr<Plugin> app();
std::unique_ptr<Plugin> event();
std::unique_ptr<Plugin> window();
std::unique_ptr<Plugin> webview();
std::unique_ptr<Plugin> path();
std::unique_ptr<Plugin> image();
std::unique_ptr<Plugin> menu();
std::unique_ptr<Plugin> tray();
std::unique_ptr<Plugin> resources();

// app, event, window, webview, path, image, menu, tray, resources (in this order).
std::vector<std::unique_ptr<Plugin>> core_plugins();

}  // namespace rt::plugins
