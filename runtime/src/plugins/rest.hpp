// Factories of the core plugins for the page's resources (images, menus, tray icons and closing them).
#pragma once

#include <memory>

#include "runtime/plugin.hpp"

namespace rt::plugins {

std::unique_ptr<Plugin> image();
std::unique_ptr<Plugin> menu();
std::unique_ptr<Plugin> tray();
std::unique_ptr<Plugin> resources();

}  // namespace rt::plugins
