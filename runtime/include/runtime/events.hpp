// The events a page listens to: whom a listener listens to and what the runtime keeps of it.
#pragma once

#include <cstdint>
#include <string>

namespace rt {

// Whom an event listener listens to: every emission, or emissions aimed at one window / web view.
struct EventTarget {
  enum class Kind { Any, AnyLabel, App, Window, Webview, WebviewWindow };
  Kind kind = Kind::Any;
  std::string label;
};

// A listener registered by a page: delivered through `__deliver(handler, {event, id, payload})` in the page of
// `webview_label`. Listeners of a page are dropped when that page is replaced (reload or navigation).
struct EventListener {
  std::string event;
  EventTarget target;
  std::string webview_label;
  std::uint32_t handler = 0;  // the page's callback id
};

}  // namespace rt
