// The tray's toolkit-free part: the shell's menu items and menus, and the ids of icons and indicators.
#include <unistd.h>

#include <atomic>

#include "runtime/global_shortcut.hpp"
#include "runtime/tray_model.hpp"

namespace rt {

Result<MenuItem> MenuItem::with_id(std::string id, std::string text, bool enabled,
                                   std::optional<std::string> accelerator) {
  // An empty id is refused, so the message names the item by its text.
  if (id.empty()) return Result<MenuItem>::failure("menu item \"" + text + "\" has an empty id");
  // The accelerator is parsed only to check it; the item keeps the text as given, not the parsed
  // Shortcut.
  if (accelerator) {
    auto parsed = Shortcut::parse(*accelerator);
    if (!parsed) return Result<MenuItem>::failure("menu item \"" + id + "\": " + parsed.error());
  }
  return MenuItem{std::move(id), std::move(text), enabled, std::move(accelerator)};
}

Result<Menu> Menu::with_items(std::vector<MenuItem> items) {
  // Compares every pair, so the first item, in order, that has a later twin is reported.
  for (std::size_t i = 0; i < items.size(); ++i)
    for (std::size_t j = i + 1; j < items.size(); ++j)
      if (items[i].id == items[j].id)
        return Result<Menu>::failure("menu item id \"" + items[i].id + "\" is used twice");
  Menu m;
  m.items_ = std::move(items);
  return m;
}

// Process id and counter: 4321 and 1 give "4321-1".
std::string make_tray_icon_id(long pid, unsigned long counter) {
  return std::to_string(pid) + "-" + std::to_string(counter);
}

std::string next_tray_icon_id() {
  // Shared by all threads; fetch_add plus one makes the first id end in 1, not 0.
  static std::atomic<unsigned long> counter{0};
  return make_tray_icon_id(static_cast<long>(::getpid()), counter.fetch_add(1) + 1);
}

// Keeps ASCII letters, digits and underscores and turns every other byte into an underscore, so
// "4321-1" gives "tray_icon_4321_1".
std::string indicator_id_for(const std::string& tray_id) {
  std::string out = "tray_icon_";
  for (char c : tray_id) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    out += ok ? c : '_';
  }
  return out;
}

}  // namespace rt
