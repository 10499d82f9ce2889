// The menu `create_default` gives the page: the desktop's usual File, Edit, View, Window and Help menus of predefined
// items, built without the toolkit.
#pragma once

#include <memory>

#include "menu_model.hpp"

namespace rt::plugins {

// A fresh tree (new ids every call) of a Menu whose submenus hold this platform's predefined items.
std::shared_ptr<MenuNode> default_menu();

}  // namespace rt::plugins
