// Factories of the core plugins the runtime registers itself (core_plugins() in registry.cpp), each defined in a
// file of its own: the application, events, windows, web views and paths, then the page's resources (images,
// menus, tray icons and closing them).
#pragma once

#include <memory>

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

}  // namespace rt::plugins
