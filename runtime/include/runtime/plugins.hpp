// The runtime's optional plugins: the application registers those it uses, in its own order. The runtime registers
// its core plugins itself (gtk/plugins/core_plugins.hpp).
#pragma once

#include <memory>

#include "runtime/plugin.hpp"

namespace rt::plugins {

std::unique_ptr<Plugin> dialog();
std::unique_ptr<Plugin> fs();
std::unique_ptr<Plugin> http();
std::unique_ptr<Plugin> notification();
std::unique_ptr<Plugin> shell();
std::unique_ptr<Plugin> os();
std::unique_ptr<Plugin> global_shortcut();

}  // namespace rt::plugins
