// One app indicator on the bus, owned whole: the indicator object, the GtkMenu it shows and the private folder
// that holds its image. The shell's tray icons and the page's tray icons are both built on it. Main thread only.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <optional>
#include <string>

#include "gref.hpp"
#include "runtime/result.hpp"

namespace rt::detail {

// RGBA pixels (width * height * 4 bytes), borrowed for one call.
struct ImagePixels {
  const std::uint8_t* rgba = nullptr;
  int width = 0;
  int height = 0;
};

class Indicator {
 public:
  explicit Indicator(std::string indicator_id) : indicator_id_(std::move(indicator_id)) {}
  ~Indicator();
  Indicator(const Indicator&) = delete;
  Indicator& operator=(const Indicator&) = delete;

  // Loads the indicator library once; aborts with the loader's message when none loads (indicator_loader.hpp).
  static void require_library();

  // Writes `image` as <folder>/<file_name> (no file when there is no image) and points the indicator there. The
  // folder is made under `parent` on first use and made again when `parent` changes; the previous image goes.
  Status write_image(const std::optional<ImagePixels>& image, const std::string& parent, const std::string& file_name);
  // Puts the indicator on the bus, active, with the image written last.
  Status create();
  // Takes `menu` (ref-sunk, shown) and hands it to the indicator; the menu it replaces is destroyed.
  void set_menu(GtkWidget* menu);
  void set_label(const std::optional<std::string>& label);
  void set_title(const std::optional<std::string>& title);  // what desktops show on hover
  void set_visible(bool visible);

  const std::string& indicator_id() const { return indicator_id_; }
  const std::string& icon_path() const { return icon_path_; }

 private:
  void drop_menu();

  std::string indicator_id_;
  GRef<GObject> indicator_;
  GtkWidget* menu_ = nullptr;  // owned (ref-sunk)
  std::string folder_, folder_parent_, icon_path_;
};

}  // namespace rt::detail
