/*
 * Builds the default application menu as a plain MenuNode tree. A root Menu holds File, Edit,
 * View, Window and Help submenus of predefined items, and every node takes a fresh id from
 * next_menu_id.
 */
#include "default_menu.hpp"

#include <vector>

namespace rt::plugins {

std::shared_ptr<MenuNode> default_menu() {
  auto predefined = [](Predefined p) {
    auto n = std::make_shared<MenuNode>(MenuKind::Predefined);
    n->id = next_menu_id();
    n->predefined = p;
    n->text = default_predefined_text(p);
    return n;
  };
  auto submenu = [](const char* text, std::vector<std::shared_ptr<MenuNode>> items) {
    auto n = std::make_shared<MenuNode>(MenuKind::Submenu);
    n->id = next_menu_id();
    n->text = text;
    n->items = std::move(items);
    return n;
  };
  auto root = std::make_shared<MenuNode>(MenuKind::Menu);
  root->id = next_menu_id();
  using P = Predefined;
  // Separator and CloseWindow each appear twice, but every predefined() call builds a separate
  // node with its own id. No node is shared between submenus.
  root->items = {
      submenu("File", {predefined(P::CloseWindow), predefined(P::Quit)}),
      submenu("Edit", {predefined(P::Undo), predefined(P::Redo), predefined(P::Separator), predefined(P::Cut),
                       predefined(P::Copy), predefined(P::Paste), predefined(P::SelectAll)}),
      submenu("View", {predefined(P::Fullscreen)}),
      submenu("Window",
              {predefined(P::Minimize), predefined(P::Maximize), predefined(P::Separator), predefined(P::CloseWindow)}),
      submenu("Help", {predefined(P::About)}),
  };
  return root;
}

}  // namespace rt::plugins
