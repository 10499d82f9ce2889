// The tray's toolkit-free part (core/tray_model.cpp): the shell's menu items and menus, and the ids of tray icons
// and of their indicators. The icons themselves are runtime/tray.hpp.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "runtime/result.hpp"

namespace rt {

struct MenuItem {
  std::string id;
  std::string text;
  bool enabled = true;
  std::optional<std::string> accelerator;  // e.g. "CmdOrCtrl+Q"; shown by desktops that show accelerators

  // Fails on an empty id or an accelerator that does not parse.
  static Result<MenuItem> with_id(std::string id, std::string text, bool enabled,
                                  std::optional<std::string> accelerator);
};

class Menu {
 public:
  Menu() = default;
  // Fails when items share an id (activations would be ambiguous).
  static Result<Menu> with_items(std::vector<MenuItem> items);
  const std::vector<MenuItem>& items() const { return items_; }

 private:
  std::vector<MenuItem> items_;
};

// "<pid>-<n>": the id of the n-th tray icon made this way by this process (n starts at 1). Thread-safe.
std::string next_tray_icon_id();
// The same text for a given pid and counter; what next_tray_icon_id() returns.
std::string make_tray_icon_id(long pid, unsigned long counter);
// The indicator id for a tray icon id: only [A-Za-z0-9_] survive (others become '_'), as D-Bus object paths need.
std::string indicator_id_for(const std::string& tray_id);

}  // namespace rt
