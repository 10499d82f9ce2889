/*
 * Implements Indicator around three resources: a private temporary folder holding the current PNG
 * image, the indicator object made through indicator_api(), and the ref-sunk GtkMenu. write_image
 * may run before create(), which passes the last stored icon path as the initial icon; later
 * writes re-point a live indicator. Every folder made is recorded in a process-wide list guarded
 * by a mutex and removed by an atexit hook, so folders of indicators that are never destroyed
 * still go. The destructor removes its own folder and drops it from that list.
 */
#include "indicator.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib/gstdio.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "gtk_helpers.hpp"
#include "indicator_loader.hpp"

namespace rt::detail {
namespace {

// The passive status value sent by set_visible(false); the active one comes from IndicatorApi.
constexpr int kStatusPassive = 0;  // the indicator library's "hidden"

// Removes a private folder of tray images: its files, then the folder itself.
void remove_image_folder(const std::string& dir) {
  // Only one level is cleared: files are unlinked by name, and the final rmdir fails if anything
  // else, such as a subfolder, remains. Errors are ignored throughout.
  if (GDir* d = g_dir_open(dir.c_str(), 0, nullptr)) {
    while (const char* name = g_dir_read_name(d)) {
      g_autofree char* path = g_build_filename(dir.c_str(), name, nullptr);
      g_unlink(path);
    }
    g_dir_close(d);
  }
  g_rmdir(dir.c_str());
}

// Folders the process made for tray images; removed at exit even when their icons are never torn down.
std::mutex g_dirs_mutex;
std::vector<std::string>& image_dirs() {
  // Immortal keeps the list alive after static destructors have run, so the atexit hook can still
  // read it whatever the teardown order.
  static Immortal<std::vector<std::string>> dirs;
  return dirs.value;
}

void remove_dirs_at_exit() {
  std::lock_guard lock(g_dirs_mutex);
  for (const auto& d : image_dirs()) remove_image_folder(d);
  image_dirs().clear();
}

void remember_dir(const std::string& dir) {
  static std::once_flag once;
  // The hook is registered once, with the first folder, so a process that never writes a tray
  // image registers nothing.
  std::call_once(once, [] { std::atexit(remove_dirs_at_exit); });
  std::lock_guard lock(g_dirs_mutex);
  image_dirs().push_back(dir);
}

// An empty name means no folder was ever made. The folder is deleted from disk before it is
// forgotten; only the first match is erased, since each mkdtemp name is unique.
void remove_dir(const std::string& dir) {
  if (dir.empty()) return;
  remove_image_folder(dir);
  std::lock_guard lock(g_dirs_mutex);
  auto& dirs = image_dirs();
  for (auto it = dirs.begin(); it != dirs.end(); ++it) {
    if (*it == dir) {
      dirs.erase(it);
      break;
    }
  }
}

}  // namespace

Indicator::~Indicator() {
  indicator_.reset();  // off the bus before its menu goes
  drop_menu();
  // The folder goes last, once the indicator no longer points at its image.
  remove_dir(folder_);
}

void Indicator::require_library() { (void)indicator_api(); }

Status Indicator::write_image(const std::optional<ImagePixels>& image, const std::string& parent,
                              const std::string& file_name) {
  // A folder is made on the first call or when the parent changes: with parent "/tmp" after
  // another parent, a fresh "/tmp/tray-icon-XXXXXX" is made, and only then is the old folder
  // removed, so a failed mkdtemp leaves the previous image in place.
  if (folder_.empty() || folder_parent_ != parent) {
    g_autofree char* tmpl = g_build_filename(parent.c_str(), "tray-icon-XXXXXX", nullptr);
    if (g_mkdtemp(tmpl) == nullptr)
      return Status::failure("failed to create a folder for the tray icon in " + parent + ": " + std::strerror(errno));
    remove_dir(folder_);
    folder_ = tmpl;
    folder_parent_ = parent;
    remember_dir(folder_);
  }
  g_autofree char* path = g_build_filename(folder_.c_str(), file_name.c_str(), nullptr);
  if (image) {
    // The pixbuf borrows the caller's bytes without copying (no destroy function); this holds
    // because it is saved and freed within this call. The row stride is width * 4.
    g_autoptr(GdkPixbuf) pixbuf = gdk_pixbuf_new_from_data(image->rgba, GDK_COLORSPACE_RGB, TRUE, 8, image->width,
                                                           image->height, image->width * 4, nullptr, nullptr);
    g_autoptr(GError) error = nullptr;
    if (pixbuf == nullptr || !gdk_pixbuf_save(pixbuf, path, "png", &error, nullptr))
      return Status::failure(std::string("failed to write the tray icon image ") + path + ": " +
                             (error != nullptr ? error->message : "no image"));
  }
  // Without an image no file is written, yet icon_path_ still moves to the new path. The old file
  // is unlinked unless the name is the same, in which case the save has just overwritten it.
  if (!icon_path_.empty() && icon_path_ != path) g_unlink(icon_path_.c_str());
  icon_path_ = path;
  // Before create() the path is only stored.
  if (indicator_) indicator_api().set_icon_full(indicator_.get(), icon_path_.c_str(), "");
  return Status::success();
}

Status Indicator::create() {
  const IndicatorApi& api = indicator_api();
  // The initial icon is whatever write_image stored last, or an empty path if it never ran.
  indicator_ = GRef<GObject>(static_cast<GObject*>(
      api.make(indicator_id_.c_str(), icon_path_.c_str(), IndicatorApi::kCategoryApplicationStatus)));
  if (!indicator_) return Status::failure("failed to create the indicator");
  // Active at once, so the indicator is shown as soon as it exists.
  api.set_status(indicator_.get(), IndicatorApi::kStatusActive);
  return Status::success();
}

void Indicator::set_menu(GtkWidget* menu) {
  // The new menu is handed over before the old one is destroyed, so the indicator never holds a
  // destroyed menu. Without an indicator the menu is only stored.
  if (indicator_) indicator_api().set_menu(indicator_.get(), GTK_MENU(menu));
  drop_menu();
  menu_ = menu;
}

void Indicator::set_label(const std::optional<std::string>& label) {
  // A missing label is sent as an empty string; the guide string is always empty.
  if (indicator_) indicator_api().set_label(indicator_.get(), label ? label->c_str() : "", "");
}

void Indicator::set_title(const std::optional<std::string>& title) {
  const IndicatorApi& api = indicator_api();
  // set_title may be absent in older libraries; titles are then dropped silently.
  if (indicator_ && api.set_title != nullptr) api.set_title(indicator_.get(), title ? title->c_str() : "");
}

void Indicator::set_visible(bool visible) {
  if (indicator_) indicator_api().set_status(indicator_.get(), visible ? IndicatorApi::kStatusActive : kStatusPassive);
}

void Indicator::drop_menu() {
  if (menu_ == nullptr) return;
  // Destroying runs the menu's teardown; the unref then drops the reference taken by ref-sinking.
  gtk_widget_destroy(menu_);
  g_object_unref(menu_);
  menu_ = nullptr;
}

}  // namespace rt::detail
