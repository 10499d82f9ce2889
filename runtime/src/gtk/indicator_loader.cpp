/*
 * Searches the four library names in order through a LibraryLoader and collects the symbols the
 * tray needs into an IndicatorApi. The system loader wraps dlopen, dlsym and dlerror, while tests
 * can pass their own loader. Each failing name leaves one error line, and these are joined under a
 * fixed heading when no name works. indicator_api() caches the result in a function-local static,
 * so the search runs once per process and a failure aborts on first use.
 */
#include "indicator_loader.hpp"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace rt::detail {
namespace {

class DlLoader final : public LibraryLoader {
 public:
  // RTLD_NOW resolves every symbol at open time, so a library that cannot be fully linked fails
  // here and the next name is tried; RTLD_LOCAL keeps its symbols out of the global namespace.
  void* open(const char* name) override { return dlopen(name, RTLD_NOW | RTLD_LOCAL); }
  void* symbol(void* handle, const char* name) override { return dlsym(handle, name); }
  std::string error() override {
    const char* e = dlerror();
    return e != nullptr ? std::string(e) : std::string("unknown error");
  }
};

// Stores the symbol into `out` even when it is null, and reports whether it was found.
template <class Fn>
bool take(LibraryLoader& loader, void* handle, const char* name, Fn& out) {
  void* p = loader.symbol(handle, name);
  // Converting a data pointer to a function pointer is what dlsym's contract expects.
  out = reinterpret_cast<Fn>(p);
  return p != nullptr;
}

}  // namespace

LibraryLoader& system_library_loader() {
  static DlLoader loader;
  return loader;
}

// Every slot is appended, empty or not, so the message always has the fixed line plus four more.
std::string indicator_load_failure_message(const std::array<std::string, 4>& errors) {
  std::string message(kIndicatorLoadFailure);
  for (const auto& e : errors) {
    message += '\n';
    message += e;
  }
  return message;
}

IndicatorLoad load_indicator_library(LibraryLoader& loader) {
  std::array<std::string, 4> errors;
  // Error slot i belongs to name i; a name that loads successfully leaves its slot empty.
  for (std::size_t i = 0; i < kIndicatorLibraries.size(); ++i) {
    const char* name = kIndicatorLibraries[i];
    void* handle = loader.open(name);
    if (handle == nullptr) {
      errors[i] = loader.error();
      continue;
    }
    IndicatorApi api;
    api.library = name;
    // The && chain stops at the first missing symbol, so the loader.error() below describes that
    // one.
    bool complete = take(loader, handle, "app_indicator_new", api.make) &&
                    take(loader, handle, "app_indicator_set_status", api.set_status) &&
                    take(loader, handle, "app_indicator_set_menu", api.set_menu) &&
                    take(loader, handle, "app_indicator_set_icon_full", api.set_icon_full) &&
                    take(loader, handle, "app_indicator_set_label", api.set_label);
    if (!complete) {
      errors[i] = std::string(name) + ": missing symbol: " + loader.error();
      continue;  // the handle stays open: closing libraries that registered GTypes is unsafe
    }
    // Optional: the result is ignored, leaving set_title null when the symbol is absent.
    take(loader, handle, "app_indicator_set_title", api.set_title);
    return IndicatorLoad{true, std::move(api), {}};
  }
  return IndicatorLoad{false, {}, indicator_load_failure_message(errors)};
}

IndicatorApi require_indicator_library(LibraryLoader& loader) {
  IndicatorLoad load = load_indicator_library(loader);
  if (!load.ok) {
    std::fprintf(stderr, "%s\n", load.error.c_str());
    std::fflush(stderr);
    std::abort();
  }
  return std::move(load.api);
}

const IndicatorApi& indicator_api() {
  // The static is initialised once, under the language's thread-safe guard; an abort inside it
  // ends the process, so initialisation is never retried.
  static const IndicatorApi api = require_indicator_library(system_library_loader());
  return api;
}

}  // namespace rt::detail
