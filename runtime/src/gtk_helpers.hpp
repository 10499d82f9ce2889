// Small GTK/GLib helpers shared by the shell's tray and the page's tray and menu plugins.
#pragma once

#include <glib/gstdio.h>
#include <gtk/gtk.h>

#include <cstdint>
#include <string>

#include "runtime/global_shortcut.hpp"

namespace rt {

// Removes a private folder of tray images: its files, then the folder itself.
inline void remove_image_folder(const std::string& dir) {
  if (dir.empty()) return;
  if (GDir* d = g_dir_open(dir.c_str(), 0, nullptr)) {
    while (const char* name = g_dir_read_name(d)) {
      g_autofree char* path = g_build_filename(dir.c_str(), name, nullptr);
      g_unlink(path);
    }
    g_dir_close(d);
  }
  g_rmdir(dir.c_str());
}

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
