// Tray icons as app indicators: one indicator per icon, its image as a PNG in a private folder, its menu a GtkMenu.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib/gstdio.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "gtk_helpers.hpp"
#include "indicator_loader.hpp"
#include "runtime/global_shortcut.hpp"
#include "runtime/tray.hpp"

namespace rt {
namespace {

// Storage that is never destroyed: tray state must outlive every exit hook and static destructor,
// and destroying GTK objects during static destruction is unsafe.
template <class T>
union Immortal {
  // The value lives in a union whose destructor is empty, so value's destructor never runs; the
  // constructor value-initializes it.
  T value;
  Immortal() : value() {}
  ~Immortal() {}
};

// Folders the process made for tray images; removed at exit even when the icons are never torn down.
std::mutex g_dirs_mutex;
// Because the vector is never destroyed, remove_dirs_at_exit can still reach it whatever order
// exit handlers and static destructors run in.
std::vector<std::string>& tray_dirs() {
  static Immortal<std::vector<std::string>> dirs;
  return dirs.value;
}


void remove_dirs_at_exit() {
  std::lock_guard lock(g_dirs_mutex);
  for (const auto& d : tray_dirs()) remove_image_folder(d);
  tray_dirs().clear();
}

// The exit hook is registered once, on the first recorded folder, before that folder is added.
void remember_dir(const std::string& dir) {
  static std::once_flag once;
  std::call_once(once, [] { std::atexit(remove_dirs_at_exit); });
  std::lock_guard lock(g_dirs_mutex);
  tray_dirs().push_back(dir);
}

// Only the first matching entry is removed; a folder that was never recorded is ignored.
void forget_dir(const std::string& dir) {
  std::lock_guard lock(g_dirs_mutex);
  auto& dirs = tray_dirs();
  for (auto it = dirs.begin(); it != dirs.end(); ++it) {
    if (*it == dir) {
      dirs.erase(it);
      break;
    }
  }
}


}  // namespace

// Shared by every TrayIcon handle and by live_icons(); it is destroyed when the last of those
// references is dropped.
struct TrayIcon::Impl {
  std::string id;
  std::string indicator_id;
  std::string dir;
  std::string icon_path;
  GObject* indicator = nullptr;  // owned
  GtkWidget* menu = nullptr;     // owned (ref-sunk)
  MenuEventHandler on_menu;
  TrayEventHandler on_tray;

  Impl() = default;
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;
  // The menu is destroyed and then the reference taken by g_object_ref_sink in build_gtk_menu is
  // dropped. The folder is also forgotten so the exit hook does not remove it a second time.
  ~Impl() {
    if (menu != nullptr) {
      gtk_widget_destroy(menu);
      g_object_unref(menu);
    }
    if (indicator != nullptr) g_object_unref(indicator);
    if (!dir.empty()) {
      remove_image_folder(dir);
      forget_dir(dir);
    }
  }
};

namespace {

// The runtime keeps every built icon until the process ends (or remove_all_tray_icons).
std::vector<std::shared_ptr<TrayIcon::Impl>>& live_icons() {
  // The list is never destroyed; only remove_all_tray_icons empties it.
  static Immortal<std::vector<std::shared_ptr<TrayIcon::Impl>>> icons;
  return icons.value;
}

// data is the Impl pointer given at connect time, and the id is the string build_gtk_menu attached
// to the item. Nothing happens when no menu handler is set.
void on_item_activate(GtkMenuItem* item, gpointer data) {
  auto* impl = static_cast<TrayIcon::Impl*>(data);
  const char* id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), "rt-item-id"));
  if (impl->on_menu && id != nullptr) impl->on_menu(id);
}

// The Impl pointer is stored raw in each signal; it stays valid because the Impl owns and destroys
// this menu. An accelerator only changes the label's text, and one that fails to parse leaves the
// label without it.
GtkWidget* build_gtk_menu(const Menu& menu, TrayIcon::Impl* impl) {
  GtkWidget* gmenu = gtk_menu_new();
  g_object_ref_sink(gmenu);
  for (const auto& item : menu.items()) {
    GtkWidget* mi = gtk_menu_item_new_with_label(item.text.c_str());
    // The id copy is freed by g_free together with the item.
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

TrayResult<MenuItem> MenuItem::with_id(std::string id, std::string text, bool enabled,
                                       std::optional<std::string> accelerator) {
  // An accelerator is checked with the same parser that build_gtk_menu uses later, and its error
  // is prefixed with the item id.
  if (id.empty()) return TrayResult<MenuItem>::failure("menu item \"" + text + "\" has an empty id");
  if (accelerator) {
    auto parsed = Shortcut::parse(*accelerator);
    if (!parsed) return TrayResult<MenuItem>::failure("menu item \"" + id + "\": " + parsed.error());
  }
  return MenuItem{std::move(id), std::move(text), enabled, std::move(accelerator)};
}

TrayResult<Menu> Menu::with_items(std::vector<MenuItem> items) {
  // Every pair is compared, and the first duplicate found is reported; an empty list is accepted.
  for (std::size_t i = 0; i < items.size(); ++i)
    for (std::size_t j = i + 1; j < items.size(); ++j)
      if (items[i].id == items[j].id)
        return TrayResult<Menu>::failure("menu item id \"" + items[i].id + "\" is used twice");
  Menu m;
  m.items_ = std::move(items);
  return m;
}

const std::string& TrayIcon::id() const { return impl->id; }
const std::string& TrayIcon::indicator_id() const { return impl->indicator_id; }
const std::string& TrayIcon::icon_path() const { return impl->icon_path; }

// A missing title sets an empty label; a handle without an Impl or an indicator is a no-op.
void TrayIcon::set_title(const std::optional<std::string>& title) {
  if (impl && impl->indicator != nullptr)
    detail::indicator_api().set_label(impl->indicator, title ? title->c_str() : "", "");
}

// For example, pid 4211 and counter 3 give "4211-3".
std::string make_tray_icon_id(long pid, unsigned long counter) {
  return std::to_string(pid) + "-" + std::to_string(counter);
}

std::string next_tray_icon_id() {
  static std::atomic<unsigned long> counter{0};
  // fetch_add returns the previous value, so the first id in a process ends in "-1".
  return make_tray_icon_id(static_cast<long>(::getpid()), counter.fetch_add(1) + 1);
}

// Only ASCII letters, digits and '_' are kept, and every other byte becomes '_'. For example,
// "4211-3" becomes "tray_icon_4211_3", and each byte of a multibyte character is replaced on its
// own.
std::string indicator_id_for(const std::string& tray_id) {
  std::string out = "tray_icon_";
  for (char c : tray_id) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    out += ok ? c : '_';
  }
  return out;
}

TrayResult<TrayIcon> TrayIconBuilder::build() {
  using R = TrayResult<TrayIcon>;
  if (icon_) {
    const auto& img = *icon_;
    // Sizes are widened to size_t before multiplying, so that large dimensions cannot overflow
    // int. A 16x16 image needs exactly 1024 bytes.
    if (img.width <= 0 || img.height <= 0 ||
        img.rgba.size() != static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height) * 4)
      return R::failure("tray icon \"" + id_ + "\": image data does not match " + std::to_string(img.width) + "x" +
                        std::to_string(img.height) + " RGBA");
  }
  const detail::IndicatorApi& api = detail::indicator_api();  // aborts when no indicator library loads

  auto impl = std::make_shared<TrayIcon::Impl>();
  impl->id = id_;
  impl->indicator_id = indicator_id_for(id_);
  impl->on_menu = on_menu_;
  impl->on_tray = on_tray_;

  // g_mkdtemp replaces the XXXXXX with unique characters and creates the folder.
  const std::string parent = temp_dir_path_ ? *temp_dir_path_ : std::string(g_get_tmp_dir());
  g_autofree char* tmpl = g_build_filename(parent.c_str(), "tray-icon-XXXXXX", nullptr);
  if (g_mkdtemp(tmpl) == nullptr)
    return R::failure("failed to create a folder for the tray icon in " + parent + ": " + std::strerror(errno));
  // Once dir is set, any later failure return destroys impl, and ~Impl removes the folder and
  // forgets it.
  impl->dir = tmpl;
  remember_dir(impl->dir);
  g_autofree char* path = g_build_filename(tmpl, (impl->indicator_id + ".png").c_str(), nullptr);
  impl->icon_path = path;

  if (icon_) {
    // The pixbuf reads icon_'s bytes in place (no destroy notify) with a row stride of width*4,
    // and is used only inside this block.
    g_autoptr(GdkPixbuf) pixbuf = gdk_pixbuf_new_from_data(icon_->rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8,
                                                           icon_->width, icon_->height, icon_->width * 4,
                                                           nullptr, nullptr);
    g_autoptr(GError) error = nullptr;
    // error stays null when the pixbuf itself could not be made, which gives the "no image" text.
    if (pixbuf == nullptr || !gdk_pixbuf_save(pixbuf, impl->icon_path.c_str(), "png", &error, nullptr))
      return R::failure("failed to write the tray icon image " + impl->icon_path + ": " +
                        (error != nullptr ? error->message : "no image"));
  }

  // Without icon_, icon_path names a file that was never written.
  impl->indicator = static_cast<GObject*>(api.make(impl->indicator_id.c_str(), impl->icon_path.c_str(),
                                                   detail::IndicatorApi::kCategoryApplicationStatus));
  if (impl->indicator == nullptr) return R::failure("failed to create the indicator for tray icon \"" + id_ + "\"");
  api.set_status(impl->indicator, detail::IndicatorApi::kStatusActive);
  // The indicator library puts an item on the bus only once it has a menu, so an icon without one gets an
  // empty menu: the desktop still shows the icon, and there is nothing to choose.
  impl->menu = build_gtk_menu(menu_ ? *menu_ : Menu{}, impl.get());
  api.set_menu(impl->indicator, GTK_MENU(impl->menu));
  if (title_) api.set_label(impl->indicator, title_->c_str(), "");

  // The runtime's reference keeps the icon alive even after the caller drops every TrayIcon.
  live_icons().push_back(impl);
  return TrayIcon{impl};
}

// This drops the runtime's references; an Impl is destroyed once no TrayIcon handle still holds
// it.
void remove_all_tray_icons() { live_icons().clear(); }

}  // namespace rt
