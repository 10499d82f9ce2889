// The task pools: each kind of wait on threads of its own.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "runtime/tasks.hpp"
#include "support/wait.hpp"

namespace {

using namespace std::chrono_literals;
using testsupport::holds_for;
using testsupport::wait_until;

bool settles(std::future<void> f) { return f.wait_for(testsupport::deadline(10s)) == std::future_status::ready; }

TEST(Tasks, JobsRunOffTheCallingThread) {
  std::promise<std::thread::id> worker, blocker;
  rt::spawn([&] { worker.set_value(std::this_thread::get_id()); });
  rt::spawn_blocking([&] { blocker.set_value(std::this_thread::get_id()); });
  auto w = worker.get_future();
  auto b = blocker.get_future();
  ASSERT_EQ(w.wait_for(testsupport::deadline(10s)), std::future_status::ready);
  ASSERT_EQ(b.wait_for(testsupport::deadline(10s)), std::future_status::ready);
  EXPECT_NE(w.get(), std::this_thread::get_id());
  EXPECT_NE(b.get(), std::this_thread::get_id());
}

// Holds jobs until released. Made for a known number of jobs: on scope exit it releases them and waits until every
// one has left it, so no job still touches the test's stack (the gate, its counters) after the test has returned,
// also when the test failed.
class Gate {
 public:
  explicit Gate(int jobs) : jobs_(jobs) {}
  ~Gate() {
    open();
    std::unique_lock lock(m_);
    cv_.wait_for(lock, 30s, [&] { return left_ == jobs_; });
  }
  void wait() {
    std::unique_lock lock(m_);
    cv_.wait(lock, [&] { return open_; });
    ++left_;
    cv_.notify_all();
  }
  void open() {
    {
      std::lock_guard lock(m_);
      open_ = true;
    }
    cv_.notify_all();
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool open_ = false;
  const int jobs_;
  int left_ = 0;
};

TEST(Tasks, BlockedFileWorkDoesNotHoldUpCommands) {
  std::atomic<int> started{0};
  Gate gate(32);
  // Occupy far more blocking jobs than the pool has threads.
  for (int i = 0; i < 32; ++i) {
    rt::spawn_blocking([&] {
      ++started;
      gate.wait();
    });
  }
  std::promise<void> command;
  rt::spawn([&] { command.set_value(); });
  EXPECT_TRUE(settles(command.get_future()));
  gate.open();
  // Every queued blocking job still runs once the pool frees up.
  EXPECT_TRUE(wait_until([&] { return started.load() == 32; })) << started.load();
}

TEST(Tasks, AHundredNetworkWaitsAllRunAndHoldNothingLocalWorkNeeds) {
  std::atomic<int> waiting{0};
  Gate gate(100);
  for (int i = 0; i < 100; ++i) {
    rt::spawn_network([&] {
      ++waiting;
      gate.wait();
    });
  }
  // Every one of them is running at once, each until its own end...
  EXPECT_TRUE(wait_until([&] { return waiting.load() == 100; })) << waiting.load();
  // ...and local work, file work and asset reads still run while all of them wait.
  std::promise<void> local, file, serving;
  rt::spawn([&] { local.set_value(); });
  rt::spawn_blocking([&] { file.set_value(); });
  rt::spawn_serving([&] { serving.set_value(); });
  EXPECT_TRUE(settles(local.get_future()));
  EXPECT_TRUE(settles(file.get_future()));
  EXPECT_TRUE(settles(serving.get_future()));
  gate.open();
}

TEST(Tasks, AProbeRunsWhileTheNetworkPoolIsFullAndHasAQueue) {
  // Every network thread held by a call stuck on a silent service, and more calls queued behind them.
  constexpr int kNetworkThreads = 512;
  // Shared with the jobs, which may still be returning from the gate when the test ends.
  auto gate = std::make_shared<Gate>(kNetworkThreads + 100);
  auto waiting = std::make_shared<std::atomic<int>>(0);
  for (int i = 0; i < kNetworkThreads + 100; ++i) {
    rt::spawn_network([gate, waiting] {
      ++*waiting;
      gate->wait();
    });
  }
  ASSERT_TRUE(wait_until([&] { return waiting->load() == kNetworkThreads; }, 30s)) << waiting->load();
  ASSERT_TRUE(holds_for([&] { return waiting->load() == kNetworkThreads; }, 50ms))
      << "the network pool is full and the rest wait";
  // Probes have a reserve of their own: each runs while every network thread is held and calls still queue, which
  // nothing frees before the gate opens.
  for (int i = 0; i < 3; ++i) {
    auto probe = std::make_shared<std::promise<void>>();
    rt::spawn_probe([probe] { probe->set_value(); });
    EXPECT_TRUE(settles(probe->get_future())) << "probe " << i;
  }
  gate->open();
  EXPECT_TRUE(wait_until([&] { return waiting->load() == kNetworkThreads + 100; }, 30s)) << waiting->load();
}

TEST(Tasks, StuckFileReadsHoldNeitherLocalWorkNorAssetReads) {
  std::atomic<int> started{0};
  Gate gate(100);
  for (int i = 0; i < 100; ++i) {
    rt::spawn_blocking([&] {
      ++started;
      gate.wait();
    });
  }
  std::promise<void> local, serving;
  rt::spawn([&] { local.set_value(); });
  rt::spawn_serving([&] { serving.set_value(); });
  EXPECT_TRUE(settles(local.get_future()));
  EXPECT_TRUE(settles(serving.get_future()));
  // The blocking pool is bounded: the rest wait their turn, and all run once the first ones end.
  EXPECT_TRUE(wait_until([&] { return started.load() == 64; })) << started.load();
  EXPECT_TRUE(holds_for([&] { return started.load() == 64; }, 50ms)) << started.load();
  gate.open();
  EXPECT_TRUE(wait_until([&] { return started.load() == 100; })) << started.load();
}

TEST(Tasks, AThrowingJobDoesNotKillThePool) {
  for (int i = 0; i < 8; ++i) rt::spawn([] { throw std::runtime_error("boom"); });
  std::promise<void> after;
  rt::spawn([&] { after.set_value(); });
  EXPECT_TRUE(settles(after.get_future()));
}

TEST(Tasks, EveryJobOfABurstRuns) {
  std::atomic<int> done{0};
  for (int i = 0; i < 200; ++i) rt::spawn([&] { ++done; });
  EXPECT_TRUE(wait_until([&] { return done.load() == 200; })) << done.load();
}

}  // namespace
