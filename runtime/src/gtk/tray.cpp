// The shell's tray icons: one indicator per icon (see indicator.hpp), its menu built from the shell's Menu by the
// builder page menus use.
#include <gtk/gtk.h>

#include "gtk_helpers.hpp"
#include "indicator.hpp"
#include "menu_gtk.hpp"
#include "runtime/tray.hpp"

namespace rt {

struct TrayIcon::Impl {
  std::string id;
  std::unique_ptr<detail::Indicator> indicator;
  std::shared_ptr<plugins::MenuNode> menu;
  MenuEventHandler on_menu;
  TrayEventHandler on_tray;
};

namespace {

// The runtime keeps every built icon until the process ends (or remove_all_tray_icons).
std::vector<std::shared_ptr<TrayIcon::Impl>>& live_icons() {
  static Immortal<std::vector<std::shared_ptr<TrayIcon::Impl>>> icons;
  return icons.value;
}

// The shell's menu in the one menu model, built by the one builder; an activation goes to the icon's handler.
GtkWidget* build_gtk_menu(const Menu& menu, TrayIcon::Impl* impl) {
  GtkWidget* gmenu = gtk_menu_new();
  g_object_ref_sink(gmenu);
  impl->menu = plugins::menu_tree(menu);  // the widgets hold weak references to its nodes
  plugins::fill_menu_shell(GTK_MENU_SHELL(gmenu), *impl->menu, [impl](plugins::MenuNode& node) {
    if (impl->on_menu) impl->on_menu(node.id);
  });
  return gmenu;
}

}  // namespace

const std::string& TrayIcon::id() const { return impl->id; }
const std::string& TrayIcon::indicator_id() const { return impl->indicator->indicator_id(); }
const std::string& TrayIcon::icon_path() const { return impl->indicator->icon_path(); }

void TrayIcon::set_title(const std::optional<std::string>& title) {
  if (impl && impl->indicator) impl->indicator->set_label(title);
}

Result<TrayIcon> TrayIconBuilder::build() {
  using R = Result<TrayIcon>;
  if (icon_) {
    const auto& img = *icon_;
    if (img.width <= 0 || img.height <= 0 ||
        img.rgba.size() != static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height) * 4)
      return R::failure("tray icon \"" + id_ + "\": image data does not match " + std::to_string(img.width) + "x" +
                        std::to_string(img.height) + " RGBA");
  }
  detail::Indicator::require_library();

  auto impl = std::make_shared<TrayIcon::Impl>();
  impl->id = id_;
  impl->indicator = std::make_unique<detail::Indicator>(indicator_id_for(id_));
  impl->on_menu = on_menu_;
  impl->on_tray = on_tray_;

  std::optional<detail::ImagePixels> pixels;
  if (icon_) pixels = detail::ImagePixels{icon_->rgba.data(), icon_->width, icon_->height};
  auto written = impl->indicator->write_image(pixels, temp_dir_path_ ? *temp_dir_path_ : std::string(g_get_tmp_dir()),
                                              impl->indicator->indicator_id() + ".png");
  if (!written) return R::failure(written.error());
  if (!impl->indicator->create()) return R::failure("failed to create the indicator for tray icon \"" + id_ + "\"");
  // The indicator library puts an item on the bus only once it has a menu, so an icon without one gets an
  // empty menu: the desktop still shows the icon, and there is nothing to choose.
  impl->indicator->set_menu(build_gtk_menu(menu_ ? *menu_ : Menu{}, impl.get()));
  if (title_) impl->indicator->set_label(title_);

  live_icons().push_back(impl);
  return TrayIcon{impl};
}

void remove_all_tray_icons() { live_icons().clear(); }

}  // namespace rt
