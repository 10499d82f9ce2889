// System-wide keyboard shortcuts (core/shortcut.cpp): the shortcut text, and the table of registered shortcuts over
// a platform listener. On Linux an X11 listener on its own connection and thread grabs them on the root window
// (runtime/shortcut_x11.hpp).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "runtime/result.hpp"

namespace rt {

enum ShortcutModifier : std::uint32_t {
  kModShift = 1u << 0,
  kModControl = 1u << 1,
  kModAlt = 1u << 2,
  kModSuper = 1u << 3,
};

// A modifier set and one key, e.g. "super+shift+KeyV" or "Super+Shift+V" (the same shortcut).
struct Shortcut {
  std::uint32_t modifiers = 0;
  std::string code;    // canonical key code name: "KeyV", "Digit1", "F5", "Space", ...
  std::string keysym;  // the X keysym name for the code: "v", "1", "F5", "space", ...

  // Modifiers: shift; ctrl/control; alt/option; super/meta/cmd/command; commandorcontrol/cmdorctrl (Control here).
  // The last part is the key. Errors name the bad part.
  static Result<Shortcut> parse(std::string_view text);
  // Canonical text ("shift+super+KeyV"): equal shortcuts give equal text.
  std::string to_string() const;
  bool operator==(const Shortcut& other) const { return modifiers == other.modifiers && code == other.code; }
};

enum class ShortcutState { Pressed, Released };

struct ShortcutEvent {
  std::string id;  // Shortcut::to_string()
  ShortcutState state = ShortcutState::Pressed;
};

// Runs on the listener thread while the shortcut table is locked: it must not register or unregister
// shortcuts and must not make the main thread wait on that lock.
using ShortcutHandler = std::function<void(const Shortcut& shortcut, const ShortcutEvent& event)>;

// The platform side of the table: a thread that grabs keys and reports their presses.
class ShortcutListener {
 public:
  using EventSink = std::function<void(const std::string& id, ShortcutState state)>;
  virtual ~ShortcutListener() = default;
  // Starts the listener; `sink` is called on its thread for each press and release of a grabbed shortcut.
  virtual void start(EventSink sink) = 0;
  // Runs `job` on the listener thread. Returns false when the listener is not running (no display, or it ended).
  virtual bool post(std::function<void()> job) = 0;
  // Listener thread only. An error text when the shortcut cannot be grabbed (for example no key code);
  // a grab the server refuses later is not reported.
  virtual std::optional<std::string> grab(const Shortcut& shortcut) = 0;
  virtual void ungrab(const Shortcut& shortcut) = 0;
  virtual bool on_listener_thread() const = 0;
  // Listener thread only: returns once the platform has acted on every request sent so far.
  virtual void sync() {}
};

class GlobalShortcuts {
 public:
  // Starts the given listener (the X11 one: runtime/shortcut_x11.hpp).
  explicit GlobalShortcuts(std::unique_ptr<ShortcutListener> listener);
  ~GlobalShortcuts();
  GlobalShortcuts(const GlobalShortcuts&) = delete;
  GlobalShortcuts& operator=(const GlobalShortcuts&) = delete;

  // Any thread but the listener's (a handler gets an error). Waits for the listener's answer.
  // Errors: already registered in this process, no key code on the X server, called from a handler.
  std::optional<std::string> register_shortcut(const Shortcut& shortcut, ShortcutHandler handler);
  std::optional<std::string> unregister_shortcut(const Shortcut& shortcut);
  bool is_registered(const Shortcut& shortcut) const;
  // Waits until the grabs sent so far have reached the X server (registration itself does not wait for that).
  void sync();

 private:
  struct Entry {
    Shortcut shortcut;
    ShortcutHandler handler;
    bool grabbed = false;
  };
  std::optional<std::string> add_entry(const Shortcut& shortcut, ShortcutHandler handler, bool grab);
  std::optional<std::string> remove_entry(const Shortcut& shortcut, bool ungrab);
  std::optional<std::string> on_listener(std::function<std::optional<std::string>()> job,
                                         std::function<std::optional<std::string>()> fallback);
  void dispatch(const std::string& id, ShortcutState state);

  std::unique_ptr<ShortcutListener> listener_;
  // Held by the listener thread while a handler runs; never taken on the main thread.
  std::mutex table_mutex_;
  std::unordered_map<std::string, Entry> table_;
  // Ids only, for is_registered from any thread; never held while waiting.
  mutable std::mutex ids_mutex_;
  std::vector<std::string> ids_;
};

}  // namespace rt
