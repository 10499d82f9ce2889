// The X11 listener on a private Xvfb: real grabs, keys sent through XTest from a second connection.
#include <gtest/gtest.h>  // before Xlib, whose macros (None, Bool) break gtest's templates

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <thread>

#include "runtime/global_shortcut.hpp"

namespace {

using namespace std::chrono_literals;

// One Xvfb for the whole binary; it picks its own display number and tells us through -displayfd.
class XvfbEnv : public ::testing::Environment {
 public:
  // The child Xvfb gets the pipe's write end through -displayfd. When it is ready it writes its
  // display number and a newline, so reading up to the newline also waits for it to start.
  void SetUp() override {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_ = ::fork();
    ASSERT_GE(pid_, 0);
    // The child keeps only the write end. Exit code 127 means the exec failed.
    if (pid_ == 0) {
      ::close(fds[0]);
      std::string fd = std::to_string(fds[1]);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    // The parent has closed its own write end, so if Xvfb dies the read sees end of file. The
    // number then stays empty and the assertion fires.
    std::string number;
    char c;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    // Setting DISPLAY makes every later XOpenDisplay(nullptr) in this process connect to this
    // server.
    display_ = ":" + number;
    ::setenv("DISPLAY", display_.c_str(), 1);
  }
  // Ends the server and reaps it, so no zombie is left.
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

// Registered at static initialisation, before gtest runs any test.
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new XvfbEnv);  // gtest takes ownership

// The handler records each event under the lock and wakes waiters. wait_for returns false if fewer
// than n events arrive within the limit.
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
  // With a short limit and a false result expected, this shows that no event came.
  bool wait_for(std::size_t n, std::chrono::milliseconds limit = 3000ms) {
    std::unique_lock l(m);
    return cv.wait_for(l, limit, [&] { return states.size() >= n; });
  }
  std::vector<rt::ShortcutState> snapshot() {
    std::lock_guard l(m);
    return states;
  }
};

// A second client that types.
struct Typist {
  // Its own connection, opened at construction; it is null when no display is reachable.
  Display* d = XOpenDisplay(nullptr);
  ~Typist() {
    if (d != nullptr) XCloseDisplay(d);
  }
  void key(KeySym sym, bool down) {
    // XSync waits until the server has taken the fake event, so calls arrive in the order made.
    XTestFakeKeyEvent(d, XKeysymToKeycode(d, sym), down ? True : False, 0);
    XSync(d, False);
  }
  // Modifiers go down in order, then the key; the key comes up, then the modifiers.
  void chord(std::initializer_list<KeySym> mods, KeySym k, std::chrono::milliseconds hold = 0ms) {
    for (KeySym m : mods) key(m, true);
    key(k, true);
    std::this_thread::sleep_for(hold);  // long enough and the server's auto-repeat starts
    key(k, false);
    for (KeySym m : mods) key(m, false);
  }
};

rt::Shortcut toggle() { return rt::Shortcut::parse("super+shift+KeyV").value(); }

TEST(ShortcutX11, PressAndReleaseArriveOnce) {
  Recorder rec;
  rt::GlobalShortcuts table;
  ASSERT_EQ(table.register_shortcut(toggle(), rec.handler()), std::nullopt);
  Typist t;
  ASSERT_NE(t.d, nullptr);
  t.chord({XK_Super_L, XK_Shift_L}, XK_v);
  ASSERT_TRUE(rec.wait_for(2));
  // The extra 200 ms gives any duplicate event time to show up in the snapshot.
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(rec.snapshot(), (std::vector<rt::ShortcutState>{rt::ShortcutState::Pressed, rt::ShortcutState::Released}));
}

TEST(ShortcutX11, RepeatedPressesWhileHeldCountOnce) {
  Recorder rec;
  rt::GlobalShortcuts table;
  ASSERT_EQ(table.register_shortcut(toggle(), rec.handler()), std::nullopt);
  Typist t;
  // The server's auto-repeat begins after 660 ms by default and repeats every 40 ms.
  t.chord({XK_Super_L, XK_Shift_L}, XK_v, 1500ms);
  ASSERT_TRUE(rec.wait_for(2));
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(rec.snapshot(), (std::vector<rt::ShortcutState>{rt::ShortcutState::Pressed, rt::ShortcutState::Released}));
}

TEST(ShortcutX11, CapsLockAndNumLockDoNotStopIt) {
  Recorder rec;
  rt::GlobalShortcuts table;
  ASSERT_EQ(table.register_shortcut(toggle(), rec.handler()), std::nullopt);
  Typist t;
  // Caps Lock and Num Lock add the Lock and Mod2 bits to the state. The chord must still fire both
  // times, giving 4 events.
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
  rt::GlobalShortcuts table;
  ASSERT_EQ(table.register_shortcut(toggle(), rec.handler()), std::nullopt);
  Typist t;
  // A subset of the modifiers and a superset both fail to match.
  t.chord({XK_Super_L}, XK_v);
  t.chord({XK_Super_L, XK_Shift_L, XK_Control_L}, XK_v);
  EXPECT_FALSE(rec.wait_for(1, 400ms));
}

TEST(ShortcutX11, KeyHeldByAnotherClientIsNotFatal) {
  Display* other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr);
  KeyCode v = XKeysymToKeycode(other, XK_v);
  // The other client grabs Shift+Super+V under all four lock combinations. X gives a key grab to
  // one client only, so the listener's grab fails.
  for (unsigned int lock : {0u, unsigned{Mod2Mask}, unsigned{LockMask}, unsigned{Mod2Mask | LockMask}})
    XGrabKey(other, v, ShiftMask | Mod4Mask | lock, DefaultRootWindow(other), False, GrabModeAsync, GrabModeAsync);
  XSync(other, False);

  Recorder rec;
  {
    rt::GlobalShortcuts table;
    // Registering still reports no error, because the failure arrives later from the server.
    ASSERT_EQ(table.register_shortcut(toggle(), rec.handler()), std::nullopt);  // refused later, silently
    Typist t;
    t.chord({XK_Super_L, XK_Shift_L}, XK_v);
    EXPECT_FALSE(rec.wait_for(1, 400ms));
    // The listener survived the refusal: another shortcut still works.
    auto other_key = rt::Shortcut::parse("super+shift+KeyB").value();
    ASSERT_EQ(table.register_shortcut(other_key, rec.handler()), std::nullopt);
    t.chord({XK_Super_L, XK_Shift_L}, XK_b);
    // A Pressed and a Released from the second shortcut make 2.
    EXPECT_TRUE(rec.wait_for(2));
  }
  // Closing the connection drops that client's grabs for the tests that follow.
  XCloseDisplay(other);
}

TEST(ShortcutX11, UnregisterReleasesTheGrab) {
  {
    rt::GlobalShortcuts table;
    // An empty handler is enough here; this table only takes the grab and lets it go.
    ASSERT_EQ(table.register_shortcut(toggle(), {}), std::nullopt);
    ASSERT_EQ(table.unregister_shortcut(toggle()), std::nullopt);
    // A second table in the same process can now take the key.
    Recorder rec;
    rt::GlobalShortcuts second;
    // This only succeeds if unregistering gave the grab back to the server.
    ASSERT_EQ(second.register_shortcut(toggle(), rec.handler()), std::nullopt);
    Typist t;
    t.chord({XK_Super_L, XK_Shift_L}, XK_v);
    EXPECT_TRUE(rec.wait_for(2));
  }
}

}  // namespace
