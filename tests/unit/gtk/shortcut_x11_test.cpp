// The X11 listener on a private Xvfb: real grabs, keys sent through XTest from a second connection.
#include <gtest/gtest.h>  // before Xlib, whose macros (None, Bool) break gtest's templates

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <thread>

#include "runtime/shortcut_x11.hpp"
#include "support/wait.hpp"

namespace {

using namespace std::chrono_literals;

// Errors of the probe connections below. Installed before any listener exists, so the listener's own
// handler passes other connections' errors on to this one.
std::atomic<int> g_probe_errors{0};
int probe_error_handler(Display*, XErrorEvent*) {
  g_probe_errors.fetch_add(1);
  return 0;
}

// One Xvfb for the whole binary; it picks its own display number and tells us through -displayfd.
class XvfbEnv : public ::testing::Environment {
 public:
  void SetUp() override {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_ = ::fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      ::close(fds[0]);
      std::string fd = std::to_string(fds[1]);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    std::string number;
    char c;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    display_ = ":" + number;
    ::setenv("DISPLAY", display_.c_str(), 1);
    XSetErrorHandler(probe_error_handler);
  }
  void TearDown() override {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

const auto* const g_env = ::testing::AddGlobalTestEnvironment(new XvfbEnv);  // gtest takes ownership

struct Recorder {
  std::mutex m;
  std::condition_variable cv;
  std::vector<rt::ShortcutState> states;
  rt::ShortcutHandler handler() {
    return [this](const rt::Shortcut&, const rt::ShortcutEvent& e) {
      std::lock_guard l(m);
      states.push_back(e.state);
      cv.notify_all();
    };
  }
  bool wait_for(std::size_t n, std::chrono::milliseconds limit = 3000ms) {
    std::unique_lock l(m);
    return cv.wait_for(l, testsupport::deadline(limit), [&] { return states.size() >= n; });
  }
  std::vector<rt::ShortcutState> snapshot() {
    std::lock_guard l(m);
    return states;
  }
};

// A second client that types.
struct Typist {
  Display* d = XOpenDisplay(nullptr);
  ~Typist() {
    if (d != nullptr) XCloseDisplay(d);
  }
  void key(KeySym sym, bool down) {
    XTestFakeKeyEvent(d, XKeysymToKeycode(d, sym), down ? True : False, 0);
    XSync(d, False);
  }
  void chord(std::initializer_list<KeySym> mods, KeySym k, std::chrono::milliseconds hold = 0ms) {
    for (KeySym m : mods) key(m, true);
    key(k, true);
    std::this_thread::sleep_for(hold);  // long enough and the server's auto-repeat starts
    key(k, false);
    for (KeySym m : mods) key(m, false);
  }
};

rt::Shortcut toggle() { return rt::Shortcut::parse("super+shift+KeyV").value(); }

// Whether some client holds Super+Shift+<sym> now: a probe's grab of it is refused. The listener sends its grabs
// without waiting and a closed connection's grabs go when the server gets to it, so the tests wait on this
// rather than race the server.
// The key code of `sym` in the server's mapping now (Xlib's cache of a long-lived connection lags behind).
KeyCode server_keycode(Display* d, KeySym sym) {
  int min = 0, max = 0, per = 0;
  XDisplayKeycodes(d, &min, &max);
  KeySym* map = XGetKeyboardMapping(d, static_cast<KeyCode>(min), max - min + 1, &per);
  KeyCode found = 0;
  for (int col = 0; col < per && found == 0; ++col)
    for (int code = min; code <= max && found == 0; ++code)
      if (map[(code - min) * per + col] == sym) found = static_cast<KeyCode>(code);
  XFree(map);
  return found;
}

// Counts the lock variants (none, Num Lock, Caps Lock, both) of Super+Shift+<sym> that another client holds.
int chord_taken_count(KeySym sym) {
  // One connection for every probe: a new one per check would soon exhaust the server's client slots.
  static Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) return -1;
  const KeyCode code = server_keycode(d, sym);
  int refused = 0;
  for (unsigned int lock : {0u, unsigned{Mod2Mask}, unsigned{LockMask}, unsigned{Mod2Mask | LockMask}}) {
    const unsigned int mods = ShiftMask | Mod4Mask | lock;
    const int before = g_probe_errors.load();
    XGrabKey(d, code, mods, DefaultRootWindow(d), False, GrabModeAsync, GrabModeAsync);
    XSync(d, False);
    if (g_probe_errors.load() != before) {
      ++refused;
    } else {
      XUngrabKey(d, code, mods, DefaultRootWindow(d));
      XSync(d, False);
    }
  }
  return refused;
}

bool chord_taken(KeySym sym) { return chord_taken_count(sym) == 4; }
bool chord_free(KeySym sym) { return chord_taken_count(sym) == 0; }

void wait_taken(KeySym sym, bool want, int line = __builtin_LINE()) {
  SCOPED_TRACE("waiting from line " + std::to_string(line));
  auto settled = [&] { return want ? chord_taken(sym) : chord_free(sym); };
  ASSERT_TRUE(testsupport::wait_until(settled, 5s))
      << "grab state did not settle: " << chord_taken_count(sym) << " of 4 variants held";
}

// Registers and waits until the server holds the grab. The probe grabs only while no listener is grabbing the
// same chord (its own grab would make the listener's fail); afterwards the listener's round trip tells.
void register_and_settle(rt::GlobalShortcuts& table, const rt::Shortcut& s, rt::ShortcutHandler h, KeySym sym,
                         int line = __builtin_LINE()) {
  SCOPED_TRACE("registering from line " + std::to_string(line));
  wait_taken(sym, false);  // a previous test's connection may still be closing
  ASSERT_EQ(table.register_shortcut(s, std::move(h)), std::nullopt);
  table.sync();
}

// Types the chord until a press arrives: after a mapping change the listener regrabs on its own schedule.
bool press_until_seen(Recorder& rec, KeySym k, std::size_t seen_before) {
  for (int i = 0; i < 30; ++i) {
    Typist t;
    t.chord({XK_Super_L, XK_Shift_L}, k);
    if (rec.wait_for(seen_before + 1, 100ms)) return true;
  }
  return false;
}

TEST(ShortcutX11, PressAndReleaseArriveOnce) {
  Recorder rec;
  rt::GlobalShortcuts table(rt::make_x11_shortcut_listener());
  register_and_settle(table, toggle(), rec.handler(), XK_v);
  Typist t;
  ASSERT_NE(t.d, nullptr);
  t.chord({XK_Super_L, XK_Shift_L}, XK_v);
  ASSERT_TRUE(rec.wait_for(2));
  // Nothing more arrives: no second press, no repeat.
  EXPECT_TRUE(testsupport::holds_for([&] { return rec.snapshot().size() == 2; }, 200ms));
  EXPECT_EQ(rec.snapshot(), (std::vector<rt::ShortcutState>{rt::ShortcutState::Pressed, rt::ShortcutState::Released}));
}

TEST(ShortcutX11, RepeatedPressesWhileHeldCountOnce) {
  Recorder rec;
  rt::GlobalShortcuts table(rt::make_x11_shortcut_listener());
  register_and_settle(table, toggle(), rec.handler(), XK_v);
  Typist t;
  // The server's auto-repeat begins after 660 ms by default and repeats every 40 ms.
  t.chord({XK_Super_L, XK_Shift_L}, XK_v, 1500ms);
  ASSERT_TRUE(rec.wait_for(2));
  // Nothing more arrives: no second press, no repeat.
  EXPECT_TRUE(testsupport::holds_for([&] { return rec.snapshot().size() == 2; }, 200ms));
  EXPECT_EQ(rec.snapshot(), (std::vector<rt::ShortcutState>{rt::ShortcutState::Pressed, rt::ShortcutState::Released}));
}

TEST(ShortcutX11, CapsLockAndNumLockDoNotStopIt) {
  Recorder rec;
  rt::GlobalShortcuts table(rt::make_x11_shortcut_listener());
  register_and_settle(table, toggle(), rec.handler(), XK_v);
  Typist t;
  t.key(XK_Caps_Lock, true);
  t.key(XK_Caps_Lock, false);
  t.chord({XK_Super_L, XK_Shift_L}, XK_v);
  t.key(XK_Num_Lock, true);
  t.key(XK_Num_Lock, false);
  t.chord({XK_Super_L, XK_Shift_L}, XK_v);
  t.key(XK_Caps_Lock, true);  // both locks off again for the next test
  t.key(XK_Caps_Lock, false);
  t.key(XK_Num_Lock, true);
  t.key(XK_Num_Lock, false);
  EXPECT_TRUE(rec.wait_for(4)) << rec.snapshot().size();
}

TEST(ShortcutX11, OtherModifiersDoNotMatch) {
  Recorder rec;
  rt::GlobalShortcuts table(rt::make_x11_shortcut_listener());
  register_and_settle(table, toggle(), rec.handler(), XK_v);
  Typist t;
  t.chord({XK_Super_L}, XK_v);
  t.chord({XK_Super_L, XK_Shift_L, XK_Control_L}, XK_v);
  EXPECT_FALSE(rec.wait_for(1, 400ms));
}

TEST(ShortcutX11, KeyHeldByAnotherClientIsNotFatal) {
  wait_taken(XK_v, false);
  Display* other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr);
  KeyCode v = XKeysymToKeycode(other, XK_v);
  for (unsigned int lock : {0u, unsigned{Mod2Mask}, unsigned{LockMask}, unsigned{Mod2Mask | LockMask}})
    XGrabKey(other, v, ShiftMask | Mod4Mask | lock, DefaultRootWindow(other), False, GrabModeAsync, GrabModeAsync);
  XSync(other, False);

  Recorder rec;
  {
    rt::GlobalShortcuts table(rt::make_x11_shortcut_listener());
    ASSERT_EQ(table.register_shortcut(toggle(), rec.handler()), std::nullopt);  // refused later, silently
    Typist t;
    t.chord({XK_Super_L, XK_Shift_L}, XK_v);
    EXPECT_FALSE(rec.wait_for(1, 400ms));
    // The listener survived the refusal: another shortcut still works.
    auto other_key = rt::Shortcut::parse("super+shift+KeyB").value();
    register_and_settle(table, other_key, rec.handler(), XK_b);
    t.chord({XK_Super_L, XK_Shift_L}, XK_b);
    EXPECT_TRUE(rec.wait_for(2));
  }
  XCloseDisplay(other);
}

// Moves keysym `sym` to a key code that has none, clearing its old one; returns {old, new}.
std::pair<KeyCode, KeyCode> move_key(KeySym sym) {
  Display* d = XOpenDisplay(nullptr);
  int min = 0, max = 0;
  XDisplayKeycodes(d, &min, &max);
  const KeyCode old = XKeysymToKeycode(d, sym);
  int per = 0;
  KeySym* map = XGetKeyboardMapping(d, static_cast<KeyCode>(min), max - min + 1, &per);
  KeyCode spare = 0;
  for (int code = max; code >= min && spare == 0; --code) {
    bool empty = true;
    for (int i = 0; i < per; ++i) empty = empty && map[(code - min) * per + i] == NoSymbol;
    if (empty) spare = static_cast<KeyCode>(code);
  }
  XFree(map);
  KeySym none = NoSymbol;
  XChangeKeyboardMapping(d, spare, 1, &sym, 1);
  XChangeKeyboardMapping(d, old, 1, &none, 1);
  XSync(d, False);
  XCloseDisplay(d);
  // The server applies the change on its own schedule: wait until a new connection sees it.
  (void)testsupport::wait_until(
      [&] {
        Display* check = XOpenDisplay(nullptr);
        const KeyCode now = XKeysymToKeycode(check, sym);
        XCloseDisplay(check);
        return now == spare;
      },
      2s);
  return {old, spare};
}

void restore_key(KeySym sym, std::pair<KeyCode, KeyCode> moved) {
  Display* d = XOpenDisplay(nullptr);
  KeySym none = NoSymbol;
  XChangeKeyboardMapping(d, moved.first, 1, &sym, 1);
  XChangeKeyboardMapping(d, moved.second, 1, &none, 1);
  XSync(d, False);
  XCloseDisplay(d);
}

TEST(ShortcutX11, FollowsItsKeyToANewKeyCodeAfterAMappingChange) {
  Recorder rec;
  rt::GlobalShortcuts table(rt::make_x11_shortcut_listener());
  register_and_settle(table, toggle(), rec.handler(), XK_v);
  auto moved = move_key(XK_v);
  ASSERT_NE(moved.second, 0) << "no spare key code on this server";
  {
    Typist t;  // a fresh connection sees the new mapping
    ASSERT_EQ(XKeysymToKeycode(t.d, XK_v), moved.second);
  }
  EXPECT_TRUE(press_until_seen(rec, XK_v, 0)) << "at the new key code";
  rec.wait_for(2, 500ms);
  const std::size_t seen = rec.snapshot().size();
  restore_key(XK_v, moved);
  EXPECT_TRUE(press_until_seen(rec, XK_v, seen)) << "and back again";
}

TEST(ShortcutX11, UnregisterReleasesTheGrab) {
  Recorder rec;
  rt::GlobalShortcuts table(rt::make_x11_shortcut_listener());
  register_and_settle(table, toggle(), rec.handler(), XK_v);
  ASSERT_EQ(table.unregister_shortcut(toggle()), std::nullopt);
  table.sync();
  wait_taken(XK_v, false);  // another client could take the chord now
  EXPECT_FALSE(table.is_registered(toggle()));
  Typist t;
  t.chord({XK_Super_L, XK_Shift_L}, XK_v);
  EXPECT_FALSE(rec.wait_for(1, 400ms));
}

}  // namespace
