// The shell's tray icons: one indicator per icon (see indicator.hpp), its menu built from the shell's Menu.
#include <gtk/gtk.h>
#include <unistd.h>

#include <atomic>

#include "gtk_helpers.hpp"
#include "indicator.hpp"
#include "runtime/global_shortcut.hpp"
#include "runtime/tray.hpp"

namespace rt {

struct TrayIcon::Impl {
  std::string id;
  std::unique_ptr<detail::Indicator> indicator;
  MenuEventHandler on_menu;
  TrayEventHandler on_tray;
};

namespace {

// The runtime keeps every built icon until the process ends (or remove_all_tray_icons).
std::vector<std::shared_ptr<TrayIcon::Impl>>& live_icons() {
  static Immortal<std::vector<std::shared_ptr<TrayIcon::Impl>>> icons;
  return icons.value;
}

void on_item_activate(GtkMenuItem* item, gpointer data) {
  auto* impl = static_cast<TrayIcon::Impl*>(data);
  const char* id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), "rt-item-id"));
  if (impl->on_menu && id != nullptr) impl->on_menu(id);
}

GtkWidget* build_gtk_menu(const Menu& menu, TrayIcon::Impl* impl) {
  GtkWidget* gmenu = gtk_menu_new();
  g_object_ref_sink(gmenu);
  for (const auto& item : menu.items()) {
    GtkWidget* mi = gtk_menu_item_new_with_label(item.text.c_str());
    g_object_set_data_full(G_OBJECT(mi), "rt-item-id", g_strdup(item.id.c_str()), g_free);
    gtk_widget_set_sensitive(mi, item.enabled ? TRUE : FALSE);
    if (item.accelerator) {
      auto parsed = Shortcut::parse(*item.accelerator);
      GtkWidget* label = gtk_bin_get_child(GTK_BIN(mi));
      if (parsed && GTK_IS_ACCEL_LABEL(label))
        gtk_accel_label_set_accel(GTK_ACCEL_LABEL(label), gdk_keyval_from_name(parsed.value().keysym.c_str()),
                                  gdk_modifiers(parsed.value().modifiers));
    }
    g_signal_connect(mi, "activate", G_CALLBACK(on_item_activate), impl);
    gtk_menu_shell_append(GTK_MENU_SHELL(gmenu), mi);
    gtk_widget_show(mi);
  }
  return gmenu;
}

}  // namespace

Result<MenuItem> MenuItem::with_id(std::string id, std::string text, bool enabled,
                                   std::optional<std::string> accelerator) {
  if (id.empty()) return Result<MenuItem>::failure("menu item \"" + text + "\" has an empty id");
  if (accelerator) {
    auto parsed = Shortcut::parse(*accelerator);
    if (!parsed) return Result<MenuItem>::failure("menu item \"" + id + "\": " + parsed.error());
  }
  return MenuItem{std::move(id), std::move(text), enabled, std::move(accelerator)};
}

Result<Menu> Menu::with_items(std::vector<MenuItem> items) {
  for (std::size_t i = 0; i < items.size(); ++i)
    for (std::size_t j = i + 1; j < items.size(); ++j)
      if (items[i].id == items[j].id)
        return Result<Menu>::failure("menu item id \"" + items[i].id + "\" is used twice");
  Menu m;
  m.items_ = std::move(items);
  return m;
}

const std::string& TrayIcon::id() const { return impl->id; }
const std::string& TrayIcon::indicator_id() const { return impl->indicator->indicator_id(); }
const std::string& TrayIcon::icon_path() const { return impl->indicator->icon_path(); }

void TrayIcon::set_title(const std::optional<std::string>& title) {
  if (impl && impl->indicator) impl->indicator->set_label(title);
}

std::string make_tray_icon_id(long pid, unsigned long counter) {
  return std::to_string(pid) + "-" + std::to_string(counter);
}

std::string next_tray_icon_id() {
  static std::atomic<unsigned long> counter{0};
  return make_tray_icon_id(static_cast<long>(::getpid()), counter.fetch_add(1) + 1);
}

std::string indicator_id_for(const std::string& tray_id) {
  std::string out = "tray_icon_";
  for (char c : tray_id) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    out += ok ? c : '_';
  }
  return out;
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
