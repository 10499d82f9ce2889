// The X11 shortcut listener: its own connection and thread, passive key grabs on the root window.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <deque>
#include <cstdlib>
#include <map>
#include <mutex>

#include "runtime/global_shortcut.hpp"

namespace rt {
namespace {

// Xlib's error handler is process-wide and GDK has installed its own. Ours only counts errors of the
// listener's connection (a grab refused because another client holds the key is expected, never fatal)
// and hands every other connection's errors to the handler that was there before.
std::atomic<Display*> g_listener_display{nullptr};
std::atomic<unsigned long> g_listener_errors{0};
XErrorHandler g_previous_handler = nullptr;

int on_x_error(Display* display, XErrorEvent* event) {
  if (display == g_listener_display.load()) {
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

// Caps Lock and Num Lock must not stop a shortcut, so each one is grabbed with all four lock states.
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
    KeySym sym = XStringToKeysym(shortcut.keysym.c_str());
    KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display_, sym);
    if (code == 0)
      return "failed to register shortcut \"" + shortcut.to_string() + "\": key " + shortcut.code +
             " has no key code on this X server";
    const unsigned int mods = x_modifiers(shortcut.modifiers);
    Window root = DefaultRootWindow(display_);
    for (unsigned int lock : kLockVariants) XGrabKey(display_, code, mods | lock, root, False, GrabModeAsync, GrabModeAsync);
    XFlush(display_);  // sent, not awaited: a refusal arrives later as an error we only count
    grabs_[key_of(code, mods)] = Grab{shortcut.to_string(), false};
    return std::nullopt;
  }

  void ungrab(const Shortcut& shortcut) override {
    if (display_ == nullptr) return;
    KeySym sym = XStringToKeysym(shortcut.keysym.c_str());
    KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display_, sym);
    if (code == 0) return;
    const unsigned int mods = x_modifiers(shortcut.modifiers);
    Window root = DefaultRootWindow(display_);
    for (unsigned int lock : kLockVariants) XUngrabKey(display_, code, mods | lock, root);
    XFlush(display_);
    grabs_.erase(key_of(code, mods));
  }

  bool on_listener_thread() const override { return std::this_thread::get_id() == thread_.get_id(); }

 private:
  struct Grab {
    std::string id;
    bool down = false;
  };
  static unsigned long key_of(unsigned int code, unsigned int mods) { return (static_cast<unsigned long>(code) << 16) | mods; }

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
    if (ev.type != KeyPress && ev.type != KeyRelease) return;
    const unsigned int code = ev.xkey.keycode;
    if (ev.type == KeyPress) {
      auto it = grabs_.find(key_of(code, ev.xkey.state & kRelevantMods));
      if (it == grabs_.end()) return;
      if (it->second.down) return;  // auto-repeat: detectable repeats are presses without releases
      it->second.down = true;
      sink_(it->second.id, ShortcutState::Pressed);
      return;
    }
    // The modifiers may already be up when the key is released: match a pressed grab by key code alone.
    for (auto& [key, grab] : grabs_) {
      if ((key >> 16) == code && grab.down) {
        grab.down = false;
        sink_(grab.id, ShortcutState::Released);
      }
    }
  }

  void run() {
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr) {
      std::lock_guard lock(jobs_mutex_);
      running_ = false;  // the caller's fallback records shortcuts without grabs
    } else {
      g_listener_display.store(display_);
      Bool supported = False;
      XkbSetDetectableAutoRepeat(display_, True, &supported);
      loop();
      g_listener_display.store(nullptr);
    }
    // Answer whatever was queued so no caller waits on a promise that is never kept.
    {
      std::lock_guard lock(jobs_mutex_);
      running_ = false;
    }
    run_jobs();
    if (display_ != nullptr) {
      XCloseDisplay(display_);
      display_ = nullptr;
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
  Display* display_ = nullptr;             // listener thread only
  std::map<unsigned long, Grab> grabs_;    // listener thread only
};

}  // namespace

std::unique_ptr<ShortcutListener> make_x11_shortcut_listener() { return std::make_unique<X11Listener>(); }

}  // namespace rt
