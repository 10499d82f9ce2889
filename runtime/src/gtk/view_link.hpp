// What a web view's signal handlers know of it: the running core (weakly: the view is the core's) and the window
// label. Each handler gets its own copy, freed with the handler.
#pragma once

#include <memory>
#include <string>

#include <glib-object.h>

namespace rt::detail {

struct Core;

struct ViewLink {
  std::weak_ptr<Core> core;
  std::string label;
};

// Connects `handler` to `signal` of `instance` with a copy of `link` as its data.
inline void connect_with_link(gpointer instance, const char* signal, GCallback handler, const ViewLink& link) {
  auto free_link = [](gpointer p, GClosure*) { std::unique_ptr<ViewLink> owned(static_cast<ViewLink*>(p)); };
  g_signal_connect_data(instance, signal, handler, std::make_unique<ViewLink>(link).release(), free_link,
                        G_CONNECT_DEFAULT);
}

}  // namespace rt::detail
