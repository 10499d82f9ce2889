// Finds the app-indicator library at run time. Kept apart from the tray so the search and its failure text
// can be tested with a loader double.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include <gtk/gtk.h>

namespace rt::detail {

inline constexpr std::array<const char*, 4> kIndicatorLibraries = {
    "libayatana-appindicator3.so.1",
    "libappindicator3.so.1",
    "libayatana-appindicator3.so",
    "libappindicator3.so",
};

inline constexpr std::string_view kIndicatorLoadFailure =
    "Failed to load ayatana-appindicator3 or appindicator3 dynamic library";

class LibraryLoader {
 public:
  virtual ~LibraryLoader() = default;
  // A handle or nullptr; on nullptr error() describes why.
  virtual void* open(const char* name) = 0;
  virtual void* symbol(void* handle, const char* name) = 0;
  virtual std::string error() = 0;
};

// The process's own dlopen/dlsym/dlerror.
LibraryLoader& system_library_loader();

// The message for a search in which every library failed: the fixed line, then each load error on its own line.
std::string indicator_load_failure_message(const std::array<std::string, 4>& errors);

// The subset of the indicator API the tray uses (the ayatana and the older library share it).
struct IndicatorApi {
  using New = void* (*)(const char* id, const char* icon_name, int category);
  using SetStatus = void (*)(void* indicator, int status);
  using SetMenu = void (*)(void* indicator, GtkMenu* menu);
  using SetIconFull = void (*)(void* indicator, const char* icon_name, const char* description);
  using SetLabel = void (*)(void* indicator, const char* label, const char* guide);
  using SetTitle = void (*)(void* indicator, const char* title);

  static constexpr int kCategoryApplicationStatus = 0;
  static constexpr int kStatusActive = 1;

  std::string library;  // the name that loaded
  New make = nullptr;
  SetStatus set_status = nullptr;
  SetMenu set_menu = nullptr;
  SetIconFull set_icon_full = nullptr;
  SetLabel set_label = nullptr;
  SetTitle set_title = nullptr;  // optional in old versions
};

struct IndicatorLoad {
  bool ok = false;
  IndicatorApi api;
  std::string error;  // set when !ok: the whole failure message
};

// Tries the names in order; the first that loads and offers the needed symbols wins.
IndicatorLoad load_indicator_library(LibraryLoader& loader);

// The loaded API, or the failure message on standard error and abort: a tray cannot be built without it.
IndicatorApi require_indicator_library(LibraryLoader& loader);

// The process-wide API, loaded on first use (require_indicator_library with the system loader).
const IndicatorApi& indicator_api();

}  // namespace rt::detail
