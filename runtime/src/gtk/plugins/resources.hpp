// The page's resource tables, kept in the application's state so the image, menu and tray plugins share them.
#pragma once

#include <nlohmann/json.hpp>

#include "resource_table.hpp"
#include "runtime/app.hpp"

namespace rt::plugins {

// Main thread only. Created on first use.
WindowResources& window_resources(const AppHandle& app);
// The calling window's table.
ResourceTable& caller_table(const AppHandle& app, const Invocation& invocation);
// A resource id argument.
Result<Rid> rid_arg(const nlohmann::json& args, const char* key, std::string_view command);

}  // namespace rt::plugins
