/*
 * Checks GlobalShortcuts, the table of process-wide shortcuts, against FakeListener, which records
 * grabs and ungrabs in a Shared block and runs posted jobs on a thread of its own. The X11
 * listener is also checked with no display. Tests register through the table, then deliver keys
 * with FakeListener::key, which posts the handler call to the listener thread and waits for it, so
 * every check after key sees the handler's effects. A listener built not running refuses posts and
 * starts no thread.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <future>

#include "runtime/shortcut_x11.hpp"

namespace {

// A listener thread of our own: runs posted jobs in order, grabs into a list.
class FakeListener final : public rt::ShortcutListener {
 public:
  // The test keeps its own shared_ptr to Shared, so it can read the lists after the table took the
  // listener; the mutex guards both lists and no_keycode_for.
  struct Shared {
    std::mutex m;
    std::vector<std::string> grabbed, ungrabbed;
    std::string no_keycode_for;  // keysym that "has no key code"
  };
  explicit FakeListener(std::shared_ptr<Shared> shared, bool running = true)
      : shared_(std::move(shared)), running_(running) {}
  // stop_ is set under the lock before the notify, so run cannot miss it; run drains queued jobs
  // before returning, and the join waits for that.
  ~FakeListener() override {
    {
      std::lock_guard l(m_);
      stop_ = true;
    }
    cv_.notify_all();
    if (t_.joinable()) t_.join();
  }
  // Only a running listener gets a thread; the sink is stored first because jobs posted later call
  // it.
  void start(EventSink sink) override {
    sink_ = std::move(sink);
    if (running_) t_ = std::thread([this] { run(); });
  }
  // Returns false when not running, as no thread would run the job.
  bool post(std::function<void()> job) override {
    if (!running_) return false;
    {
      std::lock_guard l(m_);
      jobs_.push_back(std::move(job));
    }
    cv_.notify_all();
    return true;
  }
  // When the keysym matches no_keycode_for it fails with a message naming the key code and records
  // nothing; otherwise it records the canonical text.
  std::optional<std::string> grab(const rt::Shortcut& s) override {
    std::lock_guard l(shared_->m);
    if (s.keysym == shared_->no_keycode_for) return "no key code for " + s.code;
    shared_->grabbed.push_back(s.to_string());
    return std::nullopt;
  }
  void ungrab(const rt::Shortcut& s) override {
    std::lock_guard l(shared_->m);
    shared_->ungrabbed.push_back(s.to_string());
  }
  // A listener that never started holds no thread, so t_ gives a default id that matches no
  // running thread.
  bool on_listener_thread() const override { return std::this_thread::get_id() == t_.get_id(); }

  // Delivers a key event on the listener thread and waits until the handler returned.
  void key(const std::string& id, rt::ShortcutState state) {
    // done lives on this stack; the wait below keeps it alive until the job has set it.
    std::promise<void> done;
    post([&] {
      sink_(id, state);
      done.set_value();
    });
    done.get_future().wait();
  }

 private:
  // The lock is dropped while each job runs, so post and the destructor can take the mutex
  // meanwhile, and stop is acted on only once the queue is empty.
  void run() {
    std::unique_lock l(m_);
    while (true) {
      cv_.wait(l, [&] { return stop_ || !jobs_.empty(); });
      if (jobs_.empty()) return;
      auto job = std::move(jobs_.front());
      jobs_.pop_front();
      l.unlock();
      job();
      l.lock();
    }
  }
  std::shared_ptr<Shared> shared_;
  bool running_;
  EventSink sink_;
  std::thread t_;
  std::mutex m_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> jobs_;
  bool stop_ = false;
};

// Calls value() unchecked, so only valid texts may come here.
rt::Shortcut parse(const char* text) { return rt::Shortcut::parse(text).value(); }

struct ShortcutTable : ::testing::Test {
  std::shared_ptr<FakeListener::Shared> shared = std::make_shared<FakeListener::Shared>();
  FakeListener* listener = nullptr;
  std::unique_ptr<rt::GlobalShortcuts> table;
  void SetUp() override {
    auto l = std::make_unique<FakeListener>(shared);
    // The raw pointer is taken before ownership moves into the table, and it stays valid while
    // table lives.
    listener = l.get();
    table = std::make_unique<rt::GlobalShortcuts>(std::move(l));
  }
};

// A second spelling of the same shortcut is refused, and only one grab was made, recorded in
// canonical form.
TEST_F(ShortcutTable, RegisterGrabsOnceAndRefusesASecondRegistration) {
  EXPECT_EQ(table->register_shortcut(parse("super+shift+KeyV"), {}), std::nullopt);
  EXPECT_TRUE(table->is_registered(parse("Super+Shift+V")));
  auto again = table->register_shortcut(parse("Shift+Super+V"), {});
  ASSERT_TRUE(again.has_value());
  EXPECT_NE(again->find("already registered"), std::string::npos) << *again;
  EXPECT_EQ(shared->grabbed, std::vector<std::string>{"shift+super+KeyV"});
}

// On a grab error the table returns that error and keeps no entry.
TEST_F(ShortcutTable, AGrabErrorIsReturnedAndNothingIsRecorded) {
  shared->no_keycode_for = "v";
  auto err = table->register_shortcut(parse("super+shift+KeyV"), {});
  ASSERT_TRUE(err.has_value());
  EXPECT_EQ(*err, "no key code for KeyV");
  EXPECT_FALSE(table->is_registered(parse("super+shift+KeyV")));
}

// Events are matched by canonical id, so a press for another id reaches no handler here.
TEST_F(ShortcutTable, HandlerSeesPressAndReleaseOfItsShortcutOnly) {
  std::vector<std::pair<std::string, rt::ShortcutState>> seen;
  ASSERT_EQ(table->register_shortcut(parse("super+shift+KeyV"),
                                     [&](const rt::Shortcut& s, const rt::ShortcutEvent& e) {
                                       EXPECT_EQ(e.id, s.to_string());
                                       seen.emplace_back(e.id, e.state);
                                     }),
            std::nullopt);
  listener->key("shift+super+KeyV", rt::ShortcutState::Pressed);
  listener->key("control+KeyV", rt::ShortcutState::Pressed);  // not ours: dropped
  listener->key("shift+super+KeyV", rt::ShortcutState::Released);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].second, rt::ShortcutState::Pressed);
  EXPECT_EQ(seen[1].second, rt::ShortcutState::Released);
}

// Inside a handler, is_registered answers but register_shortcut returns an error and leaves the
// table unchanged.
TEST_F(ShortcutTable, HandlerMayQueryButNotChangeTheTable) {
  std::optional<std::string> from_handler;
  bool registered_seen = false;
  ASSERT_EQ(table->register_shortcut(parse("super+shift+KeyV"),
                                     [&](const rt::Shortcut& s, const rt::ShortcutEvent&) {
                                       registered_seen = table->is_registered(s);
                                       from_handler = table->register_shortcut(parse("ctrl+KeyB"), {});
                                     }),
            std::nullopt);
  listener->key("shift+super+KeyV", rt::ShortcutState::Pressed);
  EXPECT_TRUE(registered_seen);
  ASSERT_TRUE(from_handler.has_value());
  EXPECT_NE(from_handler->find("from a shortcut handler"), std::string::npos);
  EXPECT_FALSE(table->is_registered(parse("ctrl+KeyB")));
}

// Unregister ungrabs with the canonical text, later key events reach no handler, and a second
// unregister reports not registered.
TEST_F(ShortcutTable, UnregisterUngrabsAndStopsDelivery) {
  int calls = 0;
  ASSERT_EQ(table->register_shortcut(parse("alt+F4"), [&](const rt::Shortcut&, const rt::ShortcutEvent&) { ++calls; }),
            std::nullopt);
  EXPECT_EQ(table->unregister_shortcut(parse("alt+F4")), std::nullopt);
  EXPECT_FALSE(table->is_registered(parse("alt+F4")));
  EXPECT_EQ(shared->ungrabbed, std::vector<std::string>{"alt+F4"});
  listener->key("alt+F4", rt::ShortcutState::Pressed);
  EXPECT_EQ(calls, 0);
  auto twice = table->unregister_shortcut(parse("alt+F4"));
  ASSERT_TRUE(twice.has_value());
  EXPECT_NE(twice->find("not registered"), std::string::npos);
}

// With a listener that refuses posts, registration still succeeds and records the shortcut without
// a grab, and registering the same one again is still refused.
TEST(GlobalShortcutsWithoutListener, RegistrationSucceedsWithoutGrabbing) {
  auto shared = std::make_shared<FakeListener::Shared>();
  rt::GlobalShortcuts table(std::make_unique<FakeListener>(shared, /*running=*/false));
  EXPECT_EQ(table.register_shortcut(parse("super+shift+KeyV"), {}), std::nullopt);
  EXPECT_TRUE(table.is_registered(parse("super+shift+KeyV")));
  EXPECT_TRUE(shared->grabbed.empty());
  EXPECT_TRUE(table.register_shortcut(parse("super+shift+KeyV"), {}).has_value());  // still one per process
}

TEST(GlobalShortcutsX11, NoDisplayMeansSuccessAndSilence) {
  // unsetenv may change the text getenv pointed to, so it is copied first; it is restored at the
  // end only if DISPLAY was set before.
  const char* saved = std::getenv("DISPLAY");
  std::string keep = saved != nullptr ? saved : "";
  ::unsetenv("DISPLAY");
  {
    rt::GlobalShortcuts table(rt::make_x11_shortcut_listener());  // the X11 listener: ends at once without a display
    EXPECT_EQ(table.register_shortcut(parse("super+shift+KeyV"), {}), std::nullopt);
    EXPECT_TRUE(table.is_registered(parse("super+shift+KeyV")));
  }
  if (saved != nullptr) ::setenv("DISPLAY", keep.c_str(), 1);
}

}  // namespace
