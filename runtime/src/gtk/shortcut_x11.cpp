// The X11 shortcut listener: its own connection and thread, passive key grabs on the root window.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>

#include "runtime/shortcut_x11.hpp"

namespace rt {
namespace {

// Xlib's error handler is process-wide and GDK has installed its own. Ours only counts errors of the
// listener's connection (a grab refused because another client holds the key is expected, never fatal)
// and hands every other connection's errors to the handler that was there before.
// Slots rather than one pointer, so that a second listener in the process does not orphan the first's errors.
std::array<std::atomic<Display*>, 8> g_listener_displays{};
std::atomic<unsigned long> g_listener_errors{0};
XErrorHandler g_previous_handler = nullptr;

bool is_listener_display(Display* display) {
  for (auto& slot : g_listener_displays)
    if (slot.load() == display) return true;
  return false;
}

void add_listener_display(Display* display) {
  for (auto& slot : g_listener_displays) {
    Display* expected = nullptr;
    if (slot.compare_exchange_strong(expected, display)) return;
  }
}

void remove_listener_display(Display* display) {
  for (auto& slot : g_listener_displays) {
    Display* expected = display;
    if (slot.compare_exchange_strong(expected, nullptr)) return;
  }
}

int on_x_error(Display* display, XErrorEvent* event) {
  if (display != nullptr && is_listener_display(display)) {
    g_listener_errors.fetch_add(1);
    return 0;
  }
  return g_previous_handler != nullptr ? g_previous_handler(display, event) : 0;
}

void install_error_handler() {
  static std::once_flag once;
  std::call_once(once, [] { g_previous_handler = XSetErrorHandler(on_x_error); });
}

unsigned int x_modifiers(std::uint32_t mods) {
  unsigned int m = 0;
  if (mods & kModShift) m |= ShiftMask;
  if (mods & kModControl) m |= ControlMask;
  if (mods & kModAlt) m |= Mod1Mask;
  if (mods & kModSuper) m |= Mod4Mask;
  return m;
}

// Caps Lock and Num Lock must not stop a shortcut, so each one is grabbed with every lock state.
constexpr unsigned int kLockVariants[] = {0, Mod2Mask, LockMask, Mod2Mask | LockMask};
constexpr unsigned int kRelevantMods = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;

class X11Listener final : public ShortcutListener {
 public:
  X11Listener() {
    if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) wake_[0] = wake_[1] = -1;
  }

  ~X11Listener() override {
    {
      std::lock_guard lock(jobs_mutex_);
      stopping_ = true;
    }
    wake();
    if (thread_.joinable()) thread_.join();
    for (int fd : wake_)
      if (fd >= 0) ::close(fd);
  }

  void start(EventSink sink) override {
    sink_ = std::move(sink);
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0' || wake_[0] < 0) return;  // no X11 display: nothing to listen to
    install_error_handler();
    running_ = true;
    thread_ = std::thread([this] { run(); });
  }

  bool post(std::function<void()> job) override {
    {
      std::lock_guard lock(jobs_mutex_);
      if (!running_ || stopping_) return false;
      jobs_.push_back(std::move(job));
    }
    wake();
    return true;
  }

  std::optional<std::string> grab(const Shortcut& shortcut) override {
    if (display_ == nullptr) return std::nullopt;
    const KeyCode code = keycode_for(shortcut);
    if (code == 0)
      return "failed to register shortcut \"" + shortcut.to_string() + "\": key " + shortcut.code +
             " has no key code on this X server";
    const unsigned int mods = x_modifiers(shortcut.modifiers);
    send_grabs(code, mods, true);
    grabs_[key_of(code, mods)] = Grab{shortcut, false};
    return std::nullopt;
  }

  void ungrab(const Shortcut& shortcut) override {
    if (display_ == nullptr) return;
    lost_.erase(std::remove(lost_.begin(), lost_.end(), shortcut), lost_.end());
    for (auto it = grabs_.begin(); it != grabs_.end(); ++it) {
      if (it->second.shortcut == shortcut) {
        send_grabs(static_cast<unsigned int>(it->first >> 16), static_cast<unsigned int>(it->first & 0xffff), false);
        grabs_.erase(it);
        return;
      }
    }
  }

  void sync() override {
    if (display_ != nullptr) XSync(display_, False);
  }

  bool on_listener_thread() const override { return std::this_thread::get_id() == thread_.get_id(); }

 private:
  struct Grab {
    Shortcut shortcut;
    bool down = false;
  };

  // Asks the server for the current mapping rather than Xlib's cached one, which lags behind mapping changes
  // when notices arrive in quick succession. Same rule as XKeysymToKeycode: first column first, lowest code.
  KeyCode keycode_for(const Shortcut& shortcut) const {
    const KeySym sym = XStringToKeysym(shortcut.keysym.c_str());
    if (sym == NoSymbol) return 0;
    int min = 0, max = 0, per = 0;
    XDisplayKeycodes(display_, &min, &max);
    KeySym* map = XGetKeyboardMapping(display_, static_cast<KeyCode>(min), max - min + 1, &per);
    if (map == nullptr) return XKeysymToKeycode(display_, sym);
    KeyCode found = 0;
    for (int col = 0; col < per && found == 0; ++col)
      for (int code = min; code <= max && found == 0; ++code)
        if (map[(code - min) * per + col] == sym) found = static_cast<KeyCode>(code);
    XFree(map);
    return found;
  }

  // The grabs (or ungrabs) of one key, one per lock state, sent without waiting: a refusal arrives later as an error
  // we only count.
  void send_grabs(unsigned int code, unsigned int mods, bool grab) {
    Window root = DefaultRootWindow(display_);
    for (unsigned int lock : kLockVariants) {
      if (grab)
        XGrabKey(display_, static_cast<int>(code), mods | lock, root, False, GrabModeAsync, GrabModeAsync);
      else
        XUngrabKey(display_, static_cast<int>(code), mods | lock, root);
    }
    XFlush(display_);
  }

  // A new keyboard mapping (another layout) can move a key to another key code: grab each shortcut where its
  // key is now. Grabs whose key stayed put are left alone (XKB also reports mere device switches, and an
  // ungrab-regrab there would drop presses in between). A key without a code stays recorded for later.
  void regrab_all() {
    std::vector<Shortcut> pending = std::move(lost_);
    lost_.clear();
    for (auto it = grabs_.begin(); it != grabs_.end();) {
      const unsigned int old_code = static_cast<unsigned int>(it->first >> 16);
      if (keycode_for(it->second.shortcut) == old_code) {
        ++it;
        continue;
      }
      send_grabs(old_code, static_cast<unsigned int>(it->first & 0xffff), false);
      pending.push_back(it->second.shortcut);
      it = grabs_.erase(it);
    }
    for (auto& shortcut : pending) {
      const KeyCode code = keycode_for(shortcut);
      if (code == 0) {
        lost_.push_back(shortcut);
        continue;
      }
      const unsigned int mods = x_modifiers(shortcut.modifiers);
      send_grabs(code, mods, true);
      grabs_[key_of(code, mods)] = Grab{shortcut, false};
    }
  }

  static unsigned long key_of(unsigned int code, unsigned int mods) {
    return (static_cast<unsigned long>(code) << 16) | mods;
  }

  void wake() {
    if (wake_[1] < 0) return;
    char byte = 1;
    [[maybe_unused]] auto n = ::write(wake_[1], &byte, 1);  // a full pipe already means "wake up"
  }

  void run_jobs() {
    std::deque<std::function<void()>> jobs;
    {
      std::lock_guard lock(jobs_mutex_);
      jobs.swap(jobs_);
    }
    for (auto& job : jobs) job();
  }

  bool take_stop() {
    std::lock_guard lock(jobs_mutex_);
    return stopping_;
  }

  void handle(XEvent& ev) {
    if (xkb_event_base_ >= 0 && ev.type == xkb_event_base_) {
      const int kind = reinterpret_cast<XkbAnyEvent*>(&ev)->xkb_type;
      if (kind == XkbMapNotify || kind == XkbNewKeyboardNotify) regrab_all();
      return;
    }
    if (ev.type == MappingNotify) {
      if (ev.xmapping.request == MappingKeyboard || ev.xmapping.request == MappingModifier) {
        XRefreshKeyboardMapping(&ev.xmapping);
        regrab_all();
      }
      return;
    }
    if (ev.type != KeyPress && ev.type != KeyRelease) return;
    const unsigned int code = ev.xkey.keycode;
    if (ev.type == KeyPress) {
      auto it = grabs_.find(key_of(code, ev.xkey.state & kRelevantMods));
      if (it == grabs_.end()) return;
      if (it->second.down) return;  // auto-repeat: detectable repeats are presses without releases
      it->second.down = true;
      sink_(it->second.shortcut.to_string(), ShortcutState::Pressed);
      return;
    }
    // The modifiers may already be up when the key is released: match a pressed grab by key code alone.
    for (auto& [key, grab] : grabs_) {
      if ((key >> 16) == code && grab.down) {
        grab.down = false;
        sink_(grab.shortcut.to_string(), ShortcutState::Released);
      }
    }
  }

  void run() {
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr) {
      std::lock_guard lock(jobs_mutex_);
      running_ = false;  // the caller's fallback records shortcuts without grabs
    } else {
      add_listener_display(display_);
      Bool supported = False;
      XkbSetDetectableAutoRepeat(display_, True, &supported);
      // Mapping changes reach an XKB client reliably only as XKB events: ask for them.
      int opcode = 0, error_base = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
      if (XkbQueryExtension(display_, &opcode, &xkb_event_base_, &error_base, &major, &minor)) {
        const unsigned int mask = XkbMapNotifyMask | XkbNewKeyboardNotifyMask;
        XkbSelectEvents(display_, XkbUseCoreKbd, mask, mask);
      } else {
        xkb_event_base_ = -1;
      }
      loop();
    }
    // Answer whatever was queued so no caller waits on a promise that is never kept.
    {
      std::lock_guard lock(jobs_mutex_);
      running_ = false;
    }
    run_jobs();
    if (display_ != nullptr) {
      Display* closing = display_;
      display_ = nullptr;
      XCloseDisplay(closing);  // errors still pending for it arrive here and must stay ours
      remove_listener_display(closing);
    }
  }

  void loop() {
    pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {wake_[0], POLLIN, 0}};
    while (!take_stop()) {
      run_jobs();
      while (XPending(display_) > 0) {
        XEvent ev;
        XNextEvent(display_, &ev);
        handle(ev);
      }
      int r = ::poll(fds, 2, -1);
      if (r < 0 && errno != EINTR) return;
      if (fds[0].revents & (POLLERR | POLLHUP)) return;  // the X server went away
      if (fds[1].revents & POLLIN) {
        char buf[64];
        while (::read(wake_[0], buf, sizeof buf) > 0) {
        }
      }
    }
  }

  EventSink sink_;
  int wake_[2] = {-1, -1};
  std::thread thread_;
  std::mutex jobs_mutex_;
  std::deque<std::function<void()>> jobs_;
  bool running_ = false;
  bool stopping_ = false;
  Display* display_ = nullptr;           // listener thread only
  int xkb_event_base_ = -1;              // listener thread only
  std::map<unsigned long, Grab> grabs_;  // listener thread only
  std::vector<Shortcut> lost_;           // registered, but their key has no code in the current mapping
};

}  // namespace

std::unique_ptr<ShortcutListener> make_x11_shortcut_listener() { return std::make_unique<X11Listener>(); }

}  // namespace rt
