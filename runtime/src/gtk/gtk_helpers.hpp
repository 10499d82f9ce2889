// Small GTK/GLib helpers shared by the tray icons and the page's menus.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>

#include "runtime/global_shortcut.hpp"

namespace rt {

// Storage that is never destroyed: state that must outlive every exit hook and static destructor (destroying
// GTK objects during static destruction is unsafe).
template <class T>
union Immortal {
  T value;
  Immortal() : value() {}
  ~Immortal() {}
};

// Accelerator modifiers of a parsed shortcut as GDK's mask.
inline GdkModifierType gdk_modifiers(std::uint32_t mods) {
  int m = 0;
  if (mods & kModShift) m |= GDK_SHIFT_MASK;
  if (mods & kModControl) m |= GDK_CONTROL_MASK;
  if (mods & kModAlt) m |= GDK_MOD1_MASK;
  if (mods & kModSuper) m |= GDK_SUPER_MASK;
  return static_cast<GdkModifierType>(m);
}

}  // namespace rt
