// Factories of the core plugins, each defined in its own file.
#pragma once

#include <memory>

#include "runtime/plugin.hpp"

namespace rt::plugins {

std::unique_ptr<Plugin> app();
std::unique_ptr<Plugin> event();
std::unique_ptr<Plugin> window();
std::unique_ptr<Plugin> webview();
std::unique_ptr<Plugin> path();

}  // namespace rt::plugins
